#pragma once
// A report descriptor: which production a report runs, the stylesheet and DTD attached to it, its
// output file type and where its save dialog starts. Sixteen standard descriptors are built in;
// a custom report is a stored descriptor that reuses a standard report's production.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TRptFileParams {
public:
    QString ext;               // default extension with its dot
    int fltIndx = 0;           // position in the report file-type list
    bool SpecRpt = false;      // stored only
    QString DTD;               // a DTD or XML schema attached to the report
    bool DoNotApplyDTD = false;  // one-shot: cleared after every run
    QString XSL;               // empty: the active stylesheet of its kind
    bool DoNotApplyXSL = false;  // one-shot: cleared after every run
    int RptID = 0;             // the production; a custom report carries its base report's
    int RptType = 0;           // 0 text, 1 XML, 2 DTD, 3 XML schema
    QString ReportName;
    QString BaseReport;        // custom reports only
    int PreferredDir = 2;      // 0 HomeDir, 1 LibDir, else ProjectDir
    QString ResultKind;        // not stored: "xml" or "html" after a transform
    QString PlainText;         // not stored: "N" shows the report as rich text

    // The twelve stored lines, in their fixed order.
    QStringList SaveReportParams() const;
    // Keys without case. False, changing nothing, when fltIndx, RptID or RptType is missing or no
    // number; a missing PreferredDir reads as 2.
    bool LoadReportParams(const QStringList& lines);
};

using TRptFileParamsPtr = std::shared_ptr<TRptFileParams>;

// The report file-type list joined into one file-dialog filter.
QString BuildTypeFilter();
// The position of a file type by its key ("XML", "HTML", ...; without case); -1 when absent.
int TypeFilterIndex(const QString& key);

namespace QvReports {

// The report file-type list: key "=" description "|" pattern.
const QStringList& fileTypes();
// The sixteen standard descriptors, new objects in catalogue order.
std::vector<TRptFileParamsPtr> standardReports();

}  // namespace QvReports
