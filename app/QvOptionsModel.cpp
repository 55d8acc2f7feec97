/*
 * Holds the options dialog's values and the rules behind its controls. fill copies the settings
 * and the host's state into the public fields and keeps the host pointer. Page code then edits
 * those fields. check validates the constants and regex grids and keeps their cleaned lists in
 * constants_ and regexes_. apply runs every function of groups() in turn, writing fields back into
 * the settings and calling whichever host callbacks are set. The QvOptionRules functions convert
 * between the settings' comma text and the forms the controls use. check has to run before apply,
 * because the constants group writes only the lists that check left.
 */
#include "app/QvOptionsModel.h"

#include "model/element/TMEField.h"
#include "model/library/LibraryRecords.h"
#include "model/program/TQVNSettings.h"
#include "model/text/TextRoutines.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"

#include <algorithm>

namespace QvOptionRules {

namespace {

// Order matters: profPkgListFrom writes these in index order, and packageContent maps indexes 0 to
// 3 to the segment, table, QVN-file and data-type flags.
const QStringList kPackageBoxes = {QStringLiteral("PkgSaveSegLibs"), QStringLiteral("PkgSaveTableLib"),
                                   QStringLiteral("PkgSaveQVNFile"), QStringLiteral("PkgSaveDTLib")};

bool containsNoCase(const QStringList& list, const QString& item) {
    return list.contains(item, Qt::CaseInsensitive);
}

}  // namespace

// A typed 20 gives 12. Anything at or below the cap, zero and negatives included, passes through
// unchanged.
int capMruSize(int typed) { return std::min(typed, kMaxMruSize); }

// Keeps the low 24 bits, swaps their low and high bytes and leaves the middle one: 0x00336699
// gives 0x996633. Any negative value gives red, 0xFF0000.
unsigned hiliteToRgb(int hiliteColor) {
    if (hiliteColor < 0)
        return 0xFF0000u;
    const unsigned bgr = unsigned(hiliteColor) & 0xFFFFFFu;
    return ((bgr & 0xFFu) << 16) | (bgr & 0xFF00u) | ((bgr >> 16) & 0xFFu);
}

// The same byte swap in the other direction: 0x996633 gives 0x336699. Bits above 24 are dropped,
// so the result is never negative.
int hiliteFromRgb(unsigned rgb) {
    return int(((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu));
}

PathDelimShown showPathDelim(const QString& delimiter) {
    PathDelimShown shown;
    // This tests for a substring of ". _", not for equality, so " " and ". " are not "other"
    // either. Of these, only "_" picks Underscore. Everything else in this branch, "." included,
    // resets the setting to a period.
    if (!QStringLiteral(". _").contains(delimiter)) {
        shown.choice = PathDelimShown::Other;
        shown.other = delimiter;
    } else if (delimiter == QStringLiteral("_")) {
        shown.choice = PathDelimShown::Underscore;
    } else {
        shown.resetToPeriod = true;
    }
    return shown;
}

// Other with "/" stores "/". Other with empty text falls back to ".".
QString pathDelimFrom(PathDelimShown::Choice choice, const QString& other) {
    switch (choice) {
        case PathDelimShown::Period: return QStringLiteral(".");
        case PathDelimShown::Underscore: return QStringLiteral("_");
        case PathDelimShown::Other: break;
    }
    return other.isEmpty() ? QStringLiteral(".") : other;
}

QStringList fieldCompareEntries() {
    // The keys of a blank primitive field are the attributes a comparison can look at; the
    // value-source keys come with them.
    TMEField field;
    field.SetIsPrimitive(true);
    QStringList lines;
    field.GetPropertyList(lines);
    QStringList entries;
    for (const QString& line : lines) {
        // One leading "f" is dropped, so "fLength" becomes the entry "Length". A key that is empty
        // after this is skipped, and a repeated key is listed once.
        QString key = GetNamePart(line);
        if (key.startsWith(u'f'))
            key.remove(0, 1);
        if (!key.isEmpty() && !entries.contains(key))
            entries.append(key);
    }
    // Sorted ignoring case, so the page's order does not depend on the order of the property list.
    entries.sort(Qt::CaseInsensitive);
    return entries;
}

QStringList defaultCompareKeys() {
    // Stored with their "f", as FieldCompareParams holds them. The entry checks add "f" before
    // they compare.
    return QvText::fromCommaText(
        QStringLiteral("fName,fSequence,fDatatype,fLength,fOptionality,fTable,fRepeatable,fQuantity,fQuantityMin"));
}

bool isCheckedCompareEntry(const QString& entry, const QString& fieldCompareParams) {
    // Case-sensitive: the entry "Name" matches "fName" in the params but not "fname".
    // isDefaultCompareEntry ignores case.
    return QvText::fromCommaText(fieldCompareParams).contains(u'f' + entry);
}

bool isDefaultCompareEntry(const QString& entry) { return containsNoCase(defaultCompareKeys(), u'f' + entry); }

QString fieldCompareParams(const QStringList& checkedEntries) {
    QStringList keys;
    // Restores the "f" that fieldCompareEntries removed. The checked entries "Name" and "Length"
    // give fLength, then fName, after the case-blind sort.
    for (const QString& entry : checkedEntries)
        keys.append(u'f' + entry);
    keys.sort(Qt::CaseInsensitive);
    return QvText::commaText(keys);
}

QList<GridRow> gridRowsFrom(const QStringList& entries) {
    QList<GridRow> rows;
    for (const QString& entry : entries)
        rows.append({GetNamePart(entry), GetValuePart(entry), false});
    return rows;
}

QString usageExtensionsFrom(const QList<GridRow>& rows) {
    QStringList entries;
    // The limit counts grid rows, not written ones. With 15 rows, rows 12 to 15 are never written,
    // even when some of the first 11 are blank or deleted.
    for (int i = 0; i < rows.size() && i < 11; ++i) {
        if (!rows[i].name.isEmpty() && !rows[i].deleted)
            entries.append(rows[i].name + u'=' + rows[i].value);
    }
    return QvText::commaText(entries);
}

GridCheck checkGrid(const QList<GridRow>& rows, const QString& kindWord) {
    GridCheck result;
    QStringList seen;
    for (int i = 0; i < rows.size(); ++i) {
        const GridRow& row = rows[i];
        // Deleted rows and rows without a name are skipped silently. They neither fail the check
        // nor show up in the list.
        if (row.deleted || row.name.isEmpty())
            continue;
        // A named row without a value fails the check, but the scan goes on, so every duplicate
        // notice is still gathered. That row is not added to the list.
        if (row.value.isEmpty()) {
            result.ok = false;
            continue;
        }
        // Duplicates are matched ignoring case, and the first row wins. The notice counts rows
        // from 1, skipped rows included, so index 3 is reported as row 4.
        if (containsNoCase(seen, row.name)) {
            result.notices.append(QStringLiteral("Removing replicate ") + kindWord + QStringLiteral(" name: ") + row.name +
                                  QStringLiteral(" in row ") + QString::number(i + 1));
            continue;
        }
        seen.append(row.name);
        result.list.append(row.name + u'=' + row.value);
    }
    return result;
}

// Comma text of name=caption pairs. annotationTabs and docSetListInUse compare whole entries
// against it, so an entry with a different caption is not treated as standard.
QString standardElementList() {
    return QStringLiteral(
        "HL7Usage=Local,UsageNote=Implementation,Predicate=Predicate,DesignNote=Design,OtherNote=Other,Regex=Regex,"
        "ReviewNote=Review,LongDescription=Description,MessageNote=Messaage");
}

QList<AnnotationTab> annotationTabs(const QString& docSetList) {
    QList<AnnotationTab> tabs;
    const QStringList chosen = QvText::fromCommaText(docSetList);
    // The tabs from DocSetList come first, checked, in their stored order. After them, each
    // standard entry that DocSetList does not hold word for word follows, unchecked.
    for (const QString& entry : chosen)
        tabs.append({GetNamePart(entry), GetValuePart(entry), true});
    for (const QString& entry : QvText::fromCommaText(standardElementList())) {
        if (!chosen.contains(entry))
            tabs.append({GetNamePart(entry), GetValuePart(entry), false});
    }
    return tabs;
}

QString docSetListFrom(const QList<AnnotationTab>& tabs) {
    QStringList entries;
    for (const AnnotationTab& tab : tabs) {
        // Only checked tabs are written, in the order of the list, each as its name=caption entry.
        if (tab.checked)
            entries.append(tab.entry());
    }
    return QvText::commaText(entries);
}

QString docSetListInUse(const QString& inUse, const QString& docSetList) {
    const QStringList standard = QvText::fromCommaText(standardElementList());
    QStringList result = QvText::fromCommaText(docSetList);
    // With an empty inUse, the loop walks DocSetList itself, adds nothing and the result is
    // DocSetList. When an old working list has extras "A=a,B=b", they end up as "B=b,A=a" ahead of
    // the DocSetList entries.
    for (const QString& entry : QvText::fromCommaText(inUse.isEmpty() ? docSetList : inUse)) {
        if (!standard.contains(entry) && !QvText::fromCommaText(docSetList).contains(entry))
            result.prepend(entry);
    }
    return QvText::commaText(result);
}

QList<VersionLibraries> versionLibraries(const QStringList& tableVersions, const QString& verLibAssoc) {
    QList<VersionLibraries> versions;
    for (const QString& version : tableVersions)
        versions.append({version, {}});
    for (const QString& entry : QvText::fromCommaText(verLibAssoc)) {
        const QString version = GetNamePart(entry);
        // The value of each entry is itself comma text, the list of that version's libraries.
        const QStringList libraries = QvText::fromCommaText(GetValuePart(entry));
        auto at = std::find_if(versions.begin(), versions.end(),
                               [&](const VersionLibraries& v) { return v.version == version; });
        // A version is matched exactly and case-sensitively. An unknown one is appended, and a
        // version named twice keeps its later libraries.
        if (at == versions.end())
            versions.append({version, libraries});
        else
            at->libraries = libraries;
    }
    return versions;
}

QString verLibAssocFrom(const QList<VersionLibraries>& versions) {
    QStringList entries;
    for (const VersionLibraries& v : versions)
        entries.append(v.version + u'=' + QvText::commaText(v.libraries));
    return QvText::commaText(entries);
}

PackageContent packageContent(const QString& profPkgList) {
    const QStringList items = QvText::fromCommaText(profPkgList);
    PackageContent content;
    // Matching is case-sensitive, so a differently cased box name is kept as a report name
    // instead.
    content.segmentLibs = items.contains(kPackageBoxes[0]);
    content.tableLib = items.contains(kPackageBoxes[1]);
    content.qvnFile = items.contains(kPackageBoxes[2]);
    content.dataTypeLib = items.contains(kPackageBoxes[3]);
    for (const QString& item : items) {
        // Every item that is not a box name is kept as a report, in stored order.
        if (!kPackageBoxes.contains(item))
            content.reports.append(item);
    }
    return content;
}

QString profPkgListFrom(const PackageContent& content) {
    QStringList items;
    const bool boxes[] = {content.segmentLibs, content.tableLib, content.qvnFile, content.dataTypeLib};
    for (int i = 0; i < 4; ++i) {
        if (boxes[i])
            items.append(kPackageBoxes[i]);
    }
    // Box names come first, in kPackageBoxes order, then the reports. A fill and apply round trip
    // therefore moves box items ahead of reports.
    items += content.reports;
    return QvText::commaText(items);
}

QStringList checkedReports(const QStringList& reportNames, const QString& rptList) {
    if (rptList.isEmpty())
        return reportNames;
    const QStringList listed = QvText::fromCommaText(rptList);
    QStringList checked;
    // Catalogue order wins. Names in RptList that the catalogue lacks are dropped.
    for (const QString& name : reportNames) {
        if (listed.contains(name))
            checked.append(name);
    }
    return checked;
}

bool isUsableSubstitute(const QString& text) {
    // One qualifying character is enough: "é_" passes because of its underscore, and an empty text
    // fails.
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u == 0x09 || u == 0x0A || u == 0x0D || (u >= 0x20 && u <= 0x7E);
    });
}

