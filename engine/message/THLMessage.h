#pragma once
// One captured HL7 v2 message: its lines, delimiters and header values, and the ER7 parser that
// fills a parse tree, reports illegal escape sequences and characters as "PARSE" findings and
// derives the segment-structure strings.
//
// Thread safety: a THLMessage is used by one thread. A parse touches no state of other threads:
// findings go to Findings, else to QvEngine::context().DiscrepancyList, and escape codes are
// resolved through CurrentDelimiters(), both those of the engine context installed for the calling
// thread.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class QIODevice;
class QvFindingList;
class QvRegex;
class QvTree;
class QvTreeNode;
class QvWalkOptions;
class TMsgStats;

// Delimiter kinds and parse-tree levels, stored and compared by ordinal.
enum TElementType {
    etSeg = 0,      // carriage return: end of a segment
    etFld = 1,      // field separator
    etComp = 2,     // component separator
    etSubComp = 3,  // subcomponent separator
    etRep = 4,      // repetition separator
    etMsg = 5,      // line feed, or the end of the working text
    etTerm = 6,     // never produced by the parser
    etUNK = 7,      // any other character
    etEsc = 8,      // escape character
};

// A row of flags of fixed length, kept as a text of "0" and "1" (all "0" when created).
// Positions outside the row read as clear and are not set.
class TMapBits {
public:
    explicit TMapBits(int length) : bits_(qMax(length, 0), '0') {}

    bool test(int n) const { return n >= 0 && n < bits_.size() && bits_.at(n) == '1'; }
    void set(int n, bool on = true);
    void clear(int n) { set(n, false); }
    bool any() const { return bits_.contains('1'); }
    // Sets every flag that is set in other, position by position over the shorter length.
    void orMerge(const TMapBits& other);
    const QByteArray& text() const { return bits_; }

    bool ToBeRemoved = false;
    bool Kept = false;

private:
    QByteArray bits_;
};

class THLMessage {
public:
    THLMessage() = default;

    QStringList InputLines;  // one segment per entry, without its terminator (filled by the caller)
    QStringList Lines;       // the cleaned lines the parser works on (built by ReadHeader)
    QString MsgEncoding;     // "ER7" or "XML", set by the caller
    QString FieldSep, CompSep, RepeatSep, EscapeChr, SubCompSep;
    // LF, the field, component, repetition, escape and subcomponent delimiters, CR.
    QString DelimiterSet;
    QString SendApp, SendFac, RecApp, RecFac;  // MSH-3 to MSH-6 in display form (FormatHDName)
    QString MsgDT;                             // MSH-7
    QString MT, ET, MS;                        // the components of MSH-9
    QString ControlID;                         // MSH-10
    QString Ver;                               // MSH-12, the whole field
    QString AcceptAck, AppAck;                 // MSH-15, MSH-16
    QString Country;                           // MSH-17
    QString Charset;                           // MSH-18
    QString Lang;                              // MSH-19 in display form
    QString AltCharsetScheme;                  // MSH-20
    QString ProfileIDs;                        // MSH-21, repetitions separated by ","
    QString ProfileID;                         // the first entry of ProfileIDs
    QString MSAAckCode, MSAControlID;          // MSA-1 and MSA-2 of the last MSA segment
    QString AckControlID;                      // set by the acknowledgement builder
    QString PrincipalLang;                     // kept for the header stream; never set by the parser
    QString SimpleMsgStruct;                   // the segment names joined by ","
    QString ConsMsgStruct;                     // the same with repeated runs folded into braces
    bool Consolidated = true;                  // which structure string is the current one
    QString Structure;
    bool SyntaxValid = true;                   // set by the validation service
    bool Quiet = false;                        // problems become findings instead of messages

    // Owned by the caller, never by the message. The parse fills ParseTree (null: no tree is
    // built, the structure strings and findings still are); it must be empty or a parse tree
    // already, and the parse makes it take its nodes and their TCapResults from its arena.
    QvTree* ParseTree = nullptr;
    QvTree* DomTree = nullptr;
    QvTree* ProfileTree = nullptr;
    QStringList WalkList;  // name=value working list of the validation walk
    // Where the parse's findings go; not owned. Null: the DiscrepancyList of the calling thread's
    // engine context.
    QvFindingList* Findings = nullptr;

