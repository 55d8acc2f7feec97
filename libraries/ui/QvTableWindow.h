#pragma once
// What the three table windows share (the form fTable): the header of a table, the grid of its
// codes and the index view of the storage's tables. TfTableLk and TfTable look codes up in the
// master table storage; TfTableExt edits a table file. The rules are QvTableEditing's.
//
// Each code row of the grid keeps its own copy of the code: column 0's item carries the copy's
// slot in elements_, so sorting the rows keeps rows and codes together. Used on the user-interface
// thread.

#include "libraries/QvMasterTables.h"

#include "ui_fTable.h"

#include <QDialog>

#include <memory>
#include <vector>

class THL7Table;

class QvTableWindow : public QDialog {
    Q_OBJECT
public:
    Ui::fTable ui;

    // The table id the window opens (shown in ebTID).
    void setTableId(const QString& id);
    const QString& tableId() const { return tableId_; }
    // The code and description of the row clicked last; empty when none.
    const QString& chosenCode() const { return chosenCode_; }
    const QString& chosenDescription() const { return chosenDescription_; }
    bool indexView() const { return indexView_; }
    QvStorageRef storage() const { return storage_; }

    // Loads the table into the grid; false, with "Enter a table ID (e.g. 0006) first" or "Unable to
    // locate table " id " in table definition file", when there is none.
    bool LoadTableIntoGrid(const QvStorageRef& storage, const QString& id);
    // "Table Index": the storage's tables as name and id rows.
    void showIndex();
    // The type chosen in cbType; -1 for none.
    int chosenType() const;

protected:
    QvTableWindow(bool editor, QWidget* parent);
    ~QvTableWindow() override;

    void setStorage(QvStorageRef storage) { storage_ = std::move(storage); }
    // The lines the index view lists; the lookups read "index" once per window.
    virtual QStringList readIndex();
    // The editor takes what a loaded table sets beyond the shared header.
    virtual void tableLoaded(const THL7Table& table);
    // A row of the index view was chosen.
    virtual void indexRowChosen(const QString& id);
    // "Select" (bbSelect), and in the lookups a double click on the grid.
    virtual void bbSelectClick() = 0;
    // A click on a grid row: its texts become the chosen code and description.
    virtual void cellClicked(int row);
    // The id typed and opened by the open button or Enter: loaded with the type's code-system display.
    void openTypedTable();
    void applyType();
    void fillCodeSystems(bool sorted);
    void titleGrid(bool indexTitles);
    // The row's own code; null when it has none.
    THL7TableElement* rowElement(int row) const;
    THL7TableElement* makeRowElement(int row, const THL7TableElement& values);
    bool rowHasText(int row) const;
    QString cellText(int row, int column) const;
    void clearHeader();

    QvStorageRef storage_;
    QString tableId_;
    QStringList index_;
    bool indexView_ = false;
    QString chosenCode_;
    QString chosenDescription_;
    const bool editor_;

private:
    void connectGrid();
    void setupLookupGrid();
    void cellDoubleClicked(int row);
    void headerClicked(int column);
    void ckFiltClick(bool checked);
    void filterByType();
    void growGrid(int row);
    void fillRow(int row, const THL7TableElement& element);
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::vector<std::unique_ptr<THL7TableElement>> elements_;
    int partlyShownPress_ = -1;  // a press on the grid's partly visible last row
};
