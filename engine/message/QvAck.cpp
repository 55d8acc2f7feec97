#include "engine/message/QvAck.h"

#include "engine/generation/MessageValues.h"
#include "engine/message/THLMessage.h"
#include "engine/generation/TRuleXML.h"
#include "engine/validation/QvValidationResult.h"
#include "engine/validation/QvValidationWalkImpl.h"
#include "model/element/ModelRecords.h"
#include "model/element/TMsgElement.h"
#include "model/text/TextRoutines.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The templates: "|" stands for the field separator and "^" for the component separator of the
// ACK; #XX# are the tokens.
const QString kEr7Header =
    QStringLiteral("MSH|#EC#|#RA#|#RF#|#SA#|#SF#|#DTM#||#MT#^#ET#^#MS#|#MCID#|D|#VID#|||NE|NE|USA||||") +
    kAckGeneratorTag + QStringLiteral("\r\nMSA|#ACK#|#MCIDO#");
const QString kXmlMsh = QStringLiteral(
    "<MSH><MSH.1>|</MSH.1><MSH.2>#EC#</MSH.2><MSH.3><HD.1>#RA#</HD.1></MSH.3><MSH.4><HD.1>#RF#</HD.1></MSH.4>"
    "<MSH.5><HD.1>#SA#</HD.1></MSH.5><MSH.6><HD.1>#SF#</HD.1></MSH.6><MSH.7><TS.1>#DTM#</TS.1></MSH.7>"
    "<MSH.9><MSG.1>#MT#</MSG.1><MSG.2>#ET#</MSG.2><MSG.3>#MS#</MSG.3></MSH.9><MSH.10>#MCID#</MSH.10>"
    "<MSH.11><PT.1>D</PT.1></MSH.11><MSH.12><VID.1>#VID#</VID.1></MSH.12><MSH.15>NE</MSH.15><MSH.16>NE</MSH.16>"
    "<MSH.17>USA</MSH.17><MSH.21>") + kAckGeneratorTag + QStringLiteral("</MSH.21></MSH>");
const QString kXmlMsa = QStringLiteral("<MSA><MSA.1>#ACK#</MSA.1><MSA.2>#MCIDO#</MSA.2></MSA>");
const QString kEr7Err = QStringLiteral("ERR||#SEG#^#SEQ#^#FLD#^#REP#^#CMP#^#SC#|#HL7EC#|E|||#DIAG#");
// A finding the walk did not place (a parse finding, a refusal): its segment where known, no
// empty components after it.
const QString kEr7UnplacedErr = QStringLiteral("ERR||#SEG#|#HL7EC#|E|||#DIAG#");
const QString kXmlErr = QStringLiteral(
    "<ERR><ERR.2><ERL.1>#SEG#</ERL.1><ERL.2>#SEQ#</ERL.2><ERL.3>#FLD#</ERL.3><ERL.4>#REP#</ERL.4>"
    "<ERL.5>#CMP#</ERL.5><ERL.6>#SC#</ERL.6></ERR.2><ERR.3><CWE.1>#HL7EC#</CWE.1></ERR.3><ERR.4>E</ERR.4>"
    "<ERR.7>#DIAG#</ERR.7></ERR>");

QString xmlHeaderTemplate() {
    return XmlDeclarationLine() + kCrLf + QStringLiteral("<#ROOT#>") + kCrLf + kXmlMsh + kCrLf + kXmlMsa;
}

// The XML acknowledgement's root: "ACK_" + the event, "ACK" when the event is not known (an
// element name cannot end with "_" and nothing).
QString xmlRoot(const QString& event) {
    return event.isEmpty() ? QStringLiteral("ACK") : QStringLiteral("ACK_") + event;
}

// EscapeHl7Text with the given set in place of the calling thread's.
QString escapeHl7With(const QvDelimiterSet& delimiters, const QString& text) {
    QvDelimiterSet set = delimiters;
    QvDelimiterScope scope(&set);
    return EscapeHl7Text(text);
}

// Token (upper case, with its "#") -> the value as it is written. A template has a handful:
// looked up in turn, with no hash table made for every acknowledgement.
using QvTokenValues = std::vector<std::pair<QString, QString>>;

