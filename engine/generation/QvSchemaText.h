#pragma once
// What the DTD, schema and XML productions write around names and values.

#include "model/text/TextRoutines.h"

#include <QString>

namespace QvSchemaText {

inline const QString kQuote = QStringLiteral("\"");
inline QString tabs(int n) { return QString(n, u'\t'); }
inline QString blanks(int n) { return QString(n, u' '); }
// A value in double quotes, as an attribute takes it.
inline QString q(const QString& value) { return kQuote + value + kQuote; }
// A name or value inside a literal, an attribute or an element text of a DTD or schema.
inline QString lit(const QString& text) { return EscapeSchemaText(text); }

}  // namespace QvSchemaText
