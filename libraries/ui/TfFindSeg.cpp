/*
 * Searches the library folder's libraries for a segment id and lists those that hold it. `search_`
 * keeps the results, and the list widget's rows stay in the same order as `search_.shown()` and
 * `Found`. `sbSearchClick` appends and selects only the newly found rows, and Clear empties both
 * sides so row numbers keep matching. Add passes the selected row numbers to the active list, and
 * `selectedFound` maps them back to `Found` lines.
 */
#include "libraries/ui/TfFindSeg.h"

#include "platform/widgets/QvFormFont.h"
#include "platform/widgets/QvKeyPressFilter.h"

#include <QApplication>

TfFindSeg::TfFindSeg(const QString& libraryFolder, QStringList* activeLibraryList, QWidget* parent)
    : QDialog(parent), search_(libraryFolder), active_(activeLibraryList) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    // The filter is parented to the dialog, so it lives as long as the dialog. A true result
    // swallows the key.
    ui.ebSfind->installEventFilter(new QvKeyPressFilter(this, [this](QKeyEvent* e) { return ebSfindKeyPress(e); }));
    connect(ui.sbSearch, &QPushButton::clicked, this, &TfFindSeg::sbSearchClick);
    connect(ui.sbClr, &QPushButton::clicked, this, &TfFindSeg::sbClrClick);
    connect(ui.sbAdd, &QPushButton::clicked, this, &TfFindSeg::sbAddClick);
    connect(ui.bbOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TfFindSeg::hideListButtons() {
    ui.sbClr->hide();
    ui.sbAdd->hide();
}

// Typed letters go in upper-cased; Enter searches and goes no further.
bool TfFindSeg::ebSfindKeyPress(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        sbSearchClick();
        return true;
    }
    const QString text = event->text();
    // Anything but one printable character, or a character already in upper case, goes through
    // unchanged. For example "7" and "S" pass, while "s" is replaced by "S".
    if (text.size() != 1 || !text.at(0).isPrint() || text == text.toUpper())
        return false;
    // `insert` puts the text at the cursor, replacing any selection, just as normal typing would.
    ui.ebSfind->insert(text.toUpper());
    return true;
}

void TfFindSeg::sbSearchClick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QList<int> added = search_.search(ui.ebSfind->text());
    QApplication::restoreOverrideCursor();
    const QStringList shown = search_.shown();
    // `added` holds indexes into `shown()`, which line up with list rows because new results are
    // appended at the end. Each new row is selected.
    for (int row : added) {
        ui.lbLibs->addItem(shown.at(row));
        ui.lbLibs->item(row)->setSelected(true);
    }
}

void TfFindSeg::sbClrClick() {
    // Both are cleared together so list rows and result indexes stay aligned.
    search_.clear();
    ui.lbLibs->clear();
}

QList<int> TfFindSeg::selectedRows() const {
    QList<int> rows;
    for (int row = 0; row < ui.lbLibs->count(); ++row)
        if (ui.lbLibs->item(row)->isSelected())
            rows << row;
    return rows;
}

void TfFindSeg::sbAddClick() {
    // The segment selector's form passes no list, so Add does nothing there.
    if (active_)
        search_.addToConformanceList(selectedRows(), *active_);
}

QStringList TfFindSeg::selectedFound() const {
    QStringList out;
    for (int row : selectedRows())
        out << search_.Found.value(row);
    return out;
}
