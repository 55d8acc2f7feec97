#pragma once
// Acknowledgements of received messages, built from the parsed message and the findings of its
// validation: ER7, or the XML encoding when the message came as XML. Sender and receiver are
// swapped, the control id is new, MSH-21 carries QVNGENACK (our acknowledgements), the code says
// whether a finding tied to a profile element exists, and each such finding gets one ERR segment
// with error code 207 and its location.
//
// Delimiters, our rule: an acknowledgement is written with one consistent delimiter set, the
// received message's. MSH-1 and MSH-2 are as received; every separator of the ACK (fields,
// components of MSH-9 and ERR-2) and the HL7 escaping of its values come from that set, never from
// CurrentDelimiters(), so the receiver parses the ACK with the set it declares. When the received
// header is too short to give a field separator, the default set is used throughout.
//
// Thread safety: reads nothing program-wide; one message per call.

#include "engine/validation/QvFindingList.h"
#include "model/text/QvDelimiterSet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class THLMessage;
class QvValidationResult;

inline const QString kAckGeneratorTag = QStringLiteral("QVNGENACK");
inline const QString kAckErrorCode = QStringLiteral("207");
// The repetition-format findings mark where the field repetition goes in their text.
inline const QString kAckRepetitionMarker = QStringLiteral("\x01\x03");
// An ERR's text quotes at most this much of a captured value, then kAckEllipsis: a value of a
// megabyte must not come back as a megabyte of patient data (the session report keeps the whole
// finding). A text that quotes more than its node's value is cut at kAckTextMax.
inline constexpr qsizetype kAckQuoteMax = 200;
inline constexpr qsizetype kAckTextMax = 2 * kAckQuoteMax;
inline const QString kAckEllipsis = QStringLiteral("\u2026");

namespace QvAck {

// The delimiter set the acknowledgement of message is written with: the message's own; the
// defaults when it has no field separator; a missing encoding character takes its default.
QvDelimiterSet delimiters(const THLMessage& message);

}  // namespace QvAck

// The text with every occurrence of token (without regard to case) replaced by value, the value
// first HL7-escaped with delimiters when hl7Escape, then XML-escaped when xmlEscape.
QString ReplaceToken(const QString& text, const QString& token, const QString& value, bool hl7Escape,
                     bool xmlEscape, const QvDelimiterSet& delimiters);

// True when a finding line carries its pair of profile node and instance node.
bool HasNodePairFindings(const QvFindingList& findings);

// The acknowledgement of message as items: the header (MSH and MSA separated by CR LF; in XML
// preceded by the declaration and the root's start tag), one item per ERR segment, and in XML the
// root's end tag. useAppAck gives AA/AE, otherwise CA/CE; E when a finding carries a node pair or
// the parse found something. Each parse finding makes an ERR first (the segment it names, its
// text), then each finding with a node pair one. The new control id is also stored in
// message.AckControlID. The root of the XML form is "ACK_" + the event ("ACK" without one).
QStringList BuildAck(const QvFindingList& findings, THLMessage& message, bool asXml, bool useAppAck,
                     const QvFindingList& parseFindings = QvFindingList());

namespace QvAck {

// The reply sent for an acknowledgement: the items each followed by CR LF, every CR LF then
// replaced by CR.
QString replyText(const QStringList& ack);
// Its bytes: Latin-1 like the messages answered, which has no ellipsis: "..." stands for it.
QByteArray replyBytes(const QString& reply);

// The acknowledgement of content that is not accepted (no header the parser could use, or more
// than the service parses): CR, or AR with useAppAck, never an accept; MSA-2 the MSH-10 the text
// shows (empty when it shows none); one ERR, without location, whose text is reason. Sender,
// receiver and event come from the text as far as it shows them.
QStringList refusal(const QString& text, const QString& reason, bool asXml, bool useAppAck);

// The acknowledgement of a parsed message: its refusal with the parse's reason when the header
// was unusable; otherwise BuildAck over its walk findings and its parse findings, or over none
// with acceptAll ("Force CA/AA Response").
QStringList ofResult(QvValidationResult& result, bool useAppAck, bool acceptAll);

// Whether reply answers message (both as received, ER7 or XML): a reply without an MSA segment
// answers any message; one with MSA answers only the message whose MSH-10 equals its MSA-2. A
// relay uses it to tell the answer it waits for from a late answer to an earlier message.
bool answers(const QString& reply, const QString& message);

}  // namespace QvAck
