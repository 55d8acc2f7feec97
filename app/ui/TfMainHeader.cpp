// The header editors of the Message Definition tab: each writes through to the current header as
// the analyst types. Also the Tools menu, which follows whether the tree has nodes.
#include "app/ui/TfMain.h"
#include "app/ui/WindowServices.h"

#include "model/element/ConformanceIds.h"
#include "model/element/TMsgStats.h"
#include "model/library/THL7Table.h"

#include <QKeyEvent>
#include <QRadioButton>
#include <QScopedValueRollback>

namespace {

// Tells the window when the tree gains nodes, one by one or as a whole (a load, a rebuild).
class QvTreeAdditions : public QvTreeObserver {
public:
    QvTreeAdditions(QvTree& tree, std::function<void()> added) : tree_(tree), added_(std::move(added)) {
        tree_.addObserver(this);
    }
    ~QvTreeAdditions() override { tree_.removeObserver(this); }
    void inserted(QvTreeNode*) override { added_(); }
    // An update that only changed nodes (a length recount) adds nothing.
    void beginBatch() override { countBefore_ = tree_.count(); }
    void endBatch() override {
        if (tree_.count() > countBefore_)
            afterWhole();
    }
    void reset() override { afterWhole(); }

private:
    void afterWhole() {
        if (!tree_.isEmpty())
            added_();
    }
    QvTree& tree_;
    std::function<void()> added_;
    int countBefore_ = 0;
};

}  // namespace

void TfMain::setupHeaderEditors() {
    const auto writeThrough = [this](QLineEdit* box, QString TMsgStats::*field, bool needsHeader) {
        connect(box, &QLineEdit::textEdited, this, [this, field, needsHeader](const QString& text) {
            TMsgStats* header = CurrentHeader();
            if (!header && needsHeader)
                return;
            if (header)
                header->*field = text;
        });
    };
    writeThrough(ui.ebOrg, &TMsgStats::OrgName, true);
    writeThrough(ui.ebVer, &TMsgStats::Version, true);
    writeThrough(ui.ebStatus, &TMsgStats::Status, false);
    writeThrough(ui.ebMT, &TMsgStats::MsgType, false);
    writeThrough(ui.ebOC, &TMsgStats::OrderControl, false);
    writeThrough(ui.ebEDesc, &TMsgStats::EventDesc, false);
    writeThrough(ui.ebStructID, &TMsgStats::MsgStructuretype, false);
    writeThrough(ui.ebSver, &TMsgStats::SpecVersion, false);
    ui.ebStatus->setToolTip(QStringLiteral("Suggested values: A)ctive, I)nactive, D)evelopment"));
    connect(ui.ebSpecname, &QLineEdit::textEdited, this, &TfMain::ebSpecnameChange);
    connect(ui.ebET, &QLineEdit::textChanged, this, &TfMain::ebETChange);
    connect(ui.ebStruct, &QLineEdit::textChanged, this, &TfMain::ebStructChange);
    for (QRadioButton* button : ui.rgRole->findChildren<QRadioButton*>())
        connect(button, &QRadioButton::clicked, this, &TfMain::rgRoleClick);
    connect(ui.sePos, &QSpinBox::valueChanged, this, &TfMain::sePosChange);
}

void TfMain::followTreeAdditions() {
    treeAdditions_ = std::make_unique<QvTreeAdditions>(Document().MsgTree, [this] { tvMsgAddition(); });
}

void TfMain::ebSpecnameChange(const QString& text) {
    TMsgStats* header = CurrentHeader();
    if (!header)
        return;
    if (text.toUpper() != header->SpecName.toUpper())
        header->NameChanged = true;
    header->SpecName = text;
}

void TfMain::ebETChange(const QString& text) {
    TMsgStats* header = CurrentHeader();
    if (!header)
        return;
    header->EventType = text;
    if (EditorsFilling)
        return;
    ui.ebStructID->setText(FindMessageStructureRef(header->HL7TableStg, ui.ebMT->text(), text).code);
    header->MsgStructuretype = ui.ebStructID->text();
    const QvTableLookup event = FindTableElementByCode(header->HL7TableStg, QStringLiteral("0003"), text);
    if (event.found) {
        ui.ebEDesc->setText(event.description);
        header->EventDesc = event.description;
    }
}

void TfMain::ebStructChange(const QString& text) {
    ui.ebStruct->setToolTip(text);
    if (Document().MsgTree.isEmpty())
        ui.Tools->setEnabled(false);
    if (TMsgStats* header = CurrentHeader())
        header->MsgStruct = text;
}

bool TfMain::ebStructKeyPress(QKeyEvent* event) {
    // The structure of a built tree changes only through the tree (ebStructKeyDown said so).
    if (!Document().MsgTree.isEmpty())
        return true;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        tbMsgCompileClick();
        return true;
    }
    const QString text = event->text();
    if (text.isEmpty() || text.toUpper() == text)
        return false;
    ui.ebStruct->insert(text.toUpper());
    return true;
}

void TfMain::rgRoleClick() {
    TMsgStats* header = CurrentHeader();
    if (!header)
        return;
    header->Role = TMRoleType(QvWindows::radioIndex(ui.rgRole));
    if (const TMsgStats* comparison = ComparisonHeader())
        colourHeaderChoice(ui.rgRole, comparison->Role != header->Role);
}

void TfMain::sePosChange() {
    const TMsgElement* e = TMsgElement::Of(Document().MsgTree.selected());
    if (!e || EditorsFilling || ui.sePos->value() == e->Sequence())
        return;
    // The position follows the element's place: typing cannot change it.
    QScopedValueRollback<bool> filling(EditorsFilling, true);
    ui.sePos->setValue(e->Sequence());
}

// The tray's "Setup Validation" item follows here once the tray's menus exist.
void TfMain::tvMsgAddition() {
    ui.Tools->setEnabled(true);
    if (!LoadingProfile)
        ui.tbSave->setEnabled(true);
}
