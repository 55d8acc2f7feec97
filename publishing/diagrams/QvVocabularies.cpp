/*
 * Builds the lists that shape captions bind to from a diagram header and a message header, then
 * resolves a binding code to text. load appends "name=value" lines per kind. Profile, annotation
 * and message-header lines are skipped when the list already holds that name, but actor and
 * comma-kind lines are appended every time. boundCaption reads those lists and, for local
 * bindings, adds the key to the caller's vocabulary.
 */
#include "publishing/diagrams/QvVocabularies.h"

#include "platform/QvText.h"

namespace {

const QStringList kProfileKeys = QStringLiteral(
    "fSpecName,fOrgName,fVersion,fStatus,fMsgType,fEventType,fOrderControl,fEventDesc,fMsgStruct,fConformanceType,"
    "fAccAck,fAppAck,fMsgAckMode,fMSgSTType,fSpecVersion,fQueryStatus,fQueryMode,fQryAssocSpec,fHL7OID,fRole")
                                     .split(u',');
const QStringList kAnnotationKeys =
    QStringLiteral("fLocalUsage,fImpNote,fDesignNote,fReviewNote,fOtherNote").split(u',');
const QString kActors = QStringLiteral("fActors");
// The header keys of the comma-text kinds, as the header writes them.
const struct {
    QvVocabularies::Kind kind;
    const char* key;
} kCommaKinds[] = {{QvVocabularies::PreCondition, "fPreConds"},
                   {QvVocabularies::PostCondition, "fPostConds"},
                   {QvVocabularies::EventFlow, "fFlows"},
                   {QvVocabularies::Derived, "fDerivEvents"}};

QString name(const QString& line) { return line.section(u'=', 0, 0); }
// A line without "=" has its whole text as name and an empty value; "a=b=c" gives name "a" and
// value "b=c".
QString value(const QString& line) { return line.contains(u'=') ? line.section(u'=', 1) : QString(); }

int indexOfName(const QStringList& lines, const QString& key) {
    // Names match case-insensitively and the first match wins, so "FSPECNAME=x" hides a later
    // "fSpecName".
    for (int i = 0; i < lines.size(); ++i)
        if (name(lines[i]).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString headerValue(const QStringList& header, const QString& key) {
    const int i = indexOfName(header, key);
    return i < 0 ? QString() : value(header[i]);
}

QString unquoted(QString text) { return text.remove(u'"'); }

void addKeyed(QStringList& list, const QStringList& header, const QStringList& keys) {
    // Keys with an empty header value are skipped.
    for (const QString& key : keys)
        if (!headerValue(header, key).isEmpty() && indexOfName(list, key) < 0)
            list.append(key + u'=' + headerValue(header, key));
}

}  // namespace

const QStringList& QvVocabularies::titles() {
    static const QStringList names{"Profile",        "MSH",          "Table",         "Custom",
                                   "Local",          "Annotations",  "Actors",        "Event Flows",
                                   "Preconditions",  "PostConditions", "Derived Events"};
    return names;
}

void QvVocabularies::load(const QStringList& header, const QStringList& messageHeader) {
    addKeyed(lists[Profile], header, kProfileKeys);
    addKeyed(lists[Annotation], header, kAnnotationKeys);
    for (const QString& line : messageHeader)
        if (!value(line).isEmpty() && indexOfName(lists[Msh], name(line)) < 0)
            lists[Msh].append(line);
    const QStringList actors = QvText::fromCommaText(headerValue(header, kActors));
    for (int i = 0; i < actors.size(); ++i) {
        // An item "A=1" gives fActors0=A. An item without "=" still takes its number but with an
        // empty name, such as fActors1=.
        const QString item = actors[i].contains(u'=') ? name(actors[i]) : QString();
        lists[Actors].append(kActors + QString::number(i) + u'=' + unquoted(item));
    }
    for (const auto& k : kCommaKinds) {
        const QString key = QString::fromLatin1(k.key);
        for (const QString& item : QvText::fromCommaText(headerValue(header, key)))
            lists[k.kind].append(unquoted(key + name(item) + u'=' + value(item)));
    }
}

std::optional<QString> QvVocabularies::boundCaption(const QString& binding, QStringList& localVocabulary) const {
    static const QString letters = QStringLiteral("PMNAFRODC");
    static const Kind kinds[] = {Profile, Msh, Annotation, Actors, EventFlow, PreCondition, PostCondition, Derived, Custom};
    if (binding.isEmpty())
        return std::nullopt;
    const QString key = binding.mid(1);
    const QString marked = QStringLiteral("-+-") + key + QStringLiteral("-+-");
    // The first letter picks the list and the rest is the key. "L" adds the key with an empty
    // value to the caller's local vocabulary, once, and returns the marked form "-+-key-+-".
    if (binding[0] == u'L') {
        if (indexOfName(localVocabulary, key) < 0)
            localVocabulary.append(key + u'=');
        return marked;
    }
    // Letters map by position onto kinds, so "P" is Profile and "C" is Custom. An unknown letter
    // gives nullopt, while a known letter with a missing key gives the marked form, so callers can
    // tell the two apart.
    const int letter = letters.indexOf(binding[0]);
    if (letter < 0)
        return std::nullopt;
    const QStringList& list = lists[kinds[letter]];
    const int i = indexOfName(list, key);
    return i < 0 ? marked : value(list[i]);
}
