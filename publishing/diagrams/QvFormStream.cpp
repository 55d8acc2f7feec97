/*
 * Reads and writes the binary form format: a "TPF0" signature followed by one root component. Each
 * component is an optional flags byte, class and name short strings, a zero-terminated property
 * list, and zero-terminated child components. Reader walks a byte buffer with a cursor and checks
 * every length against what is left. It throws QvFormatError through fail on a shortfall, an
 * unknown value kind or nesting past kMaxDepth. Writer appends the same structures to its out
 * buffer in the order Reader expects them, and the QvFormValue factories choose the kind each
 * value is stored as.
 */
#include "publishing/diagrams/QvFormStream.h"

#include "platform/QvError.h"
#include "platform/QvText.h"

#include <QtEndian>

#include <limits>

namespace {

const QByteArray kSignature = QByteArrayLiteral("TPF0");

[[noreturn]] void fail(const QString& reason) { throw QvFormatError(reason); }

class Reader {
public:
    explicit Reader(QByteArray bytes) : bytes_(std::move(bytes)) {}

    // A leading byte whose high nibble is F is a flags byte, not the class name's length byte. The
    // flag with value 2 means a child-position integer follows it. Children follow the properties
    // until a zero byte, which is then consumed.
    QvFormComponent component(int depth) {
        enter(depth);
        QvFormComponent c;
        if ((peek() & 0xF0) == 0xF0) {
            c.flags = byte() & 0x0F;
            if (c.flags & 2)
                c.childPos = integer(value(depth));
        }
        c.className = shortString();
        c.name = shortString();
        c.properties = properties(depth);
        while (peek() != 0)
            c.children.push_back(component(depth + 1));
        byte();
        return c;
    }

    bool atEnd() const { return pos_ == bytes_.size(); }

private:
    // Both component and value call this, so nested lists, collections and children all count
    // towards kMaxDepth.
    void enter(int depth) const {
        if (depth > QvFormStream::kMaxDepth)
            fail(QStringLiteral("nesting deeper than %1 levels").arg(QvFormStream::kMaxDepth));
    }
    // Comparing count with the bytes left avoids computing pos_ + count, so a large 32-bit length
    // cannot overflow the test. A negative count also fails.
    void need(qint64 count) const {
        if (count < 0 || count > bytes_.size() - pos_)
            fail(QStringLiteral("%1 bytes wanted at offset %2, %3 left").arg(count).arg(pos_).arg(bytes_.size() - pos_));
    }
    quint8 peek() const {
        need(1);
        return quint8(bytes_[pos_]);
    }
    quint8 byte() {
        const quint8 b = peek();
        ++pos_;
        return b;
    }
    // Returns a copy of the next count bytes and advances; when fewer remain it fails without
    // moving the cursor.
    QByteArray take(qint64 count) {
        need(count);
        const QByteArray part = bytes_.mid(pos_, count);
        pos_ += count;
        return part;
    }
    template <typename T>
    T number() {
        const QByteArray raw = take(sizeof(T));
        return qFromLittleEndian<T>(raw.constData());
    }
    qint64 length32() { return qint64(number<quint32>()); }
    // A length byte of 0 to 255, then that many Windows-1252 bytes.
    QString shortString() { return QvText::fromWin1252(take(byte())); }

    // Reads name-value pairs until a zero byte. A property cannot have an empty name, because its
    // zero length byte would end the list.
    std::vector<QvFormProperty> properties(int depth) {
        std::vector<QvFormProperty> list;
        while (peek() != 0) {
            QvFormProperty p;
            p.name = shortString();
            p.value = value(depth);
            list.push_back(std::move(p));
        }
        byte();
        return list;
    }

    // Accepts only integer kinds; child positions and collection indices go through here.
    static qint64 integer(const QvFormValue& v) {
        if (!v.isInteger())
            fail(QStringLiteral("an integer expected, value kind %1 found").arg(int(v.kind)));
        return v.integer;
    }

