/*
 * Ties the profile page's header editors to the document's current header. Most boxes write their
 * text straight into one TMsgStats field on each keystroke; the spec name, event, structure, role,
 * position and the two switches go to handler methods instead. Handlers that write the header look
 * up document_.CurrentHeader() and skip the write when there is none. The event lookups and the
 * position reset consult the element-editing service's filling flag, so programmatic fills are
 * told apart from typing. When focus leaves the header group box, pnlSpecExit copies every editor
 * into the header at once.
 */
#include "editor/ui/QvHeaderPart.h"

#include "editor/ui/QvElementEditing.h"
#include "engine/profile/QvProfileDocument.h"
#include "model/element/ConformanceIds.h"
#include "model/element/TMsgStats.h"
#include "model/library/THL7Table.h"
#include "platform/widgets/QvComparisonService.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvWidgetHelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>

QvHeaderPart::QvHeaderPart(QvMainFrame& frame, QvProfileDocument& document, const QvProfilePageWidgets& page,
                           QObject* parent)
    : QObject(parent), frame_(frame), document_(document), page_(page) {
    // Binds one line edit to one TMsgStats member through a pointer-to-member. textEdited fires
    // only on user edits, not on setText, so filling the boxes from code never writes back.
    const auto writeThrough = [this](QLineEdit* box, QString TMsgStats::*field) {
        connect(box, &QLineEdit::textEdited, this, [this, field](const QString& text) {
            // The header is fetched at each keystroke, so an edit goes to whichever header is
            // current at that moment.
            if (TMsgStats* header = document_.CurrentHeader())
                header->*field = text;
        });
    };
    writeThrough(page.ebOrg, &TMsgStats::OrgName);
    writeThrough(page.ebVer, &TMsgStats::Version);
    writeThrough(page.ebStatus, &TMsgStats::Status);
    writeThrough(page.ebMT, &TMsgStats::MsgType);
    writeThrough(page.ebOC, &TMsgStats::OrderControl);
    writeThrough(page.ebEDesc, &TMsgStats::EventDesc);
    writeThrough(page.ebStructID, &TMsgStats::MsgStructuretype);
    writeThrough(page.ebSver, &TMsgStats::SpecVersion);
    page.ebStatus->setToolTip(QStringLiteral("Suggested values: A)ctive, I)nactive, D)evelopment"));
    connect(page.ebSpecname, &QLineEdit::textEdited, this, &QvHeaderPart::ebSpecnameChange);
    // textChanged, unlike textEdited, also fires when code sets the text, so the event and
    // structure handlers run during fills too; ebETChange guards its lookups with editorsFilling
    // for that reason.
    connect(page.ebET, &QLineEdit::textChanged, this, &QvHeaderPart::ebETChange);
    connect(page.ebStruct, &QLineEdit::textChanged, this, &QvHeaderPart::ebStructChange);
    // Every radio button in the role group shares one handler, which reads the checked index
    // rather than the button that sent the click.
    for (QRadioButton* button : page.rgRole->findChildren<QRadioButton*>())
        connect(button, &QRadioButton::clicked, this, &QvHeaderPart::rgRoleClick);
    connect(page.sePos, &QSpinBox::valueChanged, this, &QvHeaderPart::sePosChange);
    connect(page.ckPRule, &QAbstractButton::clicked, this, &QvHeaderPart::ckPRuleClick);
    connect(page.ckQryMsg, &QAbstractButton::clicked, this, &QvHeaderPart::ckQryMsgClick);
    // Watches focus application-wide: the header is saved only when focus moves from a widget
    // inside the header group to one outside it or to none, not when it moves between header
    // editors.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old && page_.gbHeader->isAncestorOf(old) && !(now && page_.gbHeader->isAncestorOf(now)))
            pnlSpecExit();
    });
}

bool QvHeaderPart::editorsFilling() const {
    // The flag lives on the frame's QvElementEditing service; without that service the editors
    // count as not filling and setEditorsFilling does nothing.
    const QvElementEditing* editing = frame_.find<QvElementEditing>();
    return editing && editing->filling();
}

void QvHeaderPart::setEditorsFilling(bool filling) {
    if (const QvElementEditing* editing = frame_.find<QvElementEditing>())
        editing->setFilling(filling);
}

void QvHeaderPart::ebSpecnameChange(const QString& text) {
    TMsgStats* header = document_.CurrentHeader();
    if (!header)
        return;
    // Compared case-insensitively, so retyping only the case, e.g. "adt" to "ADT", leaves
    // NameChanged as it was while the new casing is still stored.
    if (text.toUpper() != header->SpecName.toUpper())
        header->NameChanged = true;
    header->SpecName = text;
}

void QvHeaderPart::ebETChange(const QString& text) {
    TMsgStats* header = document_.CurrentHeader();
    if (!header)
        return;
    header->EventType = text;
    // The event is always stored, but during a fill the lookups below are skipped, so loading a
    // header does not overwrite its structure ID and description.
    if (editorsFilling())
        return;
    // The structure ID comes from the message type box and the new event; the header then takes
    // the box's text, so both hold the same value.
    page_.ebStructID->setText(FindMessageStructureRef(header->HL7TableStg, page_.ebMT->text(), text).code);
    header->MsgStructuretype = page_.ebStructID->text();
    // Table 0003 is searched for the event code; only a found code replaces the description, so an
    // unknown event keeps the old one.
    const QvTableLookup event = FindTableElementByCode(header->HL7TableStg, QStringLiteral("0003"), text);
    if (event.found) {
        page_.ebEDesc->setText(event.description);
        header->EventDesc = event.description;
    }
}

