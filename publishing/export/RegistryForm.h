#pragma once
// The fields of a registry's web form, read as name=value defaults for the registry submissions.

#include <QByteArray>
#include <QString>
#include <QStringList>

inline const QString kUnableToLoadForm = QStringLiteral("Unable to load form");

// Reads the first form of the HTML page into list as "name=value" lines, in document order: inputs
// and text areas with a name, and selects with their selected option's value; password inputs are
// left out. The page is parsed by libxml2's HTML parser without network access; nothing in it runs.
// An empty page is no document: a beep and kUnableToLoadForm through the prompter, false, and list stays as it was.
// The program does not copy the list into a file of its own.
bool ReadFormFields(const QByteArray& page, QStringList& list);
