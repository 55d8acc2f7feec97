/*
 * Builds a zip archive in memory with libzip and writes it to disk in one step: writeFlat puts a
 * list of files under their bare file names, and writeTree puts every file below a folder under
 * its relative path. write checks every entry name first. archiveBytes then opens an archive on a
 * growable memory source, addEntries reads each file and adds it deflated with its modification
 * time, and bytesOf copies the finished archive out. Any failure throws before
 * QvFiles::writeFileAtomically is called.
 */
#include "platform/QvZipWriter.h"

#include "platform/QvError.h"
#include "platform/QvFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// name is the entry's path inside the archive; path is the file on disk it is read from.
struct Entry {
    QString name;
    QString path;
};

QString zipReason(zip_t* archive) { return QString::fromUtf8(zip_strerror(archive)); }

// The bytes of a finished in-memory archive; libzip closes it into its source buffer.
QByteArray bytesOf(zip_source_t* buffer) {
    QByteArray bytes;
    if (zip_source_open(buffer) < 0)
        throw QvError(QStringLiteral("Cannot read the zip archive built in memory"));
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    // A negative size from zip_source_tell is clamped to 0 so resize gets no negative length; read
    // then stays 0, differs from size, and the check below throws.
    bytes.resize(qsizetype(std::max<zip_int64_t>(size, 0)));
    const zip_int64_t read = size > 0 ? zip_source_read(buffer, bytes.data(), zip_uint64_t(size)) : 0;
    zip_source_close(buffer);
    if (read != size)
        throw QvError(QStringLiteral("Cannot read the zip archive built in memory"));
    return bytes;
}

QByteArray readEntry(const Entry& entry) {
    QFile file(entry.path);
    if (!file.open(QIODevice::ReadOnly))
        throw QvIoError(QStringLiteral("Cannot read ") + entry.path + QStringLiteral(" for the zip archive: ") + file.errorString());
    return file.readAll();
}

// Adds every entry's bytes (kept alive in contents until the archive is closed), deflated, with
// the file's modification time.
void addEntries(zip_t* archive, const QList<Entry>& entries, QList<QByteArray>& contents) {
    for (const Entry& entry : entries) {
        // zip_source_buffer is given freep 0, so it keeps a pointer to these bytes without taking
        // them over, and libzip reads them only at zip_close; contents keeps every file's bytes
        // alive until then.
        contents.append(readEntry(entry));
        const QByteArray& data = contents.constLast();
        zip_source_t* source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // A source that zip_file_add refused still belongs to the caller; one that was added
            // belongs to the archive.
            if (source)
                zip_source_free(source);
            throw QvError(QStringLiteral("Cannot add ") + entry.path + QStringLiteral(" to the zip archive: ") + zipReason(archive));
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
        zip_file_set_mtime(archive, zip_uint64_t(index), time_t(QFileInfo(entry.path).lastModified().toSecsSinceEpoch()), 0);
    }
}

QByteArray archiveBytes(const QList<Entry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    if (!archive) {
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        if (buffer)
            zip_source_free(buffer);
        throw QvError(QStringLiteral("Cannot start a zip archive: ") + reason);
    }
    zip_error_fini(&error);
    // The extra reference keeps the buffer alive past zip_close and zip_discard, which would
    // otherwise free it along with the archive. bytesOf reads the result from it after the close,
    // and keptBuffer drops the reference on every exit.
    zip_source_keep(buffer);
    const std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keptBuffer(buffer, &zip_source_free);
    QList<QByteArray> contents;
    try {
        addEntries(archive, entries, contents);
    } catch (...) {
        zip_discard(archive);
        throw;
    }
    if (zip_close(archive) < 0) {
        // The reason is read before zip_discard frees the archive that holds it.
        const QString reason = zipReason(archive);
        zip_discard(archive);
        throw QvError(QStringLiteral("Cannot finish the zip archive: ") + reason);
    }
    return bytesOf(buffer);
}

void checkNames(const QList<Entry>& entries) {
    QStringList names;
    for (const Entry& entry : entries) {
        const QString why = QvZipWriter::entryNameError(entry.name);
        if (!why.isEmpty())
            throw QvError(QStringLiteral("Cannot put ") + entry.path + QStringLiteral(" into a zip archive: ") + why);
        // Names clash regardless of case: "Docs/a.txt" after "docs/A.TXT" throws.
        if (names.contains(entry.name, Qt::CaseInsensitive))
            throw QvError(QStringLiteral("Cannot put ") + entry.path + QStringLiteral(" into a zip archive: the name ") +
                          entry.name + QStringLiteral(" is taken by another file"));
        names.append(entry.name);
    }
}

void write(const QString& archive, const QList<Entry>& entries) {
    if (entries.isEmpty())
        throw QvError(QStringLiteral("No files to put into the zip archive ") + archive);
    checkNames(entries);
    QvFiles::writeFileAtomically(archive, archiveBytes(entries));
}

}  // namespace

// Returns an empty string for an acceptable name; otherwise returns a phrase that completes
// "Cannot put … into a zip archive: ". For example, "sub/a.txt" passes, "sub//a.txt" and "sub/"
// fail with an empty part, and "sub/../a" fails on "..".
QString QvZipWriter::entryNameError(const QString& name) {
    if (name.isEmpty())
        return QStringLiteral("an empty name");
    if (name.startsWith(u'/'))
        return QStringLiteral("an absolute name");
    if (name.contains(u'\\'))
        return QStringLiteral("a \"\\\" in the name");
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("a control character in the name");
    for (const QString& part : name.split(u'/')) {
        if (part.isEmpty())
            return QStringLiteral("an empty part in the name");
        if (part == u"..")
            return QStringLiteral("a \"..\" part in the name");
    }
    return {};
}

void QvZipWriter::writeFlat(const QString& archive, const QStringList& files) {
    QList<Entry> entries;
    for (const QString& path : files)
        if (!QFileInfo(path).isSymLink())
            entries.append({QFileInfo(path).fileName(), path});
    write(archive, entries);
}

void QvZipWriter::writeTree(const QString& archive, const QString& baseFolder) {
    const QDir base(baseFolder);
    if (!base.exists())
        throw QvIoError(QStringLiteral("The folder ") + baseFolder + QStringLiteral(" does not exist"));
    QList<Entry> entries;
    // The iterator lists files only, hidden and system ones included, and no symbolic links. A
    // folder with no such files makes write throw.
    QDirIterator it(base.absolutePath(), QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // For a base of /data and a file at /data/sub/a.txt, the entry name is "sub/a.txt".
        entries.append({base.relativeFilePath(path), path});
    }
    // Sorting makes the entry order independent of the directory walk. The comparison is by UTF-16
    // code unit, so "B.txt" comes before "a.txt".
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    write(archive, entries);
}