// Rebuilds the entry around the part that stays: "Site=Lab" with the new name "Org" gives
// "Org=Lab".
QString withEntryName(const QString& entry, const QString& name) { return name + u'=' + GetValuePart(entry); }

QString withEntryValue(const QString& entry, const QString& value) { return GetNamePart(entry) + u'=' + value; }

QStringList reconcileConstants(QvTree& dataSources, const QStringList& constants, int constantImage) {
    QStringList names;
    // The constants branch is the first root. With no root, nothing is added or removed, but every
    // name is still returned.
    QvTreeNode* branch = dataSources.topLevelCount() > 0 ? dataSources.topLevel(0) : nullptr;
    for (const QString& entry : constants) {
        const QString name = GetNamePart(entry);
        names.append(name.toUpper());
        if (!branch)
            continue;
        bool present = false;
        // Presence is checked by exact text. A constant "abc" beside an existing node "ABC"
        // therefore gets a node of its own, and the removal pass keeps both because it compares
        // upper-cased names.
        for (QvTreeNode* c = branch->firstChild(); c && !present; c = c->nextSibling())
            present = c->text() == name;
        if (present)
            continue;
        // Each new node gets a newly made data object at level 2, marked as a constant, whose
        // value is the entry's value part.
        auto* data = new TDataNode;
        data->Name = name;
        data->ExtraText = name;
        data->Value = GetValuePart(entry);
        data->Level = 2;
        data->SourceType = vsConstant;
        data->DataSetType = vsDSTConstant;
        QvTreeNode* node = dataSources.addChild(branch, name, data);
        node->setImageIndex(constantImage);
        node->setSelectedIndex(constantImage);
    }
    // The removal pass runs only when the tree's count() is above 2.
    if (branch && dataSources.count() > 2) {
        QvTreeNode* c = branch->firstChild();
        while (c) {
            // The next sibling is read first, because c may be removed from the tree below.
            QvTreeNode* next = c->nextSibling();
            auto* data = dynamic_cast<TDataNode*>(c->data());
            // A constant still linked to a profile element keeps its node: the link would dangle.
            if (!names.contains(c->text().toUpper()) && !(data && data->LinkNode())) {
                dataSources.remove(c);
                // The data object is deleted here, after its node has left the tree.
                delete data;
            }
            c = next;
        }
    }
    return names;
}

}  // namespace QvOptionRules

