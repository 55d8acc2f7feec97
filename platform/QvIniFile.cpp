/*
 * Keeps an ini file in memory as a list of sections, each a list of entries, and keeps it in step
 * with the disk both ways. Every public read first calls reloadIfChanged, which compares the
 * file's stat signature with the one saved at the last load or write and parses the file again
 * when they differ, unless changes are pending. Every change goes through changed(), which marks
 * the data dirty and writes it at once unless an update is open. flush serialises the sections,
 * writes them atomically and then records the new signature, so that its own write is not read
 * back as a foreign change.
 */
#include "platform/QvIniFile.h"

#include "platform/QvError.h"
#include "platform/QvFiles.h"
#include "platform/QvText.h"

#include <QFile>

#include <sys/stat.h>

#include <cerrno>

namespace {

// Used for both section names and keys, so "[Options]" is found as "options".
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Item numbers start at 0: itemKey(2) gives "Item2".
QString itemKey(int i) { return QStringLiteral("Item%1").arg(i); }

}  // namespace

QvIniFile::QvIniFile(QString path) : path_(std::move(path)) {}

// ---- reading ------------------------------------------------------------------------------------

QvIniFile::Signature QvIniFile::currentSignature() const {
    struct stat st {};
    Signature sig;
    // A missing or unreadable file gives a signature with exists false and zeros, which equals the
    // default loaded_; a file absent at the first read is therefore never parsed.
    if (::stat(QFile::encodeName(path_).constData(), &st) != 0)
        return sig;
    sig.exists = true;
    sig.size = st.st_size;
    sig.inode = qint64(st.st_ino);
    // Size, inode and nanosecond mtime together catch a file replaced by rename (new inode) even
    // when size and time match; 2 s plus 5 ns gives 2000000005.
    sig.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return sig;
}

void QvIniFile::reloadIfChanged() {
    if (dirty_)
        return;  // pending changes of an update are newer than the file
    const Signature now = currentSignature();
    if (now == loaded_)
        return;
    // A file that vanished parses as empty bytes, so all its values vanish too.
    QByteArray bytes;
    if (now.exists) {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly))
            throw QvIoError(QStringLiteral("Cannot read %1: %2").arg(path_, file.errorString()), errno);
        bytes = file.readAll();
    }
    parse(bytes);
    loaded_ = now;
}

void QvIniFile::parse(const QByteArray& bytes) {
    sections_.clear();
    // The headerless leading section takes lines before any header and always exists after parse,
    // so sections_.back() below is valid.
    sections_.push_back(Section{QString(), false, {}});
    for (const QString& line : QvText::splitLines(QvText::fromWin1252(bytes))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[') && trimmed.contains(u']')) {
            // The name is the text between "[" and the last "]", trimmed: "[ Opt\A ] x" gives
            // "Opt\A".
            sections_.push_back(Section{trimmed.mid(1, trimmed.lastIndexOf(u']') - 1).trimmed(), true, {}});
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Blank lines, comment lines and lines without "=" are kept untrimmed as raw entries, so
        // serialise writes them back unchanged.
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || eq < 0) {
            sections_.back().entries.push_back(Entry{QString(), line, true});
            continue;
        }
        // Only the first "=" splits: " Path = a=b " gives key "Path", value "a=b".
        sections_.back().entries.push_back(Entry{line.left(eq).trimmed(), line.mid(eq + 1).trimmed(), false});
    }
}

QvIniFile::Section* QvIniFile::findSection(const QString& name) {
    for (Section& s : sections_)
        if (s.header && sameName(s.name, name))
            return &s;
    return nullptr;
}

QvIniFile::Entry* QvIniFile::findEntry(Section& section, const QString& key) {
    for (Entry& e : section.entries)
        if (!e.raw && sameName(e.key, key))
            return &e;
    return nullptr;
}

QStringList QvIniFile::sections() {
    reloadIfChanged();
    QStringList names;
    for (const Section& s : sections_)
        if (s.header)
            names.append(s.name);
    return names;
}

bool QvIniFile::sectionExists(const QString& section) {
    reloadIfChanged();
    return findSection(section) != nullptr;
}

QStringList QvIniFile::readSection(const QString& section) {
    reloadIfChanged();
    QStringList lines;
    if (Section* s = findSection(section))
        for (const Entry& e : s->entries)
            if (!e.raw)
                lines.append(e.key + u'=' + e.value);
    return lines;
}

bool QvIniFile::valueExists(const QString& section, const QString& key) {
    reloadIfChanged();
    Section* s = findSection(section);
    return s && findEntry(*s, key);
}

QString QvIniFile::readString(const QString& section, const QString& key, const QString& fallback) {
    reloadIfChanged();
    Section* s = findSection(section);
    const Entry* e = s ? findEntry(*s, key) : nullptr;
    return e ? e->value : fallback;
}