    // The "ParseDebug" trace window: when set, an ER7 parse collects its trace (a header row of
    // tab-separated titles, one row per value read, an empty row after each segment) and calls
    // this once at the end with the rows; the window shows them modally.
    std::function<void(const QStringList& rows)> ParseTrace;

    // Counts the message in options.Stats (when given), then mode 0 runs ParseER7ToTree and mode 1
    // ParseXmlToTree, returning its answer. Any other mode throws QvError.
    bool Parse(int mode, bool ignoreReplicates, const QvWalkOptions& options);
    // Sets Structure to ConsMsgStruct or SimpleMsgStruct and keeps the choice; returns it.
    bool SelectStructure(bool consolidated);
    // Cleans InputLines into Lines, reads the delimiters from line 1 and the header values from
    // MSH and the last MSA. False, with Lines empty and message saying why, when line 1 is too
    // short or its delimiters are not unique.
    bool ReadHeader(QString& message);
    // The whole ER7 parse. False when the header is unusable: the reason is shown (with a beep),
    // or with Quiet added as an "Initialization" finding, and nothing else happens.
    bool ParseER7ToTree(bool ignoreReplicates);
    // Mode 1: the parse tree, header values and structure strings from DomTree (a document tree
    // of LoadDomIntoTree) in the shapes ParseER7ToTree gives: segment nodes with field "0", empty
    // fields for the numbers an element skips, repetitions named "3(1)", components and
    // subcomponents numbered by their elements (so a skipped component has no node), a value's
    // raw text the value itself. Groups add no names: the simple structure is the segment names,
    // the consolidated one ConsolidateStructure of it, as for ER7. The header values are read from
    // the segments written as ER7 lines (kept in Lines); an empty MSH-1 is "|", an empty MSH-2
    // "^~\&". False, reported as ParseER7ToTree does, when MSH-1 and MSH-2 give no usable
    // delimiters. An empty document gives an empty tree and true.
    bool ParseXmlToTree(bool ignoreReplicates);
    // The character an escape code stands for with this message's delimiters ("F" gives the
    // field separator); empty for H, N and every longer code.
    QString DecodeEscapeCode(QStringView code) const;
    // Escape character, code letter, escape character for 0 "H", 1 "N", 2 "F", 3 "S", 4 "T",
    // 5 "R", 6 "E"; empty for any other index.
    QString EscapeSequenceText(int index) const;
    // Why the message cannot be parsed: shown with a beep, or with Quiet added as the one
    // "Initialization" finding.
    void reportUnusableHeader(const QString& message) const;
    // "c2 (c1)" for a value c1^c2 with c2 not empty, else c1.
    QString FormatHDName(const QString& value) const;

    // The header as name=value lines, each ended by CR LF, written at the stream's position:
    // fMSAAckCode, fPrincipalLang, fMsgEncoding, fSimpleMsgStruct, fConsMsgStruct, fSendApp,
    // fRecApp, fRecFac, fAcceptAck, fAppAck, fCountry, fCharset, fLang, fAltCharsetScheme, fMS,
    // fMT, fET, fVer, fMsgDT. SendFac, ControlID, the profile identifiers, MSAControlID and the
    // delimiters are not written.
    void SaveHeaderToStream(QIODevice& stream) const;

    // Folds immediately repeated runs of 1 to 11 segment names into braces:
    // "MSH,PID,OBR,OBX,OBX,OBR,OBX,OBX" gives "MSH,PID,{OBR,{OBX}}".
    static QString ConsolidateStructure(const QString& structure);

private:
    void clearHeaderValues();
    void protectEncodingCharacters(QString& line) const;
    void readHeaderFields();
    // True unless the line surely holds no escape character. maySee false: a quick look at the
    // line found no escape character (nor any of its other cases), so nothing is to be checked.
    bool checkEscapes(QStringView line, QStringView segment, bool maySee) const;
    // maySee false: a quick look found every character of the line within blank to tilde. utf8:
    // MSH-18 names UTF-8, so the line was decoded from it.
    void checkCharacters(QStringView line, QStringView segment, bool maySee, bool utf8) const;
};