using namespace QvOptionRules;

const QList<QvOptionsModel::BoolKey>& QvOptionsModel::boolKeys() {
    // Each entry binds a check box to a boolean member of the settings and to the group number
    // that applyKeys is called with. Group 11 is never passed to applyKeys: applyCardinality reads
    // "cbCardRules" itself.
    static const QList<BoolKey> keys = {
        {"chkWarn", &TQVNSettings::ShowParseWarnings, 3},
        {"cbMsgPath", &TQVNSettings::ShowMsgTreePaths, 3},
        {"cbCapPath", &TQVNSettings::ShowCapTreePaths, 3},
        {"chkDTExp", &TQVNSettings::AllowDTExpunge, 3},
        {"cbsgconsol", &TQVNSettings::AutoSGConsol, 3},
        {"cbLibRem", &TQVNSettings::ShowLibReminder, 3},
        {"cbScale", &TQVNSettings::ScaleForm, 3},
        {"ckAutoComp", &TQVNSettings::AutoStructCompile, 3},
        {"cbVerb", &TQVNSettings::XMLVerbosePath, 5},
        {"cbTblDT", &TQVNSettings::AddTblValtoDT, 6},
        {"cbAutoLinkTbl", &TQVNSettings::AutoLinkTblVals, 6},
        {"cbTblAuto", &TQVNSettings::AutoTableAssign, 6},
        {"cbNSDTD", &TQVNSettings::NSinDTD, 8},
        {"cbAttsInDTD", &TQVNSettings::AttsInDTD, 8},
        {"cbSupTS", &TQVNSettings::SupresstxtScroll, 8},
        {"cbCardRules", &TQVNSettings::IgnoreCardinalityRules, 11},
        {"cbAutoCUsage", &TQVNSettings::AutoConfUsage, 13},
        {"cbAskCupdate", &TQVNSettings::AskConformanceUpgrade, 13},
        {"cbAlwaysCUpdate", &TQVNSettings::AlwaysUpgradeConformanceType, 13},
        {"ckPER7", &TQVNSettings::IncProfER7MsgNote, 21},
        {"ckPXML", &TQVNSettings::IncProfXMLMsgNote, 21},
        {"ckEEr7", &TQVNSettings::IncElemER7MsgNote, 21},
        {"ckEXML", &TQVNSettings::IncElemXMLMsgNote, 21},
        {"chkWW", &TQVNSettings::EditorWordWrap, 25},
        {"chkLenAdj", &TQVNSettings::AutoAdjMaxLen, 27},
    };
    return keys;
}

