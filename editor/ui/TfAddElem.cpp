/*
 * Implements the add-segment tool window. The constructor fills the usage and library boxes and
 * takes a selected group or segment as the insertion point; later tree selections arrive through
 * offerNode. The library box and sbOth share state through otherLibrary_. When it is empty,
 * lookups and insertion use the whole active list libraries_. When it is set, they use only that
 * one entry, either a picked file or another name from the box. Typing three or more mnemonic
 * characters looks up the segment's description, and OK or the segment selector insert into the
 * tree and report through segmentAdded.
 */
#include "editor/ui/TfAddElem.h"

#include "engine/profile/ElementInsertion.h"
#include "engine/profile/EngineHelpers.h"
#include "engine/profile/StructureGrammar.h"
#include "libraries/ui/TfSegSelect.h"
#include "model/library/LibraryRecords.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvFormFont.h"
#include "platform/widgets/QvKeyPressFilter.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>

namespace {

// The two captions of sbOth. sbOthClick tells its mode by comparing the button text with
// kUseOther, so these strings also serve as state.
const QString kUseOther = QStringLiteral("Use other lib");
const QString kRevertToActiveLibs = QStringLiteral("Revert to active libs");

// True only for a non-null node whose element exists and is a group or a segment; every other case
// gives false.
bool isGroupOrSegment(const QvTreeNode* node) {
    const TMsgElement* e = node ? TMsgElement::Of(node) : nullptr;
    return e && (e->Kind() == meGrp || e->Kind() == meSeg);
}

}  // namespace

TfAddElem::TfAddElem(QWidget* mainWindow, QvTree& tree, QStringList libraries, QString libDir, bool compact)
    : QDialog(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint),
      tree_(tree),
      libraries_(std::move(libraries)),
      libDir_(std::move(libDir)) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    // The window is deleted once it closes, so any pointer to it held elsewhere goes stale at that
    // point.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // Index 0 is required and index 1 optional; bbOKClick reads optional as index == 1, so this
    // order must stay.
    ui.cbOT->addItems({QvUsage::name(meRequired), QvUsage::name(meOptional)});
    ui.cbOT->setCurrentIndex(0);
    // Only a selected group or segment becomes the starting reference; anything else leaves the
    // reference empty until offerNode is called.
    reference_ = QvNodeRef(isGroupOrSegment(tree_.selected()) ? tree_.selected() : nullptr);
    if (reference_)
        ui.ebSelNode->setText(reference_->text());
    // fillLibraries also records firstEntry_, which cbASChange compares against.
    fillLibraries();
    // Choosing another library file is disabled for compact profiles.
    ui.sbOth->setEnabled(!compact);
    // The filter sees each key before the line edit does, and ebSegKeyPress decides what, if
    // anything, is inserted.
    ui.ebSeg->installEventFilter(new QvKeyPressFilter(this, [this](QKeyEvent* e) { return ebSegKeyPress(e); }));
    connect(ui.ebSeg, &QLineEdit::textChanged, this, &TfAddElem::ebSegChange);
    connect(ui.cbAS, &QComboBox::activated, this, &TfAddElem::cbASChange);
    connect(ui.sbOth, &QToolButton::clicked, this, &TfAddElem::sbOthClick);
    connect(ui.sbSegLkUp, &QToolButton::clicked, this, &TfAddElem::sbSegLkUpClick);
    connect(ui.bbOK, &QPushButton::clicked, this, &TfAddElem::bbOKClick);
    connect(ui.bbCan, &QPushButton::clicked, this, &QWidget::close);
    ui.ebSeg->setFocus();
}

// Lists the active libraries by file name only and remembers the first one as firstEntry_. With an
// empty list, the index is -1 and firstEntry_ is empty.
void TfAddElem::fillLibraries() {
    ui.cbAS->clear();
    for (const QString& line : libraries_)
        ui.cbAS->addItem(QFileInfo(QvLibraryFiles::libraryLinePath(line)).fileName());
    ui.cbAS->setCurrentIndex(ui.cbAS->count() > 0 ? 0 : -1);
    firstEntry_ = ui.cbAS->currentText();
}

// Picking any entry other than the first makes it the only library, as folder plus file name plus
// '=', the same form sbOthClick builds. For example, libDir_ "libs/" and entry "b.lib" give
// "libs/b.lib=". Picking the first entry returns to the whole active list.
void TfAddElem::cbASChange(int index) {
    if (ui.cbAS->itemText(index) != firstEntry_) {
        otherLibrary_ = libDir_ + ui.cbAS->itemText(index) + u'=';
        ui.sbOth->setText(kRevertToActiveLibs);
    } else {
        otherLibrary_.clear();
        ui.sbOth->setText(kUseOther);
    }
}

