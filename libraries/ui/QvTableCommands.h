#pragma once
// The table windows' commands of the main window: the table lookup (the element table's double
// click, "Show Table"), "Code System Values", and the table editor's "Maint" > "HL7 Tables" items.
// Made by the libraries' part; the steps that put a code into the profile element are the hooks
// the element editors and the data links fill in (QvTableValueHooks).
//
// Used on the user-interface thread.

#include "libraries/ui/QvTableLookupSource.h"
#include "libraries/ui/TfTableExt.h"

#include <QObject>
#include <QPointer>

class QAction;
class QvIniFile;
class QvMainFrame;
class QvProfileDocument;
class TfTableLk;
struct QvTableValueHooks;

// What the commands work with besides the frame; all outlive them.
struct QvTableCommandsContext {
    TQVNSettings& settings;
    QvIniFile& ini;
    QvMasterTables& tables;
    QvProfileDocument& document;
};

class QvTableCommands : public QObject {
    Q_OBJECT
public:
    QvTableCommands(QvMainFrame& frame, QvTableValueHooks& hooks, const QvTableCommandsContext& context,
                    QObject* parent = nullptr);
    // The lookup window reads these commands' tables, so it closes with them.
    ~QvTableCommands() override;

    // Shows the one lookup window (made when there is none) with the table id.
    void ShowTableLookup(const QString& tableId);
    TfTableLk* tableLookup() const;
    void aGetCodeSysValExecute();
    // "Add Table", "Delete Table", "Add/Edit/Delete Table Elements": the editor in that mode; after
    // its OK on the master table file, the working copy is made anew.
    void muTblAddClick(TfTableExt::Mode mode);

    QAction* aGetTableVal = nullptr;    // "Show Table"
    QAction* aGetCodeSysVal = nullptr;  // "Code System Values"

private:
    void makeCommands();
    QvTableLookupSource lookupSource() const;
    // The lookup's Select: the code goes into the selected element when it can take one.
    void lookupSelected(const QString& code, const QString& description, const QString& tableId);

    QvMainFrame& frame_;
    QvTableValueHooks& hooks_;
    QvTableCommandsContext context_;
    QPointer<TfTableLk> lookup_;
};
