#include "engine/message/THLMessage.h"

#include "engine/generation/TRuleProduction.h"
#include "engine/message/QvDomNodeData.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/validation/QvValidationStats.h"
#include "engine/validation/QvWalkOptions.h"
#include "engine/validation/ValidationFindings.h"
#include "model/text/QvDelimiterSet.h"
#include "model/element/ModelRecords.h"
#include "model/program/StartupServices.h"
#include "model/store/StorageLayer.h"
#include "model/text/TextRoutines.h"
#include "platform/QvError.h"
#include "platform/QvPrompter.h"
#include "platform/QvRegex.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"

#include <QRegularExpression>
#include <QStringBuilder>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr qsizetype kMaxShownLength = 80;
// A line of random bytes holds millions of illegal characters; one finding each would take
// gigabytes. Past this many per line and check, one closing finding counts the rest.
constexpr int kMaxFindingsPerCheck = 1000;
constexpr int kStructureFlags = 60;
constexpr int kMaxRunWidth = 11;

const QString kParseCategory = QStringLiteral("PARSE");
const char* const kTypeNames[] = {"etSeg", "etFld", "etComp", "etSubComp", "etRep",
                                  "etMsg", "etTerm", "etUNK", "etEsc"};

bool isBlank(QChar c) { return c.unicode() <= 32; }

// The text without the characters up to blank at either end. The same string (shared, not
// copied) when there are none: message lines can be megabytes long.
QString trimmed(const QString& text) {
    qsizetype b = 0, e = text.size();
    while (b < e && isBlank(text.at(b)))
        ++b;
    while (e > b && isBlank(text.at(e - 1)))
        --e;
    return (b == 0 && e == text.size()) ? text : text.mid(b, e - b);
}

// MSH, BHS or FHS; asked of every line, so compared in place.
bool isHeaderSegment(QStringView name) {
    if (name.size() != 3)
        return false;
    const char16_t a = name[0].unicode(), b = name[1].unicode(), c = name[2].unicode();
    return (a == u'M' && b == u'S' && c == u'H') || ((a == u'B' || a == u'F') && b == u'H' && c == u'S');
}

QChar firstChar(const QString& text) { return text.isEmpty() ? QChar() : text.at(0); }

// Section index of the line split at sep (0: the text before the first sep); empty beyond the end.
QStringView sectionOf(QStringView line, QChar sep, int index) {
    qsizetype start = 0;
    for (int i = 0; i < index; ++i) {
        const qsizetype next = line.indexOf(sep, start);
        if (next < 0)
            return {};
        start = next + 1;
    }
    const qsizetype end = line.indexOf(sep, start);
    return line.sliced(start, (end < 0 ? line.size() : end) - start);
}

// More than 80 characters, a surrogate pair counting as one.
bool longerThanShown(QStringView value) {
    if (value.size() <= kMaxShownLength)
        return false;
    if (value.size() > 2 * kMaxShownLength)
        return true;
    qsizetype characters = 0;
    for (qsizetype i = 0; i < value.size(); ++i)
        if (!(value[i].isLowSurrogate() && i > 0 && value[i - 1].isHighSurrogate()))
            ++characters;
    return characters > kMaxShownLength;
}

// Equal without case, as a caseless PCRE2 match in UTF mode compares them (U+212A KELVIN SIGN
// is a "k", U+017F LONG S an "s").
bool sameCaseless(QChar a, QChar b) {
    if (a == b)
        return true;
    const char16_t x = a.unicode(), y = b.unicode();
    if (x < 128 && y < 128)
        return ((x >= u'A' && x <= u'Z') || (x >= u'a' && x <= u'z')) && (x | 0x20) == (y | 0x20);
    return a.toCaseFolded() == b.toCaseFolded();
}

// Whether any other character counts as the escape character: only a letter has other cases.
bool hasOtherCases(QChar c) { return c.isLetter(); }

// What one pass over a line tells the escape and the character checks: whether it may hold the
// escape character and whether it may hold a character outside blank to tilde. A "no" is sure;
// the checks read a line again only on a "yes", which most lines never give.
struct LineLook {
    bool escape = true;
    bool outside = true;
};

// Branch-free over the whole line, so that the compiler runs it over many characters at once:
// message lines can be megabytes of base64.
LineLook lookAt(QStringView line, QChar escape) {
    const char16_t e = escape.unicode();
    const bool letter = hasOtherCases(escape);
    // A letter beyond ASCII may match an ASCII one without case: no quick answer for it.
    if (letter && e >= 128)
        return {};
    // An ASCII letter's other case; the other characters it matches without case (U+212A KELVIN
    // SIGN for "k") lie outside blank to tilde, which the look sees anyway.
    const qint16 a = qint16(e), b = qint16(letter ? e ^ 0x20 : e);
    // Read as signed: a character from U+8000 up is below blank then, so the least and the
    // greatest character tell alone whether one lies outside.
    const auto* p = reinterpret_cast<const qint16*>(line.utf16());
    const qsizetype n = line.size();
    qint16 least = u' ', greatest = u'~', seen = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qint16 c = p[i];
        least = qMin(least, c);
        greatest = qMax(greatest, c);
        seen |= qint16(-((c == a) | (c == b)));
    }
    const bool outside = least < u' ' || greatest > u'~';
    return {seen != 0 || (letter && outside), outside};
}

// The text from two characters before a match to two after it, clipped to the text.
QStringView matchContext(QStringView text, qsizetype pos, qsizetype len) {
    const qsizetype from = qMax<qsizetype>(0, pos - 2);
    const qsizetype to = qMin(text.size(), pos + len + 2);
    return text.sliced(from, to - from);
}

void addParseFinding(const THLMessage& message, const QString& text, const QString& category = kParseCategory) {
    FormatFinding(message.Findings ? *message.Findings : QvEngine::context().DiscrepancyList, nullptr, nullptr, text,
                  category, true);
}

void addOverflowFinding(const THLMessage& message, const QString& what, QStringView segment, int more) {
    addParseFinding(message, what % QLatin1String(" detected in ") % segment % QLatin1String(" beyond the first ") %
                                 QString::number(kMaxFindingsPerCheck) % QLatin1String(" not listed: ") %
                                 QString::number(more) % QLatin1String(" more"));
}

// Finds the valid escape sequence that starts at an escape character. Written out rather than
// run through PCRE2: the regex wrapper maps character offsets anew for each search on non-ASCII
// text, which turns the scan of a long line quadratic. Alternatives and quantifiers are tried in
// the order a backtracking match tries them, so the same sequences are found.
class EscapeSequenceMatcher {
public:
    EscapeSequenceMatcher(QStringView text, QChar escape) : t_(text), e_(escape), caseless_(hasOtherCases(escape)) {}

    bool isEscape(qsizetype p) const {
        return p < t_.size() && (t_[p] == e_ || (caseless_ && sameCaseless(t_[p], e_)));
    }

    // The length of the valid sequence starting at i (an escape character); 0 when none does.
    qsizetype lengthAt(qsizetype i) {
        start_ = i;
        const qsizetype b = i + 1;
        if (in(b, u"fsterhn"))
            if (const qsizetype n = closedAt(b + 1))
                return n;
        if (letter(b, u'x'))
            for (qsizetype k = hexDigits(b + 1) / 2 * 2; k >= 2; k -= 2)
                if (const qsizetype n = closedAt(b + 1 + k))
                    return n;
        if (letter(b, u'z'))
            for (qsizetype k = digits(b + 1); k >= 0; --k)
                if (const qsizetype n = closedAt(b + 1 + k))
                    return n;
        if (letter(b, u'c') && hexRun(b + 1, 4))
            if (const qsizetype n = closedAt(b + 5))
                return n;
        if (letter(b, u'm') && hexRun(b + 1, 4)) {
            if (hexRun(b + 5, 2))
                if (const qsizetype n = closedAt(b + 7))
                    return n;
            if (const qsizetype n = closedAt(b + 5))
                return n;
        }
        if (b < t_.size() && t_[b] == u'.')
            return formattingAt(b + 1);
        return 0;
    }

private:
    QStringView t_;
    QChar e_;
    bool caseless_;
    qsizetype start_ = 0;
    std::vector<std::pair<qsizetype, qsizetype>> chain_;  // sign position and digit count

    qsizetype closedAt(qsizetype p) const { return isEscape(p) ? p + 1 - start_ : 0; }
    bool letter(qsizetype p, char16_t lower) const { return p < t_.size() && sameCaseless(t_[p], QChar(lower)); }
    bool in(qsizetype p, QStringView set) const {
        for (QChar c : set)
            if (letter(p, c.unicode()))
                return true;
        return false;
    }
    bool digit(qsizetype p) const { return p < t_.size() && t_[p] >= u'0' && t_[p] <= u'9'; }
    bool sign(qsizetype p) const { return p < t_.size() && (t_[p] == u'+' || t_[p] == u'-'); }
    qsizetype digits(qsizetype p) const {
        qsizetype n = 0;
        while (digit(p + n))
            ++n;
        return n;
    }
    // Hexadecimal digits of either case.
    qsizetype hexDigits(qsizetype p) const {
        qsizetype n = 0;
        while (digit(p + n) || in(p + n, u"abcdef"))
            ++n;
        return n;
    }
    bool hexRun(qsizetype p, int count) const {
        for (int k = 0; k < count; ++k)
            if (!digit(p + k) && !in(p + k, u"abcdef"))
                return false;
        return true;
    }
    bool word(qsizetype p, char16_t a, char16_t b) const { return letter(p, a) && letter(p + 1, b); }
    // [+-]\d+ then the closing escape character, the digits given back one by one.
    qsizetype signedNumberAt(qsizetype q) const {
        if (!sign(q))
            return 0;
        for (qsizetype k = digits(q + 1); k >= 1; --k)
            if (const qsizetype n = closedAt(q + 1 + k))
                return n;
        return 0;
    }
    // sp([+-]\d+)*: the longest chain of signed numbers first, then each step given back.
    qsizetype spAt(qsizetype q) {
        chain_.clear();
        for (qsizetype d; sign(q) && (d = digits(q + 1)) > 0; q += 1 + d)
            chain_.emplace_back(q, d);
        if (const qsizetype n = closedAt(q))
            return n;
        for (auto it = chain_.rbegin(); it != chain_.rend(); ++it) {
            for (qsizetype k = it->second - 1; k >= 1; --k)
                if (const qsizetype n = closedAt(it->first + 1 + k))
                    return n;
            if (const qsizetype n = closedAt(it->first))
                return n;
        }
        return 0;
    }
    qsizetype formattingAt(qsizetype p) {
        if (word(p, u's', u'p'))
            return spAt(p + 2);
        if (word(p, u'b', u'r') || word(p, u'f', u'i') || word(p, u'n', u'f') || word(p, u'c', u'e'))
            return closedAt(p + 2);
        if (word(p, u'i', u'n') || word(p, u't', u'i') || word(p, u's', u'k'))
            return signedNumberAt(p + 2);
        return 0;
    }
};

