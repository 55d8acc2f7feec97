#pragma once
// The options dialog's "Msg Structs" page: message-structure stores edited, saved and deleted,
// segment libraries associated with a store, and "Gen Profile Rpts". The store rules are
// QvStructureStore's and the generation QvProfileGenerator's; the page reads its widgets and
// calls them. The dialog fills it with load() and, on OK, calls apply().

#include "editor/QvProfileGenerator.h"
#include "editor/QvStructureStore.h"
#include "platform/QvCompoundFile.h"

#include "ui_QvMsgStructsPage.h"

#include <QWidget>

#include <functional>
#include <memory>

class QDialog;
class QvProfileDocument;
class TQVNSettings;

class QvMsgStructsPage : public QWidget {
    Q_OBJECT
public:
    explicit QvMsgStructsPage(QWidget* parent = nullptr);
    ~QvMsgStructsPage() override;

    // Fills the page from the settings (not owned; they outlive the page); settingsPath is the
    // settings file of the stores, tables the master table storage for the event descriptions.
    void load(TQVNSettings& settings, const QString& settingsPath, const QvStorageRef& tables);
    // The dialog's OK: "Auto Compile" into the settings. Answers the messages to show (none: the
    // page's own commands have shown theirs).
    QStringList apply(TQVNSettings& settings) const;

    // The open profile that "Gen Profile Rpts" works on, and what the main window does during a
    // run; without a document the command does nothing.
    QvProfileDocument* document = nullptr;
    QvProfileGenerator::Hooks generatorHooks;

    // The file dialogs (start folder in, chosen path out, empty when cancelled) and the modal run
    // of the page's dialogs (QDialog::exec); tests replace them.
    std::function<QString(QWidget*, const QString&)> openTextDialog;     // odSS
    std::function<QString(QWidget*, const QString&)> saveTextDialog;     // sdStruct
    std::function<QString(QWidget*, const QString&)> libraryDialog;      // a segment library
    std::function<int(QDialog*)> execDialog;
    // The main window's choice of the active segment libraries; true when the user chose.
    std::function<bool()> selectLibraries;

    Ui::QvMsgStructsPage ui;

Q_SIGNALS:
    // A save rebuilt the store's structures as the main window's structure menu.
    void structureMenuChanged(const QString& store);
    // A save changed the store list: the main window rebuilds its menu of stores.
    void storeMenuChanged();

private:
    void cbSSClick();
    void eNewStChange();
    void bbAddSTClick();
    void lbStructClick();
    void sbASClick();
    void sbESClick();
    void sbDSClick();
    void sbvstClick();
    void sbLoadClick();
    void sbSaveClick();
    void sbSaveAsClick();
    void sbCancelClick();
    void sbRmvClick();
    void sbOpenStoreClick();
    void sbStCompClick();
    void sbAddSLClick();
    void sbDelSLClick();
    void sbUPClick();
    void sbDownClick();

    QString msgStructsFolder() const;
    QString storeName() const { return ui.cbSS->currentText(); }
    void addStoreName(const QString& name);
    void chooseStore(const QString& name);
    void loadStore(const QString& name);
    // Checks the lines; true when some are malformed (they are selected and the message shown).
    bool validateList();
    QStringList lines() const;
    void setLines(const QStringList& lines);
    QStringList libraries() const;
    QList<int> selectedRows() const;
    bool addOrEditLine(bool add);
    void askSaveFirst();
    void associateTextFile();
    void emptyPage();
    bool refused(const QString& name);
    void moveLibrary(int step);
    // Generation after the confirmation: the dialog, its checks, the run.
    void generateProfiles();

    TQVNSettings* settings_ = nullptr;
    QString settingsPath_;
    QvStorageRef tables_;
    std::unique_ptr<QvStructureStore> store_;
    QString textFile_;          // the associated text file of the store in work
    QStringList deleted_;       // stores waiting for deletion at the next save
    QStringList storeList_;     // the page's copy of the store list
};
