/*
 * Lets the user browse a data type library read-only. `listTypes` reloads the file at `path_` into
 * `types_` each time the dialog is shown, and lists the names sorted. Picking a name runs
 * `showType`, which builds a root `TMEField` (plus, for a composite type, its components) in the
 * owning tree. Selecting a tree row runs `showRow`, which copies that element into the fields. A
 * double-click on the table field goes through the event filter to the `showTable` callback.
 */
#include "libraries/ui/TfDTVu.h"

#include "model/element/TMEField.h"
#include "platform/widgets/QvFormFont.h"
#include "platform/widgets/QvTreeViewBinder.h"

#include <QMouseEvent>

TfDTVu::TfDTVu(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    // Set before any node is added, because `showType` hands each new root element to the tree and
    // keeps no pointer to it.
    tree_.setOwnsData(true);
    binder_ = std::make_unique<QvTreeViewBinder>(ui.tvDT, tree_);
    // The combo's rows follow `usages_` one to one, and `showRow` relies on this when it turns an
    // optionality into a combo index.
    FillUsageList(4, usages_);
    for (const QvUsageListEntry& usage : usages_)
        ui.cbOpt->addItem(usage.Text);
    // Routes the table field's events through `eventFilter`, which takes its double-click.
    ui.eTable->installEventFilter(this);
    connect(ui.sbChange, &QPushButton::clicked, this, &TfDTVu::sbChangeClick);
    connect(ui.lbDT, &QListWidget::currentTextChanged, this, &TfDTVu::showType);
    connect(binder_.get(), &QvTreeViewBinder::nodeSelected, this, &TfDTVu::showRow);
    connect(ui.bbClose, &QPushButton::clicked, this, &QDialog::accept);
}

// The binder goes before the tree it shows.
TfDTVu::~TfDTVu() { binder_.reset(); }

void TfDTVu::showEvent(QShowEvent* event) {
    // Listing on every show, rather than in the constructor, lets a path given through
    // `setLibraryPath` after construction take effect.
    listTypes();
    QDialog::showEvent(event);
}

bool TfDTVu::eventFilter(QObject* watched, QEvent* event) {
    // `showTable` may be unset; in that case the double-click goes on to the line edit as usual.
    if (watched == ui.eTable && event->type() == QEvent::MouseButtonDblClick && showTable) {
        showTable(ui.eTable->text());
        // Returning true consumes the double-click, so the line edit does not also act on it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The path shown, the tree and fields emptied, the library's types listed (deleted ones too).
void TfDTVu::listTypes() {
    ui.stPath->setText(path_);
    ui.lbDT->clear();
    // The tree and fields are emptied before the load, so no row or field from the previous
    // library survives whatever the load yields.
    tree_.clear();
    clearFields();
    ui.stName->clear();
    TDTFileID identity;
    types_.clear();
    LoadDataTypeLibrary(path_, types_, identity, true);
    QStringList names = types_.names();
    // The sort ignores case, so for example "CE", "cx" and "DT" are listed in that order.
    names.sort(Qt::CaseInsensitive);
    ui.lbDT->addItems(names);
}

void TfDTVu::sbChangeClick() {
    // `askFile` must be set before Change is clicked, since an empty `std::function` throws when
    // called.
    const QString chosen = askFile(QStringLiteral("QVN Data types (*.mdf);;All Files (*.*)"));
    // A cancelled dialog keeps the old path and its list.
    if (chosen.isEmpty())
        return;
    path_ = chosen;
    listTypes();
}

const TDataTypes* TfDTVu::record(const QString& dataType) const {
    const int i = types_.indexOf(dataType);
    // A name not in the library gives null, and both `showType` and `showRow` check for that.
    return i < 0 ? nullptr : types_.object(i);
}

// The root row stands for the type; a composite type's rows are expanded below it.
void TfDTVu::showType(const QString& dataType) {
    tree_.clear();
    clearFields();
    const TDataTypes* type = record(dataType);
    // An unknown name leaves the tree and fields empty. This includes the empty text the list may
    // report while it is cleared.
    if (!type)
        return;
    ui.stName->setText(type->Name);
    auto* root = new TMEField;
    root->SetKind(meFld);
    root->SetName(type->Name);
    root->SetDataType(type->DT);
    SetOptionalityDirect(*root, meOptional);
    root->SetUsageNote(type->Comment);
    root->ValueSource().SetVSRegExpDirect(type->Regexp);
    // A composite root is labelled with the type's name, a simple one with its underlying type
    // `DT`.
    QvTreeNode* node = tree_.addChild(nullptr, type->Composite ? type->Name : type->DT, root);
    root->SetTreeNode(node);
    if (type->Composite)
        LoadDataTypeComponents(path_, type->DT, tree_, nullptr, node);
    node->setExpanded(true);
}

void TfDTVu::showRow(QvTreeNode* node) {
    const auto* element = dynamic_cast<const TMEField*>(TMsgElement::Of(node));
    // A row whose element is not a `TMEField` shows blank fields.
    if (!element)
        return clearFields();
    // The root row is the only one with no parent.
    const bool root = !node->parent();
    ui.eName->setText(element->Name());
    ui.memDesc->setPlainText(element->UsageNote());
    // Component rows always show their predicate; the root shows it only when its optionality is
    // conditional.
    ui.memPred->setPlainText(!root || QvUsage::isConditional(element->Optionality()) ? element->Predicate() : QString());
    ui.eDT->setText(element->DataType());
    ui.eTable->setText(element->Table());
    ui.eLen->setText(QString::number(element->StoredLength()));
    ui.eRef->setText(element->Reference());
    ui.eVal->setText(element->ValueSource().VSExample());
    QString pattern = element->ValueSource().VSRegExp();
    // A root with no pattern of its own falls back to the type record's `Regexp`.
    if (root && pattern.isEmpty())
        if (const TDataTypes* type = record(element->DataType()))
            pattern = type->Regexp;
    ui.leRegExp->setText(pattern);
    // The combo is reset first, so an optionality matching no entry shows blank. If several
    // entries match, the last one wins.
    ui.cbOpt->setCurrentIndex(-1);
    for (size_t i = 0; i < usages_.size(); ++i)
        if (usages_[i].Object->Usage == element->Optionality())
            ui.cbOpt->setCurrentIndex(int(i));
    // Greyed by colour, not disabled: a row's table field still takes the double-click.
    QPalette look = palette();
    // Component rows get the disabled text colour; the root keeps the normal one.
    if (!root)
        look.setColor(QPalette::Text, look.color(QPalette::Disabled, QPalette::Text));
    for (QWidget* field : std::initializer_list<QWidget*>{ui.eName, ui.memDesc, ui.memPred, ui.eDT, ui.eTable, ui.eLen,
                                                          ui.eRef, ui.eVal, ui.leRegExp})
        field->setPalette(look);
}

void TfDTVu::clearFields() {
    for (QLineEdit* field : {ui.eName, ui.eDT, ui.eTable, ui.eLen, ui.eRef, ui.eVal, ui.leRegExp})
        field->clear();
    ui.memDesc->clear();
    ui.memPred->clear();
    ui.cbOpt->setCurrentIndex(-1);
}
