#pragma once
// The main program's command line: which profile to open when the main window is first shown, and
// the debug, server and batch-export runs.
//
// Arguments become lines. An argument whose name (the text before its first "=") is one of the
// switches "/sf", "/p", "/d", "/vs", "/xp", "/xsl", in any case, becomes a line of the lower-cased
// name and, for a valued switch, "=" and the value as given. Any other argument names a file to
// open and becomes "/sf=" and the argument: "/home/ana/adt.qvn" is a file, not a switch. When
// several arguments name files, the first is opened; the others stay as lines nobody reads.

#include <QString>
#include <QStringList>

#include <optional>

// A profile the command line asks for, with its path worked out.
struct QvProfileOpenRequest {
    enum class Source { ProfileSwitch, FileSwitch };  // "/p" or "/sf"
    QString path;
    Source source = Source::FileSwitch;
    // "/p" opens with the batch flag of the command line; "/sf" opens interactively.
    bool batch = false;
};

class QvCommandLine {
public:
    QvCommandLine() = default;
    explicit QvCommandLine(const QStringList& arguments) : lines_(Normalise(arguments)) {}

    static QStringList Normalise(const QStringList& arguments);
    static bool IsSwitchName(const QString& name);

    const QStringList& lines() const { return lines_; }
    // A line that is exactly the plain switch.
    bool HasSwitch(const QString& plain) const { return lines_.contains(plain); }
    // The value of the first line of that valued switch; empty when there is none.
    QString Value(const QString& name) const;
    // Removes every line of that switch, valued or plain.
    void Remove(const QString& name);

    bool DebugLog() const { return HasSwitch(QStringLiteral("/d")); }
    bool ServerMode() const { return HasSwitch(QStringLiteral("/vs")); }
    // Batch export ("/xp" with a value) or server mode: no save question at exit.
    bool BatchMode() const { return !Value(QStringLiteral("/xp")).isEmpty() || ServerMode(); }

    // "/p" first: relative to homeDir unless absolute, ".qvn" added when the file name has no
    // extension. Else "/sf": relative to startDir (the folder current when the program started)
    // unless absolute. Nothing when neither has a value. homeDir and startDir end with "/".
    std::optional<QvProfileOpenRequest> ProfileToOpen(const QString& homeDir, const QString& startDir) const;
    // ProfileToOpen, then the switch it came from is removed.
    std::optional<QvProfileOpenRequest> TakeProfileToOpen(const QString& homeDir, const QString& startDir);
    // The batch export's stylesheet: "/xsl" relative to homeDir unless absolute; empty without one.
    QString StylesheetPath(const QString& homeDir) const;
    QString ExportPath() const { return Value(QStringLiteral("/xp")); }

private:
    QStringList lines_;
};
