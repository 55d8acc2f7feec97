#pragma once
// The reports the report box offers: the standard reports narrowed by the settings' RptList,
// then the custom reports named by CustReportList and stored in the settings file. Entries share
// their descriptors with whoever shows them; a reload makes a new set.

#include "publishing/reports/TRptFileParams.h"

#include <QList>
#include <QString>

class TQVNSettings;

struct QvReportEntry {
    QString name;
    TRptFileParamsPtr params;
};
using QvReportList = QList<QvReportEntry>;

// The sixteen standard reports, unfiltered, as the last LoadReportCatalogue added them; the
// options dialog and the custom report dialog offer their choices from it.
QvReportList& StandardReportList();

// Clears list, adds the standard reports, keeps them in StandardReportList, removes those RptList
// does not name (when it names any) and appends the custom reports (LoadCustomReports).
void LoadReportCatalogue(QvReportList& list, const TQVNSettings& settings, const QString& settingsFile);
// Appends the custom reports of CustReportList, in its order, read from the storage "CustReports"
// of the settings file. A name without a stream is skipped silently; a stream whose numbers do not
// read is skipped too, and all such names are shown in one message.
void LoadCustomReports(QvReportList& list, const TQVNSettings& settings, const QString& settingsFile);

namespace QvReports {

// The entry of that name (without case); null when none.
TRptFileParamsPtr find(const QvReportList& list, const QString& name);
// Rewrites the storage "CustReports" of the settings file with one stream per custom report (no
// storage at all when there are none) and
// returns the names in list order (for CustReportList). False, shown by the storage layer, when
// the file cannot be written.
bool saveCustomReports(const QString& settingsFile, const QvReportList& customReports, QString& custReportList);

// Why name cannot be a custom report's: it must be a stream name of the settings file (at most 31
// characters, none of / \\ : !) and differ, without case, from every other report in others
// (except the one being edited). Empty when it can.
QString customNameProblem(const QString& name, const QvReportList& others, const TRptFileParamsPtr& edited = nullptr);

}  // namespace QvReports
