#pragma once
// The options dialog without its widgets: what it shows when it opens, filled from the settings
// and the main window's state, the rules of its controls, the check of the constants and
// regular-expression grids, and the apply step that writes everything back in its fixed order of
// groups. The main window's side effects go through QvOptionsHost, so the model runs headless.
// Used on the user-interface thread.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class QvTree;
class TQVNSettings;

// ---- the rules of single controls, pure ----------------------------------------------------------
namespace QvOptionRules {

constexpr int kMaxMruSize = 12;
// The recent-files box never shows more than kMaxMruSize.
int capMruSize(int typed);

// HiliteColor is 0x00BBGGRR; the colour dialog works in 0xRRGGBB. None chosen (-1) is red.
unsigned hiliteToRgb(int hiliteColor);
int hiliteFromRgb(unsigned rgb);

// The path-delimiter group on open: a delimiter that is not part of ". _" is an "other" one.
struct PathDelimShown {
    enum Choice { Period, Underscore, Other } choice = Period;
    QString other;
    bool resetToPeriod = false;  // the setting becomes "." when the dialog opens
};
PathDelimShown showPathDelim(const QString& delimiter);
// The delimiter OK stores: the period, the underscore, or the other text ("." when empty).
QString pathDelimFrom(PathDelimShown::Choice choice, const QString& other);

// The entries of "Fld Comp": the keys of a blank primitive field without their leading "f",
// sorted; "Set Default" checks defaultCompareKeys().
QStringList fieldCompareEntries();
QStringList defaultCompareKeys();
bool isCheckedCompareEntry(const QString& entry, const QString& fieldCompareParams);
bool isDefaultCompareEntry(const QString& entry);
// The checked entries as FieldCompareParams: each with its "f", in alphabetical order.
QString fieldCompareParams(const QStringList& checkedEntries);

// A row of the extended-usage, constants or regular-expression grid (row 1 is the first).
struct GridRow {
    QString name;
    QString value;
    bool deleted = false;  // its height is 0
};
QList<GridRow> gridRowsFrom(const QStringList& entries);
// Rows 1 to 11 with a code and not deleted, as comma text of code=description.
QString usageExtensionsFrom(const QList<GridRow>& rows);

// The check of the constants ("Constant") or regular-expression ("Regex") grid on OK.
struct GridCheck {
    QStringList list;     // name=value
    QStringList notices;  // the "Removing replicate" notices, shown but not failing
    bool ok = true;
};
GridCheck checkGrid(const QList<GridRow>& rows, const QString& kindWord);

// Annotation notebook tabs ("Misc").
struct AnnotationTab {
    QString name;
    QString caption;
    bool checked = false;
    QString entry() const { return name + u'=' + caption; }
};
QString standardElementList();
QList<AnnotationTab> annotationTabs(const QString& docSetList);
QString docSetListFrom(const QList<AnnotationTab>& tabs);
// The notes editor's working tab list after DocSetList changed: its entries that are not standard
// elements stay, each put in front in turn, before the new DocSetList entries.
QString docSetListInUse(const QString& inUse, const QString& docSetList);

// Reverse-engineering libraries: one entry per HL7 version of table "0104", then versions that
// only VerLibAssoc names.
struct VersionLibraries {
    QString version;
    QStringList libraries;
};
QList<VersionLibraries> versionLibraries(const QStringList& tableVersions, const QString& verLibAssoc);
QString verLibAssocFrom(const QList<VersionLibraries>& versions);

// "Profile Package Content".
struct PackageContent {
    bool segmentLibs = false;
    bool tableLib = false;
    bool dataTypeLib = false;
    bool qvnFile = false;
    QStringList reports;
};
PackageContent packageContent(const QString& profPkgList);
QString profPkgListFrom(const PackageContent& content);

// The standard reports checked on open: all when RptList is empty.
QStringList checkedReports(const QStringList& reportNames, const QString& rptList);

// A substitute for invalid XML characters must hold a tab, line feed, carriage return or
// printable ASCII character.
bool isUsableSubstitute(const QString& text);

// A registry default entry with a new name or a new value.
QString withEntryName(const QString& entry, const QString& name);
QString withEntryValue(const QString& entry, const QString& value);

// The constants branch (the first root of the data-source tree) after the constants changed: a node
// for every new constant, and, when the tree has more than two nodes, no node for a removed one
// unless it is linked to a profile element. Returns the upper-cased names (ConstantNames).
QStringList reconcileConstants(QvTree& dataSources, const QStringList& constants, int constantImage);

}  // namespace QvOptionRules

inline const QString kConstantsCheckFailed =
    QStringLiteral("Constants must have a name and a value. \rPlease correct Constants list or cancel edits.");
inline const QString kRegexCheckFailed =
    QStringLiteral("Regex expresssions must have a name and a value. \rPlease correct Regex list or cancel edits.");
inline const QString kMissingTableFile = QStringLiteral("Cannot locate HL7 table definition file ");