// Writes the parts of one acknowledgement with its delimiter set and encoding.
class QvAckWriter {
public:
    QvAckWriter(const QvDelimiterSet& delimiters, bool xml) : delimiters_(delimiters), xml_(xml) {}

    // A value as it stands in the ACK: HL7-escaped unless told otherwise, then XML-escaped in XML.
    QString value(const QString& text, bool hl7Escape = true) const {
        const QString escaped = hl7Escape ? escapeHl7With(delimiters_, text) : text;
        return xml_ ? EscapeXmlText(escaped) : escaped;
    }

    // The template with its separators and tokens replaced in one pass, so that no value is read
    // again: a sending application called "#ACK#" is written as it stands.
    QString fill(const QString& pattern, const QvTokenValues& values) const {
        const QString fieldSep = value(delimiters_.fieldSep, false);
        QString out;
        out.reserve(pattern.size() * 2);
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            const QChar c = pattern.at(i);
            if (const qsizetype end = c == u'#' ? pattern.indexOf(u'#', i + 1) : -1; end >= 0) {
                const QStringView token = QStringView(pattern).mid(i, end - i + 1);
                const auto found = std::find_if(values.cbegin(), values.cend(), [&](const auto& known) {
                    return token.compare(known.first, Qt::CaseInsensitive) == 0;
                });
                if (found != values.cend()) {
                    out += found->second;
                    i = end;
                    continue;
                }
            }
            if (c == u'|')
                out += fieldSep;
            else if (c == u'^')
                out += delimiters_.componentSep;
            else
                out += c;
        }
        return out;
    }

private:
    QvDelimiterSet delimiters_;
    bool xml_;
};

QString ackCode(bool errors, bool useAppAck) {
    if (errors)
        return useAppAck ? QStringLiteral("AE") : QStringLiteral("CE");
    return useAppAck ? QStringLiteral("AA") : QStringLiteral("CA");
}

// One ERR segment: its location and its diagnostic text, as they are written (escaped).
struct AckError {
    QString segment, sequence, field, repetition, component, subcomponent;
    QString diagnosis;
    bool placed = false;  // the walk's: the whole location is written
};

// The finding's own text with the captured values it quotes cut to kAckQuoteMax characters and
// kAckEllipsis: a value of a megabyte must not come back as a megabyte of patient data. The walk
// quotes the instance node's value or its text (components joined); what else a text quotes is
// bounded by cutting the whole text at kAckTextMax.
QString limitQuotes(QString text, const QvTreeNode* instance, const QvDelimiterSet& delimiters) {
    if (text.size() <= kAckQuoteMax)
        return text;
    if (instance) {
        QvDelimiterSet set = delimiters;
        QvDelimiterScope scope(&set);
        for (const QString& value : {QvInstance::text(instance), QvInstance::value(instance)})
            if (value.size() > kAckQuoteMax)
                text.replace(value, value.left(kAckQuoteMax) + kAckEllipsis);
    }
    if (text.size() > kAckTextMax)
        text = text.left(kAckTextMax) + kAckEllipsis;
    return text;
}

// Control characters (line ends, tabs) of a text would end the segment or break the line.
QString printable(QString text) {
    for (QChar& c : text)
        if (c < u' ')
            c = u' ';
    return text;
}

// A walk finding: its location from the line and its profile element, its text the second
// " - " piece of the line.
AckError walkError(const QvAckWriter& writer, const QvFindingList::Line& finding, const QvDelimiterSet& delimiters) {
    const THL7ERRID location(finding.text, TMsgElement::Of(finding.pair->ProfileNode.get()));
    // The finding's own text: what follows the first " - " of its line, up to any further " - ".
    const QString own = limitQuotes(GetPiece(finding.text, QStringLiteral(" - "), 2), finding.pair->InstanceNode.get(),
                                    delimiters);
    QString diagnosis = writer.value(own);
    diagnosis.replace(kAckRepetitionMarker, location.FieldRepetition);
    return {writer.value(location.SegmentID),       writer.value(location.SegmentSequence),
            writer.value(location.FieldPosition),   writer.value(location.FieldRepetition),
            writer.value(location.ComponentNumber), writer.value(location.SubComponentNumber),
            diagnosis, true};
}

