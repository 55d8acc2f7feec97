/*
 * Builds conformance-signature identifiers for a profile, each in a readable form and a numeric
 * form. TableCodeRef turns a value into "value(row)" by looking it up in an HL7 code table, and
 * FindMessageStructureRef picks the message structure from table 0354. BuildDynamicProfileId and
 * BuildStaticProfileId join these references with fixed parts. Any empty value, or one not found
 * in its table, becomes the shared "null(0)" with row 0, so the numeric form then carries a 0 in
 * that place.
 */
#include "model/element/ConformanceIds.h"

#include "model/library/THL7Table.h"

namespace {

// Indexed by accept and application indexes 0 to 3; ackCode gives an empty string for any other
// index.
const char* const kAckCodes[] = {"AL", "NE", "SU", "ER"};

QString ackCode(int index) { return index >= 0 && index < 4 ? QString::fromLatin1(kAckCodes[index]) : QString(); }

const QString kNull = QStringLiteral("null(0)");

}  // namespace

// byCode chooses whether the value is matched against the table's codes or its descriptions.
QvTableRef TableCodeRef(const QvStorageRef& library, const QString& tableId, const QString& value, bool byCode) {
    // An empty value is not looked up at all.
    if (value.isEmpty())
        return {kNull, 0};
    const QvTableLookup found = byCode ? FindTableElementByCode(library, tableId, value)
                                       : FindTableElementByDescription(library, tableId, value);
    if (!found.found)
        return {kNull, 0};
    // For example, version "2.5" found at row 7 gives text "2.5(7)" and row 7.
    return {value + u'(' + QString::number(found.row) + u')', found.row};
}

// Goes through table 0354 in order, and the first entry whose description holds the event and
// whose code holds the message type wins. Without such an entry, text and row stay "null(0)" and
// 0, while code and description keep the last entry that held the event. If the table fails to
// load, the result is the null one.
QvStructureRef FindMessageStructureRef(const QvStorageRef& library, const QString& messageType, const QString& event) {
    QvStructureRef out{kNull, 0, {}, {}};
    if (event.isEmpty())
        return out;
    std::unique_ptr<THL7Table> table;
    if (!LoadTable(library, QStringLiteral("0354"), table))
        return out;
    for (int i = 0; i < table->ElementCount(); ++i) {
        const THL7TableElement* entry = table->Element(i);
        if (!entry || !entry->Description.contains(event))
            continue;
        out.code = entry->Code;
        out.description = entry->Description;
        // An empty message type never matches, so the loop runs to the end. The row is i + 1,
        // which makes it 1-based.
        if (!messageType.isEmpty() && entry->Code.contains(messageType)) {
            out.text = entry->Code + u'(' + QString::number(i + 1) + u')';
            out.row = i + 1;
            return out;
        }
    }
    return out;
}

QString QvConformanceIds::organisationPart(const QString& organisation) {
    if (organisation.isEmpty())
        return kNull;
    // The comparison is case-insensitive, so "hl7" and "Hl7" also get the fixed HL7 part.
    if (organisation.toUpper() == u"HL7")
        return QStringLiteral("hl7(113883)");
    return organisation + QStringLiteral("(1)");
}

QvProfileId BuildDynamicProfileId(const QvStorageRef& library, const QString& organisation, const QString& version,
                                  int ackMode, int acceptIndex, int applicationIndex) {
    // An ackMode other than 0 or 1 adds no mode text, but the numeric form still writes ackMode +
    // 1.
    const QString mode = ackMode == 0   ? QStringLiteral(" defer_mode_ack(1)")
                         : ackMode == 1 ? QStringLiteral(" immed_mode_ack(2)")
                                        : QString();
    const QvTableRef versionRef = TableCodeRef(library, QStringLiteral("0104"), version, true);
    // For example, accept 2 ("SU") and application 1 ("NE") give n = 2 + 4 + 1 = 7, so the text
    // reads "AccSU_AppNE(7)".
    const int n = acceptIndex + 4 * applicationIndex + 1;
    QvProfileId id;
    id.text = QStringLiteral("{ConfSig(1) ") + QvConformanceIds::organisationPart(organisation) + u' ' +
              versionRef.text + QStringLiteral(" dynamic-profile(2) Acc") + ackCode(acceptIndex) +
              QStringLiteral("_App") + ackCode(applicationIndex) + u'(' + QString::number(n) + u')' + mode + u'}';
    id.numeric = QStringLiteral("{1 1 ") + QString::number(versionRef.row) + QStringLiteral(" 2 ") + QString::number(n) +
                 u' ' + QString::number(ackMode + 1) + u'}';
    return id;
}

QvProfileId BuildStaticProfileId(const QvStorageRef& library, const QString& organisation, const QString& version,
                                 const QString& role, const QString& profileVersion, const QString& orderControl,
                                 const QString& event, const QString& messageType) {
    // Any role other than exactly "Sender" is numbered 2.
    const QString roleNumber = role == u"Sender" ? QStringLiteral("1") : QStringLiteral("2");
    const QvTableRef versionRef = TableCodeRef(library, QStringLiteral("0104"), version, true);
    const QvTableRef typeRef = TableCodeRef(library, QStringLiteral("0076"), messageType, true);
    const QvTableRef eventRef = TableCodeRef(library, QStringLiteral("0003"), event, true);
    const QvTableRef orderRef = TableCodeRef(library, QStringLiteral("0119"), orderControl, true);
    const QvStructureRef structure = FindMessageStructureRef(library, messageType, event);
    QvProfileId id;
    id.text = QStringLiteral("{ConfSig(1) ") + QvConformanceIds::organisationPart(organisation) + u' ' +
              versionRef.text + QStringLiteral(" static-profile(1) ") + typeRef.text + u' ' + eventRef.text + u' ' +
              orderRef.text + u' ' + structure.text + u' ' + profileVersion + QStringLiteral("(1) ") + role + u'(' +
              roleNumber + QStringLiteral(")}");
    const auto num = [](int row) { return QString::number(row) + u' '; };
    // The numeric form lists the rows in the same order as the text. The profile version and the
    // role's own place each add a fixed "1 ", and the role number comes last.
    id.numeric = QStringLiteral("{1 1 ") + num(versionRef.row) + QStringLiteral("1 ") + num(typeRef.row) + num(eventRef.row) +
                 num(orderRef.row) + num(structure.row) + QStringLiteral("1 ") + roleNumber + u'}';
    return id;
}
