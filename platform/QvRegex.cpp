#include "platform/QvRegex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <QHash>
#include <QMutex>

#include <list>

namespace {

// Bounds of one match attempt: far above what real patterns need on real values.
constexpr uint32_t kMatchLimit = 5'000'000;
constexpr uint32_t kDepthLimit = 100'000;
constexpr int kCacheSize = 256;

}  // namespace

struct QvRegex::Compiled {
    pcre2_code* code = nullptr;
    uint32_t pairs = 1;  // the whole match and each capture group
    bool jit = false;    // compiled to machine code: a plain match goes to it directly
    ~Compiled() { pcre2_code_free(code); }
};

namespace {

struct CacheKey {
    QString pattern;
    bool caseless;
    bool unicodeClasses;
    bool operator==(const CacheKey& o) const {
        return caseless == o.caseless && unicodeClasses == o.unicodeClasses && pattern == o.pattern;
    }
};
size_t qHash(const CacheKey& k, size_t seed = 0) {
    return ::qHash(k.pattern, seed) ^ size_t(k.caseless) ^ (size_t(k.unicodeClasses) << 1);
}

// Least recently used patterns are dropped first; entries are shared with the objects using them.
class PatternCache {
public:
    std::shared_ptr<const QvRegex::Compiled> get(const CacheKey& key, QString& error) {
        QMutexLocker lock(&mutex_);
        if (auto it = map_.find(key); it != map_.end()) {
            order_.splice(order_.begin(), order_, it.value());
            return it.value()->second;
        }
        auto compiled = compile(key, error);
        if (!compiled)
            return nullptr;
        order_.emplace_front(key, compiled);
        map_.insert(key, order_.begin());
        if (order_.size() > kCacheSize) {
            map_.remove(order_.back().first);
            order_.pop_back();
        }
        return compiled;
    }

private:
    static std::shared_ptr<const QvRegex::Compiled> compile(const CacheKey& key, QString& error) {
        const QByteArray utf8 = key.pattern.toUtf8();
        int code = 0;
        PCRE2_SIZE offset = 0;
        const uint32_t options =
            PCRE2_UTF | (key.caseless ? PCRE2_CASELESS : 0) | (key.unicodeClasses ? PCRE2_UCP : 0);
        pcre2_code* re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(utf8.constData()), PCRE2_SIZE(utf8.size()),
                                       options, &code, &offset, nullptr);
        if (!re) {
            PCRE2_UCHAR buffer[256];
            pcre2_get_error_message(code, buffer, sizeof buffer);
            error = QStringLiteral("%1 at position %2 of the pattern \"%3\"")
                        .arg(QString::fromUtf8(reinterpret_cast<const char*>(buffer)))
                        .arg(QString::fromUtf8(utf8.left(qsizetype(offset))).size())
                        .arg(key.pattern.left(80));
            return nullptr;
        }
        // Optional: falls back to the interpreter.
        const bool jit = pcre2_jit_compile(re, PCRE2_JIT_COMPLETE) == 0;
        auto compiled = std::make_shared<QvRegex::Compiled>();
        compiled->code = re;
        compiled->jit = jit;
        uint32_t groups = 0;
        pcre2_pattern_info(re, PCRE2_INFO_CAPTURECOUNT, &groups);
        compiled->pairs = groups + 1;
        return compiled;
    }

    QMutex mutex_;
    std::list<std::pair<CacheKey, std::shared_ptr<const QvRegex::Compiled>>> order_;
    QHash<CacheKey, decltype(order_)::iterator> map_;
};

PatternCache& cache() {
    static PatternCache instance;
    return instance;
}

// Pairs of the match data every thread keeps: a pattern with more groups gets data of its own.
constexpr uint32_t kSharedPairs = 32;

// A match made per value must not cost an allocation: the context and the match data are made
// once per thread.
struct MatchResources {
    pcre2_match_context* context;
    pcre2_match_data* data;
    MatchResources() {
        context = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(context, kMatchLimit);
        pcre2_set_depth_limit(context, kDepthLimit);
        data = pcre2_match_data_create(kSharedPairs, nullptr);
    }
    ~MatchResources() {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
    }
};

