/*
 * Builds and runs the e-mail submission dialog. Fields are saved and restored by QvFormStorage
 * under "fRegSubmit\\". The hidden lbEMAddr, eIPShad and eRecipShad keep the addresses, the DNS
 * choice and the chosen recipient between sessions. The address book lives in addressees_, and
 * three views are kept in step with it: lbEMname and lbEMAddr by row, and cbRecips by the entry's
 * pointer in its item data. Sending builds a QvSubmission and passes it to delivery_. Every close
 * saves the fields.
 */
#include "publishing/export/ui/TfRegSubmit.h"

#include "engine/profile/QvProfileDocument.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvError.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvFormFont.h"
#include "platform/widgets/QvFormStorage.h"
#include "publishing/export/QvProfilePackage.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QSignalBlocker>

namespace {

// The filter string is shown in the file dialog as it stands.
const QString kLibraryFilter =
    QStringLiteral("QVN Segment Libray (*.mcf);;QVN Data Type Library (*.mdf);;QVN Table Library (*.qvt)");

QStringList items(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

QStringList items(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

void selectText(QComboBox* box, const QString& text) {
    const int at = box->findText(text);
    // If the text is missing, the first item is chosen; an empty box gets -1. For example, a
    // stored server no longer in the list selects the first server.
    box->setCurrentIndex(at >= 0 ? at : (box->count() ? 0 : -1));
}

}  // namespace

TfRegSubmit::TfRegSubmit(QvProfileDocument& document, TQVNSettings& settings, QvIniFile& ini,
                         const QvRegSubmitSources& sources, QWidget* parent)
    : QDialog(parent), document_(document), settings_(settings), delivery_(QvPrompter::current()) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    // The hidden widgets are still listed in the storage keys, so they save and restore values
    // without being seen.
    for (QWidget* hidden : {static_cast<QWidget*>(ui.lbEMAddr), static_cast<QWidget*>(ui.eIPShad),
                            static_cast<QWidget*>(ui.eRecipShad), static_cast<QWidget*>(ui.reRpt)})
        hidden->hide();
    // The servers must be in the box before showStored looks up the restored eIPShad text among
    // them.
    ui.cbDNS->addItems(sources.dnsServers);
    storage_ = std::make_unique<QvFormStorage>(
        ini, this, QStringLiteral("fRegSubmit\\"), QvFormStorage::Keep::Size,
        QStringList{"lePhone.Text", "leProject.Text", "lbEMname.Items", "leDNSTO.Text", "chkDTLib.Checked",
                    "chkSegLib.Checked", "chkTableLib.Checked", "leSEMAil.Text", "leName.Text", "lbEMAddr.Items",
                    "chkQvnP.Checked", "chkHTML.Checked", "chkER7.Checked", "chkXMLMI.Checked", "chkXMLP.Checked",
                    "edtSender.Text", "edtTimeOut.Text", "eIPShad.Text", "eRecipShad.Text"});
    // Restore fills the stored widgets; the library lists and the DNS servers are not among the
    // stored keys.
    storage_->Restore();
    ui.cbSegLib->addItems(sources.segmentLibraries);
    // Selects the last segment library; with an empty list count - 1 is -1, which selects nothing.
    ui.cbSegLib->setCurrentRow(ui.cbSegLib->count() - 1);
    if (!sources.datatypeFile.isEmpty())
        ui.cbDT->addItem(sources.datatypeFile);
    if (!settings.HL7Table.isEmpty())
        ui.cbTblLib->addItem(settings.HL7Table);
    // showStored runs before connectControls, so filling the boxes fires no handler. Otherwise
    // cbRecipsChange and the DNS link would overwrite eRecipShad and eIPShad before their stored
    // values are read.
    showStored();
    connectControls();
}

TfRegSubmit::~TfRegSubmit() = default;

// Each library check box is paired with its list, so enabling and focus tracking treat all three
// alike.
std::array<std::pair<QCheckBox*, QListWidget*>, 3> TfRegSubmit::libraryBoxes() const {
    return {{{ui.chkSegLib, ui.cbSegLib}, {ui.chkDTLib, ui.cbDT}, {ui.chkTableLib, ui.cbTblLib}}};
}

void TfRegSubmit::showStored() {
    const QStringList names = items(ui.lbEMname);
    // The book is rebuilt from the two stored lists matched by row, and the names set the count.
    // For example, 3 names with 2 addresses give the third entry an empty address.
    const QStringList addresses = items(ui.lbEMAddr);
    for (int i = 0; i < names.size(); ++i)
        addressees_.append(std::make_shared<TMAilAddressandName>(TMAilAddressandName{addresses.value(i), names[i]}));
    fillRecipients();
    ui.btnDelEM->setEnabled(!addressees_.isEmpty());
    // The timeout and the sender take the values of leDNSTO and leSEMAil, replacing their own
    // restored text.
    ui.edtTimeOut->setText(ui.leDNSTO->text());
    ui.edtSender->setText(ui.leSEMAil->text());
    for (auto [box, list] : libraryBoxes())
        list->setEnabled(box->isChecked());
    selectText(ui.cbDNS, ui.eIPShad->text());
    selectText(ui.cbRecips, ui.eRecipShad->text());
}

void TfRegSubmit::fillRecipients() {
    ui.cbRecips->clear();
    for (const auto& addressee : std::as_const(addressees_))
        ui.cbRecips->addItem(addressee->address, QVariant::fromValue(quintptr(addressee.get())));
}

void TfRegSubmit::connectControls() {
    connect(ui.btnSendMail, &QPushButton::clicked, this, &TfRegSubmit::btnSendMailClick);
    connect(ui.btnAddEM, &QPushButton::clicked, this, &TfRegSubmit::btnAddEMClick);
    connect(ui.btnDelEM, &QPushButton::clicked, this, &TfRegSubmit::btnDelEMClick);
    connect(ui.btnRemRecip, &QToolButton::clicked, this, &TfRegSubmit::btnRemRecipClick);
    connect(ui.btnAddFile, &QPushButton::clicked, this, &TfRegSubmit::btnAddFileClick);
    connect(ui.btnRemFile, &QPushButton::clicked, this, &TfRegSubmit::btnRemFileClick);
    connect(ui.btnAddAttach, &QToolButton::clicked, this, &TfRegSubmit::btnAddAttachClick);
    connect(ui.btnRemAttach, &QToolButton::clicked, this, &TfRegSubmit::btnRemAttachClick);
    connect(ui.lbEMname, &QListWidget::currentRowChanged, this, &TfRegSubmit::lbEMnameChange);
    connect(ui.leAName, &QLineEdit::textEdited, this, &TfRegSubmit::leANameChange);
    connect(ui.leEMAddress, &QLineEdit::textEdited, this, &TfRegSubmit::leEMAddressChange);
    // Insertions and removals also refresh the send button, because adding or removing an item
    // does not always change the current index.
    connect(ui.cbRecips->model(), &QAbstractItemModel::rowsInserted, this, &TfRegSubmit::cbRecipsChange);
    connect(ui.cbRecips->model(), &QAbstractItemModel::rowsRemoved, this, &TfRegSubmit::cbRecipsChange);
    connect(ui.cbRecips, &QComboBox::currentIndexChanged, this, &TfRegSubmit::cbRecipsChange);
    // eIPShad follows the DNS choice so storage saves it.
    connect(ui.cbDNS, &QComboBox::currentTextChanged, ui.eIPShad, &QLineEdit::setText);
    for (QRadioButton* r : {ui.rbReview, ui.rbRegistration, ui.rbOther})
        connect(r, &QRadioButton::toggled, this, &TfRegSubmit::rgSubReasonClick);
    for (auto [box, list] : libraryBoxes()) {
        connect(box, &QCheckBox::toggled, list, &QWidget::setEnabled);
        // The focus events tell which library list Add and Remove File act on.
        list->installEventFilter(this);
    }
    connect(&delivery_, &QvMailDelivery::logged, this, &TfRegSubmit::log);
    connect(&delivery_, &QvMailDelivery::captionChanged, this, [this](const QString& caption) {
        // An empty caption restores the dialog's own title.
        setWindowTitle(caption.isEmpty() ? QStringLiteral("QVN Mail Profile Registration") : caption);
    });
}

void TfRegSubmit::log(const QString& text) {
    ui.lbEvents->addItem(text);
    ui.lbEvents->scrollToBottom();
}

// ---- address book ---------------------------------------------------------------------------------

void TfRegSubmit::addAddressee(const TMAilAddressandName& addressee) {
    addressees_.append(std::make_shared<TMAilAddressandName>(addressee));
    ui.lbEMname->addItem(addressee.name);
    ui.lbEMAddr->addItem(addressee.address);
    // last() is the entry just appended, so the recipient points at the same object the book
    // holds.
    ui.cbRecips->addItem(addressee.address, QVariant::fromValue(quintptr(addressees_.last().get())));
}

void TfRegSubmit::btnAddEMClick() {
    addAddressee({ui.leEMAddress->text(), ui.leAName->text()});
    ui.leAName->clear();
    ui.leEMAddress->clear();
    // Selected, but the empty fields are for the next addressee: typing there must not rename it.
    const QSignalBlocker quiet(ui.lbEMname);
    ui.lbEMname->setCurrentRow(ui.lbEMname->count() - 1);
    fieldsShowSelected_ = false;
    ui.btnDelEM->setEnabled(true);
}

void TfRegSubmit::btnDelEMClick() {
    const int row = ui.lbEMname->currentRow();
    if (row < 0 || row >= addressees_.size())
        return;
    // The recipient is found by pointer before the entry is removed from addressees_. It may be
    // absent already if btnRemRecipClick removed it, which is why -1 is allowed.
    const int recipient = ui.cbRecips->findData(QVariant::fromValue(quintptr(addressees_[row].get())));
    if (recipient >= 0)
        ui.cbRecips->removeItem(recipient);
    // takeItem hands over ownership, so the item is deleted here.
    delete ui.lbEMAddr->takeItem(row);
    addressees_.removeAt(row);
    // Removing the row moves the current row, and unblocked this would fill the fields with a
    // neighbour through lbEMnameChange.
    const QSignalBlocker quiet(ui.lbEMname);
    delete ui.lbEMname->takeItem(row);
    fieldsShowSelected_ = false;
    ui.btnDelEM->setEnabled(!addressees_.isEmpty());
}

void TfRegSubmit::lbEMnameChange() {
    const int row = ui.lbEMname->currentRow();
    if (row < 0 || row >= addressees_.size())
        return;
    ui.leAName->setText(addressees_[row]->name);
    ui.leEMAddress->setText(addressees_[row]->address);
    fieldsShowSelected_ = true;
}

void TfRegSubmit::leANameChange() {
    const int row = ui.lbEMname->currentRow();
    // Typing changes the selected entry only after lbEMnameChange has shown it in the fields.
    if (!fieldsShowSelected_ || row < 0 || row >= addressees_.size())
        return;
    addressees_[row]->name = ui.leAName->text();
    ui.lbEMname->item(row)->setText(ui.leAName->text());
}

void TfRegSubmit::leEMAddressChange() {
    const int row = ui.lbEMname->currentRow();
    if (!fieldsShowSelected_ || row < 0 || row >= addressees_.size())
        return;
    addressees_[row]->address = ui.leEMAddress->text();
    ui.lbEMAddr->item(row)->setText(ui.leEMAddress->text());
    // The recipient, if still listed, takes the new address; it is found by pointer because its
    // old text may match another entry.
    const int recipient = ui.cbRecips->findData(QVariant::fromValue(quintptr(addressees_[row].get())));
    if (recipient >= 0)
        ui.cbRecips->setItemText(recipient, ui.leEMAddress->text());
}

void TfRegSubmit::btnRemRecipClick() {
    // Only the recipient list loses the entry; the address book keeps it.
    if (ui.cbRecips->currentIndex() >= 0)
        ui.cbRecips->removeItem(ui.cbRecips->currentIndex());
}

void TfRegSubmit::cbRecipsChange() {
    ui.btnSendMail->setEnabled(ui.cbRecips->count() > 0);
    // eRecipShad follows the current recipient so storage keeps it; with no recipients it becomes
    // empty.
    ui.eRecipShad->setText(ui.cbRecips->currentText());
}

void TfRegSubmit::rgSubReasonClick() {
    const bool other = ui.rbOther->isChecked();
    // A subject is kept only for "Other".
    if (!other)
        ui.edtSubject->clear();
    ui.edtSubject->setEnabled(other);
}

QvSubmissionReason TfRegSubmit::reason() const {
    if (ui.rbReview->isChecked())
        return QvSubmissionReason::Review;
    if (ui.rbRegistration->isChecked())
        return QvSubmissionReason::Registration;
    // None is returned when no reason is checked.
    return ui.rbOther->isChecked() ? QvSubmissionReason::Other : QvSubmissionReason::None;
}

// ---- include files and attachments ----------------------------------------------------------------

bool TfRegSubmit::eventFilter(QObject* watched, QEvent* event) {
    // Only the library lists have this filter installed, and the event always continues to the
    // base class.
    auto* list = qobject_cast<QListWidget*>(watched);
    if (list && event->type() == QEvent::FocusIn)
        libraryEntered(list);
    else if (list && event->type() == QEvent::FocusOut)
        libraryLeft(list);
    return QDialog::eventFilter(watched, event);
}

void TfRegSubmit::libraryEntered(QListWidget* list) {
    QFont bold = list->font();
    bold.setBold(true);
    list->setFont(bold);
    // libraryList_ stays set after focus leaves, so the Add and Remove File buttons, which take
    // the focus when clicked, still act on the last list entered.
    libraryList_ = list;
    ui.btnAddFile->setEnabled(true);
    // The Remove button state is set only on entry, from the list's item count at that moment.
    ui.btnRemFile->setEnabled(list->count() > 0);
}

void TfRegSubmit::libraryLeft(QListWidget* list) {
    QFont plain = list->font();
    plain.setBold(false);
    list->setFont(plain);
}

void TfRegSubmit::btnAddFileClick() {
    // Nothing is done until a library list has had focus and an askFile callback is set.
    if (!libraryList_ || !askFile)
        return;
    const QString path = askFile(tr("Add library file"), kLibraryFilter);
    if (!path.isEmpty())
        libraryList_->addItem(path);
}

void TfRegSubmit::btnRemFileClick() {
    if (libraryList_ && libraryList_->currentRow() >= 0)
        delete libraryList_->takeItem(libraryList_->currentRow());
}

void TfRegSubmit::btnAddAttachClick() {
    const QString path = askFile ? askFile(tr("Add attachment"), QStringLiteral("All files (*.*)")) : QString();
    if (!path.isEmpty())
        ui.cbAttach->addItem(path);
}

void TfRegSubmit::btnRemAttachClick() {
    if (ui.cbAttach->currentIndex() >= 0)
        ui.cbAttach->removeItem(ui.cbAttach->currentIndex());
}

// ---- submission -----------------------------------------------------------------------------------

void TfRegSubmit::setSending(bool sending) {
    for (QWidget* w : {static_cast<QWidget*>(ui.cbDNS), static_cast<QWidget*>(ui.edtSender),
                       static_cast<QWidget*>(ui.mmoMessageText)})
        w->setEnabled(!sending);
    // Send stays off after sending when no recipient remains.
    ui.btnSendMail->setEnabled(!sending && ui.cbRecips->count() > 0);
    ui.edtSubject->setEnabled(!sending && ui.rbOther->isChecked());
}

QvPackageChoice TfRegSubmit::packageChoice() const {
    QvPackageChoice choice;
    choice.profileQvn = ui.chkQvnP->isChecked();
    choice.profileXml = ui.chkXMLP->isChecked();
    choice.html = ui.chkHTML->isChecked();
    choice.er7 = ui.chkER7->isChecked();
    choice.xmlInstance = ui.chkXMLMI->isChecked();
    choice.segLibs = ui.chkSegLib->isChecked();
    choice.dtLib = ui.chkDTLib->isChecked();
    choice.tableLib = ui.chkTableLib->isChecked();
    // The files are taken from the whole list whether or not its box is checked; the flags above
    // say which lists to use.
    choice.segLibFiles = items(ui.cbSegLib);
    choice.dtFiles = items(ui.cbDT);
    choice.tableFiles = items(ui.cbTblLib);
    return choice;
}

QvSubmission TfRegSubmit::submission() {
    QvSubmission s;
    QStringList recipients;
    for (int i = 0; i < ui.cbRecips->count(); ++i) {
        // The pointer was stored by addAddressee or fillRecipients. btnDelEMClick removes the
        // recipient along with its entry, so each listed pointer still refers to a live entry.
        const auto* addressee = reinterpret_cast<const TMAilAddressandName*>(ui.cbRecips->itemData(i).value<quintptr>());
        recipients.append(addressee->address);
        s.recipients.append({addressee->address, addressee->name});
    }
    // Every listed recipient is included, not only the current one.
    s.input = {ui.cbDNS->currentText(), ui.edtSender->text(), recipients, reason()};
    s.dnsServers = items(ui.cbDNS);
    bool number = false;
    // The text is trimmed before it is read as a number: " 3000 " gives 3000, while "abc" or an
    // empty field gives 5000.
    const int timeout = ui.edtTimeOut->text().trimmed().toInt(&number);
    s.dnsTimeoutMs = number ? timeout : 5000;
    s.recipientAddress = ui.cbRecips->currentText();
    s.otherSubject = ui.edtSubject->text();
    s.text = ui.mmoMessageText->toPlainText();
    s.attachments = items(ui.cbAttach);
    s.projectDir = settings_.ProjectDir;
    s.profileTitle = QvProfilePackage::profileTitle(document_.ProfilePath);
    s.profileFileName = QFileInfo(document_.ProfilePath).fileName();
    // The package choice and title are copied now, so later changes to the check boxes do not
    // affect the package that delivery_ builds when it calls this function.
    s.buildPackage = [this, choice = packageChoice(), title = s.profileTitle](const QString& folder) {
        return BuildSubmissionPackage(folder, title, choice, document_, settings_, QvPrompter::current(),
                                      [this](const QString& text) { log(text); });
    };
    return s;
}

void TfRegSubmit::btnSendMailClick() {
    // The controls stay disabled for the whole call to submit and are enabled again once it
    // returns.
    setSending(true);
    const QvSubmissionOutcome outcome = delivery_.submit(submission());
    setSending(false);
    if (outcome == QvSubmissionOutcome::Abandoned)
        reject();
}

void TfRegSubmit::done(int result) {
    try {
        // Storage is saved on every close, accepted or rejected. A QvError is shown and does not
        // stop the dialog from closing.
        storage_->Save();
    } catch (const QvError& e) {
        QvPrompter::current().showMessage(e.message());
    }
    QDialog::done(result);
}
