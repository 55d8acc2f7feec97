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

// The data of one node of a parsed message. Its texts are views into what the parse tree keeps
// (the message's lines, and the few values whose escape sequences were resolved); a QString is
// made only when asked for, and value, raw value and display text are one text when they agree.
// The parser makes records in the parse tree's arena: they live exactly as long as the tree.
struct TCapResults : QvNodeData {
    // What the node carrying the record is; its text follows from it.
    enum class Kind : quint8 { Segment, Field, Component, Subcomponent, Value };

    static constexpr quint8 kDataFamily = 'R';
    quint8 dataFamily() const final { return kDataFamily; }
    // The record of a node; null for a node without one.
    static const TCapResults* Of(const QvTreeNode* node) {
        return node && node->dataFamily() == kDataFamily ? static_cast<const TCapResults*>(node->data()) : nullptr;
    }

    QString Value() const { return ValueView().toString(); }     // escape sequences resolved
    QString RawValue() const { return RawView().toString(); }    // escape sequences as written
    QString DisplayText() const;                                 // the value, or a marker when it is too long to show
    QString FieldNumber() const { return fieldNumber_ < 0 ? QString() : QString::number(fieldNumber_); }  // field-level nodes only
    int FieldNumberValue() const { return fieldNumber_; }  // -1 for none
    QStringView ValueView() const { return ownDisplay_ ? QStringView() : QStringView(value_, valueSize_); }
    QStringView RawView() const { return ownDisplay_ ? QStringView() : QStringView(raw_, rawSize_); }
    QStringView DisplayView() const;
    // Laid out so that a record takes 48 bytes: a parse tree has two for every value.
    int Number = 0;
    int RepetitionNumber = 0;
    bool IsRepetition = false;
    Kind NodeKind = Kind::Value;

    // ---- set by the parser; the views must outlive the record ----
    void SetTexts(QStringView value, QStringView raw) {
        value_ = value.data();
        valueSize_ = qint32(value.size());
        raw_ = raw.data();
        rawSize_ = qint32(raw.size());
        ownDisplay_ = false;
    }
    // Shows the marker of a value too long to show.
    void SetLongMarker(bool on) { longMarker_ = on; }
    // Shows this text instead of a value: the record then has no value (MSH-1's node shows the
    // field separator and holds no value).
    void SetDisplay(QStringView display) {
        SetTexts(display, {});
        ownDisplay_ = true;
    }
    void SetFieldNumber(int number) { fieldNumber_ = number; }

private:
    bool longMarker_ = false;
    bool ownDisplay_ = false;
    qint32 valueSize_ = 0;  // 32 bits: a line of 2^31 characters would be a 4 GB message (frames stop at 16 MiB)
    qint32 rawSize_ = 0;
    int fieldNumber_ = -1;
    const QChar* value_ = nullptr;
    const QChar* raw_ = nullptr;
};
