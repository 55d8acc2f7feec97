/*
 * Implements the add-field tool window. The data type box carries each record as a shared pointer
 * in its item data, taken either from the active list active_ or from a substitute library file
 * loaded by sbLibClick. substitute_ records which source is in use, and bbOKClick passes the
 * matching file as the field's data type file. The insertion point is kept as the reference node's
 * absolute index, set from a selected field at construction or by later offerNode calls. On
 * success, the controls reset and the selection moves so repeated additions continue in the same
 * direction, and then fieldAdded reports the new node.
 */
#include "editor/ui/TfAddFld.h"

#include "engine/profile/ElementInsertion.h"
#include "model/element/UsageList.h"
#include "model/library/LibraryRecords.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvFormFont.h"
#include "platform/widgets/QvKeyPressFilter.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace {

// Captions of sbLib; sbLibClick decides its mode from the button text.
const QString kUseAnother = QStringLiteral("Use another Lib");
const QString kRevertToActiveLib = QStringLiteral("Revert to active Lib");

QString quoted(const QString& text) { return u'"' + text + u'"'; }

}  // namespace

TfAddFld::TfAddFld(QWidget* mainWindow, QvTree& tree, QList<std::shared_ptr<const TDataTypes>> dataTypes,
                   QString activeDatatypeFile, QString libDir, int usageKind, bool compact)
    : QDialog(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint),
      tree_(tree),
      active_(std::move(dataTypes)),
      activeFile_(std::move(activeDatatypeFile)),
      libDir_(std::move(libDir)) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    fillDataTypes(active_);
    QvUsageList usages;
    FillUsageList(usageKind, usages);
    for (const QvUsageListEntry& entry : usages)
        ui.cbOT->addItem(entry.Text, entry.Object ? int(entry.Object->Usage) : -1);
    // Starts on the required usage; findText gives -1 when the list has no such entry.
    ui.cbOT->setCurrentIndex(ui.cbOT->findText(QvUsage::name(meRequired)));
    if (const TMsgElement* e = TMsgElement::Of(tree_.selected()); e && e->Kind() == meFld)
        offerNode(tree_.selected());
    ui.stLib->setText(QFileInfo(activeFile_).fileName());
    ui.sbLib->setEnabled(!compact);
    // In the table box, a single lowercase letter is inserted in upper case and the original key
    // is swallowed; every other key passes through unchanged.
    ui.ebTable->installEventFilter(new QvKeyPressFilter(this, [this](QKeyEvent* e) {
        const QString text = e->text();
        if (text.size() != 1 || !text.at(0).isLower())
            return false;
        ui.ebTable->insert(text.toUpper());
        return true;
    }));
    // The quantity is editable only for repeatable fields, while the minimum is enabled on either
    // toggle.
    connect(ui.ckRep, &QCheckBox::toggled, this, [this](bool on) {
        ui.seQuant->setEnabled(on);
        ui.seQuantMin->setEnabled(true);
    });
    connect(ui.cbDT, &QComboBox::activated, this, &TfAddFld::cbDTChange);
    connect(ui.cbDT->lineEdit(), &QLineEdit::editingFinished, this, &TfAddFld::cbDTExit);
    connect(ui.sbLib, &QToolButton::clicked, this, &TfAddFld::sbLibClick);
    connect(ui.bbOK, &QPushButton::clicked, this, &TfAddFld::bbOKClick);
    connect(ui.bbCan, &QPushButton::clicked, this, &QWidget::close);
    ui.ebFld->setFocus();
}

// Each item shows the type code and carries its record; afterwards no type is selected.
void TfAddFld::fillDataTypes(const QList<std::shared_ptr<const TDataTypes>>& records) {
    ui.cbDT->clear();
    for (const std::shared_ptr<const TDataTypes>& record : records)
        ui.cbDT->addItem(record->DT, QVariant::fromValue(record));
    ui.cbDT->setCurrentIndex(-1);
}

// Null when the box has no current index.
std::shared_ptr<const TDataTypes> TfAddFld::chosen() const {
    return ui.cbDT->currentIndex() < 0 ? nullptr : ui.cbDT->currentData().value<std::shared_ptr<const TDataTypes>>();
}

void TfAddFld::offerNode(QvTreeNode* node) {
    const TMsgElement* e = node ? TMsgElement::Of(node) : nullptr;
    if (!e || e->Kind() != meFld)
        return;
    // Stores the absolute index, which bbOKClick turns back into a node with nodeAt.
    reference_ = node->absoluteIndex();
    ui.ebSelNode->setText(node->text());
}

// Choosing a type fills the length from MaxLength and, when chkDTN is checked, the field name from
// Name. A substitute-library type missing from the active list (compared by DT) only causes a
// warning; the type is still taken.
void TfAddFld::cbDTChange(int index) {
    const auto record = ui.cbDT->itemData(index).value<std::shared_ptr<const TDataTypes>>();
    if (!record)
        return;
    const bool inActive = std::any_of(active_.begin(), active_.end(), [&](const auto& r) { return r->DT == record->DT; });
    if (!substitute_.isEmpty() && !inActive) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(
            QStringLiteral("The selected data type ") + quoted(record->DT) +
            QStringLiteral(" from substitute data type lib ") + quoted(QFileInfo(substitute_).fileName()) + u'\r' +
            QStringLiteral("is not available in the active profile data type lib ") +
            quoted(QFileInfo(activeFile_).fileName()) + QStringLiteral(". ") + QStringLiteral("\r\r") +
            QStringLiteral("Therefore a field of this data type should not be added."));
    }
    ui.seLen->setValue(record->MaxLength);
    if (ui.chkDTN->isChecked())
        ui.ebFld->setText(record->Name);
}

