#pragma once
// Reading the HL7 v2 definitions kept as text under data/hl7 (segments, data types, code tables),
// shared by the library builder and the tests that check the built libraries against the text.

#include "model/element/TMsgElement.h"

#include <QList>
#include <QString>

struct QvHl7Field {
    QString name;
    int sequence = 0;
    QString dataType;
    int length = 0;  // 0 when unknown
    QString usage;   // R, O, C, B or W
    int maxRepetitions = 1;  // 1 not repeating, 0 unbounded
    QString table;   // 4 digits or empty
};

struct QvHl7Segment {
    QString name;
    QString description;
    QList<QvHl7Field> fields;
};

struct QvHl7Component {
    int sequence = 0;
    QString name;
    QString dataType;
    int length = 0;
    QString usage;
    QString table;
};

struct QvHl7DataType {
    QString name;
    QString description;
    QList<QvHl7Component> components;
};

struct QvHl7VersionData {
    QList<QvHl7Segment> segments;
    QList<QvHl7DataType> dataTypes;
    const QvHl7DataType* dataType(const QString& name) const;
    bool isComposite(const QString& name) const;
    const QvHl7Segment* segment(const QString& name) const;
};

struct QvHl7Table {
    QString id;
    QString name;
    bool user = false;
    QList<std::pair<QString, QString>> values;  // code, description
};

namespace QvHl7Data {

// Reads segments.txt and datatypes.txt of a version folder; throws QvFormatError naming the file
// and line of a malformed line.
QvHl7VersionData readVersion(const QString& folder);
QList<QvHl7Table> readTables(const QString& path);

// R, O, C, B, W to the element usage; anything else is optional.
TMEOption usageOf(const QString& code);
// The value pattern shipped for a primitive data type; empty to keep the library's default.
QString primitivePattern(const QString& dataType);

}  // namespace QvHl7Data
