/*
 * Builds what the viewer shows of each tree node. FillElementRow derives the thirteen column texts
 * and the row style from the node's element; the grid model and the sheet export both read it. The
 * file also lists the note kinds, reads a note into lines, and walks the tree in either direction
 * for the next node whose element has a note the filter counts.
 */
#include "viewer/ViewerRows.h"

#include "model/element/ElementPaths.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgElement.h"
#include "model/element/TMsgStats.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"

QStringList QvViewerRows::elementGridCaptions() {
    return {QStringLiteral("Message Tree"), QStringLiteral("Description"), QStringLiteral("Seq"),
            QStringLiteral("ETyp"),         QStringLiteral("DTyp"),        QStringLiteral("Usage"),
            QStringLiteral("Rep"),          QStringLiteral("Min   "),      QStringLiteral("Max   "),
            QStringLiteral("Table"),        QStringLiteral("Len"),         QStringLiteral("Example Val"),
            QStringLiteral("Reference")};
}

QStringList QvViewerRows::headerGridCaptions() {
    return {QStringLiteral("Profile Name"), QStringLiteral("Msg Type"), QStringLiteral("Event Type"),
            QStringLiteral("HL7 Ver"),      QStringLiteral("Prof Ver"), QStringLiteral("Structure")};
}

QvElementRow FillElementRow(const QvTreeNode* node) {
    QvElementRow row;
    // Thirteen empty texts come first, so a node without an element still fills every column, with
    // only the first set.
    row.texts = QStringList(13);
    row.texts[0] = node->text();
    const TMsgElement* e = TMsgElement::Of(node);
    if (!e)
        return row;
    row.texts[1] = e->Description();
    // The sequence is zero-padded to three digits; for example, 7 becomes "007".
    row.texts[2] = QString::asprintf("%3.3d", e->Sequence());
    row.texts[3] = e->GetKindText();
    row.texts[4] = e->DataType();
    row.texts[5] = e->GetUsageText(false);
    row.texts[6] = e->Repeatable() ? QStringLiteral("Y") : QString();
    row.texts[7] = QString::number(e->QuantityMin());
    row.texts[8] = QString::number(e->Quantity());
    row.texts[9] = e->Table();
    // The length is shown only for kinds from meFld on; lower kinds leave the column blank.
    if (e->Kind() >= meFld)
        row.texts[10] = QString::number(e->Length());
    if (const auto* field = dynamic_cast<const TMEField*>(e))
        row.texts[11] = field->ValueSource().VSExample();
    row.texts[12] = e->Reference();
    // Kinds up to meSeg are bold. Not-supported is tested first, so a component in such a branch
    // is greyed rather than navy.
    row.bold = e->Kind() <= meSeg;
    if (e->BranchIsNS())
        row.colour = QvRowColour::InactiveCaptionText;
    else if (e->Kind() == meComp)
        row.colour = QvRowColour::Navy;
    else if (e->Kind() == meSub)
        row.colour = QvRowColour::Purple;
    row.checkBox = e->IsPrimitive();
    return row;
}

int QvViewerRows::rowImage(const QvTreeNode* node, bool expanded) {
    // The result matches the model's six images: even numbers are normal and the next odd number
    // is grey. For example, an expanded node in a not-supported branch gets 3.
    const int image = !node->hasChildren() ? 4 : expanded ? 2 : 0;
    const TMsgElement* e = TMsgElement::Of(node);
    return e && e->BranchIsNS() ? image + 1 : image;
}

QStringList QvViewerRows::headerRow(const TMsgStats* header) {
    // Six empty texts keep the header grid's column count when there is no header.
    if (!header)
        return QStringList(6);
    return {header->SpecName, header->MsgType,     header->EventType,
            header->Version,  header->SpecVersion, header->MsgStruct};
}

QStringList NoteKinds() {
    return QvText::fromCommaText(QStringLiteral(
        "HL7Usage=Local,UsageNote=Implementation,Predicate=Predicate,DesignNote=Design,OtherNote=Other,"
        "Regex=Regex,ReviewNote=Review,LongDescription=Description"));
}

bool ElementHasNote(const TMsgElement& element, const QString& kind) { return HasStringProperty(element, kind); }

void ShowElementNote(const QString& kind, const TMsgElement& element, QStringList& lines) {
    QString text;
    // A property that exists but is empty clears lines. A missing property leaves lines to
    // GetNoteLines.
    if (!element.stringProperty(kind, text)) {
        GetNoteLines(element, kind, lines);  // beeps and names the kind
        return;
    }
    lines.clear();
    if (!text.isEmpty())
        lines = QvText::fromCommaText(text);
}

namespace {

bool passesNoteTest(const QvTreeNode* node, const QvNoteFilter& filter) {
    const TMsgElement* e = TMsgElement::Of(node);
    if (!e)
        return false;
    for (const auto& [name, checked] : filter.kinds)
        if ((checked || filter.anyNote) && ElementHasNote(*e, name))
            return true;
    return false;
}

}  // namespace

QvTreeNode* FindNoteNode(const QvTreeNode* from, bool down, const QvNoteFilter& filter) {
    // The start node itself is skipped. next and prev walk tree order regardless of expansion, so
    // matches under collapsed nodes are found too.
    for (QvTreeNode* node = down ? from->next() : from->prev(); node; node = down ? node->next() : node->prev())
        if (passesNoteTest(node, filter))
            return node;
    return nullptr;
}
