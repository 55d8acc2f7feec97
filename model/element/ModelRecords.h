#pragma once
// Small records other parts create and pass around: the error location of an ERR segment built
// from a profile element, a name/value pair, and the data of one node of a parsed message.

#include "platform/QvTree.h"

#include <QString>
#include <QStringList>

class TMsgElement;

// The parts of an HL7 error location (the components of ERR-2) for one profile element.
class THL7ERRID {
public:
    // path: the finding's path; its text between the first "][" and the next "]" is the
    // segment's occurrence number.
    THL7ERRID(const QString& path, TMsgElement* element);

    QString SegmentID;
    QString SegmentSequence;   // "0" when not known
    QString FieldPosition;
    QString FieldRepetition;   // empty for the first occurrence
    QString ComponentNumber;   // empty when 0
    QString SubComponentNumber;
    TMsgElement* Element;      // not owned
};

class TNameValuePair {
public:
    TNameValuePair() = default;
    TNameValuePair(QString name, QString value) : Name(std::move(name)), Value(std::move(value)) {}

    QString Name;
    QString Value;

    QString GetText() const { return GetTextSep(QString()); }
    QString GetTextSep(const QString& separator) const;  // "=" when the separator is empty
    void SetText(const QString& text) { SetTextSep(text, QStringLiteral("=")); }
    // Name and Value become the first and second pieces of the text at the separator.
    void SetTextSep(const QString& text, const QString& separator);

    // Writes each pair's text as a line of a text file (CR LF); false when it cannot be written.
    static bool SaveListToFile(const QList<TNameValuePair>& pairs, const QString& path);
    static void AddValues(const QList<TNameValuePair>& pairs, QStringList& target);
};

// The pair of profile node and instance node a validation finding points at; either may be
// absent, and both read null once their node is removed.
struct TMsgValidationNodePair {
    QvNodeRef ProfileNode;
    QvNodeRef InstanceNode;
};

// The data of one node of a parsed message; parse trees own their records.
struct TCapResults : QvNodeData {
    QString Value;         // escape sequences resolved
    QString RawValue;      // escape sequences as written
    QString DisplayText;   // the value, or a marker when it is too long to show
    int Number = 0;
    bool IsRepetition = false;
    QString FieldNumber;   // field-level nodes only
    int RepetitionNumber = 0;

    void Assign(const TCapResults& other) { *this = other; }
};
