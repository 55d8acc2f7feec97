#pragma once
// The data type commands of the main window: the data type viewer ("View Data type definition"),
// and in "Maint" > "Datatypes" the library editor ("Add/Edit Datatype File"), after which the data
// type list is read again, and "Swap Datatype", with the check for unknown data types that follows
// a swap. Made by the libraries' part.
//
// Used on the user-interface thread.

#include <QObject>

class QAction;
class QvFindingList;
class QvIniFile;
class QvMainFrame;
class QvMasterTables;
class QvProfileDocument;
class TQVNSettings;
struct QvActiveLibraries;

// What the commands work with besides the frame; all outlive them.
struct QvDataTypeContext {
    QvProfileDocument& document;
    TQVNSettings& settings;
    QvIniFile& ini;
    QvActiveLibraries& libraries;
    QvMasterTables& masterTables;
    QvFindingList& discrepancies;  // the findings the "Discrepancy Log" shows
};

class QvDataTypeCommands : public QObject {
    Q_OBJECT
public:
    QvDataTypeCommands(QvMainFrame& frame, const QvDataTypeContext& context, QObject* parent = nullptr);

    QAction* miDTMaint = nullptr;  // "Add/Edit Datatype File"
    QAction* miSwapDT = nullptr;   // "Swap Datatype"

    // The library editor, modal; then the active library's types are listed again.
    void miDTMaintClick();
    // The viewer on the setting DatatypeFile, modal.
    void tbDTVuClick();
    // The swap dialog, modal; then the profile is checked for unknown data types again.
    void miSwapDTClick();
    // The HL7 table window on the id, modal.
    void showTable(const QString& tableId);

private:
    void swapDataType(const QString& from, const QString& to);
    void checkUnknownDatatypes();

    QvMainFrame& frame_;
    QvDataTypeContext context_;
};