const QList<QvOptionsModel::TextKey>& QvOptionsModel::textKeys() {
    // These groups are 1, 5, 8, 12 and 14, and each has an apply function that calls applyKeys
    // with that number.
    static const QList<TextKey> keys = {
        {"ebPictDir", &TQVNSettings::AltBkgPic, 1},
        {"ebXSLSpec", &TQVNSettings::XSLSpec, 5},
        {"ebXSLMsg", &TQVNSettings::XSLMsgEx, 5},
        {"ebXSLComp", &TQVNSettings::XSLComp, 5},
        {"leNBSP", &TQVNSettings::nbsp, 8},
        {"leDefValPrt", &TQVNSettings::DefValPort, 8},
        {"ebReg", &TQVNSettings::URLRegistry, 12},
        {"ebLocReg", &TQVNSettings::URLLocRegistry, 12},
        {"ebRegAuto", &TQVNSettings::URLRegistryAuto, 12},
        {"ebLocRegAuto", &TQVNSettings::URLLocRegistryAuto, 12},
        {"ebRegBrowse", &TQVNSettings::URLRegBrowse, 12},
        {"ebUPD", &TQVNSettings::URLQVNUpd, 12},
        {"ebTool", &TQVNSettings::URLToolForum, 12},
        {"ebHL7Tmp", &TQVNSettings::RegTemplate, 12},
        {"ebLocTmp", &TQVNSettings::LocRegTemplate, 12},
        {"ebHtml", &TQVNSettings::DBHTMLDir, 14},
    };
    return keys;
}