    QvFormValue value(int depth) {
        enter(depth);
        QvFormValue v;
        // The raw byte is cast to the enum, so a byte that is no known kind reaches the default
        // case and fails.
        v.kind = QvFormValue::Kind(byte());
        switch (v.kind) {
        case QvFormValue::Null: case QvFormValue::False: case QvFormValue::True: case QvFormValue::Nil: break;
        // Items run until a zero byte, and each nested item is one level deeper.
        case QvFormValue::List:
            while (peek() != 0)
                v.list.push_back(value(depth + 1));
            byte();
            break;
        case QvFormValue::Int8: v.integer = number<qint8>(); break;
        case QvFormValue::Int16: v.integer = number<qint16>(); break;
        case QvFormValue::Int32: v.integer = number<qint32>(); break;
        case QvFormValue::Int64: v.integer = number<qint64>(); break;
        case QvFormValue::Extended: v.bytes = take(10); break;
        case QvFormValue::Single: v.bytes = take(4); break;
        case QvFormValue::Currency: case QvFormValue::Date: v.bytes = take(8); break;
        case QvFormValue::String: case QvFormValue::Ident: v.text = shortString(); break;
        case QvFormValue::LString: v.text = QvText::fromWin1252(take(length32())); break;
        case QvFormValue::Binary: v.bytes = take(length32()); break;
        case QvFormValue::WString: v.text = wideString(); break;
        case QvFormValue::Utf8String: v.text = QString::fromUtf8(take(length32())); break;
        // Names run until an empty short string, that is, a zero length byte.
        case QvFormValue::Set:
            for (QString name = shortString(); !name.isEmpty(); name = shortString())
                v.set.append(name);
            break;
        case QvFormValue::Collection: v.items = collection(depth); break;
        default: fail(QStringLiteral("unknown value kind %1").arg(int(v.kind)));
        }
        return v;
    }

    // A 32-bit count of UTF-16 code units, then two little-endian bytes for each. take checks
    // count * 2 bytes before the QString is allocated.
    QString wideString() {
        const qint64 count = length32();
        const QByteArray raw = take(count * 2);
        QString text(count, Qt::Uninitialized);
        for (qint64 i = 0; i < count; ++i)
            text[i] = QChar(qFromLittleEndian<quint16>(raw.constData() + 2 * i));
        return text;
    }

    // Each item is an optional integer index, then the List marker, then a property list; the
    // collection ends at a zero byte. The index is read only when the next byte is not the List
    // marker, so an item without an index starts with the marker itself.
    std::vector<QvFormValue::Item> collection(int depth) {
        std::vector<QvFormValue::Item> items;
        while (peek() != 0) {
            QvFormValue::Item item;
            if (peek() != QvFormValue::List)
                item.index = integer(value(depth + 1));
            if (byte() != QvFormValue::List)
                fail(QStringLiteral("a collection item without its list marker at offset %1").arg(pos_ - 1));
            item.properties = properties(depth + 1);
            items.push_back(std::move(item));
        }
        byte();
        return items;
    }

    const QByteArray bytes_;
    qint64 pos_ = 0;
};

class Writer {
public:
    QByteArray out;