// ---- the main window's state and side effects -------------------------------------------------------
struct QvOptionsHost {
    QStringList* ConstantsList = nullptr;
    QStringList* ConstantNames = nullptr;
    QStringList* RegexLibList = nullptr;
    QStringList* FieldCompareList = nullptr;
    int* DiffColor = nullptr;
    QString* XmlPathDelim = nullptr;  // the program-wide copy the XML productions use
    QvTree* DataSources = nullptr;    // TfData.tvDsel
    int ConstantImage = 4;
    // Each may stay empty (a test, or a main window without that part).
    // Before constant nodes go, trees sharing their data (tvData) let it go; after, tvData is
    // made again from tvDsel.
    std::function<void()> ReleaseDataCopy;
    std::function<void()> CopyDataTree;
    std::function<void(bool)> SetIgnoreCardinalityRules;  // the profile tree and its header
    std::function<bool()> MasterTableOpen;
    std::function<bool(const QString&)> OpenMasterTable;
    std::function<void()> RefreshComparison;
    std::function<void(const QStringList&)> RebuildReportChoices;  // the checked standard reports
    std::function<void()> ReloadReportChoices;                     // after the custom reports changed
    // Rewrites "CustReports" of the settings file; returns CustReportList, or nothing on failure.
    std::function<bool(const QStringList& names, QString& custReportList)> SaveCustomReports;
    std::function<void(const QString&)> ShowAlternatePicture;
    std::function<void(bool)> ApplyWordWrap;
    std::function<void(bool)> SetFormScaling;
    // The "Msg Structs" page's group: the page's own values go into the settings.
    std::function<void(TQVNSettings&)> ApplyStructureStores;
};

// ---- the dialog's values -----------------------------------------------------------------------------
class QvOptionsModel {
public:
    // A check box bound to a boolean key, by its control name, in its apply group.
    struct BoolKey {
        const char* control;
        bool TQVNSettings::*key;
        int group;
    };
    // A text box bound to a text key.
    struct TextKey {
        const char* control;
        QString TQVNSettings::*key;
        int group;
    };
    static const QList<BoolKey>& boolKeys();
    static const QList<TextKey>& textKeys();
    // The apply groups in their order, for the record and the tests.
    static QStringList groupNames();

    // Fills every value from the settings and the host (which it keeps for apply). tableVersions:
    // the codes of HL7 table "0104"; reportNames: the standard report catalogue's names.
    void fill(TQVNSettings& settings, QvOptionsHost& host, const QStringList& tableVersions,
              const QStringList& reportNames);

    // The grids' checks; false after a failure, whose messages (with the notices) are in messages.
    bool check(QStringList& messages);
    // Writes every value back in group order; returns the messages to show. Call check() first.
    QStringList apply(TQVNSettings& settings);

    // ---- the values, by control ----
    QMap<QString, bool> checks;  // by control name, the BoolKey controls
    QMap<QString, QString> texts;  // by control name, the TextKey controls
    int mruSize = 0;
    int hiliteColor = -1;
    QString projectDir;
    QString libDir;
    QString localConformDefault;
    QString dataTypeFile;
    QString hl7Table;
    QString xmlSubstitute;
    QvOptionRules::PathDelimShown pathDelim;
    bool compareShown = false;  // "Fld Comp" was shown: its entries count
    QStringList compareEntries;
    QStringList compareChecked;
    QList<QvOptionRules::GridRow> usageRows;
    QList<QvOptionRules::GridRow> constantRows;
    QList<QvOptionRules::GridRow> regexRows;
    bool localRegistry = false;  // "Defalts for:" shows the local registry
    QStringList registryFields;
    bool registryChanged = false;
    QStringList reportNames;
    QStringList reportsChecked;
    QvOptionRules::PackageContent package;
    QStringList customReports;  // the names of lbCR
    QList<QvOptionRules::AnnotationTab> annotationTabs;
    QList<QvOptionRules::VersionLibraries> versions;
    int spellLanguage = 0;

    // ---- rules of the page controls ----
    void setDefaultCompare();
    void invertCompare();
    // "Defalts for:" switched; the question is the caller's (save: the answer was Yes).
    void switchRegistry(TQVNSettings& settings, bool toLocal, bool save);
    void loadRegistryFields(const TQVNSettings& settings);

private:
    using Group = void (QvOptionsModel::*)(TQVNSettings&, QStringList&);
    static const QList<Group>& groups();
    void applyKeys(TQVNSettings& settings, int group);
    void applyFolders(TQVNSettings& s, QStringList& m);
    void applyMruAndColour(TQVNSettings& s, QStringList& m);
    void applyGeneralChecks(TQVNSettings& s, QStringList& m);
    void applyLibraryFiles(TQVNSettings& s, QStringList& m);
    void applyStylesheets(TQVNSettings& s, QStringList& m);
    void applyTableOptions(TQVNSettings& s, QStringList& m);
    void applyHl7Table(TQVNSettings& s, QStringList& m);
    void applyXmlOutput(TQVNSettings& s, QStringList& m);
    void applyConstantsAndRegex(TQVNSettings& s, QStringList& m);
    void applyFieldCompare(TQVNSettings& s, QStringList& m);
    void applyCardinality(TQVNSettings& s, QStringList& m);
    void applyWebAddresses(TQVNSettings& s, QStringList& m);
    void applyAutoUsage(TQVNSettings& s, QStringList& m);
    void applyHtmlFolder(TQVNSettings& s, QStringList& m);
    void applyPathDelim(TQVNSettings& s, QStringList& m);
    void applyRegistryDefaults(TQVNSettings& s, QStringList& m);
    void applyReports(TQVNSettings& s, QStringList& m);
    void applyPackage(TQVNSettings& s, QStringList& m);
    void applyUsageExtensions(TQVNSettings& s, QStringList& m);
    void applyCustomReports(TQVNSettings& s, QStringList& m);
    void applyMessageNotes(TQVNSettings& s, QStringList& m);
    void applyVersionLibraries(TQVNSettings& s, QStringList& m);
    void applyNotebookTabs(TQVNSettings& s, QStringList& m);
    void applySpellLanguage(TQVNSettings& s, QStringList& m);
    void applyWordWrap(TQVNSettings& s, QStringList& m);
    void applySubstitute(TQVNSettings& s, QStringList& m);
    void applyAncestorLength(TQVNSettings& s, QStringList& m);

    QvOptionsHost* host_ = nullptr;
    QStringList constants_;
    QStringList regexes_;
};