// The five delimiters of a message as the scanner reads them: what a segment whose subtree is
// made later needs of its message, which may be gone by then.
struct Er7Delimiters {
    QChar field, component, repetition, escape, subcomponent;
    // In a parse tree: the one record of every empty value node. Most values of a message are
    // empty fields, their records would all be alike, and nobody writes to a parse record.
    TCapResults* emptyValue = nullptr;

    static Er7Delimiters of(const THLMessage& m) {
        return {firstChar(m.FieldSep), firstChar(m.CompSep), firstChar(m.RepeatSep), firstChar(m.EscapeChr),
                firstChar(m.SubCompSep)};
    }
};

// Tokens of one segment line. The working text is the line, the field separator, and a line
// feed after the last line of the message or a carriage return after any other; the last two
// are not copied in but read from tail_.
class Er7Scanner {
public:
    struct Atom {
        QStringView text;
        TElementType kind = etMsg;  // of the delimiter atom, or of the delimiter after a text atom
        bool delimiter = true;      // also for the end of the working text (kind etMsg, no text)
    };

    Er7Scanner(QStringView line, const Er7Delimiters& d, bool lastLine) : line_(line), n_(line.size()) {
        tail_[0] = d.field;
        tail_[1] = lastLine ? u'\n' : u'\r';
        // The order of the delimiter set: the first of two equal characters wins.
        const std::pair<QChar, TElementType> order[] = {
            {u'\n', etMsg},         {d.field, etFld},   {d.component, etComp},   {d.repetition, etRep},
            {d.escape, etEsc},       {d.subcomponent, etSubComp}, {u'\r', etSeg}};
        ascii_.fill(etUNK);
        for (size_t i = 0; i < std::size(order); ++i)
#if defined(__SSE2__)
            delimiters_[i] = _mm_set1_epi16(short(order[i].first.unicode()));
#else
            set_[i] = order[i].first.unicode();
#endif
        for (auto it = std::rbegin(order); it != std::rend(order); ++it) {
            const char16_t c = it->first.unicode();
            if (c < 128)
                ascii_[c] = quint8(it->second);
            else
                high_.push_back(*it);
        }
    }

    // NextAtom: the delimiter at the next position, else the text up to the next delimiter
    // (the position is then left on its last character).
    const Atom& next() {
        if (++pos_ >= n_ + 2) {
            pos_ = n_ + 2;
            atom_ = Atom{};
            return atom_;
        }
        const TElementType k = kindOf(charAt(pos_));
        if (k != etUNK) {
            atom_ = {pos_ < n_ ? line_.sliced(pos_, 1) : QStringView(&tail_[pos_ - n_], 1), k, true};
            return atom_;
        }
        const qsizetype end = textEnd(pos_ + 1);
        atom_ = {line_.sliced(pos_, end - pos_), kindOf(charAt(end)), false};
        pos_ = end - 1;
        return atom_;
    }
    void stepBack() { --pos_; }
    // True when the next character is a delimiter other than the escape character: the value
    // there is empty. Reads without moving, and leaves atom() as it was.
    bool atEmptyValue() const {
        if (pos_ + 1 >= n_ + 2)
            return false;
        const TElementType k = kindOf(charAt(pos_ + 1));
        return k != etUNK && k != etEsc;
    }
    const Atom& atom() const { return atom_; }
    TElementType peekKind() const { return pos_ + 1 >= n_ + 2 ? etMsg : kindOf(charAt(pos_ + 1)); }
    qsizetype position() const { return pos_ + 1; }

private:
#if defined(__SSE2__)
    // The first delimiter of the line from from on, else the line's end. Eight characters are
    // compared with every delimiter at once: values are mostly short, and a value can be
    // megabytes of base64.
    qsizetype textEnd(qsizetype from) const {
        const auto* p = reinterpret_cast<const char16_t*>(line_.utf16());
        qsizetype end = from;
        for (; end + 8 <= n_; end += 8) {
            const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + end));
            __m128i hit = _mm_cmpeq_epi16(chars, delimiters_[0]);
            for (size_t k = 1; k < std::size(delimiters_); ++k)
                hit = _mm_or_si128(hit, _mm_cmpeq_epi16(chars, delimiters_[k]));
            if (const unsigned mask = unsigned(_mm_movemask_epi8(hit)))
                return end + std::countr_zero(mask) / 2;
        }
        while (end < n_ && kindOf(line_[end]) == etUNK)
            ++end;
        return end;
    }
#else
    static constexpr qsizetype kBlock = 16;

    // The first delimiter of the line from from on, else the line's end. Past the first block of
    // a text, whole blocks without a delimiter are stepped over: a value can be megabytes of
    // base64, and comparing a block with each delimiter runs many characters at once.
    qsizetype textEnd(qsizetype from) const {
        qsizetype end = from;
        const qsizetype scalar = qMin(n_, from + kBlock);
        while (end < scalar && kindOf(line_[end]) == etUNK)
            ++end;
        if (end < scalar || end == n_)
            return end;
        const auto* p = reinterpret_cast<const char16_t*>(line_.utf16());
        for (; end + kBlock <= n_ && !blockHasDelimiter(p + end); end += kBlock) {
        }
        while (end < n_ && kindOf(line_[end]) == etUNK)
            ++end;
        return end;
    }
    bool blockHasDelimiter(const char16_t* p) const {
        char16_t hit = 0;
        for (qsizetype k = 0; k < kBlock; ++k)
            for (char16_t d : set_)
                hit |= p[k] == d ? 0xffff : 0;
        return hit != 0;
    }
#endif
    QChar charAt(qsizetype p) const { return p < n_ ? line_[p] : tail_[p - n_]; }
    TElementType kindOf(QChar c) const {
        if (c.unicode() < 128)
            return TElementType(ascii_[c.unicode()]);
        for (const auto& [d, k] : high_)
            if (c == d)
                return k;
        return etUNK;
    }

    QStringView line_;
    qsizetype n_;
    qsizetype pos_ = -1;
    QChar tail_[2];
    std::array<quint8, 128> ascii_{};
#if defined(__SSE2__)
    __m128i delimiters_[7];  // each delimiter in every lane
#else
    std::array<char16_t, 7> set_{};  // every delimiter, for the block test
#endif
    std::vector<std::pair<QChar, TElementType>> high_;  // delimiters outside ASCII, in set order
    Atom atom_;
};

QString yesNo(bool on) { return on ? QStringLiteral("Y") : QStringLiteral("N"); }

bool endsSegment(TElementType kind) { return kind == etSeg || kind == etMsg; }

// One value as read: views into the line, or into a resolved value the reader keeps.
struct Er7Value {
    QStringView value;  // escape sequences resolved
    QStringView raw;    // as written
    bool longMarker = false;

    bool displaysEmpty() const { return !longMarker && value.isEmpty(); }
    // Nothing at all was written: such a value can share one record or be made later.
    bool plainlyEmpty() const { return value.isNull() && raw.isNull() && !longMarker; }
};

// The labels of field, component and subcomponent nodes ("3", "3(2)", "3(2).1.4") recur in
// every message a thread parses: each is made once and shared (a copy of a QString is a
// reference), which spares a caller who reads a whole tree most of its allocations. Keyed by
// content, so a label is right whatever text its parent has; bounded, as a stream of messages
// with unusual labels must not grow it without end.
class LabelCache {
public:
    static constexpr qsizetype kLongest = 48;  // longer labels are made each time