// When editing ends, typed text that matches no entry exactly and case-sensitively is rejected and
// cleared; empty text is allowed.
void TfAddFld::cbDTExit() {
    const QString text = ui.cbDT->currentText();
    if (text.isEmpty() || ui.cbDT->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return;
    QvPrompter::current().beep();
    QvPrompter::current().showMessage(text + QStringLiteral(" is not a valid datatype"));
    ui.cbDT->setCurrentIndex(-1);
    ui.cbDT->setEditText(QString());
}

// The use-another branch loads the picked file and fills the box with it; the revert branch
// restores the active list and file name.
void TfAddFld::sbLibClick() {
    if (ui.sbLib->text() == kUseAnother) {
        const QString path = FileDialog ? FileDialog(libDir_) : QString();
        if (path.isEmpty())
            return;
        substitute_ = path;
        ui.sbLib->setText(kRevertToActiveLib);
        ui.stLib->setText(QFileInfo(path).fileName());
        QvNamedObjects<TDataTypes> list;
        TDTFileID identity;
        LoadDataTypeLibrary(path, list, identity, false);
        QList<std::shared_ptr<const TDataTypes>> records;
        for (int i = 0; i < list.size(); ++i) {
            const TDataTypes& read = *list.object(i);
            // Only DT, Name, Composite, MaxLength and Regexp are copied into each new record.
            auto record = std::make_shared<TDataTypes>();
            record->DT = read.DT;
            record->Name = read.Name;
            record->Composite = read.Composite;
            record->MaxLength = read.MaxLength;
            record->Regexp = read.Regexp;
            records.append(record);
        }
        // Sorted by DT so the substitute list appears in code order.
        std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a->DT < b->DT; });
        fillDataTypes(records);
        return;
    }
    substitute_.clear();
    ui.sbLib->setText(kUseAnother);
    ui.stLib->setText(QFileInfo(activeFile_).fileName());
    fillDataTypes(active_);
}

// Returns the controls to the defaults a new field starts from: required usage, single occurrence,
// length 3, insert after, and no reference shown.
void TfAddFld::resetControls() {
    ui.ebFld->clear();
    ui.cbDT->setCurrentIndex(-1);
    ui.cbDT->setEditText(QString());
    ui.cbOT->setCurrentIndex(ui.cbOT->findText(QvUsage::name(meRequired)));
    ui.ckRep->setChecked(false);
    ui.seQuant->setValue(1);
    ui.seQuant->setEnabled(false);
    ui.seLen->setValue(3);
    ui.ebTable->clear();
    ui.ebRef->clear();
    ui.ebSelNode->clear();
    ui.rgInsAfter->setChecked(true);
    ui.ebFld->setFocus();
}

void TfAddFld::bbOKClick() {
    QvFieldInsertion f;
    // An index of -1 means no reference node.
    f.reference = reference_ >= 0 ? tree_.nodeAt(reference_) : nullptr;
    f.after = ui.rgInsAfter->isChecked();
    f.name = ui.ebFld->text();
    f.dataType = chosen() ? chosen()->DT : QString();
    f.datatypeFile = substitute_.isEmpty() ? activeFile_ : substitute_;
    f.usageChosen = ui.cbOT->currentIndex() >= 0;
    // With no usage chosen, usageChosen is false and required is passed.
    f.usage = f.usageChosen ? TMEOption(ui.cbOT->currentData().toInt()) : meRequired;
    f.repeatable = ui.ckRep->isChecked();
    f.quantity = ui.seQuant->value();
    f.quantityMin = ui.seQuantMin->value();
    f.length = ui.seLen->value();
    f.table = ui.ebTable->text();
    f.reference_ = ui.ebRef->text();
    f.ignoreCardinalityRules = IgnoreCardinalityRules;
    QString focus;
    // addField returns null on refusal and writes the object name of the offending control into
    // focus; that control receives the focus.
    QvTreeNode* made = QvInsertion::addField(f, &focus);
    if (!made) {
        if (QWidget* box = findChild<QWidget*>(focus))
            box->setFocus();
        return;
    }
    // after is saved now because resetControls sets the radio back to insert after.
    const bool after = f.after;
    resetControls();
    // Successive additions go on from the field just added.
    QvTreeNode* next = after ? made : tree_.selected() ? tree_.selected()->prevSibling() : nullptr;
    // After an insert after, the new field becomes the reference. After an insert before, the
    // selected node's previous sibling becomes the reference, and the before radio is restored
    // below, so the next field also goes before.
    if (next) {
        tree_.setSelected(next);
        offerNode(next);
    }
    if (!after)
        ui.rgInsBefore->setChecked(true);
    // Reported only after the dialog has moved on to the next reference.
    Q_EMIT fieldAdded(made);
}