QStringList QvOptionsModel::groupNames() {
    // Lists the same 27 groups as groups(), in the same order. The group numbers in boolKeys and
    // textKeys are these positions counted from 1, so "word wrap" is group 25.
    return {QStringLiteral("folders and picture"), QStringLiteral("recent-files size and colour"),
            QStringLiteral("General check boxes"), QStringLiteral("default conformance and data type files"),
            QStringLiteral("stylesheets"), QStringLiteral("table options"), QStringLiteral("HL7 table"),
            QStringLiteral("XML output options"), QStringLiteral("constants and regular expressions"),
            QStringLiteral("field comparison"), QStringLiteral("cardinality rules"),
            QStringLiteral("web addresses and templates"), QStringLiteral("automatic usage"),
            QStringLiteral("database HTML folder"), QStringLiteral("path delimiter"),
            QStringLiteral("registry defaults"), QStringLiteral("standard reports"),
            QStringLiteral("package content"), QStringLiteral("extended usages"), QStringLiteral("custom reports"),
            QStringLiteral("message annotations"), QStringLiteral("reverse-engineering libraries"),
            QStringLiteral("notebook tabs"), QStringLiteral("spell language"), QStringLiteral("word wrap"),
            QStringLiteral("substitute text"), QStringLiteral("ancestor length adjustment")};
}

const QList<QvOptionsModel::Group>& QvOptionsModel::groups() {
    // apply calls these in this order with one shared message list. For example, the folders and
    // general check boxes are written before the constants are reconciled.
    static const QList<Group> list = {
        &QvOptionsModel::applyFolders,          &QvOptionsModel::applyMruAndColour,
        &QvOptionsModel::applyGeneralChecks,    &QvOptionsModel::applyLibraryFiles,
        &QvOptionsModel::applyStylesheets,      &QvOptionsModel::applyTableOptions,
        &QvOptionsModel::applyHl7Table,         &QvOptionsModel::applyXmlOutput,
        &QvOptionsModel::applyConstantsAndRegex, &QvOptionsModel::applyFieldCompare,
        &QvOptionsModel::applyCardinality,      &QvOptionsModel::applyWebAddresses,
        &QvOptionsModel::applyAutoUsage,        &QvOptionsModel::applyHtmlFolder,
        &QvOptionsModel::applyPathDelim,        &QvOptionsModel::applyRegistryDefaults,
        &QvOptionsModel::applyReports,          &QvOptionsModel::applyPackage,
        &QvOptionsModel::applyUsageExtensions,  &QvOptionsModel::applyCustomReports,
        &QvOptionsModel::applyMessageNotes,     &QvOptionsModel::applyVersionLibraries,
        &QvOptionsModel::applyNotebookTabs,     &QvOptionsModel::applySpellLanguage,
        &QvOptionsModel::applyWordWrap,         &QvOptionsModel::applySubstitute,
        &QvOptionsModel::applyAncestorLength,
    };
    return list;
}

