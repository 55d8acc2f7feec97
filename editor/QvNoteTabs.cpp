/*
 * Builds and queries the notebook's tab lists, whose entries read "name=caption". The element list
 * is parsed from DocSetList. The fixed element and header lists are optionally headed by the
 * internal review tab. Lookups and filters match the part before the first "=" without regard to
 * case.
 */
#include "editor/QvNoteTabs.h"

#include "platform/QvText.h"

namespace QvNoteTabs {

namespace {

const QString kIntRev = QStringLiteral("IntRevNote=Internal Rev");

// section(u'=', 0, 0) takes the text up to the first "=", so an entry without "=" is its own name.
QString nameOf(const QString& entry) { return entry.section(u'=', 0, 0); }

QStringList withIntRev(QStringList list, bool internalReview) {
    // The internal review tab goes first, ahead of the fixed entries.
    if (internalReview)
        list.prepend(kIntRev);
    return list;
}

}  // namespace

QStringList fromDocSetList(const QString& docSetList) {
    // An empty DocSetList yields no entries; removeAll then drops any empty items the comma text
    // yields.
    QStringList entries = docSetList.isEmpty() ? QStringList() : QvText::fromCommaText(docSetList);
    entries.removeAll(QString());
    return entries;
}

bool internalReviewAllowed(const QStringList& entries) {
    // This matches an entry named IntRevNote in any letter case.
    return !entryNamed(entries, QStringLiteral("intrevnote")).isEmpty();
}

QStringList fixedElementList(bool internalReview) {
    return withIntRev(QvText::fromCommaText(QStringLiteral(
                          "HL7Usage=Local,UsageNote=Implementation,Predicate=Predicate,DesignNote=Design,"
                          "OtherNote=Other,Regex=Regex,ReviewNote=Review,LongDescription=Description,"
                          "MessageNote=Messaage")),
                      internalReview);
}

QStringList headerList(bool internalReview) {
    return withIntRev(QvText::fromCommaText(QStringLiteral("ImplementationNote=Implementation,ReviewNote=Review,"
                                                           "LocalUsage=Local,DesignNote=Design,OtherNote=Other,"
                                                           "MessageNote=Message")),
                      internalReview);
}

QString entryNamed(const QStringList& entries, const QString& name) {
    for (const QString& entry : entries)
        if (nameOf(entry).compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return {};
}

QStringList names(const QStringList& entries) {
    QStringList out;
    for (const QString& entry : entries)
        out << nameOf(entry);
    return out;
}

QStringList without(const QStringList& entries, const QString& name) {
    QStringList out;
    for (const QString& entry : entries)
        if (nameOf(entry).compare(name, Qt::CaseInsensitive) != 0)
            out << entry;
    return out;
}

}  // namespace QvNoteTabs
