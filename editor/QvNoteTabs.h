#pragma once
// The notebook's tab lists: entries "property name=caption", the tab named after the note property
// it edits. The element list comes from the working copy of DocSetList; a notebook opened for one
// kind takes that kind's entry from the fixed list; the header has its own list. Internal review
// notes are offered when the working list names "IntRevNote".

#include <QString>
#include <QStringList>

namespace QvNoteTabs {

QStringList fromDocSetList(const QString& docSetList);
bool internalReviewAllowed(const QStringList& entries);
QStringList fixedElementList(bool internalReview);
QStringList headerList(bool internalReview);
// The entry of that name (names compare without case); empty when none.
QString entryNamed(const QStringList& entries, const QString& name);
QStringList names(const QStringList& entries);
// The list without the entry of that name.
QStringList without(const QStringList& entries, const QString& name);

}  // namespace QvNoteTabs