// A parse finding: the segment it was detected in where the line names one, its text what
// follows the category and severity.
AckError parseError(const QvAckWriter& writer, const QString& line, const QvDelimiterSet& delimiters) {
    static const QRegularExpression detectedIn(QStringLiteral(" detected in ([A-Za-z][A-Za-z0-9]{2})"));
    const qsizetype severity = line.indexOf(QLatin1String(": "), line.indexOf(u'='));
    const QString own = severity < 0 ? line.mid(line.indexOf(u'=') + 1) : line.mid(severity + 2);
    AckError error;
    error.segment = writer.value(detectedIn.match(own).captured(1));
    error.diagnosis = writer.value(limitQuotes(printable(own), nullptr, delimiters));
    return error;
}

QString errItem(const QvAckWriter& writer, bool asXml, const AckError& error) {
    const QString& pattern = asXml ? kXmlErr : error.placed ? kEr7Err : kEr7UnplacedErr;
    return writer.fill(pattern, {{QStringLiteral("#SEG#"), error.segment},
                                 {QStringLiteral("#SEQ#"), error.sequence},
                                 {QStringLiteral("#FLD#"), error.field},
                                 {QStringLiteral("#REP#"), error.repetition},
                                 {QStringLiteral("#CMP#"), error.component},
                                 {QStringLiteral("#SC#"), error.subcomponent},
                                 {QStringLiteral("#HL7EC#"), writer.value(kAckErrorCode)},
                                 {QStringLiteral("#DIAG#"), error.diagnosis}});
}

// The whole acknowledgement of message with its code and ERR segments.
QStringList writeAck(THLMessage& message, bool asXml, const QString& code, const std::vector<AckError>& errors) {
    const QvDelimiterSet delimiters = QvAck::delimiters(message);
    const QvAckWriter writer(delimiters, asXml);
    message.AckControlID = NewControlId();
    const QString encodingCharacters =
        delimiters.componentSep + delimiters.repetitionSep + delimiters.escapeChar + delimiters.subcomponentSep;
    const QvTokenValues header{
        {QStringLiteral("#SA#"), writer.value(message.SendApp)},
        {QStringLiteral("#SF#"), writer.value(message.SendFac)},
        {QStringLiteral("#RA#"), writer.value(message.RecApp)},
        {QStringLiteral("#RF#"), writer.value(message.RecFac)},
        {QStringLiteral("#EC#"), writer.value(encodingCharacters, false)},
        {QStringLiteral("#DTM#"), writer.value(DateTimeToHL7TS(QDateTime::currentDateTime()))},
        {QStringLiteral("#MT#"), writer.value(QStringLiteral("ACK"))},
        {QStringLiteral("#ET#"), writer.value(message.ET)},
        {QStringLiteral("#MS#"), writer.value(QStringLiteral("ACK"))},
        {QStringLiteral("#MCID#"), writer.value(message.AckControlID)},
        {QStringLiteral("#VID#"), writer.value(QStringLiteral("2.5"))},
        {QStringLiteral("#ACK#"), writer.value(code)},
        {QStringLiteral("#MCIDO#"), writer.value(message.ControlID)},
        {QStringLiteral("#ROOT#"), writer.value(xmlRoot(message.ET))},
    };
    QStringList ack{writer.fill(asXml ? xmlHeaderTemplate() : kEr7Header, header)};
    for (const AckError& error : errors)
        ack << errItem(writer, asXml, error);
    if (asXml)
        ack << QStringLiteral("</") + writer.value(xmlRoot(message.ET)) + u'>';
    return ack;
}

}  // namespace

QvDelimiterSet QvAck::delimiters(const THLMessage& message) {
    QvDelimiterSet set = QvDelimiterSet::defaults();
    if (message.FieldSep.isEmpty())
        return set;
    const auto take = [](QString& delimiter, const QString& received) {
        if (!received.isEmpty())
            delimiter = received.left(1);
    };
    take(set.fieldSep, message.FieldSep);
    take(set.componentSep, message.CompSep);
    take(set.repetitionSep, message.RepeatSep);
    take(set.escapeChar, message.EscapeChr);
    take(set.subcomponentSep, message.SubCompSep);
    return set;
}

