/*
 * Implements the add-group tool window. The first box starts from the tree's selected node, and
 * offerNode fills whichever box has the focus with a group or segment. OK hands the two nodes to
 * QvInsertion::addGroup, and a shared filter refuses typing in both boxes.
 */
#include "editor/ui/TfAddGrp.h"

#include "engine/profile/ElementInsertion.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvFormFont.h"

#include <QKeyEvent>

namespace {

// Typing into either box is refused: nodes come from the tree.
class QvTypingRefusal : public QObject {
public:
    using QObject::QObject;
    // Only printable key presses are refused with a hint; navigation keys and other events pass
    // through.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->text().isEmpty() || !key->text().at(0).isPrint())
            return false;
        QvPrompter::current().showMessage(QStringLiteral("Click desired segment in message tree"));
        return true;
    }
};

}  // namespace

TfAddGrp::TfAddGrp(QWidget* mainWindow, QvTree& tree)
    : QDialog(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint), tree_(tree) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* refusal = new QvTypingRefusal(this);
    ui.ebFirst->installEventFilter(refusal);
    ui.ebLast->installEventFilter(refusal);
    // Any selected node is taken here, not only groups or segments. When one is set, the focus
    // moves to the last box.
    first_ = QvNodeRef(tree_.selected());
    if (first_)
        ui.ebFirst->setText(first_->text());
    if (!ui.ebFirst->text().isEmpty())
        ui.ebLast->setFocus();
    connect(ui.bbOK, &QPushButton::clicked, this, &TfAddGrp::bbOKClick);
    connect(ui.bbCan, &QPushButton::clicked, this, &QWidget::close);
}

// Returns true for ignored nodes as well; it returns false only when neither box has the focus.
bool TfAddGrp::offerNode(QvTreeNode* node) {
    const TMsgElement* e = node ? TMsgElement::Of(node) : nullptr;
    if (!e || (e->Kind() != meGrp && e->Kind() != meSeg))
        return true;
    QWidget* focused = focusWidget();
    QLineEdit* box = focused == ui.ebFirst ? ui.ebFirst : focused == ui.ebLast ? ui.ebLast : nullptr;
    if (!box)
        return false;
    // A filled box is overwritten only when all its text is selected.
    if (!box->text().isEmpty() && box->selectedText() != box->text())
        return true;
    // A group node shows its text followed by the element name.
    box->setText(e->Kind() == meGrp ? node->text() + e->Name() : node->text());
    (box == ui.ebFirst ? first_ : last_) = QvNodeRef(node);
    return true;
}

void TfAddGrp::bbOKClick() {
    QvGroupInsertion g;
    g.tree = &tree_;
    // A cleared box means no node, whatever first_ or last_ still holds.
    g.first = ui.ebFirst->text().isEmpty() ? nullptr : first_.get();
    g.last = ui.ebLast->text().isEmpty() ? nullptr : last_.get();
    g.optional = ui.ckOpt->isChecked();
    g.repeatable = ui.ckRep->isChecked();
    g.consolidate = Consolidate;
    const QvGroupInserted made = QvInsertion::addGroup(g);
    // A same-node refusal clears the last box so another node can be picked.
    if (made.refusal == QvGroupRefusal::SameNode)
        ui.ebLast->clear();
    if (!made.group)
        return;
    // State is reset only when a group was made.
    first_.reset();
    last_.reset();
    ui.ebFirst->clear();
    ui.ebLast->clear();
    ui.ckOpt->setChecked(false);
    ui.ckRep->setChecked(false);
    ui.ebFirst->setFocus();
    Q_EMIT groupAdded(made.group, made.structureText);
}
