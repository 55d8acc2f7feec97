#pragma once
// The binary form format that diagrams are stored in: "TPF0", then one component (class, name,
// properties, owned components, recursively). Values keep their kind, so a stream read and written
// again keeps what this program does not interpret.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

struct QvFormProperty;

struct QvFormValue {
    enum Kind : quint8 {
        Null = 0, List = 1, Int8 = 2, Int16 = 3, Int32 = 4, Extended = 5, String = 6, Ident = 7, False = 8,
        True = 9, Binary = 10, Set = 11, LString = 12, Nil = 13, Collection = 14, Single = 15, Currency = 16,
        Date = 17, WString = 18, Int64 = 19, Utf8String = 20
    };
    // One item of a collection: an optional index, then its properties.
    struct Item {
        std::optional<qint64> index;
        std::vector<QvFormProperty> properties;
    };

    Kind kind = Nil;
    qint64 integer = 0;  // the integer kinds
    QString text;  // strings and identifiers
    QByteArray bytes;  // binary data; the raw bytes of the real, currency and date kinds
    QStringList set;
    std::vector<QvFormValue> list;
    std::vector<Item> items;

    // Values as the writer stores them: the smallest integer kind, the shortest string kind.
    static QvFormValue ofInt(qint64 value);
    static QvFormValue ofString(const QString& value);
    static QvFormValue ofIdent(const QString& value);
    static QvFormValue ofBool(bool value);
    static QvFormValue ofBinary(const QByteArray& value);
    static QvFormValue ofSet(const QStringList& value);

    bool isInteger() const { return kind == Int8 || kind == Int16 || kind == Int32 || kind == Int64; }
    bool isString() const { return kind == String || kind == LString || kind == WString || kind == Utf8String; }
    bool isBool() const { return kind == False || kind == True; }
};

struct QvFormProperty {
    QString name;  // dotted for nested objects: "Font.Name"
    QvFormValue value;
};

struct QvFormComponent {
    QString className;
    QString name;
    quint8 flags = 0;  // the 0xF0 prefix's low bits
    std::optional<qint64> childPos;  // with flag 2
    std::vector<QvFormProperty> properties;
    std::vector<QvFormComponent> children;

    const QvFormValue* find(const QString& property) const;
};

namespace QvFormStream {

constexpr int kMaxDepth = 32;  // nesting of components, lists and collections

// The component a stream holds. Throws QvFormatError with the reason: a bad signature, a length
// past the end, an unknown value kind or nesting beyond kMaxDepth.
QvFormComponent read(const QByteArray& bytes);
QByteArray write(const QvFormComponent& root);

}  // namespace QvFormStream
