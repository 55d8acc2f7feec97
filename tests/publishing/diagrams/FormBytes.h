/*
 * Appends a binary form stream to the public bytes array through chainable writers that each
 * return the builder, so a fixture reads in stream order. Numbers are written little-endian at a
 * given width, and strings as a one-byte length followed by Latin-1 bytes. A component is written
 * as begin, then its properties, then end; each property is a name, a one-byte type tag and a
 * value. The caller nests begin and end calls itself. Only pictureData builds a separate buffer
 * instead of appending.
 */
#pragma once
// Builds binary form streams byte by byte, as the format lays them out, for codec fixtures.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>

class FormBytes {
public:
    QByteArray bytes;

    FormBytes& raw(std::initializer_list<int> values) {
        for (int v : values)
            bytes.append(char(v));
        return *this;
    }
    // Writes the low byte first and keeps only size bytes: 0x1234 at size 2 writes 0x34, then
    // 0x12.
    FormBytes& le(qint64 value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.append(char((value >> (8 * i)) & 0xFF));
        return *this;
    }
    FormBytes& shortString(const QString& text) {
        const QByteArray latin = text.toLatin1();
        bytes.append(char(latin.size()));
        bytes.append(latin);
        return *this;
    }
    FormBytes& begin(const QString& className, const QString& name) { return shortString(className).shortString(name); }
    FormBytes& end() { return raw({0}); }
    // Properties: a name, then one value.
    FormBytes& int8(const QString& name, int v) { return shortString(name).raw({2, v}); }
    FormBytes& int16(const QString& name, int v) { return shortString(name).raw({3}).le(v, 2); }
    FormBytes& int32(const QString& name, qint64 v) { return shortString(name).raw({4}).le(v, 4); }
    FormBytes& str(const QString& name, const QString& v) { return shortString(name).raw({6}).shortString(v); }
    FormBytes& ident(const QString& name, const QString& v) { return shortString(name).raw({7}).shortString(v); }
    FormBytes& boolean(const QString& name, bool v) { return shortString(name).raw({v ? 9 : 8}); }
    FormBytes& set(const QString& name, const QStringList& v) {
        shortString(name).raw({11});
        for (const QString& item : v)
            shortString(item);
        return raw({0});
    }
    FormBytes& binary(const QString& name, const QByteArray& v) {
        shortString(name).raw({10}).le(v.size(), 4);
        bytes.append(v);
        return *this;
    }
    // A picture's data: class name, 32-bit size, the file.
    static QByteArray pictureData(const QString& className, const QByteArray& file) {
        FormBytes b;
        b.shortString(className).le(file.size(), 4);
        b.bytes.append(file);
        return b.bytes;
    }
    FormBytes& font(const QString& colorIdent, int height, const QString& name, const QStringList& styles) {
        ident(QStringLiteral("Font.Charset"), QStringLiteral("DEFAULT_CHARSET"));
        ident(QStringLiteral("Font.Color"), colorIdent);
        int8(QStringLiteral("Font.Height"), height);
        str(QStringLiteral("Font.Name"), name);
        return set(QStringLiteral("Font.Style"), styles);
    }
    FormBytes& bounds(int left, int top, int width, int height) {
        small(QStringLiteral("Left"), left);
        small(QStringLiteral("Top"), top);
        small(QStringLiteral("Width"), width);
        return small(QStringLiteral("Height"), height);
    }
    // Uses the one-byte form for -128..127 and the two-byte form otherwise: 200 becomes tag 3,
    // then 0xC8 0x00.
    FormBytes& small(const QString& name, int v) { return v >= -128 && v <= 127 ? int8(name, v) : int16(name, v); }
    FormBytes& handlers(const QStringList& pairs) {
        // Reads the list as name/value pairs; an odd last entry is skipped.
        for (int i = 0; i + 1 < pairs.size(); i += 2)
            ident(pairs[i], pairs[i + 1]);
        return *this;
    }
};
