#pragma once
// "QVN Mail Profile Registration": sends the open profile's package by e-mail straight to the
// recipient's mail exchangers, or keeps the zip for a manual submission. The window reads its
// controls into a submission and hands it to QvMailDelivery; progress comes back into lbEvents.
// Modal; its defaults, addressees and last choices are kept under "fRegSubmit\".

#include "publishing/export/QvMailSubmission.h"
#include "publishing/export/QvSubmissionPackage.h"
#include "ui_fRegSubmit.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QListWidget;
class QvFormStorage;
class QvIniFile;
class QvProfileDocument;
class TQVNSettings;

// One addressee: the name list, the address list and the recipient list share it.
struct TMAilAddressandName {
    QString address;
    QString name;
};

// What the dialog offers besides the settings.
struct QvRegSubmitSources {
    QStringList dnsServers;        // the machine's, in order; the first is current
    QStringList segmentLibraries;  // the active segment libraries' paths
    QString datatypeFile;          // the active data type library
};

class TfRegSubmit : public QDialog {
    Q_OBJECT
public:
    TfRegSubmit(QvProfileDocument& document, TQVNSettings& settings, QvIniFile& ini, const QvRegSubmitSources& sources,
                QWidget* parent = nullptr);
    ~TfRegSubmit() override;

    QvMailDelivery& delivery() { return delivery_; }
    // The file dialog: caption, filter; the chosen path, empty when cancelled.
    std::function<QString(const QString&, const QString&)> askFile;

    void btnSendMailClick();
    void btnAddEMClick();
    void btnDelEMClick();
    void btnRemRecipClick();
    void btnAddFileClick();
    void btnRemFileClick();
    void btnAddAttachClick();
    void btnRemAttachClick();
    void done(int result) override;

    Ui::fRegSubmit ui;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectControls();
    // The include boxes of the libraries with their lists.
    std::array<std::pair<QCheckBox*, QListWidget*>, 3> libraryBoxes() const;
    void showStored();
    void fillRecipients();
    void addAddressee(const TMAilAddressandName& addressee);
    void lbEMnameChange();
    void leANameChange();
    void leEMAddressChange();
    void cbRecipsChange();
    void rgSubReasonClick();
    void libraryEntered(QListWidget* list);
    void libraryLeft(QListWidget* list);
    void setSending(bool sending);
    QvSubmissionReason reason() const;
    QvSubmission submission();
    QvPackageChoice packageChoice() const;
    void log(const QString& text);

    QvProfileDocument& document_;
    TQVNSettings& settings_;
    std::unique_ptr<QvFormStorage> storage_;
    QvMailDelivery delivery_;
    // The addressees by their rows in lbEMname and lbEMAddr.
    QList<std::shared_ptr<TMAilAddressandName>> addressees_;
    QListWidget* libraryList_ = nullptr;  // the library list that had the focus last
    // The name and address fields show the selected addressee (a name was picked), so edits go to it.
    bool fieldsShowSelected_ = false;
};