    QString get(QStringView label) {
        const std::u16string_view key(label.utf16(), size_t(label.size()));
        if (auto it = labels_.find(key); it != labels_.end())
            return it->second;
        if (labels_.size() >= kMaxLabels)
            labels_.clear();
        QString text = label.toString();
        // The key views the stored text's characters, which never move or change: the text is
        // never modified, and a caller's copy that is would detach first.
        const std::u16string_view stored(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
        return labels_.emplace(stored, std::move(text)).first->second;
    }

private:
    // Labels are a few digits and dots: a plain polynomial spreads them well and costs little.
    struct Hash {
        size_t operator()(std::u16string_view s) const noexcept {
            size_t h = s.size();
            for (char16_t c : s)
                h = h * 131 + c;
            return h;
        }
    };
    static constexpr size_t kMaxLabels = 8192;
    std::unordered_map<std::u16string_view, QString, Hash> labels_;
};

// A label written into a buffer on the stack.
class LabelWriter {
public:
    bool append(QStringView text) {
        if (size_ + text.size() > LabelCache::kLongest)
            return false;
        std::copy(text.utf16(), text.utf16() + text.size(), buffer_ + size_);
        size_ += text.size();
        return true;
    }
    bool append(char16_t c) {
        if (size_ == LabelCache::kLongest)
            return false;
        buffer_[size_++] = c;
        return true;
    }
    bool appendNumber(int n) {
        char16_t digits[12];
        int count = 0;
        unsigned u = n < 0 ? 0u - unsigned(n) : unsigned(n);
        do {
            digits[count++] = char16_t(u'0' + u % 10);
            u /= 10;
        } while (u);
        if (n < 0)
            digits[count++] = u'-';
        if (size_ + count > LabelCache::kLongest)
            return false;
        while (count)
            buffer_[size_++] = digits[--count];
        return true;
    }
    QStringView view() const { return QStringView(buffer_, size_); }

private:
    char16_t buffer_[LabelCache::kLongest];
    qsizetype size_ = 0;
};

// The text of a parse-tree node, made when first read: every text follows from the node's
// record and place, so the parse makes none of them.
QString parseNodeText(const QvTreeNode* node) {
    const TCapResults* r = TCapResults::Of(node);
    if (!r)
        return {};
    thread_local LabelCache labels;
    LabelWriter label;
    switch (r->NodeKind) {
    case TCapResults::Kind::Segment:
        return r->Value();
    case TCapResults::Kind::Field:
        if (!r->IsRepetition && r->FieldNumberValue() < 0)
            return {};
        if (r->FieldNumberValue() >= 0)
            label.appendNumber(r->FieldNumberValue());
        if (r->IsRepetition) {
            label.append(u'(');
            label.appendNumber(r->RepetitionNumber);
            label.append(u')');
        }
        return labels.get(label.view());
    case TCapResults::Kind::Component:
    case TCapResults::Kind::Subcomponent: {
        // An XML component carries its element's number; ER7 components are numbered by place.
        const QString& parent = node->parent()->text();
        const int number = r->Number > 0 ? r->Number : node->index() + 1;
        if (label.append(parent) && label.append(u'.') && label.appendNumber(number))
            return labels.get(label.view());
        return parent + u'.' + QString::number(number);
    }
    case TCapResults::Kind::Value:
        return r->DisplayText();
    }
    return {};
}

void makeParseChildren(QvTreeNode* node);

// Readies a tree to take a parse (nodes and records from its arena, texts made when first read)
// and holds its update until the parse ends, however it ends.
class ParseTreeUpdate {
public:
    explicit ParseTreeUpdate(QvTree* tree) : tree_(tree) {
        if (!tree_)
            return;
        // A tree that holds nodes of another kind breaks the parse's contract.
        Q_ASSERT(tree_->usesArena() || tree_->isEmpty());
        if (!tree_->usesArena()) {
            tree_->clear();
            tree_->useArena();
        }
        tree_->setTextSource(parseNodeText);
        tree_->setChildSource(makeParseChildren);
        tree_->beginUpdate();
    }
    ~ParseTreeUpdate() {
        if (tree_)
            tree_->endUpdate();
    }
    ParseTreeUpdate(const ParseTreeUpdate&) = delete;
    ParseTreeUpdate& operator=(const ParseTreeUpdate&) = delete;

private:
    QvTree* tree_;
};

// A parse-tree record in the tree's arena. Views only: it holds nothing outside the arena, so it
// is never destroyed.
TCapResults* newParseRecord(QvTree& tree, QStringView value, QStringView raw, bool longMarker,
                            TCapResults::Kind kind) {
    auto* r = tree.arena()->makeUnmanaged<TCapResults>();
    r->SetTexts(value, raw);
    r->SetLongMarker(longMarker);
    r->NodeKind = kind;
    return r;
}

// MSH-1: a field node whose record shows only the field separator, and its value node.
void addSeparatorNodes(QvTree& tree, QvTreeNode* segment, QStringView separator) {
    TCapResults* field = newParseRecord(tree, {}, {}, false, TCapResults::Kind::Field);
    field->SetDisplay(separator);
    field->SetFieldNumber(1);
    QvTreeNode* node = tree.addLazyChild(segment, field, 1, 6);
    TCapResults* value = newParseRecord(tree, {}, {}, false, TCapResults::Kind::Value);
    value->SetDisplay(separator);
    const int image = separator.isEmpty() ? 9 : 4;
    tree.addLazyChild(node, value, image, image);
}

// The record of a segment whose subtree is made when first looked for, with what reading its
// line again takes; in the tree's arena, like the line and the delimiters it points at.
struct Er7SegmentRecord : TCapResults {
    QStringView line;
    const Er7Delimiters* delimiters = nullptr;
    bool lastLine = false;
    bool ignoreReplicates = false;
};

// Reads the values of one segment line and adds its subtree. The nodes of a field occurrence
// are added once the occurrence has ended, since only its later delimiters tell whether it has
// components or subcomponents. Nodes and records go into the tree's arena; their texts are views
// into the line, which the tree keeps.
class Er7SegmentReader {
public:
    // message: null when a deferred segment's subtree is made, which reads no escape sequence
    // and no header (such lines are never deferred).
    Er7SegmentReader(const THLMessage* message, const Er7Delimiters& delimiters, QStringView line, bool lastLine,
                     QStringList* trace, QvTree* tree)
        : m_(message), s_(line, delimiters, lastLine), trace_(trace), escape_(delimiters.escape), tree_(tree),
          emptyValue_(delimiters.emptyValue) {}

    // Inline for the empty values, about half of a message's; the others take readText.
    Q_ALWAYS_INLINE Er7Value readValue() {
        // The trace shows the atom read, so it takes the long way.
        if (!trace_ && s_.atEmptyValue())
            return {};
        return readText();
    }
    // Adds the segment node and its subtree, or only the subtree under segment when it is given.
    void build(const Er7Value& name, bool ignoreReplicates, QvTreeNode* segment = nullptr);

private:
    struct Pending {
        Er7Value value;
        int component;
        int subcomponent;
    };

    bool isEscape(const Er7Scanner::Atom& a) const { return a.delimiter && a.kind == etEsc; }
    Er7Value readText();
    void unmatchedEscape(const QString& raw);
    QStringView keep(QString text);
    TCapResults* record(const Er7Value& v, TCapResults::Kind kind);
    void flush();
    void addSeparatorField();
    // room: the children the node is about to get.
    // Inlined: the parse adds every node here.
    Q_ALWAYS_INLINE QvTreeNode* addLevel(QvTreeNode* parent, TCapResults* data, int image, int selected, int state,
                                         int room) {
        return tree_->addLazyChild(parent, data, image, selected, state, room);
    }
    void addValue(QvTreeNode* parent, const Er7Value& v);
    void addFieldValue(QvTreeNode* field, const Er7Value& v);
    void addSubcomponents(QvTreeNode* parent, qsizetype from, qsizetype to);
    void traceValue(const Er7Value& v);

    const THLMessage* m_;
    Er7Scanner s_;
    QStringList* trace_;
    QChar escape_;
    QvTree* tree_;
    TCapResults* emptyValue_;
    // Resolved values when no tree keeps them; views point at their characters, which stay put
    // when the vector moves them (and an empty vector costs nothing: most lines resolve none).
    std::vector<QString> kept_;

    QvTreeNode* segment_ = nullptr;
    bool header_ = false;
    int field_ = 0;
    int repetition_ = 0;
    bool numbered_ = true;  // false for an occurrence added without repetition numbering
    int component_ = 0;
    int subcomponent_ = 0;
    bool hasComponents_ = false;
    bool hasSubcomponents_ = false;
    // The values of the field occurrence being read. Most hold a few: they stay in the reader,
    // with no heap block per segment line, and emptying the list between occurrences is free.
    class PendingList {
    public:
        void push_back(const Pending& p) {
            if (size_ == kInline)
                more_.assign(inline_, inline_ + kInline);
            if (size_ >= kInline)
                more_.push_back(p);
            else
                inline_[size_] = p;
            ++size_;
        }
        void clear() {
            size_ = 0;
            more_.clear();
        }
        qsizetype size() const { return size_; }
        bool empty() const { return size_ == 0; }
        Pending& operator[](qsizetype i) { return size_ > kInline ? more_[size_t(i)] : inline_[i]; }
        Pending& front() { return (*this)[0]; }
        Pending& back() { return (*this)[size_ - 1]; }

