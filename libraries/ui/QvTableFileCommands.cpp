/*
 * Runs the Table File Maint page. The constructor adds the menu action and wires the page's
 * buttons, check boxes and lists to handlers. Each handler calls one step of the QvTableFileMaint
 * held in maint_ and then calls show(), which copies maint_'s lists, paths, counts and copy flags
 * back onto the widgets. List selections travel the other way through takeSelection, and showing_
 * stops a refill from being read back as a user choice. OK and Cancel both end in finish(), which
 * hides the page and returns the frame to the profile page.
 */
#include "libraries/ui/QvTableFileCommands.h"

#include "engine/profile/QvProfileDocument.h"
#include "libraries/QvTableLibraryItems.h"
#include "model/program/TQVNSettings.h"
#include "platform/widgets/QvMainFrame.h"

#include <QAction>
#include <QMenu>
#include <QProgressBar>
#include <QSignalBlocker>

QvTableFileCommands::QvTableFileCommands(QvMainFrame& frame, const QvTableCommandsContext& context,
                                         QvTableFilePage& page, QObject* parent)
    : QObject(parent), frame_(frame), context_(context), page_(page), maint_(&context.settings) {
    // The action goes under the "Maint/HL7 Tables" menu of the frame and opens the page through
    // mutbFileMntClick.
    mutbFileMnt = frame_.menu(QStringLiteral("Maint/HL7 Tables"))
                      ->addAction(QStringLiteral("Table File Maint"), this, &QvTableFileCommands::mutbFileMntClick);
    mutbFileMnt->setObjectName(QStringLiteral("mutbFileMnt"));
    connectPage();
}

void QvTableFileCommands::connectPage() {
    Ui::tsTbl& ui = page_.ui;
    // These three boxes are never shown; finish() still sets their check states.
    for (QCheckBox* hidden : {ui.cbNE, ui.cbOW, ui.cbSE})
        hidden->hide();
    connect(ui.sbObFile, &QPushButton::clicked, this, &QvTableFileCommands::sbObFileClick);
    connect(ui.sbSubFile, &QPushButton::clicked, this, &QvTableFileCommands::sbSubFileClick);
    connect(ui.sbProctbl, &QPushButton::clicked, this, &QvTableFileCommands::sbProctblClick);
    connect(ui.sbRemT, &QPushButton::clicked, this, &QvTableFileCommands::sbRemTClick);
    connect(ui.cbSort, &QCheckBox::clicked, this, &QvTableFileCommands::cbSortClick);
    connect(ui.bbTOK, &QPushButton::clicked, this, &QvTableFileCommands::bbTOKClick);
    connect(ui.bbtblCan, &QPushButton::clicked, this, &QvTableFileCommands::bbtblCanClick);
    // After the flag is stored, show() rewrites both boxes from maint_, so they display what
    // maint_ holds.
    connect(ui.cbNT, &QCheckBox::clicked, this, [this](bool checked) {
        maint_.setCopyNewTables(checked);
        show();
    });
    connect(ui.cbST, &QCheckBox::clicked, this, [this](bool checked) {
        maint_.setCopySelected(checked);
        show();
    });
    // fillList's clear and setSelected emit itemSelectionChanged; without the showing_ guard, a
    // refill would copy a half-built selection back into subjectList.
    connect(ui.lbSubInd, &QListWidget::itemSelectionChanged, this, [this] {
        if (showing_)
            return;
        takeSelection(page_.ui.lbSubInd, maint_.subjectList);
        maint_.subjectSelectionChanged();
        show();
    });
    // The object list only records its selection; unlike the subject list it triggers no redraw.
    connect(ui.lbObInd, &QListWidget::itemSelectionChanged, this, [this] {
        if (!showing_)
            takeSelection(page_.ui.lbObInd, maint_.objectList);
    });
}

