#pragma once
// "Maint" > "HL7 Tables" > "Import Table File" with its page "Table Import": code-table rows of a
// database become a table file (QvTableImport holds the rules; this class shows them).
//
// Used on the user-interface thread.

#include "libraries/QvTableImport.h"
#include "libraries/ui/QvFieldLinkPanel.h"

#include "ui_tsTblImp.h"

#include <QObject>
#include <QWidget>

class QAction;
class QvImportSource;
class QvMainFrame;
struct QvImportContext;

// The page "Table Import" as its form makes it; QvTableImportCommands works it.
class QvTableImportPage : public QWidget {
    Q_OBJECT
public:
    explicit QvTableImportPage(QWidget* parent = nullptr) : QWidget(parent) { ui.setupUi(this); }
    Ui::tsTblImp ui;
};

class QvTableImportCommands : public QObject {
    Q_OBJECT
public:
    QvTableImportCommands(QvMainFrame& frame, const QvImportContext& context, QvImportSource& source,
                          QvTableImportPage& page, QObject* parent = nullptr);

    QAction* ImportTableFile1 = nullptr;  // "Import Table File"
    QvFieldLinkPanel& panel() { return panel_; }
    const QvTableImport& importer() const { return importer_; }

    void ImportTableFile1Click();
    void cbTDSChange();
    void cbttblClick();
    void cbcspClick();
    void sbTImpClick();
    void sbSavTblClick();
    void bbtiCloseClick();

private:
    void connectPage();
    QvTableImportDefaults defaults() const;

    QvMainFrame& frame_;
    TQVNSettings& settings_;
    QvImportSource& source_;
    QvTableImportPage& page_;
    QvFieldLinkPanel panel_;
    QvImportPageSteps steps_;
    QvTableImport importer_;
};