int QvIniFile::readInteger(const QString& section, const QString& key, int fallback) {
    bool ok = false;
    const int v = readString(section, key).toInt(&ok);
    // A missing key reads as empty text, which toInt rejects, so it gives fallback, as does
    // "12abc".
    return ok ? v : fallback;
}

bool QvIniFile::readBool(const QString& section, const QString& key, bool fallback) {
    return parseBool(readString(section, key), fallback);
}

QStringList QvIniFile::readStringList(const QString& section) {
    // A missing or non-numeric Count gives an empty list; a missing ItemN gives an empty text in
    // its slot, so the length always follows Count.
    const int count = readInteger(section, QStringLiteral("Count"), 0);
    QStringList items;
    for (int i = 0; i < count; ++i)
        items.append(readString(section, itemKey(i)));
    return items;
}

QString QvIniFile::boolText(bool value) { return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

bool QvIniFile::parseBool(const QString& text, bool fallback) {
    // " yes " reads as true; "1" is no boolean and gives fallback.
    const QString t = text.trimmed().toUpper();
    if (t == u"TRUE" || t == u"YES" || t == u"Y")
        return true;
    if (t == u"FALSE" || t == u"NO" || t == u"N")
        return false;
    return fallback;
}

// ---- writing ------------------------------------------------------------------------------------

QvIniFile::Section& QvIniFile::sectionForWrite(const QString& name) {
    // Reloads first so the write lands on the latest disk content; with pending changes no reload
    // happens.
    reloadIfChanged();
    if (sections_.empty())
        sections_.push_back(Section{QString(), false, {}});
    if (Section* s = findSection(name))
        return *s;
    sections_.push_back(Section{name, true, {}});
    return sections_.back();
}

void QvIniFile::writeString(const QString& section, const QString& key, const QString& value) {
    Section& s = sectionForWrite(section);
    // A stored value is one line: a line break would start a new entry when read back.
    const QString one = QvText::oneLine(value);
    if (Entry* e = findEntry(s, key))
        e->value = one;
    else
        s.entries.push_back(Entry{key, one, false});
    changed();
}

void QvIniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void QvIniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, boolText(value));
}

void QvIniFile::writeStringList(const QString& section, const QStringList& items) {
    Section& s = sectionForWrite(section);
    // Clearing also drops any comment lines and other keys the section held.
    s.entries.clear();
    s.entries.push_back(Entry{QStringLiteral("Count"), QString::number(items.size()), false});
    for (int i = 0; i < items.size(); ++i)
        s.entries.push_back(Entry{itemKey(i), QvText::oneLine(items.at(i)), false});
    changed();
}

void QvIniFile::deleteKey(const QString& section, const QString& key) {
    reloadIfChanged();
    Section* s = findSection(section);
    if (!s)
        return;
    // Only the first matching key is removed; a later duplicate then becomes the visible one. A
    // missing key changes nothing and writes nothing.
    for (auto it = s->entries.begin(); it != s->entries.end(); ++it) {
        if (!it->raw && sameName(it->key, key)) {
            s->entries.erase(it);
            changed();
            return;
        }
    }
}

void QvIniFile::eraseSection(const QString& section) {
    reloadIfChanged();
    // Only the first section of that name goes; a later duplicate then becomes the one found.
    for (auto it = sections_.begin(); it != sections_.end(); ++it) {
        if (it->header && sameName(it->name, section)) {
            sections_.erase(it);
            changed();
            return;
        }
    }
}

void QvIniFile::changed() {
    dirty_ = true;
    // flush may throw; dirty_ then stays true and the change is kept for a later write.
    if (updateDepth_ == 0)
        flush();
}

void QvIniFile::endUpdate() {
    // A call without a matching beginUpdate does nothing, since the depth never goes below 0.
    if (updateDepth_ > 0 && --updateDepth_ == 0 && dirty_)
        flush();
}

QByteArray QvIniFile::serialise() const {
    QString text;
    bool afterSection = false;
    for (const Section& s : sections_) {
        if (s.header) {
            // Sections parsed with their blank line kept as a raw entry already end in an empty
            // line, so no second one is added on each round trip; the first header never gets one.
            if (afterSection && !text.endsWith(QStringLiteral("\r\n\r\n")))
                text += QStringLiteral("\r\n");  // a blank line between sections, as editors keep them
            text += u'[' + s.name + QStringLiteral("]\r\n");
            afterSection = true;
        }
        for (const Entry& e : s.entries)
            text += (e.raw ? e.value : e.key + u'=' + e.value) + QStringLiteral("\r\n");
    }
    return QvText::toWin1252(text);
}

void QvIniFile::flush() {
    if (!dirty_)
        return;
    // Throws on failure before dirty_ and loaded_ change, leaving the changes pending.
    QvFiles::writeFileAtomically(path_, serialise());
    dirty_ = false;
    // The signature of the file just written, so the next read does not parse our own write again.
    loaded_ = currentSignature();
}