MatchResources& matchResources() {
    thread_local MatchResources resources;
    return resources;
}

}  // namespace

bool QvRegex::compile(const QString& pattern, bool caseless, bool unicodeClasses) {
    pattern_ = pattern;
    error_.clear();
    ovector_.clear();
    shortAnswers_.clear();
    code_ = cache().get({pattern, caseless, unicodeClasses}, error_);
    return code_ != nullptr;
}

void QvRegex::setSubject(const QString& subject) {
    if (!subjectInPlace_ && (subject.isSharedWith(subject_) || subject == subject_))
        return;
    subject_ = subject;
    subjectInPlace_ = false;
    narrow(subject);
}

// Values are nearly always ASCII: narrowed into the buffer the last subject left.
void QvRegex::narrow(QStringView subject) {
    byteToChar_.clear();
    const qsizetype n = subject.size();
    const char16_t* from = subject.utf16();
    subjectUtf8_.resize(n);
    char* to = subjectUtf8_.data();
    for (qsizetype k = 0; k < n; ++k) {
        if (from[k] >= 0x80) {
            subjectUtf8_ = subject.toUtf8();
            return;
        }
        to[k] = char(from[k]);
    }
}

qsizetype QvRegex::toChar(qsizetype byteOffset) const {
    if (byteOffset < 0)
        return -1;
    if (subjectUtf8_.size() == subject_.size())
        return byteOffset;  // plain ASCII: bytes and characters line up
    auto& map = const_cast<std::vector<qsizetype>&>(byteToChar_);
    if (map.empty()) {
        map.resize(size_t(subjectUtf8_.size()) + 1);
        qsizetype ch = 0;
        for (qsizetype b = 0; b < subjectUtf8_.size(); ++b) {
            map[size_t(b)] = ch;
            const auto c = quint8(subjectUtf8_.at(b));
            if ((c & 0xC0) != 0x80)               // a lead byte starts a code point,
                ch += (c >= 0xF0) ? 2 : 1;        // which is a surrogate pair in QString above U+FFFF
        }
        map[size_t(subjectUtf8_.size())] = subject_.size();
    }
    return map[size_t(std::min<qsizetype>(byteOffset, subjectUtf8_.size()))];
}

qsizetype QvRegex::toByte(qsizetype charIndex) const {
    if (subjectUtf8_.size() == subject_.size())
        return charIndex;
    return subject_.left(charIndex).toUtf8().size();
}

bool QvRegex::match(const QString& subject, qsizetype start) { return matchWith(subject, start, 0); }

bool QvRegex::exactMatch(const QString& subject) {
    return matchWith(subject, 0, PCRE2_ANCHORED | PCRE2_ENDANCHORED);
}

namespace {

constexpr size_t kShortAnswers = 64;

// The key of a subject of one to seven ASCII characters; 0 for any other.
quint64 shortKey(QStringView subject) {
    const qsizetype n = subject.size();
    if (n < 1 || n > 7)
        return 0;
    quint64 key = quint64(n) << 56;
    for (qsizetype k = 0; k < n; ++k) {
        const char16_t c = subject.utf16()[k];
        if (c >= 0x80)
            return 0;
        key |= quint64(c) << (8 * k);
    }
    return key;
}

}  // namespace

bool QvRegex::matchInPlace(QStringView subject) {
    limitHit_ = false;
    ovector_.clear();
    if (!code_)
        return false;
    const quint64 key = shortKey(subject);
    ShortAnswer* slot = nullptr;
    if (key) {
        if (shortAnswers_.empty())
            shortAnswers_.resize(kShortAnswers);
        slot = &shortAnswers_[(key * 0x9E3779B97F4A7C15ull) >> 58];
        if (slot->key == key) {
            limitHit_ = slot->limitHit;
            return slot->matched;
        }
    }
    subject_.clear();
    subjectInPlace_ = true;
    narrow(subject);
    const bool matched = run(0, 0, false);
    if (slot)
        *slot = {key, matched, limitHit_};
    return matched;
}

bool QvRegex::matchWith(const QString& subject, qsizetype start, quint32 options) {
    limitHit_ = false;
    ovector_.clear();
    if (!code_)
        return false;
    setSubject(subject);
    const qsizetype byteStart = toByte(start);
    if (byteStart > subjectUtf8_.size())
        return false;
    return run(byteStart, options, true);
}

