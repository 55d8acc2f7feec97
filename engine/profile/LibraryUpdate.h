#pragma once
// An element brought up to date with its library definition, or the changes that would do so
// reported: the profile checks against the segment and data type libraries use it.
//
// The library update never fails by itself: a data type change that cannot be made is reported
// in its text. Attribute names of the property list match the stream keys without case and
// without their leading "f" ("Datatype" selects "fDataType"). Used on one thread, like the tree.

#include <QString>
#include <QStringList>

class QvTree;
class QvTreeNode;
class TMsgElement;

// mode 0 takes every library value, 1 the library values that are set (neither empty nor "0"),
// 2 only those the element lacks. proposeOnly reports without changing; report (optional) gets
// one line per change; properties (optional) limits the keys. A field element's value-source keys
// are updated as well. A data type change rebuilds the field's components from dataTypeLibrary
// through workTree (which is emptied, and left empty) and moves the element to the new node: the
// old node and its component elements are deleted, never the element. Returns the element's
// tree node afterwards.
QvTreeNode* UpdateFromLibrary(TMsgElement& element, int mode, TMsgElement& libraryElement, const QString& dataTypeLibrary,
                              QvTree* workTree, bool proposeOnly, QStringList* report, const QStringList* properties);