// True when text is a whole ER7 message in msg's delimiters: an MSH header (anything may come
// before it), then at least one further segment, each a three-character name and fields of
// printable ASCII with only well-formed escape sequences, each ended by CR and following the one
// before without a gap, up to the end of the text. Every character from 0x7F up fails. regex is
// the caller's matcher (its match state changes). A matcher failure (a match limit) gives false,
// with the reason in the debug log; nothing is thrown for any text.
bool CheckMessageSyntax(QvRegex& regex, const THLMessage& msg, const QString& text);

// The message of a profile tree's example values: the ER7 production with mgConsistency (header,
// for the production, may be null), parsed (mode 0, repetitions ignored) into msg, whose trees the
// caller has set. False, with msg left as it was, when the first line produced is shorter than 4
// characters or starts with none of MSH, BHS and FHS; a first line shorter than 8 characters
// becomes "MSH|^~\&". Otherwise the parse's answer.
bool MessageFromTree(const QvTree& profileTree, THLMessage& msg, const TMsgStats* header = nullptr);

// The key grouping messages of one kind: type, "_", event, ":" and version, an empty one written
// "MT???", "ET???" or "VER???" ("MT???_A01:2.5").
QString MessageKeyName(const QString& messageType, const QString& event, const QString& version);
// A parse-tree node's identifier: a segment node's text, any other node's segment text, "." and
// its own text ("PID.3(1).2"). Empty for a null node.
QString ElementIdOfNode(const QvTreeNode* node);

// ---- ER7 paths; both use CurrentDelimiters() ----
// The element path at the end of a partial segment line: "PID|1||A~B^C" gives "PID.3(1).2";
// MSH, BHS and FHS count fields as the standard numbers them ("MSH|^~\&|A^B" gives "MSH.3.2").
QString Er7PathAtPosition(const QString& partialLine);
// Where the element of path (field(repetition).component.subcomponent, without the segment
// name) starts in line: the number of characters before it, so that Er7PathAtPosition of that
// many characters gives the element back. 0 when the line has no such element or the path is not
// of that form; for MSH-1 (and BHS-1, FHS-1) the number of characters before the field separator.
int Er7PositionOfPath(const QString& line, const QString& path);

// ---- raw message text ----

namespace QvMessageText {

// The segment lines of a message file or frame: a UTF-8 byte-order mark is dropped; the bytes
// are read as Latin-1 unless MSH-18 of the first MSH names UTF-8 (invalid UTF-8 then gives
// replacement characters); lines end at CR, LF or CR LF; blank lines at the end are dropped,
// blank lines between messages are kept (ReadHeader drops them within a message).
QStringList split(const QByteArray& bytes);
// A captured message is XML when its first line holds "<?xml version"; anything else is ER7 text
// (an XML document without a declaration, too). The one rule of every road.
bool isXml(QStringView firstLine);
// The lines of a received message: split(), or for an XML message (isXml) the lines of its UTF-8
// text, the XML default, without a byte-order mark.
QStringList messageLines(const QByteArray& bytes);
// Trims every line (QvText::trim) and drops the lines that become empty, as a parse sees them.
void removeBlankLines(QStringList& lines);
// True when charset, the first repetition of MSH-18, names UTF-8 ("UNICODE UTF-8", "utf8"): the
// message was then decoded as UTF-8, and characters beyond ASCII are its own.
bool namesUtf8(QStringView charset);

// The text with every valid escape sequence of the escape character removed, as the escape
// check sees it: the same as removing, from left to right, the matches of the caseless pattern
// e([fsterhn]|X([0-9A-F]{2})+|Z[0-9]*|C[0-9A-F]{4}|M[0-9A-F]{4}([0-9A-F]{2})?|
// [.](sp([+-]\d+)*|br|fi|nf|in([+-]\d+)|ti[+-]\d+|sk([+-]\d+)|ce))e, in linear time.
// Hexadecimal data (\X0D0A\) is pairs of hexadecimal digits, as messages carry line breaks.
QString removeValidEscapeSequences(QStringView text, QChar escape);
// True when the whole of sequence (escape character, code, escape character) is one valid escape
// sequence of that pattern.
bool isValidEscapeSequence(QStringView sequence, QChar escape);

}  // namespace QvMessageText
