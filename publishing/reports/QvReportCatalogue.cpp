/*
 * Builds and stores the report box's list. LoadReportCatalogue rebuilds the standard entries,
 * copies them into the program-wide StandardReportList before any filtering, narrows the list by
 * RptList, and then LoadCustomReports appends the custom descriptors read from the settings file.
 * saveCustomReports rewrites that storage and returns the comma text for CustReportList.
 * customNameProblem checks a name before it becomes a stream name. Names are matched without case
 * throughout.
 */
#include "publishing/reports/QvReportCatalogue.h"

#include "model/program/TQVNSettings.h"
#include "model/store/StorageLayer.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"

namespace {

// Load and save both use this storage name, so they must agree on it.
const QString kStorage = QStringLiteral("CustReports");

}  // namespace

// Function-local static: one list for the whole program, created on the first call.
QvReportList& StandardReportList() {
    static QvReportList list;
    return list;
}

// Linear scan. When two entries share a name the earlier one is returned.
TRptFileParamsPtr QvReports::find(const QvReportList& list, const QString& name) {
    for (const QvReportEntry& entry : list)
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return entry.params;
    return nullptr;
}

void LoadReportCatalogue(QvReportList& list, const TQVNSettings& settings, const QString& settingsFile) {
    StandardReportList().clear();
    list.clear();
    for (const TRptFileParamsPtr& report : QvReports::standardReports())
        list.append({report->ReportName, report});
    // The copy is taken before the RptList filter, so StandardReportList keeps even the reports
    // hidden from the box. Both lists hold the same descriptor pointers.
    StandardReportList() = list;
    const QStringList offered = QvText::nameList(settings.RptList);
    // An empty RptList means no filter, and every standard report stays.
    if (!offered.isEmpty())
        for (qsizetype i = list.size() - 1; i >= 0; --i)
            if (!offered.contains(list[i].name, Qt::CaseInsensitive))
                list.removeAt(i);
    LoadCustomReports(list, settings, settingsFile);
}

void LoadCustomReports(QvReportList& list, const TQVNSettings& settings, const QString& settingsFile) {
    const QStringList names = QvText::nameList(settings.CustReportList);
    if (names.isEmpty())
        return;
    QvStorageRef root, reports;
    // Read-only, without a lock: the settings file may be open elsewhere in the program.
    if (!QvStorageLayer::openSnapshotQuiet(settingsFile, root) || !OpenSubStorageQuiet(root, kStorage, reports))
        return;
    // Failed names are gathered so that a single message lists all of them after the loop.
    QStringList damaged;
    for (const QString& name : names) {
        if (!StreamExists(reports, name))
            continue;
        QStringList lines;
        LoadListFromStream(reports, name, lines);
        auto report = std::make_shared<TRptFileParams>();
        // On false the descriptor is dropped and the entry is left out of the list.
        if (!report->LoadReportParams(lines)) {
            damaged.append(name);
            continue;
        }
        // The entry takes its name from the stored ReportName, not from the stream name.
        list.append({report->ReportName, report});
    }
    if (!damaged.isEmpty())
        QvPrompter::current().showMessage(
            QStringLiteral("These custom reports were left out: their stored report number, type or file type is "
                           "not a number:\r") +
            damaged.join(QStringLiteral(", ")));
}

bool QvReports::saveCustomReports(const QString& settingsFile, const QvReportList& customReports,
                                  QString& custReportList) {
    QvStorageRef root;
    if (!OpenStorageFileQuiet(settingsFile, root))
        return false;
    // The whole storage is deleted first, so streams of reports removed since the last save do not
    // survive.
    DeleteStorageElement(root, kStorage);
    // No custom reports: the storage stays away rather than lying there empty.
    if (customReports.isEmpty()) {
        root->commit();
        custReportList.clear();
        return true;
    }
    QvStorageRef reports = CreateSubStorage(root, kStorage);
    if (!reports)
        return false;
    QStringList names;
    for (const QvReportEntry& entry : customReports) {
        QStringList lines = entry.params->SaveReportParams();
        // Each stream is named by the entry name. This is why customNameProblem limits length and
        // characters.
        SaveListToStream(reports, entry.name, lines);
        names.append(entry.name);
    }
    root->commit();
    custReportList = QvText::commaText(names);
    return true;
}

QString QvReports::customNameProblem(const QString& name, const QvReportList& others, const TRptFileParamsPtr& edited) {
    // 31 characters pass and 32 are refused.
    if (name.size() > 31)
        return QStringLiteral("A custom report name can have at most 31 characters: ") + name;
    for (const QChar c : {u'/', u'\\', u':', u'!'})
        if (name.contains(c))
            return QStringLiteral("A custom report name cannot contain / \\ : or !: ") + name;
    // The edited report is skipped by pointer identity, so it may keep its own name. "ADT" and
    // "adt" still clash with another report.
    for (const QvReportEntry& entry : others)
        if (entry.params != edited && entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("There is already a report named ") + entry.name;
    return {};
}
