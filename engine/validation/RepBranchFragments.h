#pragma once
// The instance side of repetition branch checks: one repetition of a message's group, segment or
// field written as a small XML document whose element names are those of the branch schemas, so
// that a repetition of a branch's structure is valid against that branch's schema.

#include <QStringList>

class QvTreeNode;

// The segments of the group's repetition that starts at firstSegment, matched in order against
// the groups and segments below profileGroup, each matched node with its enclosing groups: "<" the
// group's name ">", the matched nodes ("<ORC/>", groups opened and closed), "</" name ">". The
// matching stops at the next instance segment named as firstSegment (the next repetition) and at
// the first segment the rest of the group does not hold. Works in the scratch tree of the calling
// thread's engine context.
QStringList GroupInstanceXml(const QvTreeNode* profileGroup, const QvTreeNode* firstSegment);
// "<PID>", the segment's fields as "<PID.3>", components "<PID.3.1>", a leaf field wrapped as
// component ".1" and subcomponent ".1.1", "</PID>". Values come from the parse records, escaped.
QStringList SegmentInstanceXml(const QvTreeNode* segment);
// The same for one field occurrence, its repetition number dropped ("<PID.3>" for 3(2)).
QStringList FieldInstanceXml(const QvTreeNode* field);