    private:
        static constexpr qsizetype kInline = 16;
        Pending inline_[kInline];
        std::vector<Pending> more_;  // every value once there are more than kInline
        qsizetype size_ = 0;
    };
    PendingList pending_;
};

// A resolved value outlives the reader in the tree's arena, the reader's own list otherwise.
QStringView Er7SegmentReader::keep(QString text) {
    if (tree_)
        return *tree_->arena()->make<QString>(std::move(text));
    kept_.push_back(std::move(text));
    return kept_.back();
}

TCapResults* Er7SegmentReader::record(const Er7Value& v, TCapResults::Kind kind) {
    return newParseRecord(*tree_, v.value, v.raw, v.longMarker, kind);
}

// ReadAtomValue, for a value that is not plainly empty (readValue answers those). Leaves the
// position before the delimiter that ended the value. The raw text is the run of atoms read, so
// it is a view of the line; the value is a view too unless escape sequences were resolved.
Er7Value Er7SegmentReader::readText() {
    const Er7Scanner::Atom* a = &s_.next();
    QStringView prefix;
    if (!a->delimiter && a->kind == etEsc) {
        prefix = a->text;
        a = &s_.next();
    }
    if (!isEscape(*a)) {
        if (a->delimiter) {
            s_.stepBack();
            return {};
        }
        return {a->text, a->text, longerThanShown(a->text) && !endsSegment(a->kind)};
    }
    const QChar* rawBegin = prefix.isEmpty() ? a->text.data() : prefix.data();
    const QChar* rawEnd = a->text.data();
    QString value = prefix.toString();
    while (isEscape(*a)) {
        const QChar* escapeBegin = a->text.data();
        const QStringView code = s_.next().text;
        a = &s_.next();
        if (!isEscape(*a)) {
            // The code may be the scanner's end-of-line delimiter, which is not in the line.
            unmatchedEscape(QStringView(rawBegin, escapeBegin + 1).toString() + code.toString() + a->text.toString());
            // The value stays empty; the parse goes on at the next delimiter that ends values.
            while (!a->delimiter || isEscape(*a))
                a = &s_.next();
            s_.stepBack();
            return {};
        }
        rawEnd = a->text.data() + 1;
        // A sequence the escape check reports as illegal stays in the value as written.
        const QStringView sequence(escapeBegin, rawEnd);
        if (QvMessageText::isValidEscapeSequence(sequence, sequence.front()))
            value += m_->DecodeEscapeCode(code);
        else
            value += sequence;
        a = &s_.next();
        if (!a->delimiter) {
            value += a->text;
            rawEnd = a->text.data() + a->text.size();
            a = &s_.next();
        }
    }
    s_.stepBack();
    const bool longer = longerThanShown(value);
    return {keep(std::move(value)), QStringView(rawBegin, rawEnd), longer};
}

void Er7SegmentReader::unmatchedEscape(const QString& raw) {
    const QString text = QStringLiteral("Unmatched escape sequence at - ") + raw;
    addParseFinding(*m_, text, QStringLiteral("Unmatched ESCAPE SEQUENCE"));
    if (!m_->Quiet) {
        QvPrompter& prompter = QvPrompter::current();
        prompter.beep();
        prompter.showMessage(text + QStringLiteral("\r\r\t Parse will not be accurate"));
    }
}

void Er7SegmentReader::build(const Er7Value& name, bool ignoreReplicates, QvTreeNode* segment) {
    header_ = isHeaderSegment(name.value);
    if (segment)
        segment_ = segment;
    else if (tree_)
        segment_ = addLevel(nullptr, record(name, TCapResults::Kind::Segment), 0, 4, -1, 0);
    // Every row has the title row's columns; no node exists yet when a segment is entered.
    if (trace_)
        *trace_ << QStringLiteral("Top\tEnter\t%1\t%2\t   \t%3\t%4\t%5\t%6\tN\tN")
                       .arg(trace_->size())
                       .arg(s_.position())
                       .arg(s_.atom().text.trimmed().left(5).toString(), name.value.left(6).toString(),
                            QLatin1String(kTypeNames[etSeg]), QLatin1String(kTypeNames[s_.peekKind()]));
    traceValue(name);
    pending_.push_back({name, 0, 0});
    for (;;) {
        switch (s_.next().kind) {
        case etFld:
            flush();
            // The field separator appended to every line ends the last field; it opens none.
            if (endsSegment(s_.peekKind()))
                return;
            if (header_ && field_ == 0) {
                addSeparatorField();
                field_ = 2;
            } else {
                ++field_;
            }
            repetition_ = 0;
            numbered_ = true;
            break;
        case etRep: {
            const bool hadComponents = hasComponents_;
            const bool hadSubcomponents = hasSubcomponents_;
            flush();
            if (ignoreReplicates && hadSubcomponents) {
                numbered_ = false;
                repetition_ = 0;
            } else if (ignoreReplicates && hadComponents) {
                return;  // the repetition and every later field are left out
            } else {
                numbered_ = true;
                ++repetition_;
            }
            break;
        }
        case etComp:
            ++component_;
            subcomponent_ = 0;
            hasComponents_ = true;
            break;
        case etSubComp:
            ++subcomponent_;
            hasSubcomponents_ = true;
            break;
        default:  // a line end inside the line, or the end of the working text
            flush();
            return;
        }
        pending_.push_back({readValue(), component_, subcomponent_});
        traceValue(pending_.back().value);
    }
}

void Er7SegmentReader::addValue(QvTreeNode* parent, const Er7Value& v) {
    const int image = v.displaysEmpty() ? 9 : 4;
    addLevel(parent, v.plainlyEmpty() && emptyValue_ ? emptyValue_ : record(v, TCapResults::Kind::Value), image, image, -1, 0);
}

// The value of a field without components. Where a deferred segment's subtree is made (no
// message) a plainly empty value is made at the first look below its field, like the segment's
// subtree: a field-dense message holds little else, and nothing looks below the fields that its
// profile lacks.
void Er7SegmentReader::addFieldValue(QvTreeNode* field, const Er7Value& v) {
    if (!m_ && emptyValue_ && v.plainlyEmpty())
        tree_->deferChildren(field);
    else
        addValue(field, v);
}

void Er7SegmentReader::addSubcomponents(QvTreeNode* parent, qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to; ++i)
        addValue(addLevel(parent, record(pending_[i].value, TCapResults::Kind::Subcomponent), 3, 8, -1, 1),
                 pending_[i].value);
}

void Er7SegmentReader::addSeparatorField() {
    if (tree_)
        addSeparatorNodes(*tree_, segment_, keep(m_->FieldSep));
}

// Adds the pending field occurrence: the field node, then its components and subcomponents,
// each leaf with its value node. Level nodes carry a copy of their first value's record.
void Er7SegmentReader::flush() {
    if (tree_ && !pending_.empty()) {
        const bool repeated = numbered_ && repetition_ > 0;
        TCapResults* data = record(pending_.front().value, TCapResults::Kind::Field);
        data->IsRepetition = repeated;
        data->SetFieldNumber(field_);
        data->RepetitionNumber = repeated ? repetition_ : 0;
        // Each list is sized once, with its node: a field's components (numbered from 0 without
        // a gap), a component's subcomponents.
        const bool single = !hasComponents_ && pending_.size() == 1;
        const int components = single ? 1 : pending_.back().component - pending_.front().component + 1;
        QvTreeNode* field = addLevel(segment_, data, 1, 6, repeated ? 3 : -1, components);
        if (single) {
            addFieldValue(field, pending_.front().value);
        } else {
            for (qsizetype i = 0; i < pending_.size();) {
                qsizetype j = i + 1;
                while (j < pending_.size() && pending_[j].component == pending_[i].component)
                    ++j;
                QvTreeNode* component =
                    addLevel(field, record(pending_[i].value, TCapResults::Kind::Component), 2, 7, -1, int(j - i));
                if (j - i == 1)
                    addValue(component, pending_[i].value);
                else
                    addSubcomponents(component, i, j);
                i = j;
            }
        }
    }
    pending_.clear();
    component_ = 0;
    subcomponent_ = 0;
    hasComponents_ = false;
    hasSubcomponents_ = false;
}

void Er7SegmentReader::traceValue(const Er7Value& v) {
    if (!trace_)
        return;
    const QString atom = s_.atom().text.trimmed().left(5).toString();
    const TElementType level = subcomponent_ > 0 ? etSubComp : component_ > 0 ? etComp : etFld;
    *trace_ << QStringLiteral("Bottom\tSetVal\t%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9")
                   .arg(trace_->size())
                   .arg(s_.position())
                   .arg(QString::number(field_), atom, v.value.left(6).toString(), QLatin1String(kTypeNames[level]),
                        QLatin1String(kTypeNames[s_.peekKind()]), yesNo(numbered_ && repetition_ > 0),
                        yesNo(s_.peekKind() == etRep));
}

// A line whose subtree can be made later: reading it again then gives the same nodes and no
// finding, as it holds no escape character, and it is no header (whose first field is made
// apart from the reading).
bool deferrable(bool mayHoldEscapes, QStringView name, QChar escape) {
    return !mayHoldEscapes && !isHeaderSegment(name) && escape != u'\r' && escape != u'\n';
}

// The child source of parse trees: a deferred segment's subtree, read from its line, or the
// empty value of a field in such a subtree, as addFieldValue would have added it.
void makeParseChildren(QvTreeNode* node) {
    if (static_cast<const TCapResults*>(node->data())->NodeKind == TCapResults::Kind::Field) {
        const auto* segment = static_cast<const Er7SegmentRecord*>(node->parent()->data());
        node->tree()->addLazyChild(node, segment->delimiters->emptyValue, 9, 9);
        return;
    }
    const auto* r = static_cast<const Er7SegmentRecord*>(node->data());
    Er7SegmentReader reader(nullptr, *r->delimiters, r->line, r->lastLine, nullptr, node->tree());
    reader.build(reader.readValue(), r->ignoreReplicates, node);
}

// A segment node whose subtree waits for its first reader; the record is the one build gives it.
void addDeferredSegment(QvTree& tree, const Er7Value& name, QStringView line, bool lastLine, bool ignoreReplicates,
                        const Er7Delimiters* delimiters) {
    auto* r = tree.arena()->makeUnmanaged<Er7SegmentRecord>();
    r->SetTexts(name.value, name.raw);
    r->SetLongMarker(name.longMarker);
    r->NodeKind = TCapResults::Kind::Segment;
    r->line = line;
    r->delimiters = delimiters;
    r->lastLine = lastLine;
    r->ignoreReplicates = ignoreReplicates;
    tree.deferChildren(tree.addLazyChild(nullptr, r, 0, 4));
}

}  // namespace

// ---- TMapBits ----

void TMapBits::set(int n, bool on) {
    if (n >= 0 && n < bits_.size())
        bits_[n] = on ? '1' : '0';
}

void TMapBits::orMerge(const TMapBits& other) {
    const qsizetype n = qMin(bits_.size(), other.bits_.size());
    for (qsizetype i = 0; i < n; ++i)
        if (other.bits_.at(i) == '1')
            bits_[i] = '1';
}

// ---- THLMessage ----

bool THLMessage::Parse(int mode, bool ignoreReplicates, const QvWalkOptions& options) {
    if (mode != 0 && mode != 1)
        throw QvError(QStringLiteral("Unknown parse mode %1: expected 0 (ER7) or 1 (XML)").arg(mode));
    if (options.Stats)
        options.Stats->CountValidated();
    return mode == 0 ? ParseER7ToTree(ignoreReplicates) : ParseXmlToTree(ignoreReplicates);
}

bool THLMessage::SelectStructure(bool consolidated) {
    Consolidated = consolidated;
    Structure = consolidated ? ConsMsgStruct : SimpleMsgStruct;
    return consolidated;
}

void THLMessage::clearHeaderValues() {
    for (QString* s : {&FieldSep, &CompSep, &RepeatSep, &EscapeChr, &SubCompSep, &DelimiterSet, &SendApp, &SendFac,
                       &RecApp, &RecFac, &MsgDT, &MT, &ET, &MS, &ControlID, &Ver, &AcceptAck, &AppAck, &Country,
                       &Charset, &Lang, &AltCharsetScheme, &ProfileIDs, &ProfileID, &MSAAckCode, &MSAControlID})
        s->clear();
}

bool THLMessage::ReadHeader(QString& message) {
    Lines.clear();
    message.clear();
    clearHeaderValues();
    for (const QString& input : InputLines) {
        QString line = trimmed(input);
        if (line.endsWith(QLatin1String("<CR>")))
            line.chop(4);
        if (!line.isEmpty())
            Lines << line;
    }
    if (Lines.isEmpty() || Lines.first().size() <= 7) {
        Lines.clear();
        message = QStringLiteral("Encoding characters must follow the Field Separator in MSH");
        return false;
    }
    const QString& first = Lines.first();
    FieldSep = first.at(3);
    CompSep = first.at(4);
    RepeatSep = first.at(5);
    EscapeChr = first.at(6);
    SubCompSep = first.at(7);
    DelimiterSet = u'\n' + FieldSep + CompSep + RepeatSep + EscapeChr + SubCompSep + u'\r';
    const QStringView five = QStringView(DelimiterSet).sliced(1, 5);
    for (qsizetype i = 0; i < five.size(); ++i)
        if (five.indexOf(five[i], i + 1) >= 0) {
            Lines.clear();
            message = QStringLiteral("Field separator and encoding characters must be unique: \t\t") + DelimiterSet;
            return false;
        }
    protectEncodingCharacters(Lines.first());
    readHeaderFields();
    return true;
}

