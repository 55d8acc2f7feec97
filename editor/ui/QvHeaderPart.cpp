#include "editor/ui/QvHeaderPart.h"

#include "editor/ui/QvElementEditing.h"
#include "engine/profile/QvProfileDocument.h"
#include "model/element/ConformanceIds.h"
#include "model/element/TMsgStats.h"
#include "model/library/THL7Table.h"
#include "platform/widgets/QvComparisonService.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvWidgetHelpers.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>

QvHeaderPart::QvHeaderPart(QvMainFrame& frame, QvProfileDocument& document, const QvProfilePageWidgets& page,
                           QObject* parent)
    : QObject(parent), frame_(frame), document_(document), page_(page) {
    const auto writeThrough = [this](QLineEdit* box, QString TMsgStats::*field) {
        connect(box, &QLineEdit::textEdited, this, [this, field](const QString& text) {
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
    connect(page.ebET, &QLineEdit::textChanged, this, &QvHeaderPart::ebETChange);
    connect(page.ebStruct, &QLineEdit::textChanged, this, &QvHeaderPart::ebStructChange);
    for (QRadioButton* button : page.rgRole->findChildren<QRadioButton*>())
        connect(button, &QRadioButton::clicked, this, &QvHeaderPart::rgRoleClick);
    connect(page.sePos, &QSpinBox::valueChanged, this, &QvHeaderPart::sePosChange);
}

bool QvHeaderPart::editorsFilling() const {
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
    if (text.toUpper() != header->SpecName.toUpper())
        header->NameChanged = true;
    header->SpecName = text;
}

void QvHeaderPart::ebETChange(const QString& text) {
    TMsgStats* header = document_.CurrentHeader();
    if (!header)
        return;
    header->EventType = text;
    if (editorsFilling())
        return;
    page_.ebStructID->setText(FindMessageStructureRef(header->HL7TableStg, page_.ebMT->text(), text).code);
    header->MsgStructuretype = page_.ebStructID->text();
    const QvTableLookup event = FindTableElementByCode(header->HL7TableStg, QStringLiteral("0003"), text);
    if (event.found) {
        page_.ebEDesc->setText(event.description);
        header->EventDesc = event.description;
    }
}

void QvHeaderPart::ebStructChange(const QString& text) {
    page_.ebStruct->setToolTip(text);
    if (document_.MsgTree.isEmpty())
        frame_.menu(QStringLiteral("Tools"))->setEnabled(false);
    if (TMsgStats* header = document_.CurrentHeader())
        header->MsgStruct = text;
}

void QvHeaderPart::rgRoleClick() {
    TMsgStats* header = document_.CurrentHeader();
    if (!header)
        return;
    header->Role = TMRoleType(QvWindows::radioIndex(page_.rgRole));
    const TMsgStats* comparison = document_.ComparisonHeader();
    const QvComparisonService* colours = frame_.find<QvComparisonService>();
    if (comparison && colours)
        colours->colourHeaderChoice(page_.rgRole, comparison->Role != header->Role);
}

void QvHeaderPart::sePosChange() {
    const TMsgElement* e = TMsgElement::Of(document_.MsgTree.selected());
    if (!e || editorsFilling() || page_.sePos->value() == e->Sequence())
        return;
    // The position follows the element's place: typing cannot change it.
    const bool filling = editorsFilling();
    setEditorsFilling(true);
    page_.sePos->setValue(e->Sequence());
    setEditorsFilling(filling);
}
