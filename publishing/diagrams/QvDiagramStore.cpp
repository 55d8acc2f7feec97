/*
 * Stores diagrams in the "Diagrams" storage of a compound file and keeps a temporary working copy
 * of such a store. On save, canvas objects get new tags in stream order and connector ends are
 * remapped to match; on load, tags are numbered afresh and stale connectors are dropped. The index
 * of "name=title" lines drives the helpers that dedupe titles, find the highest "New Dgm" number
 * and pick a free "Dgm" + n name. The file writers all go through writeInto, which commits once at
 * the end; on QvError they discard the changes. QvWorkingStore methods reopen path_ on each call,
 * so open must succeed before any of them does anything.
 */
#include "publishing/diagrams/QvDiagramStore.h"

#include "model/store/StorageLayer.h"
#include "model/store/TempFiles.h"
#include "model/text/TextRoutines.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"

#include <QFile>
#include <QHash>

namespace QvDiagramStore {

namespace {

// Names of the three streams inside each diagram's sub-storage.
const QString kDiagramStream = QStringLiteral("Diagram");
const QString kLinesStream = QStringLiteral("Lines");
const QString kJpegStream = QStringLiteral("Jpeg");
const QString kCopyOf = QStringLiteral("copy of ");
const QString kStoreFailure = QStringLiteral("Unable to open/create diagram store");

void show(const QString& text) { QvPrompter::current().showMessage(text); }

// Throws WriteFault when the stream cannot be created, so the caller's catch block discards the
// whole write.
void writeStream(const QvStorageRef& storage, const QString& name, const QByteArray& bytes) {
    TOleStreamPtr stream = CreateStream(storage, name);
    if (!stream)
        throw QvStorageError(int(QvStorageCode::WriteFault), name);
    stream->write(bytes);
}

// Reads the whole named stream; LoadDiagramFromStorage calls it only inside its try block.
QByteArray readStream(const QvStorageRef& storage, const QString& name) {
    TOleStreamPtr stream = OpenStream(storage, name);
    return stream->readAll();
}

// The object as the store keeps it in the mode: a diagram keeps captions, a template bindings.
QvCanvasObject stored(QvCanvasObject o, Mode mode) {
    // An object with no HelpKeyword is unbound and is stored unchanged in either mode.
    if (o.HelpKeyword.isEmpty())
        return o;
    // A bound shape keeps only its binding in template mode (Props.Caption cleared); labels and
    // pictures lose Text instead.
    if (mode == Mode::Diagram)
        o.HelpKeyword.clear();
    else if (o.kind == QvCanvasObject::Shape)
        o.Props.Caption.clear();
    else
        o.Text.clear();
    return o;
}

// Reuses an existing "Diagrams" storage and creates one only when it is absent; a failed create
// throws WriteFault.
QvStorageRef openOrCreateDiagrams(const QvStorageRef& root) {
    QvStorageRef diagrams;
    if (TryOpenSubStorage(root, kDiagrams, diagrams))
        return diagrams;
    diagrams = CreateSubStorage(root, kDiagrams);
    if (!diagrams)
        throw QvStorageError(int(QvStorageCode::WriteFault), kDiagrams);
    return diagrams;
}

// Blank lines are dropped so they never count as diagrams or block a storage name.
QStringList loadIndex(const QvStorageRef& diagrams) {
    QStringList index;
    LoadListFromStream(diagrams, kIndex, index);
    index.removeAll(QString());
    return index;
}

// Returns the first line whose name part matches ignoring case, so "dgm3" finds "Dgm3=Plan"; -1
// when none.
int indexOfName(const QStringList& index, const QString& storageName) {
    for (int i = 0; i < index.size(); ++i)
        if (GetNamePart(index[i]).compare(storageName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Writes into the sub-storage storageName of root's "Diagrams", replacing it, with index.
void writeInto(const QvStorageRef& root, QStringList index, const QString& storageName, const WriteDiagram& write) {
    const QvStorageRef diagrams = openOrCreateDiagrams(root);
    // The commit comes only after write returns, so a throw from any step here reaches the
    // caller's catch, which discards the changes.
    SaveListToStream(diagrams, kIndex, index);
    // Deleting first makes CreateSubStorage start from an empty sub-storage, so no streams of an
    // older diagram survive.
    DeleteStorageElement(diagrams, storageName);
    const QvStorageRef sub = CreateSubStorage(diagrams, storageName);
    if (!sub)
        throw QvStorageError(int(QvStorageCode::WriteFault), storageName);
    write(sub);
    root->commit();
}

}  // namespace

// window is taken by value, so the fonts and object list set here stay local to this call.
void SaveDiagramToStorage(const QvStorageRef& sub, const QvDiagramCanvas& canvas, QvDiagramWindow window,
                          const QByteArray& jpeg, Mode mode) {
    window.labelFont = canvas.Label0.Font;
    window.shapeTemplateFont = canvas.jvShapeO1.Props.Font;
    window.objects.clear();
    // Maps each canvas Tag to kFirstTag plus the object's position; the third object gets
    // kFirstTag + 2. With a repeated canvas Tag, the later object's entry wins.
    QHash<qint32, qint32> position;
    for (const QvCanvasObject& o : canvas.Objects) {
        position.insert(o.Tag, QvDiagramStream::kFirstTag + qint32(window.objects.size()));
        window.objects.append(stored(o, mode));
    }
    std::vector<std::unique_ptr<TLineObject>> lines;
    for (const auto& line : canvas.Lines) {
        auto copy = std::make_unique<TLineObject>(*line);
        // A connector end whose shape is not among canvas.Objects is written as -1, a free end.
        copy->StartShape = position.value(line->StartShape, -1);
        copy->EndShape = position.value(line->EndShape, -1);
        lines.push_back(std::move(copy));
    }
    writeStream(sub, kDiagramStream, QvDiagramStream::write(window));
    // Connector text is stored as Windows-1252 bytes and decoded the same way on load.
    writeStream(sub, kLinesStream, QvText::toWin1252(QvDiagramStream::writeLines(lines)));
    writeStream(sub, kJpegStream, jpeg);
}

std::optional<QvDiagramWindow> LoadDiagramFromStorage(const QvStorageRef& sub, const QString& storageName,
                                                      const QString& title, QvDiagramCanvas& canvas,
                                                      const RefreshCaption& refresh) {
    // Without a "Diagram" stream the load stops before the canvas is touched.
    if (!StreamExists(sub, kDiagramStream)) {
        show(QvDiagramStream::kCorrupted);
        return std::nullopt;
    }
    QvDiagramContent content;
    std::vector<TLineObject> storedLines;
    // Both streams are parsed before the canvas changes, so any failure leaves it as it was.
    try {
        content = QvDiagramStream::read(readStream(sub, kDiagramStream));
        storedLines = QvDiagramStream::readLines(QvText::splitLines(QvText::fromWin1252(readStream(sub, kLinesStream))));
    } catch (const QvStorageError&) {
        return std::nullopt;  // the storage layer has shown why
    } catch (const QvFormatError& e) {
        show(e.message());
        return std::nullopt;
    }
    QHash<qint32, qint32> tagOf;
    QHash<qint32, QvStoredPicture> pictures;
    QList<QvCanvasObject> objects;
    // Objects are retagged kFirstTag + position in stream order. tagOf keeps the first object for
    // each stored tag, so connectors to a repeated tag attach to that object. Pictures are
    // re-keyed from the stored tag to the new one.
    for (QvCanvasObject o : std::as_const(content.objects)) {
        const qint32 tag = QvDiagramStream::kFirstTag + qint32(objects.size());
        if (!tagOf.contains(o.Tag))
            tagOf.insert(o.Tag, tag);
        pictures.insert(tag, content.pictures.value(o.Tag));
        if (o.kind == QvCanvasObject::Picture)
            o.Font = canvas.toolFont();
        o.Tag = tag;
        objects.append(std::move(o));
    }
    std::vector<std::unique_ptr<TLineObject>> lines;
    for (TLineObject line : storedLines) {
        // Negative stored ends and ends naming no loaded object both become -1.
        line.StartShape = line.StartShape < 0 ? -1 : tagOf.value(line.StartShape, -1);
        line.EndShape = line.EndShape < 0 ? -1 : tagOf.value(line.EndShape, -1);
        // A connector with one end attached and the other free is dropped; both-free and
        // both-attached connectors are kept.
        if ((line.StartShape < 0) == (line.EndShape < 0))
            lines.push_back(std::make_unique<TLineObject>(line));
    }
    canvas.Restore(std::move(objects), std::move(lines));
    canvas.StorageName = storageName;
    canvas.Title = title;
    canvas.Label0.Font = content.labelFont;
    canvas.jvShapeO1.Props.Font = content.shapeTemplateFont;
    // Captions of bound objects are refreshed only after Restore, so the refresh sees the restored
    // objects with their new tags.
    for (const QvCanvasObject& o : std::as_const(canvas.Objects))
        if (!o.HelpKeyword.isEmpty() && refresh)
            refresh(canvas, o.Tag);
    // Cleared after the refresh, so refreshing bound captions does not mark a just-loaded diagram
    // as changed.
    canvas.Modified = false;
    // The canvas now owns the objects; the returned window part keeps only the re-keyed pictures.
    content.objects.clear();
    content.pictures = pictures;
    return content;
}

// Titles are compared case-sensitively, so three lines titled "A" become "A", "copy of A" and
// "copy of copy of A". Blank lines are skipped and names are kept.
QStringList uniqueTitles(const QStringList& index) {
    QStringList result, titles;
    for (const QString& line : index) {
        if (line.isEmpty())
            continue;
        QString title = GetValuePart(line);
        while (titles.contains(title))
            title.prepend(kCopyOf);
        titles.append(title);
        result.append(GetNamePart(line) + u'=' + title);
    }
    return result;
}

// "New Dgm12" yields 12. "New Dgm" alone and non-numeric suffixes fail toInt and are skipped.
// Negative numbers never pass the starting 0.
int highestNewNumber(const QStringList& index) {
    int highest = 0;
    for (const QString& line : index) {
        const QString title = GetValuePart(line);
        bool ok = false;
        const int k = title.startsWith(kNewTitle) ? title.mid(kNewTitle.size()).toInt(&ok) : 0;
        if (ok)
            highest = std::max(highest, k);
    }
    return highest;
}

// Tries n = 0, 1, 2…; with index "Dgm0=…" and "Dgm2=…" and no such elements, the result is "Dgm1".
// A null diagrams means only the index is checked.
QString freeStorageName(const QStringList& index, const QvStorageRef& diagrams) {
    for (int n = 0;; ++n) {
        const QString name = QStringLiteral("Dgm") + QString::number(n);
        if (indexOfName(index, name) < 0 && !(diagrams && diagrams->hasElement(name)))
            return name;
    }
}

// Returns empty when the file or its "Diagrams" storage cannot be opened.
QStringList readIndex(const QString& path) {
    QvStorageRef root, diagrams;
    if (!OpenStorageFileQuiet(path, root) || !TryOpenSubStorage(root, kDiagrams, diagrams))
        return {};
    return loadIndex(diagrams);
}

bool WriteDiagramFile(const QString& path, const QStringList& index, const QString& storageName,
                      const WriteDiagram& write) {
    QvStorageRef root;
    if (!OpenStorageFileQuiet(path, root)) {
        show(QStringLiteral("Cannot open diagram storage file ") + path);
        return false;
    }
    try {
        writeInto(root, index, storageName, write);
    } catch (const QvError&) {
        // Any QvError from writeInto leaves the file as it was before this call.
        root->discardChanges();
        return false;  // the storage layer has shown why
    }
    return true;
}

bool ExportDiagramFile(const QString& path, const QString& title, const WriteDiagram& write) {
    // A missing file is first created empty and committed, so the quiet open below can find it.
    if (!QFile::exists(path)) {
        const QvStorageRef created = CreateStorageFile(path);
        if (!created)
            return false;
        created->commit();
    }
    QvStorageRef root;
    if (!OpenStorageFileQuiet(path, root)) {
        show(QStringLiteral("Cannot open diagram storage file ") + path);
        return false;
    }
    try {
        QvStorageRef diagrams;
        TryOpenSubStorage(root, kDiagrams, diagrams);
        QStringList index = diagrams ? loadIndex(diagrams) : QStringList();
        QString storageName;
        // Titles match exactly, and the first matching line supplies the storage name to
        // overwrite.
        for (const QString& line : std::as_const(index))
            if (GetValuePart(line) == title && storageName.isEmpty())
                storageName = GetNamePart(line);
        if (storageName.isEmpty()) {
            storageName = freeStorageName(index, diagrams);
            index.append(storageName + u'=' + title);
        }
        // The handle is released before writeInto opens "Diagrams" again, so only one handle to it
        // is held during the write.
        diagrams.reset();
        writeInto(root, index, storageName, write);
    } catch (const QvError&) {
        root->discardChanges();
        return false;
    }
    return true;
}

bool WriteTemplateFile(const QString& path, const QString& storageName, const QString& title,
                       const WriteDiagram& write) {
    // CreateStorageFile makes a fresh file at path, and the index written holds just this one
    // diagram's line.
    const QvStorageRef root = CreateStorageFile(path);
    if (!root)
        return false;
    try {
        writeInto(root, QStringList{storageName + u'=' + title}, storageName, write);
    } catch (const QvError&) {
        root->discardChanges();
        return false;
    }
    return true;
}

bool CommitDiagrams(const QString& workingStore, const QString& target) {
    QvStorageRef targetRoot, working, diagrams;
    if (!OpenStorageFileQuiet(target, targetRoot))
        return false;
    try {
        // The target's "Diagrams" is deleted first; when the working store has none, the target is
        // committed without one.
        DeleteStorageElement(targetRoot, kDiagrams);
        if (OpenStorageFileQuiet(workingStore, working) && TryOpenSubStorage(working, kDiagrams, diagrams)) {
            const QvStorageRef copy = CreateSubStorage(targetRoot, kDiagrams);
            if (!copy)
                throw QvStorageError(int(QvStorageCode::WriteFault), kDiagrams);
            // Copies every element of the working "Diagrams", including "Index", into the new
            // storage.
            CopyStorageTo(diagrams, copy);
        }
        targetRoot->commit();
    } catch (const QvError&) {
        targetRoot->discardChanges();
        return false;
    }
    return true;
}

// ---- the working store ----

namespace {

// A new compound file at path holding the whole of source (nothing when source is empty).
bool copyInto(const QString& source, const QString& path) {
    QvStorageRef from;
    // An empty source means a new empty store. A source that cannot be opened also removes path,
    // which the caller may already have recorded.
    if (!source.isEmpty() && !OpenStorageFileQuiet(source, from)) {
        show(kStoreFailure);
        QFile::remove(path);
        return false;
    }
    const QvStorageRef root = CreateStorageFile(path);
    if (!root)
        return false;
    try {
        // Copies the whole source root, not only "Diagrams".
        if (from)
            from->copyTo(*root);
        root->commit();
    } catch (const QvStorageError& e) {
        root->discardChanges();
        show(kStoreFailure + u'\r' + e.message());
        return false;
    }
    return true;
}

}  // namespace

bool QvWorkingStore::open(const QString& source, const QString& folder,
                          const std::function<void(const QString&)>& recordTemp) {
    // The path is handed to recordTemp before copying, so the caller learns of the file even when
    // the copy fails.
    const QString path = UniqueTempFileName(folder, QStringLiteral("Dgm"));
    if (recordTemp)
        recordTemp(path);
    if (!copyInto(source, path))
        return false;
    // path_ is set only after a successful copy, so isOpen stays false on failure.
    path_ = path;
    const QStringList stored = readIndex(path_);
    index = uniqueTitles(stored);
    highestNew = highestNewNumber(index);
    // The file is rewritten only when uniqueTitles renamed or dropped a line; highestNew is taken
    // from the corrected titles.
    if (index != stored)
        save();
    return true;
}

void QvWorkingStore::close() {
    if (!path_.isEmpty())
        QFile::remove(path_);
    path_.clear();
    index.clear();
    highestNew = 0;
}

bool QvWorkingStore::save() {
    QvStorageRef root;
    if (!OpenStorageFileQuiet(path_, root))
        return false;
    try {
        QStringList lines = index;
        // Creates "Diagrams" when the store has none yet, so an empty store gains one on its first
        // save.
        SaveListToStream(openOrCreateDiagrams(root), kIndex, lines);
        root->commit();
    } catch (const QvError&) {
        root->discardChanges();
        return false;
    }
    return true;
}

QString QvWorkingStore::freeStorageName() const {
    QvStorageRef root, diagrams;
    // When the store cannot be opened, diagrams stays null and only the index is checked.
    if (OpenStorageFileQuiet(path_, root))
        TryOpenSubStorage(root, kDiagrams, diagrams);
    return QvDiagramStore::freeStorageName(index, diagrams);
}

QStringList QvWorkingStore::ImportDiagrams(const QString& otherPath) {
    QvStorageRef root;
    if (!OpenStorageFileQuiet(path_, root))
        return {};
    QStringList added;
    try {
        const QvStorageRef diagrams = openOrCreateDiagrams(root);
        // Merging starts from the index on disk, not the member index, which is replaced only
        // after the commit.
        QStringList merged = loadIndex(diagrams);
        const QvStorageRef other = OpenStorageFile(otherPath);
        const QvStorageRef otherDiagrams = other ? OpenSubStorage(other, kDiagrams) : nullptr;
        // Returns before any commit when the other file has no "Diagrams" or no "Index".
        if (!otherDiagrams || !OpenStream(otherDiagrams, kIndex))
            return {};
        for (const QString& line : loadIndex(otherDiagrams)) {
            QvStorageRef from;
            if (!TryOpenSubStorage(otherDiagrams, GetNamePart(line), from))
                continue;
            // merged grows with each copy, so every imported diagram gets a distinct free name.
            const QString name = QvDiagramStore::freeStorageName(merged, diagrams);
            const QvStorageRef to = CreateSubStorage(diagrams, name);
            if (!to)
                continue;
            CopyStorageTo(from, to);
            merged.append(name + u'=' + GetValuePart(line));
            added.append(merged.last());
        }
        // New lines sit at the end and uniqueTitles keeps the count of non-blank lines, so the
        // last added.size() lines are the imported ones with any renamed titles. "Dgm0=Plan"
        // imported into a store holding "Dgm0=Plan" becomes "Dgm1=copy of Plan".
        merged = uniqueTitles(merged);
        added = merged.mid(merged.size() - added.size());
        SaveListToStream(diagrams, kIndex, merged);
        root->commit();
        index = merged;
    } catch (const QvError&) {
        root->discardChanges();
        return {};  // the storage layer has shown why
    }
    return added;
}

bool QvWorkingStore::Remove(const QString& storageName) {
    QvStorageRef root, diagrams;
    if (!OpenStorageFileQuiet(path_, root))
        return false;
    try {
        if (TryOpenSubStorage(root, kDiagrams, diagrams))
            DeleteStorageElement(diagrams, storageName);
        // Only the first line with that name (ignoring case) is removed from the member index.
        if (const int i = indexOfName(index, storageName); i >= 0)
            index.removeAt(i);
        if (diagrams && index.isEmpty()) {
            // The handle to "Diagrams" is released before that storage itself is deleted.
            diagrams.reset();
            DeleteStorageElement(root, kDiagrams);
        } else if (diagrams) {
            QStringList lines = index;
            SaveListToStream(diagrams, kIndex, lines);
        }
        root->commit();
    } catch (const QvError&) {
        root->discardChanges();
        return false;
    }
    return true;
}

bool QvWorkingStore::withDiagram(const QString& storageName,
                                 const std::function<void(const QvStorageRef& sub)>& fn) const {
    QvStorageRef root;
    if (!OpenStorageFileQuiet(path_, root))
        return false;
    const QvStorageRef diagrams = OpenSubStorage(root, kDiagrams);
    const QvStorageRef sub = diagrams ? OpenSubStorage(diagrams, storageName) : nullptr;
    if (!sub)
        return false;
    // fn runs only when the sub-storage opened; the result does not report what fn did.
    fn(sub);
    return true;
}

bool QvWorkingStore::writeDiagram(const QString& storageName, const WriteDiagram& write) {
    // Writes with the current member index as the file's "Index".
    return WriteDiagramFile(path_, index, storageName, write);
}

}  // namespace QvDiagramStore
