#pragma once
// "Maint" > "HL7 Tables" > "Table File Maint" with its page: tables of a subject table file are
// merged into an object table file (QvTableFileMaint holds the rules; this class shows them).
//
// Used on the user-interface thread.

#include "libraries/QvTableFileMaint.h"
#include "libraries/ui/QvTableCommands.h"

#include "ui_tsTbl.h"

#include <QObject>
#include <QWidget>

class QAction;
class QListWidget;

// The page "Table File Maint" as its form makes it; QvTableFileCommands works it.
class QvTableFilePage : public QWidget {
    Q_OBJECT
public:
    explicit QvTableFilePage(QWidget* parent = nullptr) : QWidget(parent) { ui.setupUi(this); }
    Ui::tsTbl ui;
};

class QvTableFileCommands : public QObject {
    Q_OBJECT
public:
    QvTableFileCommands(QvMainFrame& frame, const QvTableCommandsContext& context, QvTableFilePage& page,
                        QObject* parent = nullptr);

    QAction* mutbFileMnt = nullptr;  // "Table File Maint"
    QvTableFileMaint& maint() { return maint_; }

    void mutbFileMntClick();
    void sbObFileClick();
    void sbSubFileClick();
    void sbProctblClick();
    void sbRemTClick();
    void cbSortClick();
    void bbTOKClick();
    void bbtblCanClick();

private:
    void connectPage();
    // The file dialog of both file buttons, in the library folder; save allows a new name.
    QString odTBL(bool save);
    // The lists, paths, counts and check boxes as the tab state has them.
    void show();
    void fillList(QListWidget* list, const QvTableIndexList& items);
    void takeSelection(QListWidget* list, QvTableIndexList& items);
    void finish();

    QvMainFrame& frame_;
    QvTableCommandsContext context_;
    QvTableFilePage& page_;
    QvTableFileMaint maint_;
    bool showing_ = false;  // the lists are being filled, not clicked
};
