#pragma once
// Ini files of the programs ("QVN.ini"): named sections of name=value lines.
//
// Section names are kept exactly as written, backslashes included ("fMsgGenOpt\MGBO_Items" is one
// section, not a path), and are found without case; so are keys. When a section or a key appears
// twice, the first one wins, for reading and for writing.
// Every change is written back to the file at once (beginUpdate and endUpdate defer that), and
// the file is read again before a read whenever it changed on disk, so windows and instances that
// share the file see each other's values.
// Booleans are written "TRUE"/"FALSE"; "TRUE", "YES", "Y" read as true and "FALSE", "NO", "N" as
// false, without case; any other text reads as the caller's default.
// Lists are kept in a section of their own: a "Count" line, then "Item0", "Item1", ...
// The file is 8-bit text (Windows-1252) with CR LF line ends; blank and comment lines (";") are
// kept as they stand. A write that fails throws QvIoError naming the file. Not thread-safe.

#include <QString>
#include <QStringList>

#include <vector>

class QvIniFile {
public:
    explicit QvIniFile(QString path);
    QvIniFile(const QvIniFile&) = delete;
    QvIniFile& operator=(const QvIniFile&) = delete;

    const QString& path() const { return path_; }

    QStringList sections();
    bool sectionExists(const QString& section);
    // The section's entries as name=value lines, in file order; empty when there is no section.
    QStringList readSection(const QString& section);
    bool valueExists(const QString& section, const QString& key);
    QString readString(const QString& section, const QString& key, const QString& fallback = QString());
    int readInteger(const QString& section, const QString& key, int fallback);
    bool readBool(const QString& section, const QString& key, bool fallback);
    QStringList readStringList(const QString& section);

    // Adds the section (at the end) and the key (at the end of its section) when missing.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    // Replaces the whole section.
    void writeStringList(const QString& section, const QStringList& items);
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

    // The word a boolean is written as, and how a stored text reads (fallback when it is no boolean).
    static QString boolText(bool value);
    static bool parseBool(const QString& text, bool fallback);

    // Between beginUpdate and the matching endUpdate changes are kept in memory; the outermost
    // endUpdate writes them once (and throws QvIoError when that fails; the changes stay pending).
    void beginUpdate() { ++updateDepth_; }
    void endUpdate();
    // Writes pending changes now.
    void flush();

private:
    struct Entry {
        QString key;    // empty for a blank or comment line
        QString value;  // the raw line for a blank or comment line
        bool raw = false;
    };
    struct Section {
        QString name;
        bool header = true;  // false for the lines before the first section
        std::vector<Entry> entries;
    };
    struct Signature {
        bool exists = false;
        qint64 size = 0, inode = 0, mtimeNs = 0;
        bool operator==(const Signature&) const = default;
    };

    void reloadIfChanged();
    void parse(const QByteArray& bytes);
    QByteArray serialise() const;
    Signature currentSignature() const;
    Section* findSection(const QString& name);
    Section& sectionForWrite(const QString& name);
    static Entry* findEntry(Section& section, const QString& key);
    void changed();

    QString path_;
    std::vector<Section> sections_;
    Signature loaded_;
    int updateDepth_ = 0;
    bool dirty_ = false;
};
