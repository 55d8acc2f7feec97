#pragma once
// "Gen Profile Rpts": one profile per chosen structure line of a store, saved as a profile file
// (".qvn") and/or as HL7 conformance profile XML (".xml", the profile document XML through a
// stylesheet) into an output folder.
//
// Headless: it works on a profile document and its active library list; the main window shows
// the run through the hooks. The active library list is put back however the run ends. Every
// message goes through the calling thread's prompter. Used on one thread.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QvProfileDocument;
class QvProfileLibraries;
class TMsgStats;
class TQVNSettings;

// The generation parameters the report generation dialog gives.
struct TRptCompParms {
    QString outFolder;
    QString stylesheet;   // empty: the XML is saved as it is
    QString rootName;     // SpecName is rootName "__" the line's name
    QString hl7Version;
    QString specVersion;
    QString orgName;
    QString flags = QStringLiteral("01");  // "0"/"1": native profile files, then HL7 XML

    bool native() const { return flags.size() > 0 && flags.at(0) == u'1'; }
    bool xml() const { return flags.size() > 1 && flags.at(1) == u'1'; }
};

// Keeps a copy of the active library list and puts it back (with its data type library) when it
// goes, however the scope is left.
class QvLibraryListGuard {
public:
    explicit QvLibraryListGuard(QvProfileLibraries& libraries);
    ~QvLibraryListGuard();
    QvLibraryListGuard(const QvLibraryListGuard&) = delete;
    QvLibraryListGuard& operator=(const QvLibraryListGuard&) = delete;

private:
    QvProfileLibraries& libraries_;
    QStringList saved_;
};

class QvProfileGenerator {
public:
    // What the main window does during a run; any may be left empty.
    struct Hooks {
        // Closes the open profile and starts a new one (the document's newDocument when empty);
        // false when the profile stayed open (its save question was cancelled): nothing is generated.
        std::function<bool()> closeAndNew;
        // The header of the structure in work was filled: the window shows it in its boxes.
        std::function<void(const TMsgStats& header)> headerFilled;
        // The run reached this row of the line list (the window scrolls to it).
        std::function<void(int row)> lineReached;
        // Saves the profile into the new, empty file at path (the document's save when empty).
        std::function<bool(const QString& path)> saveProfile;
        // The report editor shows the lines (empty: emptied).
        std::function<void(const QStringList& lines)> reportText;
    };

    // None is owned; all outlive the generator.
    QvProfileGenerator(QvProfileDocument& document, TQVNSettings& settings);

    Hooks hooks;

    // Generates the selected rows of lines in order with libraries as the active library list;
    // answers the rows the run passed (the page deselects them). Ends with a new empty profile and
    // the library list as it was; a profile that cannot be closed ends it before anything is done.
    QList<int> run(const QStringList& lines, const QList<int>& selectedRows, const QStringList& libraries,
                   const TRptCompParms& parms);

    // The line's name reduced to safe characters (as a profile name is for a file name), so that
    // out/name.ext stays inside the output folder; empty when no path inside it can be made.
    static QString outputPath(const QString& outFolder, const QString& lineName, const QString& extension);

private:
    bool closeAndNew();
    void useLibraries(const QStringList& libraries);
    // False when the run is to end.
    bool generate(const QString& line, const TRptCompParms& parms);
    void fillHeader(TMsgStats& header, const QString& line, const TRptCompParms& parms);
    void saveNative(const QString& name, const TRptCompParms& parms);
    bool saveXml(const QString& name, const TRptCompParms& parms);

    QvProfileDocument& document_;
    TQVNSettings& settings_;
};