// The encoding characters become escape sequences, so that they parse as one value of field 2
// instead of opening components and repetitions.
void THLMessage::protectEncodingCharacters(QString& line) const {
    line = line.left(3) + FieldSep + EscapeSequenceText(3) + EscapeSequenceText(5) + EscapeSequenceText(6) +
           EscapeSequenceText(4) + QStringView(line).mid(8).toString();
}

void THLMessage::readHeaderFields() {
    const QChar sep = FieldSep.at(0);
    const QStringView header = Lines.first();
    // MSH-n is section n-1 of the line: the separator itself is MSH-1. The sections as sectionOf
    // gives them (empty beyond the end), found in one pass.
    std::array<QStringView, 21> sections;
    for (qsizetype start = 0, i = 0; i < qsizetype(sections.size()); ++i) {
        const qsizetype end = header.indexOf(sep, start);
        sections[i] = header.sliced(start, (end < 0 ? header.size() : end) - start);
        if (end < 0)
            break;
        start = end + 1;
    }
    const auto field = [&](int n) { return sections[n - 1].toString(); };
    SendApp = FormatHDName(field(3));
    SendFac = FormatHDName(field(4));
    RecApp = FormatHDName(field(5));
    RecFac = FormatHDName(field(6));
    MsgDT = field(7);
    const QString type = field(9);
    const QChar comp = CompSep.at(0);
    const qsizetype c1 = type.indexOf(comp);
    if (c1 < 0) {
        MT = type;
    } else {
        MT = type.left(c1);
        const qsizetype c2 = type.indexOf(comp, c1 + 1);
        ET = c2 < 0 ? type.mid(c1 + 1) : type.mid(c1 + 1, c2 - c1 - 1);
        if (c2 >= 0)
            MS = type.mid(c2 + 1);
    }
    ControlID = field(10);
    Ver = field(12);
    AcceptAck = field(15);
    AppAck = field(16);
    Country = field(17);
    Charset = field(18);
    Lang = FormatHDName(field(19));
    AltCharsetScheme = field(20);
    ProfileIDs = field(21).replace(RepeatSep, QStringLiteral(","));
    ProfileID = ProfileIDs.section(u',', 0, 0);
    for (qsizetype i = Lines.size() - 1; i >= 1; --i) {
        if (Lines.at(i).startsWith(QLatin1String("MSA"))) {
            MSAAckCode = sectionOf(Lines.at(i), sep, 1).toString();
            MSAControlID = sectionOf(Lines.at(i), sep, 2).toString();
            break;
        }
    }
}

QString THLMessage::FormatHDName(const QString& value) const {
    const QChar comp = firstChar(CompSep);
    const QStringView c1 = CompSep.isEmpty() ? QStringView(value) : sectionOf(value, comp, 0);
    const QStringView c2 = CompSep.isEmpty() ? QStringView() : sectionOf(value, comp, 1);
    return c2.isEmpty() ? c1.toString() : c2.toString() + QStringLiteral(" (") + c1.toString() + u')';
}

QString THLMessage::EscapeSequenceText(int index) const {
    static const char16_t kCodes[] = u"HNFSTRE";
    if (index < 0 || index > 6)
        return {};
    return EscapeChr + QChar(kCodes[index]) + EscapeChr;
}

QString THLMessage::DecodeEscapeCode(QStringView code) const {
    if (code.size() != 1)
        return {};
    // EscapeCodeChar reads the thread's delimiter set: lend it this message's for the call.
    QvDelimiterSet& current = CurrentDelimiters();
    QvDelimiterSet saved = current;
    current = {QStringLiteral("\r"), FieldSep, CompSep, SubCompSep, RepeatSep, EscapeChr};
    const QString result = EscapeCodeChar(code.at(0));
    current = std::move(saved);
    return result;
}

void THLMessage::reportUnusableHeader(const QString& message) const {
    if (Quiet) {
        addParseFinding(*this, message, QStringLiteral("Initialization"));
        return;
    }
    QvPrompter& prompter = QvPrompter::current();
    prompter.beep();
    prompter.showMessage(message);
}

bool THLMessage::ParseER7ToTree(bool ignoreReplicates) {
    SimpleMsgStruct.clear();
    ConsMsgStruct.clear();
    Structure.clear();
    QString message;
    if (!ReadHeader(message)) {
        reportUnusableHeader(message);
        return false;
    }
    QStringList trace;
    QStringList* tracing = ParseTrace ? &trace : nullptr;
    if (tracing)
        trace << QStringLiteral("Branch\tAct\t\tPos\tNode\tAtom\tVal\tEtyp\tfEtyp\tRepetit\tRep");
    const ParseTreeUpdate update(ParseTree);
    const bool utf8 = QvMessageText::namesUtf8(QStringView(Charset).left(Charset.indexOf(RepeatSep)));
    Er7Delimiters delimiters = Er7Delimiters::of(*this);
    const Er7Delimiters* keptDelimiters = nullptr;  // in the tree, for the segments it defers
    if (ParseTree) {
        delimiters.emptyValue = newParseRecord(*ParseTree, {}, {}, false, TCapResults::Kind::Value);
        keptDelimiters = ParseTree->arena()->makeUnmanaged<Er7Delimiters>(delimiters);
    }
    QString names;  // the simple structure, written as the names are read
    names.reserve(4 * Lines.size());
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        if (i > 0 && Lines.at(i).size() >= 8 && Lines.at(i).at(3) == FieldSep.at(0) &&
            isHeaderSegment(QStringView(Lines.at(i)).left(3)))
            protectEncodingCharacters(Lines[i]);
        const QString line = Lines.at(i);
        // The tree keeps the line (shared, not copied): its records are views into it.
        const QStringView text = ParseTree ? QStringView(*ParseTree->arena()->make<QString>(line)) : QStringView(line);
        const bool lastLine = i == Lines.size() - 1;
        Er7SegmentReader reader(this, delimiters, text, lastLine, tracing, ParseTree);
        const Er7Value name = reader.readValue();
        if (i > 0)
            names += u',';
        names += name.value;
        const LineLook look = lookAt(line, delimiters.escape);
        const bool mayHoldEscapes = checkEscapes(line, name.value, look.escape);
        checkCharacters(line, name.value, look.outside, utf8);
        // Most of a parse tree is values nobody looks at (a service that only checks the
        // structure, a tab showing a few segments): their nodes are made on the first look below
        // their segment. A trace reports every value at parse, so it reads every line now.
        if (ParseTree && !tracing && deferrable(mayHoldEscapes, name.value, delimiters.escape)) {
            addDeferredSegment(*ParseTree, name, text, lastLine, ignoreReplicates, keptDelimiters);
        } else {
            reader.build(name, ignoreReplicates);
        }
        if (tracing)
            trace << QString();
    }
    SimpleMsgStruct = std::move(names);
    ConsMsgStruct = ConsolidateStructure(SimpleMsgStruct);
    Structure = Consolidated ? ConsMsgStruct : SimpleMsgStruct;
    if (tracing)
        ParseTrace(trace);
    return true;
}

namespace {

bool isDomElement(const QvTreeNode* node) {
    const QvDomNodeData* data = QvDomNodeData::Of(node);
    return data && !data->IsText && node->text() != u"#comment" && node->text() != u"#document";
}

bool hasElementChildren(const QvTreeNode* node) {
    for (const QvTreeNode* c = node->firstChild(); c; c = c->nextSibling())
        if (isDomElement(c))
            return true;
    return false;
}

// The texts below a document-tree node, joined.
QString domText(const QvTreeNode* node) {
    QString text;
    for (const QvTreeNode* c = node->firstChild(); c; c = c->nextSibling()) {
        const QvDomNodeData* data = QvDomNodeData::Of(c);
        if (data && data->IsText)
            text += c->text();
        else if (isDomElement(c))
            text += domText(c);
    }
    return text;
}

// The number after the last "." of an element name ("PID.3" gives 3, "CX.4" 4); 0 for none.
int elementNumber(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    bool ok = false;
    const int number = dot < 0 ? 0 : name.mid(dot + 1).toInt(&ok);
    return ok && number > 0 ? number : 0;
}

// Builds the parse-tree nodes of one segment element and its text as an ER7 line, from which the
// header values are read as for ER7.
class XmlSegmentReader {
public:
    XmlSegmentReader(const THLMessage& message, QvTree* tree, bool ignoreReplicates)
        : m_(message), tree_(tree), ignoreReplicates_(ignoreReplicates) {}

    // The texts of MSH-1 and MSH-2 as the message gives them, defaults for empty ones.
    static QString fieldText(const QvTreeNode* segment, int number) {
        for (const QvTreeNode* c = segment->firstChild(); c; c = c->nextSibling())
            if (isDomElement(c) && elementNumber(c->text()) == number)
                return domText(c);
        return {};
    }

    QString build(const QvTreeNode* element) {
        const QString name = element->text();
        header_ = isHeaderSegment(name);
        QStringList fields{name};  // fields[n]: the ER7 text of field n
        if (tree_) {
            segment_ = addLevel(nullptr, record(keep(name), TCapResults::Kind::Segment), 0, 4);
            QvTreeNode* zero = addField(0, 0, keep(name));
            addValue(zero, keep(name));
        }
        QString previous;
        int last = 0;
        int repetition = 0;
        for (const QvTreeNode* c = element->firstChild(); c; c = c->nextSibling()) {
            if (!isDomElement(c))
                continue;
            const int number = elementNumber(c->text());
            if (number == 0)
                continue;
            if (c->text() == previous) {
                ++repetition;
                if (ignoreReplicates_)
                    continue;
            } else {
                repetition = 0;
                for (int gap = last + 1; gap < number; ++gap)
                    addEmptyField(gap);
            }
            previous = c->text();
            last = qMax(last, number);
            while (fields.size() <= number)
                fields << QString();
            const QString text = occurrence(c, number, repetition);
            fields[number] = repetition > 0 ? fields[number] + m_.RepeatSep + text : text;
        }
        // MSH-1 is the separator between the name and MSH-2, not a field of the line.
        if (header_ && fields.size() > 1)
            fields.removeAt(1);
        return fields.join(m_.FieldSep);
    }

private:
    QStringView keep(const QString& text) { return tree_ ? QStringView(*tree_->arena()->make<QString>(text)) : QStringView(); }