void QvHeaderPart::ebStructChange(const QString& text) {
    page_.ebStruct->setToolTip(text);
    // An empty message tree disables the Tools menu; nothing in this handler enables it again.
    if (document_.MsgTree.isEmpty())
        frame_.menu(QStringLiteral("Tools"))->setEnabled(false);
    if (TMsgStats* header = document_.CurrentHeader())
        header->MsgStruct = text;
}

void QvHeaderPart::rgRoleClick() {
    TMsgStats* header = document_.CurrentHeader();
    if (!header)
        return;
    // The role is the checked button's index cast to TMRoleType, so the button order in the group
    // must follow the enum order.
    header->Role = TMRoleType(QvWindows::radioIndex(page_.rgRole));
    const TMsgStats* comparison = document_.ComparisonHeader();
    const QvComparisonService* colours = frame_.find<QvComparisonService>();
    // Colouring needs both a comparison header and the comparison service; with either missing the
    // control keeps its colour.
    if (comparison && colours)
        colours->colourHeaderChoice(page_.rgRole, comparison->Role != header->Role);
}

void QvHeaderPart::sePosChange() {
    // Keeps the spin box equal to the selected element's sequence, so a typed value is put back.
    // Nothing happens with no selected element, during a fill, or when the value already matches.
    const TMsgElement* e = TMsgElement::Of(document_.MsgTree.selected());
    if (!e || editorsFilling() || page_.sePos->value() == e->Sequence())
        return;
    // The position follows the element's place: typing cannot change it.
    const bool filling = editorsFilling();
    // The reset raises valueChanged again; the flag marks it as a fill for any code that checks
    // it, the nested call returns since the value now matches, and the earlier flag is restored
    // afterwards.
    setEditorsFilling(true);
    page_.sePos->setValue(e->Sequence());
    setEditorsFilling(filling);
}

// ---- the header switches --------------------------------------------------------------------------

void QvHeaderPart::selectRootWhenNone() {
    QvTree& tree = document_.MsgTree;
    // An existing selection and an empty tree are left alone; otherwise the first node is selected
    // and its details shown.
    if (tree.selected() || tree.isEmpty())
        return;
    tree.setSelected(tree.first());
    frame_.showElementDetails(tree.first());
}

void QvHeaderPart::colourHeaderChoice(QWidget* control, bool different) {
    if (const QvComparisonService* colours = frame_.find<QvComparisonService>())
        colours->colourHeaderChoice(control, different);
}

void QvHeaderPart::ckPRuleClick() {
    TMsgStats* header = document_.CurrentHeader();
    // Without a header or with an empty tree the header is not changed, though the check box keeps
    // its new state.
    if (!header || document_.MsgTree.isEmpty())
        return;
    selectRootWhenNone();
    header->ProcRule = page_.ckPRule->isChecked() ? mrHL7 : mrStrict;
    frame_.markModified();
    if (const TMsgStats* comparison = document_.ComparisonHeader())
        colourHeaderChoice(page_.ckPRule, comparison->ProcRule != header->ProcRule);
}

void QvHeaderPart::ckQryMsgClick() {
    TMsgStats* header = document_.CurrentHeader();
    if (!header || document_.MsgTree.isEmpty())
        return;
    selectRootWhenNone();
    // Unchecking clears both status and mode; checking sets mQ only from mQNon, so any other query
    // status already held is kept.
    if (!page_.ckQryMsg->isChecked()) {
        header->QueryStatus = mQNon;
        header->QueryMode = mqmNA;
    } else if (header->QueryStatus == mQNon) {
        header->QueryStatus = mQ;
    }
    frame_.markModified();
    if (const TMsgStats* comparison = document_.ComparisonHeader())
        colourHeaderChoice(page_.ckQryMsg, comparison->QueryStatus != header->QueryStatus);
}

void QvHeaderPart::pnlSpecExit() {
    TMsgStats* header = document_.CurrentHeader();
    if (!header)
        return;
    // The condensed-spec flag is read before the copy and set again after it, so it ends as it was
    // whatever the setters in the copy do.
    const bool compact = header->CondensedSpec();
    copyEditorsToHeader(*header);
    header->SetCondensedSpec(compact);
}

void QvHeaderPart::copyEditorsToHeader(TMsgStats& h) const {
    // Copies every editor, including the fields already written through while typing; the role,
    // processing rule and query switches are not copied.
    h.SpecName = page_.ebSpecname->text();
    h.OrgName = page_.ebOrg->text();
    h.Version = page_.ebVer->text();
    h.Status = page_.ebStatus->text();
    h.MsgType = page_.ebMT->text();
    h.EventType = page_.ebET->text();
    h.OrderControl = page_.ebOC->text();
    h.EventDesc = page_.ebEDesc->text();
    h.MsgStruct = page_.ebStruct->text();
    // Like the role, the conformance type is the checked radio index cast to the enum, so button
    // order must match enum order.
    h.SetConformanceType(TConformanceType(QvWindows::radioIndex(page_.rgConf)));
    h.SpecVersion = page_.ebSver->text();
}
