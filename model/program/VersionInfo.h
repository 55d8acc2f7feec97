#pragma once
// The program's version texts.

#include <QString>
#include <QStringList>

// Empties the list and fills it with the file version, the legal notice, the product name and
// the product version, in this order; returns the first (the program's version text).
QString GetVersionInfoStrings(QStringList& list);
