#pragma once
// The texts a list or a combo box offers, in order: what a user reads off them.

#include <QComboBox>
#include <QListWidget>
#include <QStringList>

inline QStringList itemTexts(const QListWidget* list) {
    QStringList out;
    for (int row = 0; row < list->count(); ++row)
        out << list->item(row)->text();
    return out;
}

inline QStringList itemTexts(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}