void TfAddElem::sbOthClick() {
    if (ui.sbOth->text() == kUseOther) {
        // When FileDialog is unset, or the user cancels it, nothing changes.
        const QString path = FileDialog ? FileDialog(libDir_) : QString();
        if (path.isEmpty())
            return;
        // The box now shows only the chosen file; the active list comes back through the revert
        // branch below.
        ui.cbAS->clear();
        ui.cbAS->addItem(QFileInfo(path).fileName());
        ui.cbAS->setCurrentIndex(0);
        otherLibrary_ = path + u'=';
        ui.sbOth->setText(kRevertToActiveLibs);
        return;
    }
    // Revert branch: refills from libraries_, which also resets firstEntry_, and drops the single
    // library.
    fillLibraries();
    ui.sbOth->setText(kUseOther);
    otherLibrary_.clear();
}

// Non-printing keys and multi-character text pass through to the edit. Every printable key is
// swallowed and replaced by what checkSegmentMnemonicKey returns for the cursor position, or by
// nothing when that is a null character.
bool TfAddElem::ebSegKeyPress(QKeyEvent* event) {
    const QString text = event->text();
    if (text.size() != 1 || !text.at(0).isPrint())
        return false;
    const QChar key = QvInsertion::checkSegmentMnemonicKey(text.at(0), ui.ebSeg->cursorPosition());
    if (!key.isNull())
        ui.ebSeg->insert(QString(key));
    return true;
}

// Returns either the whole active list or just the chosen library, the same choice bbOKClick makes
// between InsertSegment and InsertSegmentFromLibrary.
QStringList TfAddElem::lookupLibraries() const {
    return otherLibrary_.isEmpty() ? libraries_ : QStringList{otherLibrary_};
}

// Lookups start at three characters. A found segment shows its description and locks the box; a
// miss leaves the box as it was.
void TfAddElem::ebSegChange(const QString& text) {
    if (text.size() < 3)
        return;
    if (const std::unique_ptr<TMsgElement> segment = LoadSegmentFromLibraries(text, lookupLibraries())) {
        ui.ebDesc->setText(segment->Description());
        ui.ebDesc->setEnabled(false);
    }
}

// Unlike the constructor, this also accepts a message node. Other nodes, null included, are
// ignored and the previous reference is kept.
void TfAddElem::offerNode(QvTreeNode* node) {
    if (!isGroupOrSegment(node) && !(node && TMsgElement::Of(node) && TMsgElement::Of(node)->Kind() == meMsg))
        return;
    ui.ebSelNode->setText(node->text());
    reference_ = QvNodeRef(node);
}

// An empty mnemonic is refused first, and then CheckReferenceNode must accept the reference.
void TfAddElem::bbOKClick() {
    if (ui.ebSeg->text().isEmpty()) {
        QvPrompter::current().showMessage(QStringLiteral("Enter a Segment mnemonic to add"));
        ui.ebSeg->setFocus();
        return;
    }
    if (!CheckReferenceNode(reference_.get()))
        return;
    QvSegmentInsertion insertion;
    insertion.tree = &tree_;
    insertion.reference = reference_.get();
    insertion.after = ui.rgInsAfter->isChecked();
    insertion.mnemonic = ui.ebSeg->text();
    // Only index 1 means optional, so the index -1 left after a previous addition counts as
    // required.
    insertion.optional = ui.cbOT->currentIndex() == 1;
    insertion.repeatable = ui.ckRep->isChecked();
    insertion.libraries = libraries_;
    insertion.ignoreCardinalityRules = IgnoreCardinalityRules;
    insertion.mainTree = true;
    const QvSegmentInserted added = otherLibrary_.isEmpty() ? InsertSegment(insertion)
                                                            : InsertSegmentFromLibrary(insertion, otherLibrary_);
    // The description is read before the boxes are cleared, because it travels with the signal.
    const QString description = ui.ebDesc->text();
    // The boxes are reset even when no node was added.
    ui.ebSeg->clear();
    ui.cbOT->setCurrentIndex(-1);
    ui.ebDesc->setEnabled(true);
    ui.ebDesc->clear();
    if (added.node)
        Q_EMIT segmentAdded(added.node, description, added.structureText);
}

// The selector works on the main tree, with the reference as its insertion point and the active
// list rather than otherLibrary_.
void TfAddElem::sbSegLkUpClick() {
    if (!CheckReferenceNode(reference_.get()))
        return;
    // The wait cursor covers only building the selector; it is restored before the dialog runs.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TfSegSelect selector(libDir_, false, this);
    selector.ProfileTree = &tree_;
    selector.IgnoreCardinalityRules = IgnoreCardinalityRules;
    selector.selector().InsertAfter = reference_;
    selector.selector().LibraryFiles = libraries_;
    QApplication::restoreOverrideCursor();
    // Each batch the selector adds is reported with no description and the structure text built
    // from the tree's first node.
    connect(&selector, &TfSegSelect::segmentsAdded, this, [this](QvTreeNode* last) {
        Q_EMIT segmentAdded(last, QString(), StructureTextFromTree(tree_.first()));
    });
    if (RunDialog)
        RunDialog(selector);
    else
        selector.exec();
    // The selector may move InsertAfter; the reference follows it, so the next addition continues
    // from there.
    if (QvTreeNode* moved = selector.selector().InsertAfter.get()) {
        reference_ = QvNodeRef(moved);
        ui.ebSelNode->setText(moved->text());
    }
}
