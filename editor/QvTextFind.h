#pragma once
// Find and replace in the report editor's plain text. A whole word is one that no letter or digit
// touches on either side; this is the program's own rule (a text editor's word search treats "_"
// and other marks differently).

#include <QString>

// The 1-based start of the nearest occurrence of s in t that ends at or before the 1-based
// position p; 0 when there is none, s is empty, p is shorter than s or t is shorter than s.
// Without matchCase both are compared lower-cased; with wholeWord a match touched by a letter or
// digit is dropped and the search goes on.
int FindBackward(const QString& s, const QString& t, bool wholeWord, bool matchCase, int p);

namespace QvTextFind {

// The 0-based start of the first occurrence of s in t at or after from; -1 for none.
qsizetype findForward(const QString& s, const QString& t, qsizetype from, bool wholeWord, bool matchCase);
// t with every occurrence of s from caret to the end replaced; the text before caret is kept.
QString replaceAllFrom(const QString& s, const QString& replacement, const QString& t, qsizetype caret, bool matchCase);
// The status text of the caret: 1-based line and column and the text's length.
QString caretStatus(int line, int column, qsizetype size);

}  // namespace QvTextFind