bool QvRegex::run(qsizetype byteStart, quint32 options, bool keepCaptures) {
    MatchResources& resources = matchResources();
    const uint32_t pairs = code_->pairs;
    pcre2_match_data* own = pairs > kSharedPairs ? pcre2_match_data_create_from_pattern(code_->code, nullptr) : nullptr;
    pcre2_match_data* data = own ? own : resources.data;
    const auto subject = reinterpret_cast<PCRE2_SPTR>(subjectUtf8_.constData());
    const auto length = PCRE2_SIZE(subjectUtf8_.size());
    // The subject is always valid UTF-8 (narrowed ASCII or Qt's encoding), so the general entry's
    // check of it on every match is skipped where the machine code can take the match alone; the
    // anchoring options need the general entry.
    const int rc = code_->jit && options == 0
                       ? pcre2_jit_match(code_->code, subject, length, PCRE2_SIZE(byteStart), 0, data, resources.context)
                       : pcre2_match(code_->code, subject, length, PCRE2_SIZE(byteStart), options, data, resources.context);
    if (rc > 0 && keepCaptures) {
        // Groups that took no part in the match read as unset, whatever an earlier match left.
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
        ovector_.resize(size_t(pairs) * 2);
        for (uint32_t i = 0; i < pairs * 2; ++i)
            ovector_[i] = i >= uint32_t(rc) * 2 || ov[i] == PCRE2_UNSET ? -1 : qsizetype(ov[i]);
    } else if (rc <= 0 && rc != PCRE2_ERROR_NOMATCH) {
        limitHit_ = true;
    }
    if (own)
        pcre2_match_data_free(own);
    return rc > 0;
}

int QvRegex::captureCount() const {
    if (!code_)
        return 0;
    uint32_t n = 0;
    pcre2_pattern_info(code_->code, PCRE2_INFO_CAPTURECOUNT, &n);
    return int(n);
}

qsizetype QvRegex::capturedStart(int i) const {
    if (i < 0 || size_t(i) * 2 + 1 >= ovector_.size() || ovector_[size_t(i) * 2] < 0)
        return -1;
    return toChar(ovector_[size_t(i) * 2]);
}

qsizetype QvRegex::capturedLength(int i) const {
    if (i < 0 || size_t(i) * 2 + 1 >= ovector_.size() || ovector_[size_t(i) * 2] < 0)
        return 0;
    return toChar(ovector_[size_t(i) * 2 + 1]) - toChar(ovector_[size_t(i) * 2]);
}

QString QvRegex::captured(int i) const {
    const qsizetype s = capturedStart(i);
    return s < 0 ? QString() : subject_.mid(s, capturedLength(i));
}

namespace {

// Expands $n and ${n} in a replacement with the captures of re's last match.
QString expand(const QString& replacement, const QvRegex& re) {
    QString out;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement.at(i);
        if (c == u'$' && i + 1 < replacement.size()) {
            if (replacement.at(i + 1).isDigit()) {
                out += re.captured(replacement.at(i + 1).digitValue());
                ++i;
                continue;
            }
            if (replacement.at(i + 1) == u'{') {
                const qsizetype close = replacement.indexOf(u'}', i + 2);
                bool ok = false;
                const int n = close > 0 ? replacement.mid(i + 2, close - i - 2).toInt(&ok) : 0;
                if (ok) {
                    out += re.captured(n);
                    i = close;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}

}  // namespace

QString QvRegex::replaceAll(const QString& subject, const QString& replacement) {
    QString out;
    qsizetype from = 0, copied = 0;
    while (from <= subject.size() && match(subject, from)) {
        const qsizetype s = capturedStart(), n = capturedLength();
        out += QStringView(subject).mid(copied, s - copied);
        out += expand(replacement, *this);
        copied = s + n;
        from = s + n;
        if (n == 0) {  // an empty match moves on by one character
            if (s < subject.size())
                out += subject.at(s);
            copied = ++from;
        }
    }
    out += QStringView(subject).mid(copied);
    return out;
}