void QvOptionsModel::fill(TQVNSettings& settings, QvOptionsHost& host, const QStringList& tableVersions,
                          const QStringList& catalogueNames) {
    host_ = &host;
    // Every bound control is filled from its key, so apply writes an unchanged value back for a
    // control the page never touched.
    for (const BoolKey& k : boolKeys())
        checks[QString::fromLatin1(k.control)] = settings.*k.key;
    // Auto-linking shows as off whenever table values are not added to data types, whatever
    // AutoLinkTblVals holds. Apply then stores that false.
    if (!settings.AddTblValtoDT)
        checks[QStringLiteral("cbAutoLinkTbl")] = false;
    for (const TextKey& k : textKeys())
        texts[QString::fromLatin1(k.control)] = settings.*k.key;
    mruSize = capMruSize(settings.MRUSize);
    hiliteColor = settings.HiliteColor;
    // An empty ProjectDir shows HomeDir instead. Because applyFolders writes the field back,
    // HomeDir becomes the stored ProjectDir on OK.
    projectDir = settings.ProjectDir.isEmpty() ? settings.HomeDir : settings.ProjectDir;
    libDir = settings.LibDir;
    localConformDefault = settings.LocConformDefault;
    dataTypeFile = settings.DatatypeFile;
    hl7Table = settings.HL7Table;
    xmlSubstitute = settings.XmlSubstitute;

    // A delimiter of standard characters other than "_", such as "." or " ", is rewritten as "."
    // in the settings as soon as the dialog fills. The host's copy is then refreshed from the
    // settings.
    pathDelim = showPathDelim(settings.GetXMLPathDelim());
    if (pathDelim.resetToPeriod)
        settings.XMLPathDelim = QStringLiteral(".");
    if (host.XmlPathDelim)
        *host.XmlPathDelim = settings.GetXMLPathDelim();

    // Field comparison starts empty and unshown. Until page code sets compareShown, apply keeps
    // FieldCompareParams as it was.
    compareShown = false;
    compareEntries.clear();
    compareChecked.clear();
    usageRows = gridRowsFrom(QvText::fromCommaText(settings.UsageExtensions));
    // The constants come from the host's list, not from the settings. Without that list, the grid
    // starts empty.
    constantRows = gridRowsFrom(host.ConstantsList ? *host.ConstantsList : QStringList());
    regexRows = gridRowsFrom(QvText::fromCommaText(settings.RegexLib));
    loadRegistryFields(settings);
    reportNames = catalogueNames;
    reportsChecked = checkedReports(catalogueNames, settings.RptList);
    package = packageContent(settings.ProfPkgList);
    customReports = QvText::fromCommaText(settings.CustReportList);
    annotationTabs = QvOptionRules::annotationTabs(settings.DocSetList);
    versions = versionLibraries(tableVersions, settings.VerLibAssoc);
    spellLanguage = settings.DocViewSpellLang;
}

void QvOptionsModel::loadRegistryFields(const TQVNSettings& settings) {
    // The local registry is shown only when the global defaults are empty and the local ones are
    // not. Otherwise the global list is shown, even when both are empty.
    localRegistry = settings.RegDefaults.isEmpty() && !settings.LocRegDefaults.isEmpty();
    registryFields = QvText::fromCommaText(localRegistry ? settings.LocRegDefaults : settings.RegDefaults);
    registryChanged = false;
}

void QvOptionsModel::switchRegistry(TQVNSettings& settings, bool toLocal, bool save) {
    // The shown fields are written to the list being left only when they changed and the caller
    // confirmed. Otherwise they are dropped, and the other list is loaded.
    if (registryChanged && save)
        (localRegistry ? settings.LocRegDefaults : settings.RegDefaults) = QvText::commaText(registryFields);
    registryChanged = false;
    localRegistry = toLocal;
    registryFields = QvText::fromCommaText(toLocal ? settings.LocRegDefaults : settings.RegDefaults);
}

void QvOptionsModel::setDefaultCompare() {
    // Earlier choices are discarded. Only shown entries whose "f" form is among the defaults are
    // checked, and case is ignored.
    compareChecked.clear();
    for (const QString& entry : compareEntries) {
        if (isDefaultCompareEntry(entry))
            compareChecked.append(entry);
    }
}

void QvOptionsModel::invertCompare() {
    QStringList flipped;
    // The result is the shown entries that were unchecked. A checked entry that is no longer shown
    // drops out.
    for (const QString& entry : compareEntries) {
        if (!compareChecked.contains(entry))
            flipped.append(entry);
    }
    compareChecked = flipped;
}

bool QvOptionsModel::check(QStringList& messages) {
    // Both grids are checked every time, so all messages come out together: the constants' notices
    // and failure first, then the regex ones.
    const GridCheck constants = checkGrid(constantRows, QStringLiteral("Constant"));
    const GridCheck regexes = checkGrid(regexRows, QStringLiteral("Regex"));
    messages += constants.notices;
    if (!constants.ok)
        messages.append(kConstantsCheckFailed);
    messages += regexes.notices;
    if (!regexes.ok)
        messages.append(kRegexCheckFailed);
    // The cleaned lists are kept even when a check fails.
    constants_ = constants.list;
    regexes_ = regexes.list;
    return constants.ok && regexes.ok;
}

QStringList QvOptionsModel::apply(TQVNSettings& settings) {
    QStringList messages;
    // Only applyHl7Table adds to messages. The other groups take the list so that every group has
    // the same signature.
    for (Group group : groups())
        (this->*group)(settings, messages);
    return messages;
}