    TCapResults* record(QStringView value, TCapResults::Kind kind) {
        return newParseRecord(*tree_, value, value, longerThanShown(value), kind);
    }
    QvTreeNode* addLevel(QvTreeNode* parent, TCapResults* data, int image, int selected, int state = -1) {
        return tree_->addLazyChild(parent, data, image, selected, state);
    }
    void addValue(QvTreeNode* parent, QStringView value) {
        TCapResults* r = record(value, TCapResults::Kind::Value);
        const int image = value.isEmpty() ? 9 : 4;
        addLevel(parent, r, image, image);
    }
    QvTreeNode* addField(int number, int repetition, QStringView first) {
        TCapResults* data = record(first, TCapResults::Kind::Field);
        data->SetFieldNumber(number);
        data->IsRepetition = repetition > 0;
        data->RepetitionNumber = repetition;
        return addLevel(segment_, data, 1, 6, repetition > 0 ? 3 : -1);
    }
    void addEmptyField(int number) {
        if (tree_)
            addValue(addField(number, 0, {}), {});
    }

    // One field element: its nodes, and its text with components and subcomponents joined.
    QString occurrence(const QvTreeNode* field, int number, int repetition) {
        if (header_ && number <= 2) {
            const QString text = number == 1 ? m_.FieldSep : m_.CompSep + m_.RepeatSep + m_.EscapeChr + m_.SubCompSep;
            if (tree_ && number == 1)
                addSeparatorField();
            else if (tree_)
                addValue(addField(number, repetition, keep(text)), keep(text));
            return text;
        }
        if (!hasElementChildren(field)) {
            const QString text = domText(field);
            if (tree_)
                addValue(addField(number, repetition, keep(text)), keep(text));
            return er7(text);
        }
        QvTreeNode* node = tree_ ? addField(number, repetition, keep(firstLeaf(field))) : nullptr;
        return joined(field, node, m_.CompSep, TCapResults::Kind::Component);
    }

    // The elements below parent as components (or subcomponents), each numbered by its name.
    QString joined(const QvTreeNode* parent, QvTreeNode* node, const QString& separator, TCapResults::Kind kind) {
        QStringList parts;
        for (const QvTreeNode* c = parent->firstChild(); c; c = c->nextSibling()) {
            if (!isDomElement(c))
                continue;
            const int number = qMax(elementNumber(c->text()), int(parts.size()) + 1);
            while (parts.size() < number)
                parts << QString();
            QvTreeNode* level = nullptr;
            if (tree_) {
                const bool sub = kind == TCapResults::Kind::Subcomponent;
                TCapResults* data = record(keep(firstLeaf(c)), kind);
                data->Number = number;
                level = addLevel(node, data, sub ? 3 : 2, sub ? 8 : 7);
            }
            if (kind == TCapResults::Kind::Component && hasElementChildren(c)) {
                parts[number - 1] = joined(c, level, m_.SubCompSep, TCapResults::Kind::Subcomponent);
            } else {
                const QString text = domText(c);
                if (tree_)
                    addValue(level, keep(text));
                parts[number - 1] = er7(text);
            }
        }
        return parts.join(separator);
    }

    // The first value below an element: what its level node shows, as in ER7 trees.
    static QString firstLeaf(const QvTreeNode* element) {
        for (const QvTreeNode* c = element->firstChild(); c; c = c->nextSibling())
            if (isDomElement(c))
                return hasElementChildren(c) ? firstLeaf(c) : domText(c);
        return domText(element);
    }

    void addSeparatorField() { addSeparatorNodes(*tree_, segment_, keep(m_.FieldSep)); }

    // A value as an ER7 line carries it: a delimiter inside it written as its escape sequence, so
    // that the header fields read from the line keep their places. The tree keeps the value itself.
    QString er7(const QString& value) const {
        const QString delimiters = m_.FieldSep + m_.CompSep + m_.SubCompSep + m_.RepeatSep + m_.EscapeChr;
        static const int kSequence[] = {2, 3, 4, 5, 6};  // F, S, T, R, E
        qsizetype at = 0;
        while (at < value.size() && !delimiters.contains(value.at(at)))
            ++at;
        if (at == value.size())
            return value;
        QString text = value.left(at);
        for (; at < value.size(); ++at) {
            const qsizetype d = delimiters.indexOf(value.at(at));
            text += d < 0 ? QString(value.at(at)) : m_.EscapeSequenceText(kSequence[d]);
        }
        return text;
    }

    const THLMessage& m_;
    QvTree* tree_;
    bool ignoreReplicates_;
    bool header_ = false;
    QvTreeNode* segment_ = nullptr;
};

// The segment elements of a message element in order, groups opened.
void collectSegments(const QvTreeNode* parent, QvRegex& group, std::vector<const QvTreeNode*>& segments) {
    for (const QvTreeNode* c = parent->firstChild(); c; c = c->nextSibling()) {
        if (!isDomElement(c))
            continue;
        if (group.match(c->text()))
            collectSegments(c, group, segments);
        else
            segments.push_back(c);
    }
}

}  // namespace

bool THLMessage::ParseXmlToTree(bool ignoreReplicates) {
    SimpleMsgStruct.clear();
    ConsMsgStruct.clear();
    Structure.clear();
    Lines.clear();
    clearHeaderValues();
    const ParseTreeUpdate update(ParseTree);
    const QvTreeNode* document = DomTree ? DomTree->first() : nullptr;
    const QvTreeNode* root = document ? document->firstChild() : nullptr;
    while (root && !isDomElement(root))
        root = root->nextSibling();
    if (!root)
        return true;
    QvRegex group(QStringLiteral("^\\w[\\w,\\d]*_\\w[\\w,\\d]*[.][\\w,\\d,\\x20-\\x7e]*$"));
    std::vector<const QvTreeNode*> segments;
    collectSegments(root, group, segments);
    if (segments.empty())
        return true;
    const QString separator = XmlSegmentReader::fieldText(segments.front(), 1);
    const QString encoding = XmlSegmentReader::fieldText(segments.front(), 2);
    const QString fieldSep = separator.isEmpty() ? QStringLiteral("|") : separator;
    const QString chars = encoding.isEmpty() ? QStringLiteral("^~\\&") : encoding;
    // The same checks as an ER7 first line: one field separator, four encoding characters, all unique.
    const QString five = fieldSep + chars.left(4);
    bool unique = fieldSep.size() == 1 && chars.size() >= 4;
    for (qsizetype i = 0; unique && i < five.size(); ++i)
        unique = five.indexOf(five.at(i), i + 1) < 0;
    if (!unique) {
        reportUnusableHeader(fieldSep.size() == 1 && chars.size() >= 4
                                 ? QStringLiteral("Field separator and encoding characters must be unique: \t\t") +
                                       u'\n' + five + u'\r'
                                 : QStringLiteral("Encoding characters must follow the Field Separator in MSH"));
        return false;
    }
    FieldSep = fieldSep;
    CompSep = chars.at(0);
    RepeatSep = chars.at(1);
    EscapeChr = chars.at(2);
    SubCompSep = chars.at(3);
    DelimiterSet = u'\n' + FieldSep + CompSep + RepeatSep + EscapeChr + SubCompSep + u'\r';
    QStringList names;
    for (const QvTreeNode* segment : segments) {
        XmlSegmentReader reader(*this, ParseTree, ignoreReplicates);
        Lines << reader.build(segment);
        names << segment->text();
    }
    readHeaderFields();
    SimpleMsgStruct = names.join(u',');
    ConsMsgStruct = ConsolidateStructure(SimpleMsgStruct);
    Structure = Consolidated ? ConsMsgStruct : SimpleMsgStruct;
    return true;
}

// Every escape character that does not start a valid escape sequence. The first seven characters
// of an MSH line (its delimiters) are not checked; offsets count in the text that remains once
// the valid sequences are taken out.
bool THLMessage::checkEscapes(QStringView line, QStringView segment, bool maySee) const {
    if (EscapeChr.isEmpty())
        return line.contains(QChar());  // the scanner's escape character then
    const QChar e = EscapeChr.at(0);
    const QStringView checked = line.startsWith(u"MSH") ? line.sliced(qMin<qsizetype>(7, line.size())) : line;
    const bool caseless = hasOtherCases(e);
    const auto isEscape = [&](QChar c) { return c == e || (caseless && sameCaseless(c, e)); };
    if (!maySee || std::none_of(checked.begin(), checked.end(), isEscape))
        return checked.size() != line.size();
    const QString rest = QvMessageText::removeValidEscapeSequences(checked, e);
    int reported = 0, more = 0;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (!isEscape(rest.at(i)))
            continue;
        if (reported++ >= kMaxFindingsPerCheck) {
            ++more;
            continue;
        }
        // Built in one piece: a line of random bytes can give a thousand of these.
        addParseFinding(*this, QLatin1String("Illegal Escape Sequence(") % rest.at(i) % QLatin1String(") detected in ") %
                                   segment % QLatin1String(" at offset ") % QString::number(i) %
                                   QLatin1String("(context= ") % matchContext(rest, i, 1));
    }
    if (more > 0)
        addOverflowFinding(*this, QStringLiteral("Illegal Escape Sequences"), segment, more);
    return true;
}