    // The flags byte is written only when there are flags or a child position. The flag with value
    // 2 is set whenever childPos is present, which matches the test in Reader::component.
    void component(const QvFormComponent& c) {
        if (c.flags || c.childPos) {
            out.append(char(0xF0 | c.flags | (c.childPos ? 2 : 0)));
            if (c.childPos)
                value(QvFormValue::ofInt(*c.childPos));
        }
        shortString(c.className);
        shortString(c.name);
        properties(c.properties);
        for (const QvFormComponent& child : c.children)
            component(child);
        out.append('\0');
    }

private:
    template <typename T>
    void number(T v) {
        char raw[sizeof(T)];
        qToLittleEndian<T>(v, raw);
        out.append(raw, sizeof(T));
    }
    // Cuts the encoded text to 255 bytes so its size fits the single length byte.
    void shortString(const QString& text) {
        const QByteArray raw = QvText::toWin1252(text).left(255);
        out.append(char(raw.size()));
        out.append(raw);
    }
    void properties(const std::vector<QvFormProperty>& list) {
        for (const QvFormProperty& p : list) {
            shortString(p.name);
            value(p.value);
        }
        out.append('\0');
    }
    // Writes the kind byte, then the payload Reader expects for that kind. Null, False, True, Nil
    // and unknown kinds write only the kind byte.
    void value(const QvFormValue& v) {
        out.append(char(v.kind));
        switch (v.kind) {
        case QvFormValue::List:
            for (const QvFormValue& item : v.list)
                value(item);
            out.append('\0');
            break;
        // The narrowing casts rely on the kind fitting the value, as ofInt arranges.
        case QvFormValue::Int8: number<qint8>(qint8(v.integer)); break;
        case QvFormValue::Int16: number<qint16>(qint16(v.integer)); break;
        case QvFormValue::Int32: number<qint32>(qint32(v.integer)); break;
        case QvFormValue::Int64: number<qint64>(v.integer); break;
        // These kinds are kept as raw bytes and written back as they were read.
        case QvFormValue::Extended: case QvFormValue::Single: case QvFormValue::Currency: case QvFormValue::Date:
            out.append(v.bytes);
            break;
        case QvFormValue::String: case QvFormValue::Ident: shortString(v.text); break;
        case QvFormValue::LString: blob(QvText::toWin1252(v.text)); break;
        case QvFormValue::Binary: blob(v.bytes); break;
        case QvFormValue::Utf8String: blob(v.text.toUtf8()); break;
        // A count of UTF-16 units, then each unit little-endian, which is the layout wideString
        // reads.
        case QvFormValue::WString:
            number<quint32>(quint32(v.text.size()));
            for (QChar ch : v.text)
                number<quint16>(ch.unicode());
            break;
        case QvFormValue::Set:
            for (const QString& name : v.set)
                shortString(name);
            out.append('\0');
            break;
        case QvFormValue::Collection:
            for (const QvFormValue::Item& item : v.items) {
                if (item.index)
                    value(QvFormValue::ofInt(*item.index));
                // Every item gets the List marker after its optional index, as Reader::collection
                // requires.
                out.append(char(QvFormValue::List));
                properties(item.properties);
            }
            out.append('\0');
            break;
        default: break;
        }
    }
    // A 32-bit length prefix, then the bytes; LString, Binary and Utf8String share this layout.
    void blob(const QByteArray& raw) {
        number<quint32>(quint32(raw.size()));
        out.append(raw);
    }
};

}  // namespace

// Picks the narrowest integer kind: 100 becomes Int8, 200 becomes Int16, 70000 becomes Int32 and
// 3000000000 becomes Int64.
QvFormValue QvFormValue::ofInt(qint64 value) {
    QvFormValue v;
    v.integer = value;
    if (value >= -128 && value <= 127)
        v.kind = Int8;
    else if (value >= -32768 && value <= 32767)
        v.kind = Int16;
    else if (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max())
        v.kind = Int32;
    else
        v.kind = Int64;
    return v;
}

// Text that Windows-1252 cannot hold becomes Utf8String. Otherwise the value is a String when its
// encoded form fits in 255 bytes and an LString above that; for example, 300 Latin letters give an
// LString.
QvFormValue QvFormValue::ofString(const QString& value) {
    QvFormValue v;
    v.text = value;
    if (!QvText::isWin1252Encodable(value))
        v.kind = Utf8String;
    else
        v.kind = QvText::toWin1252(value).size() <= 255 ? String : LString;
    return v;
}

QvFormValue QvFormValue::ofIdent(const QString& value) {
    QvFormValue v;
    v.kind = Ident;
    v.text = value;
    return v;
}

QvFormValue QvFormValue::ofBool(bool value) {
    QvFormValue v;
    v.kind = value ? True : False;
    return v;
}

QvFormValue QvFormValue::ofBinary(const QByteArray& value) {
    QvFormValue v;
    v.kind = Binary;
    v.bytes = value;
    return v;
}

QvFormValue QvFormValue::ofSet(const QStringList& value) {
    QvFormValue v;
    v.kind = Set;
    v.set = value;
    return v;
}

// Property names are matched without case and the first match wins. The returned pointer points
// into properties and stays valid only while that vector is unchanged.
const QvFormValue* QvFormComponent::find(const QString& property) const {
    for (const QvFormProperty& p : properties)
        if (p.name.compare(property, Qt::CaseInsensitive) == 0)
            return &p.value;
    return nullptr;
}

// The signature is stripped before parsing, so offsets in Reader's error messages count from the
// byte after it. Bytes after the root component are left unread.
QvFormComponent QvFormStream::read(const QByteArray& bytes) {
    if (!bytes.startsWith(kSignature))
        fail(QStringLiteral("no form signature"));
    Reader reader(bytes.mid(kSignature.size()));
    return reader.component(0);
}

// The output starts with the signature, so it can be passed back to read.
QByteArray QvFormStream::write(const QvFormComponent& root) {
    Writer writer;
    writer.out = kSignature;
    writer.component(root);
    return writer.out;
}