void QvOptionsModel::applyKeys(TQVNSettings& settings, int group) {
    for (const BoolKey& k : boolKeys()) {
        // A control missing from checks or texts writes false or an empty string, the defaults of
        // QMap::value.
        if (k.group == group)
            settings.*k.key = checks.value(QString::fromLatin1(k.control));
    }
    for (const TextKey& k : textKeys()) {
        if (k.group == group)
            settings.*k.key = texts.value(QString::fromLatin1(k.control));
    }
}

void QvOptionsModel::applyFolders(TQVNSettings& s, QStringList&) {
    s.ProjectDir = projectDir;
    // A non-empty library folder gets a trailing "/": "lib" becomes "lib/". An empty one stays
    // empty.
    s.LibDir = libDir.isEmpty() || libDir.endsWith(u'/') ? libDir : libDir + u'/';
    applyKeys(s, 1);
    // Runs after applyKeys(1), so the host sees the new AltBkgPic.
    if (host_->ShowAlternatePicture)
        host_->ShowAlternatePicture(s.AltBkgPic);
}

void QvOptionsModel::applyMruAndColour(TQVNSettings& s, QStringList&) {
    // Capped again because mruSize may have been edited since fill.
    s.MRUSize = capMruSize(mruSize);
    s.HiliteColor = hiliteColor;
    if (host_->DiffColor)
        *host_->DiffColor = hiliteColor;
}

void QvOptionsModel::applyGeneralChecks(TQVNSettings& s, QStringList&) {
    applyKeys(s, 3);
    // ScaleForm is read after group 3's keys are written, so the host gets the new value. The
    // structure stores then see the same updated settings.
    if (host_->SetFormScaling)
        host_->SetFormScaling(s.ScaleForm);
    if (host_->ApplyStructureStores)
        host_->ApplyStructureStores(s);
}

void QvOptionsModel::applyLibraryFiles(TQVNSettings& s, QStringList&) {
    s.LocConformDefault = localConformDefault;
    s.DatatypeFile = dataTypeFile;
}

void QvOptionsModel::applyStylesheets(TQVNSettings& s, QStringList&) { applyKeys(s, 5); }

void QvOptionsModel::applyTableOptions(TQVNSettings& s, QStringList&) {
    applyKeys(s, 6);
    // Besides the direct write in applyKeys, both table flags also go through the settings'
    // setters with the same values.
    s.SetAddTblValtoDT(checks.value(QStringLiteral("cbTblDT")));
    s.SetAutoLinkTblVals(checks.value(QStringLiteral("cbAutoLinkTbl")));
}

void QvOptionsModel::applyHl7Table(TQVNSettings& s, QStringList& m) {
    s.HL7Table = hl7Table;
    // No message when the table is blank, when the host cannot tell whether a table is open, or
    // when one is already open.
    if (hl7Table.isEmpty() || !host_->MasterTableOpen || host_->MasterTableOpen())
        return;
    // A missing opener counts as a failed open. The message ends with the table's path.
    if (!host_->OpenMasterTable || !host_->OpenMasterTable(hl7Table))
        m.append(kMissingTableFile + hl7Table);
}

void QvOptionsModel::applyXmlOutput(TQVNSettings& s, QStringList&) { applyKeys(s, 8); }

void QvOptionsModel::applyConstantsAndRegex(TQVNSettings& s, QStringList&) {
    if (host_->ConstantsList)
        *host_->ConstantsList = constants_;
    if (host_->ReleaseDataCopy)
        host_->ReleaseDataCopy();
    // Without a host tree, reconcileConstants works on this empty local tree, so it only computes
    // the names.
    QvTree none;
    const QStringList names =
        reconcileConstants(host_->DataSources ? *host_->DataSources : none, constants_, host_->ConstantImage);
    if (host_->CopyDataTree)
        host_->CopyDataTree();
    if (host_->ConstantNames)
        *host_->ConstantNames = names;
    if (host_->RegexLibList)
        *host_->RegexLibList = regexes_;
    // An empty regex list stores an empty string.
    s.RegexLib = regexes_.isEmpty() ? QString() : QvText::commaText(regexes_);
}

void QvOptionsModel::applyFieldCompare(TQVNSettings& s, QStringList&) {
    // Without compareShown, the stored params stay. The host's list is still refreshed from them
    // and the comparison is redrawn.
    if (compareShown)
        s.FieldCompareParams = fieldCompareParams(compareChecked);
    if (host_->FieldCompareList)
        *host_->FieldCompareList = QvText::fromCommaText(s.FieldCompareParams);
    if (host_->RefreshComparison)
        host_->RefreshComparison();
}

