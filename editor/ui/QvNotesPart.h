#pragma once
// The profile editor's notes in the main window: the three note boxes of the profile page and
// their commit when the selection moves, the notes editor and its openers, the header's notes, the
// note tool windows (document links, erasing, review note and attribute indexes, text search), the
// HL7 lookup, the example value's pop-up and the transfer of spreadsheet rows onto the note boxes.
// The notes editor is offered to the other parts as a QvNotesService.
//
// Used on the user-interface thread.

#include "editor/ui/QvNotebookHost.h"
#include "editor/ui/QvProfilePageWidgets.h"
#include "platform/widgets/QvNotesService.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QDialog;
class QPlainTextEdit;
class QPoint;
class QTableWidget;
class QToolButton;
class QWidget;
class QvIniFile;
class QvMainFrame;
class QvProfileDocument;
class QvTreeNode;
class TMsgElement;
class TMsgStats;
class TQVNSettings;
class TfDocEd;
class TfDocLink;
class TfRNIndex;
class TfRefVu;
class TfTxtSrch;
struct QvActiveLibraries;

class QvNotesPart : public QObject, private QvNotebookHost {
    Q_OBJECT
public:
    // wordListFile: the spelling word list beside the settings file.
    QvNotesPart(QvMainFrame& frame, QvProfileDocument& document, TQVNSettings& settings, QvIniFile& ini,
                const QvActiveLibraries& libraries, const QString& wordListFile, const QvProfilePageWidgets& page,
                QObject* parent = nullptr);
    ~QvNotesPart() override;

    // The tool windows' slots: each window clears its own when it closes.
    QPointer<TfDocEd> NotesEditor;
    QPointer<TfDocLink> DocLinkWindow;
    QPointer<TfTxtSrch> TextSearchWindow;
    QPointer<TfRNIndex> ReviewIndexWindow;
    QPointer<TfRefVu> AttributeIndexWindow;
    QString HL7LookupFolder;  // the documentation folder of the library lookups read last
    QToolButton* sbSpecImpNote = nullptr;
    QToolButton* sbPRN = nullptr;
    QToolButton* sbERN = nullptr;
    bool ReviewNotesEnabled = false;  // "Enable Review Notes" showed sbPRN and sbERN

    // Opens the notes editor for a note kind (empty: all tabs) unless it is open; needs a node.
    void OpenNotesEditor(const QString& kind);
    void LockNoteEditors(const QStringList& kinds) override;
    void UnlockNoteEditors() override;
    void memImpChange();
    void memPredChange();
    void memHL7Change();
    // The selection is about to move: the note boxes go into the element being left.
    void tvMsgChanging();
    // The details of a node were shown: the open note windows follow.
    void refreshNoteWindows();
    void sbSpecImpNoteClick();
    void sbPRNClick();
    void tbNoteDelClick();
    void EnableReviewNotes();
    // The tree pop-up's "HL7 Lookup" (and F1 in the tree): the element's page of the HL7 documents.
    // First in the pop-up; enabled as the element shown allows.
    QAction* muDoc = nullptr;
    void muDocClick();
    void ShowAttributeIndex(int kind);
    // A spreadsheet row dropped at pos of the tree's viewport.
    void stringGridDrop(QObject* grid, const QPoint& pos);
    void TransferSpreadsheetRow(QTableWidget* grid, QvTreeNode* node);
    // The example value's pop-up: its items follow the example box and the element's data type.
    void pmDVPopup(QAction* aGetText, QAction* miAltCS);
    // "Assign Alt Encoding to Value": the character set dialog, then the assignment.
    void miAltCSClick();
    void aGetTextExecute();

Q_SIGNALS:
    // "Remove Notes" erased review notes: the findings may take them again.
    void reviewNotesErased();

private:
    TMsgElement* notebookElement() override;
    TMsgStats* notebookHeader() override;
    void notebookHeaderEdit() override;
    void notebookClosed() override;

    void setupNoteBoxes();
    void setupToolButtons();
    // "HL7 Lookup" first in the tree pop-up, the document links before its first separator.
    void setupTreeMenu();
    void setupToolsMenu();
    void setupExampleMenu();
    void setupCellDrops();
    void openTextSearch();
    void openReviewIndex();
    void openDocLinks();
    void selectAndShow(QvTreeNode* node);
    // The node an edit in the editors goes to: the selected one, unless the editors are being
    // filled or collect batch values.
    QvTreeNode* editedNode() const;
    bool batchSelection() const;
    void noteBoxChange(QPlainTextEdit* box, void (TMsgElement::*set)(const QString&));
    // The memo editor on a header note (comma text); an empty note starts as whenEmpty.
    void editHeaderNote(const QString& caption, QString& note, const QString& whenEmpty);
    QWidget* window() const;

    QvMainFrame& frame_;
    QvProfileDocument& document_;
    TQVNSettings& settings_;
    QvIniFile& ini_;
    const QvActiveLibraries& libraries_;
    const QString wordListFile_;
    const QvProfilePageWidgets page_;
    QvNotesService service_;
};
