/*
 * Offers two checkable lists of library files from the library folder, .mcf segment libraries and
 * .qvt table libraries. They are filled on the first show and checked by defaults drawn from
 * activeLibraries and tableFile. A search merges the checked files, the text and the profile flag
 * into the parameters from sources() and runs QvTextSearch::run. results_ keeps those lines so a
 * double-click can map a row to its node. Each list has a context menu for bulk check changes.
 */
#include "editor/ui/TfTxtSrch.h"

#include <QMenu>

TfTxtSrch::TfTxtSrch(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui.bbSearch, &QPushButton::clicked, this, &TfTxtSrch::bbSearchClick);
    // Pressing Return in the text field also searches.
    connect(ui.letxt, &QLineEdit::returnPressed, this, &TfTxtSrch::bbSearchClick);
    connect(ui.lb, &QListWidget::itemDoubleClicked, this, &TfTxtSrch::lbDblClick);
    for (QListWidget* list : {ui.cLBSegLibs, ui.cLBTblLibs}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        // Each list gets its own lambda that captures it, so the menu acts on the list that was
        // clicked.
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& pos) { popup(list, pos); });
    }
}

void TfTxtSrch::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The lists and their default checks are filled only once per window, so activeLibraries and
    // tableFile must be set before the first show.
    if (!filled_)
        fillLists();
    filled_ = true;
}

void TfTxtSrch::fillLists() {
    // Without sources, libraryFiles is given an empty folder string.
    const QString folder = sources ? sources().libraryFolder : QString();
    for (auto [list, extension] : {std::pair{ui.cLBSegLibs, QStringLiteral(".mcf")},
                                   std::pair{ui.cLBTblLibs, QStringLiteral(".qvt")}}) {
        list->clear();
        for (const QString& file : QvTextSearch::libraryFiles(folder, extension)) {
            auto* item = new QListWidgetItem(file, list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    // A null list skips the clearing step; the freshly filled items are already unchecked.
    RestoreDefaults1Click(nullptr);
}

void TfTxtSrch::RestoreDefaults1Click(QListWidget* list) {
    // Only the given list is cleared. The other list keeps its manual checks and gains the default
    // checks on top.
    if (list)
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(Qt::Unchecked);
    // The defaults are applied to both lists; they only ever check.
    for (auto [l, defaults] : {std::pair{ui.cLBSegLibs, activeLibraries}, std::pair{ui.cLBTblLibs, QStringList{tableFile}}}) {
        QStringList files;
        for (int i = 0; i < l->count(); ++i)
            files << l->item(i)->text();
        // defaultChecked returns the file names that match the defaults, and only those names get
        // checked.
        const QStringList on = QvTextSearch::defaultChecked(files, defaults);
        for (int i = 0; i < l->count(); ++i)
            if (on.contains(l->item(i)->text()))
                l->item(i)->setCheckState(Qt::Checked);
    }
}

void TfTxtSrch::popup(QListWidget* list, const QPoint& pos) {
    QMenu menu(this);
    // each replaces every item's check state with f applied to its current state.
    auto each = [list](const std::function<Qt::CheckState(Qt::CheckState)>& f) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(f(list->item(i)->checkState()));
    };
    menu.addAction(QStringLiteral("Check All"), [each] { each([](Qt::CheckState) { return Qt::Checked; }); });
    menu.addAction(QStringLiteral("Clear All"), [each] { each([](Qt::CheckState) { return Qt::Unchecked; }); });
    menu.addAction(QStringLiteral("Invert"), [each] {
        each([](Qt::CheckState s) { return s == Qt::Checked ? Qt::Unchecked : Qt::Checked; });
    });
    menu.addAction(QStringLiteral("Restore Defaults"), [this, list] { RestoreDefaults1Click(list); });
    // exec blocks until an action is chosen or the menu is dismissed; pos is mapped from list
    // coordinates to the screen.
    menu.exec(list->mapToGlobal(pos));
}

QStringList TfTxtSrch::checkedOf(const QListWidget* list) const {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

void TfTxtSrch::bbSearchClick() {
    ui.lb->clear();
    results_.clear();
    // sources is read at every search and defaults to empty parameters; the text, both library
    // lists and the profile flag then overwrite their fields.
    QvTextSearchParams params = sources ? sources() : QvTextSearchParams();
    params.text = ui.letxt->text();
    params.segmentLibraries = checkedOf(ui.cLBSegLibs);
    params.tableLibraries = checkedOf(ui.cLBTblLibs);
    params.searchProfile = ui.chkProf->isChecked();
    results_ = QvTextSearch::run(params);
    // The list's horizontal extent follows its widest line by itself.
    for (const QvTextSearchLine& line : results_)
        ui.lb->addItem(line.text);
    ui.sb->showMessage(QStringLiteral("Search ended"));
}

void TfTxtSrch::lbDblClick() {
    // A result line that is not about a profile element maps to no node and is ignored.
    if (QvTreeNode* node = QvNoteIndexes::rowNode(results_, ui.lb->currentRow()); node && selectNode)
        selectNode(node);
}