QString ReplaceToken(const QString& text, const QString& token, const QString& value, bool hl7Escape,
                     bool xmlEscape, const QvDelimiterSet& delimiters) {
    QString written = hl7Escape ? escapeHl7With(delimiters, value) : value;
    if (xmlEscape)
        written = EscapeXmlText(written);
    return QString(text).replace(token, written, Qt::CaseInsensitive);
}

bool HasNodePairFindings(const QvFindingList& findings) {
    for (const QvFindingList::Line& line : findings.entries())
        if (line.pair)
            return true;
    return false;
}

QStringList BuildAck(const QvFindingList& findings, THLMessage& message, bool asXml, bool useAppAck,
                     const QvFindingList& parseFindings) {
    const QvDelimiterSet delimiters = QvAck::delimiters(message);
    const QvAckWriter writer(delimiters, asXml);
    std::vector<AckError> errors;
    for (const QvFindingList::Line& finding : parseFindings.entries())
        if (!finding.text.isEmpty())
            errors.push_back(parseError(writer, finding.text, delimiters));
    for (const QvFindingList::Line& finding : findings.entries())
        if (finding.pair)
            errors.push_back(walkError(writer, finding, delimiters));
    return writeAck(message, asXml, ackCode(!errors.empty(), useAppAck), errors);
}

QString QvAck::replyText(const QStringList& ack) {
    QString text;
    for (const QString& item : ack)
        text += item + kCrLf;
    return text.replace(kCrLf, QStringLiteral("\r"));
}

QByteArray QvAck::replyBytes(const QString& reply) {
    return QString(reply).replace(kAckEllipsis, QStringLiteral("...")).toLatin1();
}

namespace {

// The value of one field of the first segment named segment: ER7 (segments ended by CR or LF,
// fields by the separator after "MSH", "|" when there is none) or XML by its first line (<SEG.n>,
// its first component's text when it has components). found tells whether the segment is there at all.
QString segmentField(const QString& text, const QString& segment, int field, bool& found) {
    found = false;
    if (QvMessageText::isXml(text.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0))) {
        const qsizetype start = text.indexOf(u'<' + segment + u'>');
        if (start < 0)
            return {};
        found = true;
        const QString open = QStringLiteral("<%1.%2>").arg(segment).arg(field);
        const qsizetype from = text.indexOf(open, start);
        const qsizetype end = text.indexOf(QStringLiteral("</%1>").arg(segment), start);
        if (from < 0 || (end >= 0 && from > end))
            return {};
        const qsizetype to = text.indexOf(QStringLiteral("</%1.%2>").arg(segment).arg(field), from);
        QString value = text.mid(from + open.size(), to < 0 ? -1 : to - from - open.size());
        // A composite value: its first component's text.
        while (value.startsWith(u'<')) {
            const qsizetype close = value.indexOf(u'>');
            value = close < 0 ? QString() : value.mid(close + 1);
            const qsizetype next = value.indexOf(u'<');
            if (next >= 0)
                value.truncate(next);
        }
        return value.trimmed();
    }
    const qsizetype msh = text.indexOf(QLatin1String("MSH"));
    const QChar separator = msh >= 0 && text.size() > msh + 3 ? text.at(msh + 3) : QChar(u'|');
    const QStringList segments = text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    for (const QString& line : segments) {
        const QString trimmed = line.trimmed();
        if (!trimmed.startsWith(segment) || (trimmed.size() > 3 && trimmed.at(3) != separator))
            continue;
        found = true;
        const QStringList fields = trimmed.split(separator);
        // MSH-1 is the separator itself: MSH-n is the n-th field after the name.
        const int index = segment == QLatin1String("MSH") ? field - 1 : field;
        return index < fields.size() ? fields.at(index).trimmed() : QString();
    }
    return {};
}

}  // namespace

bool QvAck::answers(const QString& reply, const QString& message) {
    bool hasMsa = false;
    const QString msa2 = segmentField(reply, QStringLiteral("MSA"), 2, hasMsa);
    if (!hasMsa)
        return true;
    bool hasMsh = false;
    return msa2 == segmentField(message, QStringLiteral("MSH"), 10, hasMsh) && hasMsh;
}

