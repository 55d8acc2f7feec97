#pragma once
// The commands of the "Seg Import" page and its menu item "Import Lib from ODBC": choosing the
// alias, table or stored procedure, and running an import, a reconcile or Save As Seg Lib through
// QvSegmentImport. The report goes to the window's report editor.

#include "libraries/QvSegmentImport.h"
#include "libraries/ui/QvFieldLinkPanel.h"
#include "libraries/ui/QvLibrariesPart.h"

#include "engine/database/QvDataSet.h"

#include <QObject>

class QAction;
class QvMainFrame;
class QvSegImportPage;

class QvSegImportCommands : public QObject {
    Q_OBJECT
public:
    QvSegImportCommands(QvMainFrame& frame, const QvImportContext& context, QvImportSource& source,
                        QvSegImportPage& page, QObject* parent = nullptr);

    QAction* muImpLib = nullptr;  // "Import Lib from ODBC"

    void muImpLibClick();
    void tsImportShow();
    void cbDBIChange();
    void cbTBIClick();
    void cbSPIClick();
    void rgImpActClick();
    void sbImpClick();
    void sbRecClick();
    void sbSaveLibClick();
    void bbImpCloseClick();

    // Kept from the last import with "Update Spec" for Save As Seg Lib.
    QString ImportDatatypeFile;
    QString ImportVersion;
    QString ImportDocFolder;

private:
    void connectPage();
    const QvDataSet& importData() const;
    QvSegmentImportOptions options() const;
    QvSegmentImportHooks hooks();
    // The data type library the prompt gives (empty when cancelled).
    QString askDatatypeFile();
    void showResult(const QvSegmentImportResult& result);
    void importDone(const QvSegmentImport& import);

    QvMainFrame& frame_;
    QvImportContext context_;
    QvImportSource& source_;
    QvSegImportPage& page_;
    QvImportPageSteps steps_;
    QvDataSet noData_{QvDataSetKind::Table};  // checked in place of a data set when none is open
};
