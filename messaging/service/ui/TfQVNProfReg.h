#pragma once
// "QVN Profile Repository": the local profile registry as a grid of identifiers and profile
// files. The dialog edits a copy that reaches the settings only on OK or "Save and Close"; entries
// whose files no longer exist are dropped from the copy when it opens. A profile added is read for
// its identifier only (its header), and an identifier already listed only selects its row.
//
// The opener sets the inputs, then shows the dialog; the window size is kept in the ini file
// under "fQVNProfReg\".

#include "messaging/service/QvProfileRegistry.h"

#include "ui_fQVNProfReg.h"

#include <QDialog>

#include <functional>

class QvIniFile;
class TQVNSettings;

class TfQVNProfReg : public QDialog {
    Q_OBJECT
public:
    explicit TfQVNProfReg(QWidget* parent = nullptr);
    ~TfQVNProfReg() override;

    Ui::fQVNProfReg ui;

    // ---- inputs, set before FormCreate() ----
    QString CurrentId;    // the open profile's QVNProfileID; empty when none is open
    QString CurrentPath;  // the open profile's file
    QvIniFile* Ini = nullptr;
    TQVNSettings* Settings = nullptr;  // the registry's settings; required
    // Several profile files to add: caption, filter; none when cancelled. A real dialog unless a
    // test replaces it.
    std::function<QStringList(const QString&, const QString&)> FilesDialog;

    // The registry of the settings, its missing files dropped; the current profile's boxes; the
    // stored size.
    void FormCreate();
    // The current profile's row selected; the grid takes the focus.
    void FormShow();

    void sbAddClick();
    // Reads the file's header; a file that is no readable profile is reported by the reader and
    // adds nothing. False then.
    bool AddProfileFile(const QString& path);
    void sbDeleteClick();
    void cbCBClick();
    void bbOKClick();
    void SpeedButton1Click();

    const QvProfileRegistry& registry() const { return registry_; }
    // The grid's selected row, -1 when none.
    int selectedRow() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillGrid();
    void selectId(const QString& id);
    void saveSize();

    QvProfileRegistry registry_;
    bool created_ = false;
};