// Every character outside blank to tilde, in a UTF-8 message every one below blank and from DEL
// to U+009F, and the replacement character of a byte sequence that was not UTF-8; a surrogate pair
// is one character.
void THLMessage::checkCharacters(QStringView line, QStringView segment, bool maySee, bool utf8) const {
    if (!maySee)
        return;
    qsizetype b = 0, e = line.size();
    while (b < e && isBlank(line[b]))
        ++b;
    while (e > b && isBlank(line[e - 1]))
        --e;
    const QStringView checked = line.sliced(b, e - b);
    int reported = 0, more = 0;
    for (qsizetype i = 0; i < checked.size(); ++i) {
        const char16_t c = checked[i].unicode();
        if ((c >= 0x20 && c <= 0x7e) || (utf8 && c >= 0xa0 && c != QChar::ReplacementCharacter))
            continue;
        qsizetype len = 1;
        char32_t code = c;
        if (QChar::isHighSurrogate(c) && i + 1 < checked.size() && checked[i + 1].isLowSurrogate()) {
            len = 2;
            code = QChar::surrogateToUcs4(c, checked[i + 1].unicode());
        }
        if (reported++ >= kMaxFindingsPerCheck) {
            ++more;
        } else {
            addParseFinding(*this, QLatin1String("Illegal Character(") % checked.sliced(i, len) % QLatin1String(",#") %
                                       QString::number(code) % QLatin1String(") detected in ") % segment %
                                       QLatin1String("at offset ") % QString::number(i) % QLatin1String("(context= ") %
                                       matchContext(checked, i, len));
        }
        i += len - 1;
    }
    if (more > 0)
        addOverflowFinding(*this, QStringLiteral("Illegal Characters"), segment, more);
}

QString THLMessage::ConsolidateStructure(const QString& structure) {
    if (structure.isEmpty())
        return {};
    // One name of the structure. Flag w-1 marks a member of a folded run of width w (a TMapBits
    // row of kStructureFlags in one word); braces are counted and written at the end, as they
    // only ever go before or after the name.
    struct Item {
        QStringView name;
        quint64 key;  // the name's characters and length when it has at most three, else 0
        quint64 flags = 0;
        bool toBeRemoved = false;
        int open = 0, close = 0;
    };
    static_assert(kStructureFlags <= 64 && kMaxRunWidth <= kStructureFlags);
    const auto keyOf = [](QStringView name) -> quint64 {
        if (name.size() > 3)
            return 0;
        quint64 key = quint64(name.size() + 1) << 48;
        for (qsizetype i = 0; i < name.size(); ++i)
            key |= quint64(name[i].unicode()) << (16 * i);
        return key;
    };
    std::vector<Item> items;
    const QStringView all(structure);
    for (qsizetype from = 0;;) {
        const qsizetype comma = all.indexOf(u',', from);
        const QStringView name = all.sliced(from, (comma < 0 ? all.size() : comma) - from);
        items.push_back({name, keyOf(name)});
        if (comma < 0)
            break;
        from = comma + 1;
    }
    // Names are compared item by item, so "A" never matches the start of "AB".
    const auto same = [](const Item& a, const Item& b) { return a.key && b.key ? a.key == b.key : a.name == b.name; };
    for (int w = 1; w <= kMaxRunWidth; ++w) {
        const qsizetype n = qsizetype(items.size());
        const auto sameRun = [&](qsizetype a, qsizetype b) {
            for (qsizetype k = 0; k < w; ++k)
                if (!same(items[a + k], items[b + k]))
                    return false;
            return true;
        };
        bool removing = false;
        for (qsizetype i = 0; i + w <= n;) {
            if (i + 2 * w <= n && sameRun(i, i + w)) {
                for (qsizetype k = 0; k < 2 * w; ++k)
                    items[i + k].flags |= quint64(1) << (w - 1);
                for (qsizetype k = w; k < 2 * w; ++k)
                    items[i + k].toBeRemoved = true;
                removing = true;
                i += w;
            } else {
                ++i;
            }
        }
        if (!removing)
            continue;
        // From the end, so that a copy merged into a copy that goes too passes its flags on.
        for (qsizetype k = n - 1; k >= w; --k)
            if (items[k].toBeRemoved)
                items[k - w].flags |= items[k].flags;
        std::erase_if(items, [](const Item& item) { return item.toBeRemoved; });
    }
    for (int f = 0; f < kStructureFlags; ++f) {
        if (std::none_of(items.begin(), items.end(), [](const Item& item) { return item.flags != 0; }))
            break;
        int run = 0;
        for (Item& item : items) {
            const quint64 bit = quint64(1) << f;
            if (!(item.flags & bit)) {
                run = 0;
                continue;
            }
            if (run == 0)
                ++item.open;
            item.flags &= ~bit;
            if (++run > f) {
                ++item.close;
                run = 0;
            }
        }
    }
    qsizetype length = qsizetype(items.size()) - 1;
    for (const Item& item : items)
        length += item.open + item.name.size() + item.close;
    QString text;
    text.reserve(length);
    for (const Item& item : items) {
        if (&item != &items.front())
            text += u',';
        for (int k = 0; k < item.open; ++k)
            text += u'{';
        text += item.name;
        for (int k = 0; k < item.close; ++k)
            text += u'}';
    }
    return text;
}

// ---- escape sequences ----

bool QvMessageText::isValidEscapeSequence(QStringView sequence, QChar escape) {
    EscapeSequenceMatcher matcher(sequence, escape);
    return matcher.isEscape(0) && matcher.lengthAt(0) == sequence.size();
}

QString QvMessageText::removeValidEscapeSequences(QStringView text, QChar escape) {
    EscapeSequenceMatcher matcher(text, escape);
    QString out;
    qsizetype copied = 0;
    for (qsizetype i = 0; i < text.size();) {
        if (matcher.isEscape(i)) {
            if (const qsizetype n = matcher.lengthAt(i)) {
                out += text.sliced(copied, i - copied);
                i += n;
                copied = i;
                continue;
            }
        }
        ++i;
    }
    out += text.sliced(copied);
    return out;
}

// ---- ER7 paths ----

namespace {

struct PathDelimiters {
    QChar field, component, subcomponent, repetition;
    bool fieldSet;
    PathDelimiters() {
        const QvDelimiterSet& d = CurrentDelimiters();
        field = firstChar(d.fieldSep);
        component = firstChar(d.componentSep);
        subcomponent = firstChar(d.subcomponentSep);
        repetition = firstChar(d.repetitionSep);
        fieldSet = !d.fieldSep.isEmpty();
    }
};

struct PathCounts {
    int field = 0, repetition = 0, component = 0, subcomponent = 0;
    bool operator==(const PathCounts&) const = default;
};

// Counts the delimiter at index i of a line. In field 1 of a header segment (its encoding
// characters) components and subcomponents are not counted, nor the repetition character at
// index 5. Returns true when c was a counted delimiter.
bool countDelimiter(PathCounts& counts, QChar c, qsizetype i, bool header, const PathDelimiters& d) {
    if (!d.fieldSet)
        return false;
    const bool encodingField = header && counts.field == 1;
    if (c == d.field) {
        ++counts.field;
        counts.repetition = counts.component = counts.subcomponent = 0;
    } else if (c == d.repetition) {
        if (header && i == 5)
            return false;
        ++counts.repetition;
        counts.component = counts.subcomponent = 0;
    } else if (c == d.component && !encodingField) {
        ++counts.component;
        counts.subcomponent = 0;
    } else if (c == d.subcomponent && !encodingField) {
        ++counts.subcomponent;
    } else {
        return false;
    }
    return true;
}

QStringView segmentNameOf(QStringView line, const PathDelimiters& d) {
    const qsizetype sep = d.fieldSet ? line.indexOf(d.field) : -1;
    return sep < 0 ? line : line.left(sep);
}

// Reads a decimal number at pos; -1 when there is none.
int readNumber(QStringView text, qsizetype& pos) {
    const qsizetype start = pos;
    qint64 value = 0;
    while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9' && pos - start < 9)
        value = value * 10 + (text[pos++].unicode() - u'0');
    return pos == start ? -1 : int(value);
}

}  // namespace

void THLMessage::SaveHeaderToStream(QIODevice& stream) const {
    const std::pair<const char*, const QString*> header[] = {
        {"fMSAAckCode", &MSAAckCode}, {"fPrincipalLang", &PrincipalLang},
        {"fMsgEncoding", &MsgEncoding}, {"fSimpleMsgStruct", &SimpleMsgStruct},
        {"fConsMsgStruct", &ConsMsgStruct}, {"fSendApp", &SendApp},
        {"fRecApp", &RecApp}, {"fRecFac", &RecFac},
        {"fAcceptAck", &AcceptAck}, {"fAppAck", &AppAck},
        {"fCountry", &Country}, {"fCharset", &Charset},
        {"fLang", &Lang}, {"fAltCharsetScheme", &AltCharsetScheme},
        {"fMS", &MS}, {"fMT", &MT},
        {"fET", &ET}, {"fVer", &Ver},
        {"fMsgDT", &MsgDT},
    };
    QStringList lines;
    for (const auto& [key, value] : header)
        lines << QLatin1String(key) + u'=' + *value;
    stream.write(QvStorageLayer::listStreamBytes(lines));
}

