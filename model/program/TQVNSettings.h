#pragma once
// The settings object: every user option and remembered path of the main program, their stored
// name=value form (the "Props" stream of the settings file) and a few working values.

#include "platform/QvRegex.h"
#include "platform/QvTree.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

class TQVNSettings {
public:
    TQVNSettings();  // the values an empty "Props" stream would load

    // ---- stored: texts, booleans ("1"/"0"), integers, comma-text lists (held as their text) ----
    QString ProjectDir;
    QString CompareFile;
    int MRUSize = 0;
    QString StdConformDefault;
    QString LocConformDefault;
    QString HomeDir;
    QString LibDir;
    int HiliteColor = -1;  // a 0x00BBGGRR colour; -1 none chosen
    bool ShowParseWarnings = false;
    QString DefaultFldSep;
    QString DefEncodeChars;
    bool ShowMsgTreePaths = false;
    bool ShowCapTreePaths = false;
    bool AllowDTExpunge = false;
    QString DatatypeFile;
    QString XSLSpec;
    QString XSLMsgEx;
    QString XSLComp;
    QString HL7Table;
    bool AddTblValtoDT = false;
    bool AutoLinkTblVals = false;
    bool XMLVerbosePath = false;
    QString FieldCompareParams;
    bool IgnoreCardinalityRules = true;
    QString URLRegistry;
    QString URLLocRegistry;
    QString URLRegistryAuto;
    QString URLLocRegistryAuto;
    QString URLRegBrowse;
    QString RegTemplate;
    QString LocRegTemplate;
    QString LocRegDefaults;
    QString RegDefaults;
    QString URLQVNUpd;
    QString URLToolForum;
    QString RptList;
    bool AutoSGConsol = false;
    bool ShowStructOnly = false;
    bool ShowLibReminder = false;
    bool AutoStructCompile = false;
    QString TempFileList;
    QString StructStoreDefault;
    QString StructStoreList;
    bool ScaleForm = false;
    QString FontName;
    int FontSize = 0;
    QString UsageExtensions;
    QString AltBkgPic;
    QString XMLPathDelim;
    bool AutoConfUsage = false;
    QString CustReportList;
    QString BMPList;
    QString nbsp;
    bool AutoTableAssign = false;
    bool NSinDTD = false;
    QString TempFileFile;
    QString DBHTMLDir;
    QString RegexLib;
    QString VerLibAssoc;
    bool AttsInDTD = false;
    bool SupresstxtScroll = false;
    QString DocSetList;
    int DocViewSpellLang = 0;
    bool EditorWordWrap = false;
    QString DefValPort;
    bool AutoAdjMaxLen = false;
    QString ProfileDiretory;
    QString ProfPkgList;
    bool AskConformanceUpgrade = false;
    bool AlwaysUpgradeConformanceType = false;
    bool IncProfER7MsgNote = false;
    bool IncElemER7MsgNote = false;
    bool IncProfXMLMsgNote = false;
    bool IncElemXMLMsgNote = false;
    bool AllowEmptyReps = false;

    // ---- working values, never stored ----
    QString VersionText;              // cached by GetVersion, cleared by every load
    QString ValidationSnapshotFile;   // while the validation service holds the profile
    QString ValidationProfilePath;
    QString XmlSubstitute = QStringLiteral("_");  // written for characters XML does not allow
    QString DocSetListInUse;
    QString BrowserBlankPage;         // a registered temporary file
    QString CurrentStructStore;
    QString ActiveSegmentLibs;        // comma text of library path "=" entries
    QvRegex Regex;                    // the main window's pattern object, shared through here
    QString ValDebugFolder;
    QvTree ScratchTree;
    // How long a profile's load, save or compaction waits for another holder of its lock
    // ("QVN.ini" [Locks] ProfileWaitSeconds); not stored in the settings file.
    int ProfileLockWaitMs = 5000;

    // Appends the stored keys as key "=" value lines, in their fixed order.
    void SaveToList(QStringList& list) const;
    // Sets every stored field from the stream's lines (keys without case, first line wins).
    // A value of MRUSize or HiliteColor that is no number throws QvFormatError; the fields read
    // before it keep their new values, those after it their old ones.
    void LoadFromStream(QIODevice* stream);
    void LoadFromList(const QStringList& lines);

    // Reads the message-structure store of that name from the settings file's "MsgStructures".
    void LoadMsgStructures(const QString& settingsPath, const QString& storeName, QStringList& list);
    // Appends LibDir + name + "=" for every library VerLibAssoc lists for the version.
    bool AddVersionLibraries(QStringList& list, const QString& version) const;

    void SetAddTblValtoDT(bool value);
    void SetAutoLinkTblVals(bool value);
    QString GetXMLPathDelim() const;
    // The highlight colour's contrast (0x00BBGGRR), for text drawn on it.
    int GetHiliteContrastColor() const;
    QString GetVersion();
    // True when the text holds the escape character and consists of valid escape sequences and
    // text without raw delimiters.
    bool IsEscapedText(const QString& text);

    void RecordTempFile(const QString& path);
    void PurgeOrphanTempFiles();

private:
    void afterLoad();
};

namespace QvSettings {

// The program's settings object, installed by the main program at start-up; null while none is
// (tools and tests that run without one). Model code reads its options through this.
TQVNSettings* program();
void setProgram(TQVNSettings* settings);

}  // namespace QvSettings
