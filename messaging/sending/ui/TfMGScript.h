#pragma once
// "QVN Message Gen Script": the items of a generation script in run order, with add, remove and
// move. Items whose files no longer exist are moved out of the list when the window is shown, so
// OK never takes them back into the script.
//
// The opener sets the entries and shows the window modally; on OK it takes Entries(). The size is
// kept in "QVN.ini" under "fMGScript\".

#include "model/element/ModelRecords.h"

#include "ui_fMGScript.h"

#include <QDialog>
#include <QList>

#include <functional>

class QvIniFile;

class TfMGScript : public QDialog {
    Q_OBJECT
public:
    explicit TfMGScript(QWidget* parent = nullptr);
    ~TfMGScript() override;

    Ui::fMGScript ui;

    // ---- inputs, set before the window is shown ----
    QvIniFile* Ini = nullptr;
    QString ProjectFolder;  // where the add dialog starts
    // Several files to add: start folder, filter; none when cancelled. A real dialog unless a test
    // replaces it.
    std::function<QStringList(const QString& folder, const QString& filter)> FilesDialog;
    // The colour of the "Profiles no longer available" label (the settings' highlight colour).
    QColor HighlightColour;

    void SetEntries(const QList<TNameValuePair>& entries);
    // The entries the list holds, in order.
    const QList<TNameValuePair>& Entries() const { return entries_; }

    // Items whose files do not exist move into cbNA, which is shown with its label; when any moved,
    // a beep and "One or more profiles no longer available at stated script location".
    void FormShow();
    void sbAddClick();
    void sbDelClick();
    void sbUpClick();
    void sbDownClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillList();
    void move(int by);
    void saveSize();

    QList<TNameValuePair> entries_;
    bool sized_ = false;
};
