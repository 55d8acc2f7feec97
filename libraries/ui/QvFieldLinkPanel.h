#pragma once
// The drag-and-drop links of an import page: the "Database Fields" list holds the columns of the
// import data set not yet linked; a column dragged onto a line edit or memo of the panel links it
// (lime, hint "Linked to " + column, the column leaves the list); an edit dragged back onto the
// list unlinks it (window colour, no hint, the column returns). A drag starts once the left
// button has moved 50 pixels from its press. Clicking a column makes it the list's hint. Each
// linked edit shows the column's value in the data set's current record.
//
// The panel's edits are the QLineEdit and QPlainTextEdit children of panel that were given to
// addEdit; their object names key the links (QvImportLinks).

#include "libraries/QvImportSource.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

class QComboBox;
class QListWidget;
class QWidget;
class QvMainFrame;

class QvFieldLinkPanel : public QObject {
    Q_OBJECT
public:
    QvFieldLinkPanel(QListWidget& fieldList, QObject* parent = nullptr);
    ~QvFieldLinkPanel() override;

    // Makes edit (a QLineEdit or QPlainTextEdit) a link target; label names it in missing-link
    // lists. Edits are read-only while the panel has them.
    void addEdit(QWidget* edit, const QString& label);

    // The columns of a newly opened data set: every link removed, the list filled with them.
    void setColumns(const QStringList& columns);
    // The data set the linked edits show; null shows nothing.
    void setDataSet(const QvDataSet* dataSet);
    // Every link removed, edits emptied and in the window colour; the linked columns return to the
    // list unless it is emptied too (ClearImportLinks' share of the panel).
    void clearLinks(bool emptyList);

    // Links or unlinks as a drop would; link answers false for a column not in the list. An edit
    // linked again gives its previous column back to the list.
    bool link(QWidget* edit, const QString& column);
    void unlink(QWidget* edit);
    // The edit's column; empty when unlinked.
    QString column(const QWidget* edit) const;
    bool isLinked(const QWidget* edit) const { return !column(edit).isEmpty(); }
    QvImportLinks links() const;
    QString label(const QWidget* edit) const;
    // The linked edits show the data set's current record again.
    void showCurrentRecord();

Q_SIGNALS:
    // A link made or removed.
    void linksChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Target {
        QPointer<QWidget> edit;
        QString label;
        QString column;
    };
    // A target by its edit, or by the viewport a memo's mouse and drop events arrive at.
    Target* targetOf(const QObject* edit);
    const Target* targetOf(const QObject* edit) const;
    bool pressOrMove(QObject* watched, QEvent* event);
    bool dragOver(QObject* watched, QEvent* event);
    void startDrag(QWidget* source);
    void show(Target& target);
    void paint(Target& target);
    QString draggedColumn(const QWidget* source) const;

    QListWidget& fieldList_;
    std::vector<Target> targets_;
    const QvDataSet* dataSet_ = nullptr;
    QPoint pressAt_;
    QPointer<QWidget> pressed_;
};

// ClearImportLinks of an import page: the panel's links cleared (its list emptied too when asked),
// the window's "Discrepancy Log" reset and its progress bar reset.
void ClearImportLinks(QvFieldLinkPanel& panel, QvMainFrame& frame, bool emptyList);

// The steps the database import pages share, over the page's panel, the import data source and the
// window: the page's menu entry, choosing the alias, table or stored procedure, and Close.
class QvImportPageSteps {
public:
    // The page's alias, table and stored procedure boxes.
    struct Boxes {
        QComboBox* alias;
        QComboBox* table;
        QComboBox* procedure;
    };
    QvImportPageSteps(QvFieldLinkPanel& panel, QvImportSource& source, QvMainFrame& frame, QWidget& page, Boxes boxes);

    // Runs after the page's links were cleared, for what the page resets with them.
    std::function<void()> linksCleared;

    // ClearImportLinks on the panel, then linksCleared.
    void clearLinks(bool emptyList);
    // The menu entry: with no page shown, a new document with its trees cleared (compiling off)
    // and Save off; the aliases copied into the alias box at the first show; the page shown and
    // the alias box focused.
    void showPage();
    // The links, list and data sets gone; the alias's tables and procedures listed, none chosen.
    void chooseAlias(const QString& alias);
    // The table or procedure opened: the links cleared, its columns listed, its current record
    // shown and the progress bar's maximum its record count. False when it could not be opened.
    bool chooseTable(const QString& table);
    bool chooseProcedure(const QString& procedure);
    // The links cleared with the list, the data sets closed, the page hidden, the profile page shown.
    void close();

private:
    bool opened(bool ok, const QStringList& fields);

    QvFieldLinkPanel& panel_;
    QvImportSource& source_;
    QvMainFrame& frame_;
    QWidget& page_;
    Boxes boxes_;
};