QString QvTableFileCommands::odTBL(bool save) {
    // The dialog opens in the library folder with no file name, shows only .qvt files and uses the
    // suffix qvt.
    return frame_.askFile(QString(), context_.settings.LibDir, QStringLiteral("HL7 Table File (*.qvt)"), save,
                          QStringLiteral("qvt"));
}

void QvTableFileCommands::mutbFileMntClick() {
    // When no page is shown yet, a new document is made with Save disabled, so the page has a
    // document behind it.
    if (!frame_.pagesShown()) {
        frame_.newDocument();
        frame_.setSaveEnabled(false);
    }
    frame_.showPage(&page_);
}

void QvTableFileCommands::sbObFileClick() {
    // The object is reset before the dialog, so a cancelled dialog leaves no object and show()
    // blanks its path and count; the save dialog lets a new file be named.
    maint_.object.reset();
    const QString path = odTBL(true);
    if (!path.isEmpty())
        maint_.chooseObject(path);
    show();
}

void QvTableFileCommands::sbSubFileClick() {
    maint_.subject.reset();
    const QString path = odTBL(false);
    if (!path.isEmpty())
        maint_.chooseSubject(path);
    show();
}

void QvTableFileCommands::sbProctblClick() {
    maint_.Process();
    show();
}

void QvTableFileCommands::sbRemTClick() {
    maint_.RemoveSelected();
    show();
}

void QvTableFileCommands::cbSortClick() {
    maint_.alphaSort(page_.ui.cbSort->isChecked());
    show();
}

void QvTableFileCommands::bbTOKClick() {
    // The page stays open when ok() returns false.
    if (!maint_.ok(context_.tables, context_.document.CurrentHeader(), context_.document.ComparisonHeader()))
        return;
    finish();
}

void QvTableFileCommands::bbtblCanClick() {
    maint_.cancel();
    finish();
}

void QvTableFileCommands::finish() {
    // The hidden boxes are put back to overwrite on and the other two off before the page closes.
    page_.ui.cbOW->setChecked(true);
    page_.ui.cbNE->setChecked(false);
    page_.ui.cbSE->setChecked(false);
    show();
    frame_.setPageVisible(&page_, false);
    frame_.showProfilePage();
    frame_.progressBar()->setValue(0);
    // The discrepancy log is reset only when a QvTableLibraryItems is found and its callback is
    // set.
    if (auto* items = frame_.find<QvTableLibraryItems>(); items && items->resetDiscrepancyLog)
        items->resetDiscrepancyLog();
}

void QvTableFileCommands::show() {
    Ui::tsTbl& ui = page_.ui;
    showing_ = true;
    fillList(ui.lbObInd, maint_.objectList);
    fillList(ui.lbSubInd, maint_.subjectList);
    showing_ = false;
    ui.stObFile->setText(maint_.objectPath);
    ui.stSubFile->setText(maint_.subjectPath);
    // Counts stay blank until a file is chosen, even when the list has entries.
    ui.lcnto->setText(maint_.objectPath.isEmpty() ? QString() : maint_.objectList.countText());
    ui.lcts->setText(maint_.subjectPath.isEmpty() ? QString() : maint_.subjectList.countText());
    ui.cbNT->setChecked(maint_.copyNewTables);
    ui.cbST->setChecked(maint_.copySelected);
}

void QvTableFileCommands::fillList(QListWidget* list, const QvTableIndexList& items) {
    list->clear();
    // Widget row i is built from items.items[i]; takeSelection depends on this one-to-one order.
    for (const QvTableListItem& item : items.items) {
        list->addItem(item.text);
        list->item(list->count() - 1)->setSelected(item.selected);
    }
}

void QvTableFileCommands::takeSelection(QListWidget* list, QvTableIndexList& items) {
    // Only the rows both lists have are copied, so a length mismatch never indexes past either
    // end.
    for (int i = 0; i < list->count() && i < items.items.size(); ++i)
        items.items[i].selected = list->item(i)->isSelected();
}
