/*
 * Builds the ERR location parts by walking from a profile element up to its segment. It also
 * formats and splits name/value pair text, writes pair lists to a text file, and gives TCapResults
 * its display text, where the long-value marker replaces the value.
 */
#include "model/element/ModelRecords.h"

#include "model/element/TMsgElement.h"
#include "model/text/TextRoutines.h"
#include "platform/QvError.h"
#include "platform/QvFiles.h"

namespace {

QString emptyWhenZero(int n) { return n == 0 ? QString() : QString::number(n); }

// For example "MSH][2]" gives "2"; no "][", a non-numeric text or zero gives "0", and with no
// closing "]" the rest of the path is read.
QString segmentSequence(const QString& path) {
    const qsizetype open = path.indexOf(QStringLiteral("]["));
    if (open < 0)
        return QStringLiteral("0");
    const qsizetype close = path.indexOf(u']', open + 2);
    bool ok = false;
    const int n = path.mid(open + 2, close < 0 ? -1 : close - open - 2).trimmed().toInt(&ok);
    return ok && n != 0 ? QString::number(n) : QStringLiteral("0");
}

// Consecutive repetition nodes from this node back, this one included.
int repetitionCount(const TMsgElement& field) {
    // Counts back over siblings until the first one that has no element or is not a repetition, so
    // a field in third place among repetitions gives 3.
    int count = 0;
    for (const QvTreeNode* n = field.TreeNode(); n; n = n->prevSibling()) {
        const TMsgElement* e = TMsgElement::Of(n);
        if (!e || !e->IsRep())
            break;
        ++count;
    }
    return count;
}

}  // namespace

THL7ERRID::THL7ERRID(const QString& path, TMsgElement* element) : Element(element) {
    // A null element leaves every part empty and Element null.
    if (!element || element->Kind() < meSeg)
        return;
    // Walk up from the element; each level fills its own part.
    for (TMsgElement* e = element; e; e = e->TreeParent()) {
        // The walk ends with a return at the segment. Any kind other than these four also ends it,
        // keeping whatever parts were filled below it; a subcomponent fills all four levels on its
        // way up.
        switch (e->Kind()) {
        case meSeg:
            SegmentID = e->Name();
            SegmentSequence = segmentSequence(path);
            return;
        case meFld:
            FieldPosition = QString::number(e->Sequence());
            FieldRepetition = e->IsRep() ? QString::number(repetitionCount(*e)) : QString();
            break;
        case meComp:
            ComponentNumber = emptyWhenZero(e->Sequence());
            break;
        case meSub:
            SubComponentNumber = emptyWhenZero(e->Sequence());
            break;
        default:
            return;
        }
    }
}

QString TNameValuePair::GetTextSep(const QString& separator) const {
    return Name + (separator.isEmpty() ? QStringLiteral("=") : separator) + Value;
}

// The separator is used as given; only GetTextSep substitutes "=" for an empty one.
void TNameValuePair::SetTextSep(const QString& text, const QString& separator) {
    Name = GetPiece(text, separator, 1);
    Value = GetPiece(text, separator, 2);
}

bool TNameValuePair::SaveListToFile(const QList<TNameValuePair>& pairs, const QString& path) {
    QStringList lines;
    for (const TNameValuePair& pair : pairs)
        lines << pair.GetText();
    // Only a QvIoError becomes false; other exceptions still propagate.
    try {
        QvFiles::writeTextLines(path, lines);
    } catch (const QvIoError&) {
        return false;
    }
    return true;
}

void TNameValuePair::AddValues(const QList<TNameValuePair>& pairs, QStringList& target) {
    for (const TNameValuePair& pair : pairs)
        target << pair.Value;
}

// ---- TCapResults ----

namespace {

const QString kLongValueMarker = QStringLiteral("<max value length exceeded>");

}  // namespace

QStringView TCapResults::DisplayView() const {
    // The long marker takes precedence over any texts set by SetTexts or SetDisplay.
    if (longMarker_)
        return kLongValueMarker;
    return QStringView(value_, valueSize_);
}

QString TCapResults::DisplayText() const {
    if (longMarker_)
        return kLongValueMarker;  // shared, not copied
    return DisplayView().toString();
}
