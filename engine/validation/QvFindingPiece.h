#pragma once
// One piece of a finding's text: a text, one character or a number in decimal. A finding's text is
// written piece by piece straight into its line (FormatFinding): joining the pieces into a text of
// its own first cost more than writing the whole line.
//
// A piece only refers to its text: it lives as long as the expression that names it.

#include <QString>
#include <QStringView>

class QvFindingPiece {
public:
    enum class Kind : quint8 { Text, Character, Number };

    QvFindingPiece(QStringView text) : text_(text) {}
    QvFindingPiece(const QString& text) : text_(text) {}
    template <qsizetype N>
    QvFindingPiece(const char16_t (&literal)[N]) : text_(literal, N - 1) {}
    QvFindingPiece(char16_t c) : kind_(Kind::Character), character_(c) {}
    QvFindingPiece(int number) : kind_(Kind::Number), number_(number) {}

    Kind kind() const { return kind_; }
    QStringView text() const { return text_; }
    char16_t character() const { return character_; }
    int number() const { return number_; }

private:
    QStringView text_;
    Kind kind_ = Kind::Text;
    char16_t character_ = 0;
    int number_ = 0;
};