namespace {

// The value classes exclude the controls and everything from DEL up: the text is matched decoded,
// so a byte class ending at \xff would let any character above U+00FF through.
const QString kSyntaxHeader = QStringLiteral(
    "MSH#F##S##R##E##T#(((#F#([^\\x00-\\x1f\\x{7f}-\\x{10ffff}#F#\\x0d#E#]*))#EscT#"
    "[^\\x00-\\x1f\\x{7f}-\\x{10ffff}#F#\\x0d#E#]*)*))+\\x0d");
const QString kSyntaxSegment = QStringLiteral(
    "\\G[a-zA-Z][a-zA-Z0-9]{2}(((#F#([^\\x00-\\x1f\\x{7f}-\\x{10ffff}#F#\\x0d#E#]*))#EscT#"
    "[^\\x00-\\x1f\\x{7f}-\\x{10ffff}#F#\\x0d#E#]*)*))+\\x0d");
const QString kSyntaxEscape = QStringLiteral(
    "(#E#(([^\\x00-\\x44GI-MO-QU-Z\\x{7f}-\\x{10ffff}#F#\\x0d#E#])+|([XZ]([A-F0-9]{2})+)|(C[A-F0-9]{4})|"
    "(M[A-F0-9]{4}([A-F0-9]{2})?)|(.(br|fi|nf))|(.sp[0-9]*)|(.sk[0-9]+)|(.(in|ti)[+-]?[0-9]+))#E#");

QString patternCode(const QString& delimiter) {
    return QStringLiteral("\\x{") + QString::number(delimiter.at(0).unicode(), 16).toUpper() + u'}';
}

QString syntaxPattern(const QString& templ, const THLMessage& msg) {
    QString pattern = templ;
    pattern.replace(QStringLiteral("#EscT#"), kSyntaxEscape);
    return pattern.replace(QStringLiteral("#F#"), patternCode(msg.FieldSep))
        .replace(QStringLiteral("#S#"), patternCode(msg.CompSep))
        .replace(QStringLiteral("#R#"), patternCode(msg.RepeatSep))
        .replace(QStringLiteral("#E#"), patternCode(msg.EscapeChr))
        .replace(QStringLiteral("#T#"), patternCode(msg.SubCompSep));
}

// A matcher that gave up cannot say whether the text is well-formed: the check fails, and the
// log tells a developer why a message that looks right was refused.
bool syntaxMatch(QvRegex& regex, const QString& text, qsizetype start, const char* what) {
    if (regex.match(text, start))
        return true;
    if (regex.matchFailed() && QvDebugLog::enabled()) {
        try {
            DebugLog(QStringLiteral("CheckMessageSyntax: the matcher gave up on the %1 at offset %2 (match limit)")
                         .arg(QLatin1String(what), QString::number(start)));
        } catch (const QvIoError&) {
            // the check's answer stands without the log line
        }
    }
    return false;
}

}  // namespace

bool CheckMessageSyntax(QvRegex& regex, const THLMessage& msg, const QString& text) {
    for (const QString* delimiter : {&msg.FieldSep, &msg.CompSep, &msg.RepeatSep, &msg.EscapeChr, &msg.SubCompSep})
        if (delimiter->size() != 1)
            return false;
    if (!regex.compile(syntaxPattern(kSyntaxHeader, msg)) || !syntaxMatch(regex, text, 0, "header"))
        return false;
    qsizetype end = regex.capturedStart(0) + regex.capturedLength(0);
    // No segment admits a character from DEL up; refusing it here spares a long text the matcher.
    if (std::any_of(text.cbegin() + end, text.cend(), [](QChar c) { return c.unicode() >= 0x7F; }))
        return false;
    if (!regex.compile(syntaxPattern(kSyntaxSegment, msg)))
        return false;
    bool any = false;
    while (end < text.size() && syntaxMatch(regex, text, end, "segment")) {
        const qsizetype next = regex.capturedStart(0) + regex.capturedLength(0);
        if (next <= end)
            break;
        end = next;
        any = true;
    }
    return any && end == text.size();
}

bool MessageFromTree(const QvTree& profileTree, THLMessage& msg, const TMsgStats* header) {
    TRuleER7 production;
    production.Header = header;
    QString text;
    production.ProduceWithCondition(profileTree, mgConsistency, text);
    QStringList lines = production.Output;
    if (lines.isEmpty() || lines.first().size() < 4 || !QvProduction::isHeaderSegmentText(lines.first().left(3)))
        return false;
    if (lines.first().size() < 8)
        lines.first() = QStringLiteral("MSH|^~\\&");
    msg.InputLines = lines;
    return msg.Parse(0, true, QvWalkOptions());
}

QString MessageKeyName(const QString& messageType, const QString& event, const QString& version) {
    const auto orMark = [](const QString& value, const char* mark) {
        return value.isEmpty() ? QString::fromLatin1(mark) : value;
    };
    return orMark(messageType, "MT???") + u'_' + orMark(event, "ET???") + u':' + orMark(version, "VER???");
}

QString ElementIdOfNode(const QvTreeNode* node) {
    if (!node)
        return QString();
    const QvTreeNode* top = node;
    while (top->parent())
        top = top->parent();
    return top == node ? node->text() : top->text() + u'.' + node->text();
}

QString Er7PathAtPosition(const QString& partialLine) {
    const PathDelimiters d;
    const QStringView name = segmentNameOf(partialLine, d);
    const bool header = isHeaderSegment(name);
    PathCounts counts;
    for (qsizetype i = 0; i < partialLine.size(); ++i)
        countDelimiter(counts, partialLine.at(i), i, header, d);
    if (header && counts.field > 0)
        ++counts.field;
    QString path = name.toString();
    if (counts.field > 0)
        path += u'.' + QString::number(counts.field);
    if (counts.repetition > 0)
        path += u'(' + QString::number(counts.repetition) + u')';
    if (counts.component > 0)
        path += u'.' + QString::number(counts.component + 1);
    else if (counts.subcomponent > 0)
        path += QStringLiteral(".1");
    if (counts.subcomponent > 0)
        path += u'.' + QString::number(counts.subcomponent + 1);
    return path;
}

int Er7PositionOfPath(const QString& line, const QString& path) {
    qsizetype pos = 0;
    const int field = readNumber(path, pos);
    int repetition = 0, component = 1, subcomponent = 1;
    if (field < 0)
        return 0;
    if (pos < path.size() && path.at(pos) == u'(') {
        ++pos;
        repetition = readNumber(path, pos);
        if (repetition < 0 || pos >= path.size() || path.at(pos) != u')')
            return 0;
        ++pos;
    }
    for (int* target : {&component, &subcomponent}) {
        if (pos < path.size() && path.at(pos) == u'.') {
            ++pos;
            *target = readNumber(path, pos);
            if (*target < 1)
                return 0;
        }
    }
    if (pos != path.size())
        return 0;

    const PathDelimiters d;
    const bool header = isHeaderSegment(segmentNameOf(line, d));
    const int rawField = header ? field - 1 : field;
    if (header && rawField < 1)
        return d.fieldSet ? int(qMax<qsizetype>(line.indexOf(d.field), 0)) : 0;
    if (rawField < 1)
        return 0;
    const PathCounts target{rawField, repetition, component - 1, subcomponent - 1};
    PathCounts counts;
    for (qsizetype i = 0; i < line.size(); ++i)
        if (countDelimiter(counts, line.at(i), i, header, d) && counts == target)
            return int(i + 1);
    return 0;
}

// ---- raw message text ----

namespace {

// True when MSH-18 of the first MSH line names UTF-8 (its first repetition: later ones are
// alternative character sets).
bool headerNamesUtf8(const char* data, qsizetype size) {
    qsizetype start = 0;
    while (start < size) {
        qsizetype end = start;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        qsizetype b = start;
        while (b < end && quint8(data[b]) <= 32)
            ++b;
        const QByteArrayView line(data + b, end - b);
        if (line.size() > 3 && line.startsWith("MSH")) {
            const char fieldSep = line[3];
            const char repSep = line.size() > 5 ? line[5] : fieldSep;
            qsizetype p = 0;
            for (int seps = 0; p < line.size() && seps < 17; ++p)
                if (line[p] == fieldSep)
                    ++seps;
            qsizetype q = p;
            while (q < line.size() && line[q] != fieldSep && line[q] != repSep)
                ++q;
            return QvMessageText::namesUtf8(QString::fromLatin1(line.sliced(p, q - p)));
        }
        start = end + 1;
    }
    return false;
}

// The next c at or after from in p[0, n), else n.
qsizetype nextOf(const char* p, qsizetype n, qsizetype from, char c) {
    const void* at = std::memchr(p + from, c, size_t(n - from));
    return at ? static_cast<const char*>(at) - p : n;
}
qsizetype nextOf(const QChar* p, qsizetype n, qsizetype from, char c) {
    const qsizetype at = QStringView(p, n).indexOf(QLatin1Char(c), from);
    return at < 0 ? n : at;
}

// Calls line(start, length) for each line of p[0, n): lines end at CR, LF or CR LF. The next CR
// and the next LF are each searched once past the last, so a text of one kind of line end is
// not read again for the other.
template <typename Char, typename Line>
void forEachLine(const Char* p, qsizetype n, Line line) {
    qsizetype cr = -1, lf = -1;
    for (qsizetype start = 0; start < n;) {
        if (cr < start)
            cr = nextOf(p, n, start, '\r');
        if (lf < start)
            lf = nextOf(p, n, start, '\n');
        qsizetype end = qMin(cr, lf);
        line(start, end - start);
        if (end + 1 < n && end == cr && end + 1 == lf)
            ++end;
        start = end + 1;
    }
}

bool isBlankLine(const QString& line) {
    for (QChar c : line)
        if (!isBlank(c))
            return false;
    return true;
}

}  // namespace

bool QvMessageText::namesUtf8(QStringView charset) {
    return charset.contains(u"UTF-8", Qt::CaseInsensitive) || charset.contains(u"UTF8", Qt::CaseInsensitive);
}

QStringList QvMessageText::split(const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype size = bytes.size();
    if (size >= 3 && quint8(data[0]) == 0xEF && quint8(data[1]) == 0xBB && quint8(data[2]) == 0xBF) {
        data += 3;
        size -= 3;
    }
    QStringList lines;
    if (headerNamesUtf8(data, size)) {
        // Decoded as a whole: an invalid sequence cut by a line end decodes as it did.
        const QString text = QString::fromUtf8(QByteArrayView(data, size));
        forEachLine(text.constData(), text.size(), [&](qsizetype start, qsizetype length) {
            lines << text.mid(start, length);
        });
    } else {
        // A Latin-1 byte is one character: each line is decoded on its own, in one pass.
        forEachLine(data, size, [&](qsizetype start, qsizetype length) {
            lines << QString::fromLatin1(QByteArrayView(data + start, length));
        });
    }
    while (!lines.isEmpty() && isBlankLine(lines.last()))
        lines.removeLast();
    return lines;
}

bool QvMessageText::isXml(QStringView firstLine) { return firstLine.contains(u"<?xml version"); }

QStringList QvMessageText::messageLines(const QByteArray& bytes) {
    QStringList lines = split(bytes);
    if (!isXml(lines.value(0)))
        return lines;
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
}

void QvMessageText::removeBlankLines(QStringList& lines) {
    for (QString& line : lines)
        line = QvText::trim(line);
    lines.removeAll(QString());
}
