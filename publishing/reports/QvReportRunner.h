#pragma once
// Producing the report a descriptor names from a profile tree: the profile document XML with its
// stylesheet, the element listing, the example messages, the DTD and schema productions and the
// data type check. The runner keeps the values that live for the whole run of the program: the
// three active stylesheets and the XML path style of the example productions. Messages go through
// the prompter; a browser sink shows result files. Used on one thread.

#include "publishing/reports/TRptFileParams.h"

#include <QString>
#include <QStringList>

class QvTree;
class QvTreeNode;
class TMsgStats;
class TQVNSettings;

// Where a report's result file is shown (the report tab's browser; a recorder in tests).
class QvReportBrowser {
public:
    virtual ~QvReportBrowser() = default;
    // Back to the blank page.
    virtual void reset() = 0;
    virtual void showFile(const QString& path) = 0;
};

// What a report is produced from besides the tree. Nothing is owned.
struct QvReportSources {
    TMsgStats* header = nullptr;      // the open profile's
    TMsgStats* comparison = nullptr;  // the comparison profile's; its MsgTree is the comparison tree
    TQVNSettings* settings = nullptr;
    QString diagramStore;             // of the open profile; empty for none
    QStringList datatypeNames;        // the main window's data type list
    QString datatypeFile;             // the active data type library
};

class QvReportRunner {
public:
    QString ActiveSpecStylesheet;        // profile document reports
    QString ActiveMessageStylesheet;     // kept and stored; no report applies it
    QString ActiveComparisonStylesheet;  // the comparison report
    bool ReportVerbosePath = false;      // XML example names: element names (true) or paths

    // Reloads the three active stylesheets from the settings (on every entry into the report tab).
    void resetActiveStylesheets(const TQVNSettings& settings);

    // Clears lines and produces the descriptor's report from tree into them. When a stylesheet was
    // applied, output (when given) gets the transformed text and the browser shows it. Ids above
    // 16 produce nothing. The one-shot flags are cleared after every run but a refused comparison.
    void RunReport(QvTree& tree, QStringList& lines, QStringList* output, TRptFileParams& descriptor,
                   QvReportBrowser* browser, const QvReportSources& sources);

    // Transforms lines with stylesheet into a registered temporary file: on success the
    // descriptor's ResultKind is the result's kind, the browser shows the file and output (when
    // given) gets its text; on failure "Unable to translate:" and the error are shown.
    void transform(const QStringList& lines, const QString& stylesheet, QStringList* output, TRptFileParams& d,
                   QvReportBrowser* browser, TQVNSettings& settings);

private:
    void profileDocument(QvTree& tree, QStringList& lines, QStringList* output, TRptFileParams& d,
                         QvReportBrowser* browser, const QvReportSources& sources, int tablesMode);
    bool comparison(QvTree& tree, QStringList& lines, QStringList* output, TRptFileParams& d,
                    QvReportBrowser* browser, const QvReportSources& sources);
};

// The DTD declarations of first and its following siblings, headed by a comment and the message
// element whose content lists them with their occurrence signs. useNames: element names made
// XML-safe, else element paths.
void WriteDtdElements(QvTreeNode* first, const TMsgStats& header, QStringList& lines, bool useNames,
                      const TQVNSettings& settings);

namespace QvReports {

// The root element of a message written for a DTD or schema: the DTD's file name up to its first
// "." and then up to "-mod"; MsgType "_" EventType without a DTD.
QString rootNameForDtd(const QString& dtdPath, const TMsgStats& header);
// The file name the save dialog proposes: the profile file without its extension, else the
// profile's name, else "Untitled".
QString proposedSaveName(const TMsgStats& header);
// "*", "+", "?" or nothing for a DTD content list, by usage and repetition.
QString dtdOccurrence(int usage, bool repeatable);
// Report 11's lines from the data type check's findings.
QStringList datatypeCheckText(const QStringList& findings);

}  // namespace QvReports