namespace {

// The fields of the text's first MSH line, MSH-n at index n - 1 (index 0 empty); none when the
// line has no field separator that could be one (MSH cut short, a letter, a blank).
QStringList mshFields(const QString& text) {
    const qsizetype msh = text.indexOf(QLatin1String("MSH"));
    if (msh < 0 || text.size() <= msh + 3)
        return {};
    const QChar separator = text.at(msh + 3);
    if (separator.isLetterOrNumber() || separator.isSpace() || !separator.isPrint())
        return {};
    static const QRegularExpression lineEnd(QStringLiteral("[\r\n]"));
    const qsizetype end = text.indexOf(lineEnd, msh);
    return text.mid(msh + 3, end < 0 ? -1 : end - msh - 3).split(separator);
}

// What the text of a message that was not parsed shows of its header: delimiters (ER7), sender,
// receiver, event and control id, each empty where it cannot be read.
THLMessage headerOfText(const QString& text, bool asXml) {
    THLMessage header;
    if (asXml) {
        bool found = false;
        header.SendApp = segmentField(text, QStringLiteral("MSH"), 3, found);
        header.SendFac = segmentField(text, QStringLiteral("MSH"), 4, found);
        header.RecApp = segmentField(text, QStringLiteral("MSH"), 5, found);
        header.RecFac = segmentField(text, QStringLiteral("MSH"), 6, found);
        header.ControlID = segmentField(text, QStringLiteral("MSH"), 10, found);
        static const QRegularExpression event(QStringLiteral("<MSG\\.2>([^<]*)</MSG\\.2>"));
        header.ET = event.match(text).captured(1).trimmed();
        return header;
    }
    const QStringList fields = mshFields(text);
    if (fields.isEmpty())
        return header;
    header.FieldSep = text.at(text.indexOf(QLatin1String("MSH")) + 3);
    const QString encoding = fields.value(1);
    header.CompSep = encoding.mid(0, 1);
    header.RepeatSep = encoding.mid(1, 1);
    header.EscapeChr = encoding.mid(2, 1);
    header.SubCompSep = encoding.mid(3, 1);
    header.SendApp = fields.value(2);
    header.SendFac = fields.value(3);
    header.RecApp = fields.value(4);
    header.RecFac = fields.value(5);
    header.ET = fields.value(8).section(header.CompSep.isEmpty() ? QStringLiteral("^") : header.CompSep, 1, 1);
    header.ControlID = fields.value(9).trimmed();
    return header;
}

// Why the parse gave no usable header: its last finding's own text.
QString parseFailure(const QvFindingList& parseFindings) {
    for (int i = parseFindings.size() - 1; i >= 0; --i) {
        const QString& line = parseFindings.line(i);
        const qsizetype severity = line.indexOf(QLatin1String(": "), line.indexOf(u'='));
        if (severity >= 0)
            return line.mid(severity + 2);
    }
    return QStringLiteral("The message could not be parsed");
}

}  // namespace

QStringList QvAck::refusal(const QString& text, const QString& reason, bool asXml, bool useAppAck) {
    THLMessage header = headerOfText(text, asXml);
    const QvDelimiterSet delimiters = QvAck::delimiters(header);
    const QvAckWriter writer(delimiters, asXml);
    AckError error;
    error.diagnosis = writer.value(limitQuotes(printable(reason), nullptr, delimiters));
    return writeAck(header, asXml, useAppAck ? QStringLiteral("AR") : QStringLiteral("CR"), {error});
}

QStringList QvAck::ofResult(QvValidationResult& result, bool useAppAck, bool acceptAll) {
    THLMessage& message = result.Message;
    const bool asXml = message.MsgEncoding == QLatin1String("XML");
    if (!result.HeaderUsable)
        return refusal(message.InputLines.join(u'\r'), parseFailure(result.ParseFindings), asXml, useAppAck);
    if (acceptAll)
        return BuildAck(QvFindingList(), message, asXml, useAppAck);
    return BuildAck(result.WalkFindings, message, asXml, useAppAck, result.ParseFindings);
}