void QvOptionsModel::applyCardinality(TQVNSettings& s, QStringList&) {
    const bool ignore = checks.value(QStringLiteral("cbCardRules"));
    // The host hears only about a real change, and the setting is updated after the host's call.
    if (ignore == s.IgnoreCardinalityRules)
        return;
    if (host_->SetIgnoreCardinalityRules)
        host_->SetIgnoreCardinalityRules(ignore);
    s.IgnoreCardinalityRules = ignore;
}

void QvOptionsModel::applyWebAddresses(TQVNSettings& s, QStringList&) { applyKeys(s, 12); }

void QvOptionsModel::applyAutoUsage(TQVNSettings& s, QStringList&) { applyKeys(s, 13); }

void QvOptionsModel::applyHtmlFolder(TQVNSettings& s, QStringList&) { applyKeys(s, 14); }

void QvOptionsModel::applyPathDelim(TQVNSettings& s, QStringList&) {
    // Built from the choice and text that page code left in pathDelim. The host copy is refreshed
    // afterwards through GetXMLPathDelim.
    s.XMLPathDelim = pathDelimFrom(pathDelim.choice, pathDelim.other);
    if (host_->XmlPathDelim)
        *host_->XmlPathDelim = s.GetXMLPathDelim();
}

void QvOptionsModel::applyRegistryDefaults(TQVNSettings& s, QStringList&) {
    QStringList fields = registryFields;
    // A comma inside a field becomes a semicolon, so each field stays one item of the comma text:
    // "a,b" is stored as "a;b". The result goes to whichever list, local or global, was shown
    // last.
    for (QString& field : fields)
        field.replace(u',', u';');
    (localRegistry ? s.LocRegDefaults : s.RegDefaults) = QvText::commaText(fields);
}

void QvOptionsModel::applyReports(TQVNSettings& s, QStringList&) {
    QStringList checked;
    // Walking reportNames keeps catalogue order and drops any checked name the catalogue lacks.
    for (const QString& name : reportNames) {
        if (reportsChecked.contains(name))
            checked.append(name);
    }
    s.RptList = QvText::commaText(checked);
    if (host_->RebuildReportChoices)
        host_->RebuildReportChoices(checked);
}

void QvOptionsModel::applyPackage(TQVNSettings& s, QStringList&) { s.ProfPkgList = profPkgListFrom(package); }

void QvOptionsModel::applyUsageExtensions(TQVNSettings& s, QStringList&) {
    s.UsageExtensions = usageExtensionsFrom(usageRows);
}

void QvOptionsModel::applyCustomReports(TQVNSettings& s, QStringList&) {
    // Cleared first, so CustReportList ends up empty when there is no saver or the save fails.
    s.CustReportList.clear();
    QString names;
    if (host_->SaveCustomReports && host_->SaveCustomReports(customReports, names))
        s.CustReportList = names;
    // The reload happens whenever custom reports exist, whether or not the save worked.
    if (!customReports.isEmpty() && host_->ReloadReportChoices)
        host_->ReloadReportChoices();
}

void QvOptionsModel::applyMessageNotes(TQVNSettings& s, QStringList&) { applyKeys(s, 21); }

void QvOptionsModel::applyVersionLibraries(TQVNSettings& s, QStringList&) { s.VerLibAssoc = verLibAssocFrom(versions); }

void QvOptionsModel::applyNotebookTabs(TQVNSettings& s, QStringList&) {
    // DocSetList is written first because docSetListInUse reads the new value.
    s.DocSetList = docSetListFrom(annotationTabs);
    s.DocSetListInUse = docSetListInUse(s.DocSetListInUse, s.DocSetList);
}

void QvOptionsModel::applySpellLanguage(TQVNSettings& s, QStringList&) { s.DocViewSpellLang = spellLanguage; }

void QvOptionsModel::applyWordWrap(TQVNSettings& s, QStringList&) {
    applyKeys(s, 25);
    if (host_->ApplyWordWrap)
        host_->ApplyWordWrap(s.EditorWordWrap);
}

void QvOptionsModel::applySubstitute(TQVNSettings& s, QStringList&) {
    // An empty substitute is stored as "_".
    s.XmlSubstitute = xmlSubstitute.isEmpty() ? QStringLiteral("_") : xmlSubstitute;
}

void QvOptionsModel::applyAncestorLength(TQVNSettings& s, QStringList&) { applyKeys(s, 27); }
