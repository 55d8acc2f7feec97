#pragma once
// The size of a test-messaging window kept in "QVN.ini" under its section ("Width", "Height").

#include <QString>

class QvIniFile;
class QWidget;

namespace QvDialogSize {

// The stored size; a missing ini object, missing keys or an unreadable file keep the window's own.
void restore(QvIniFile* ini, QWidget* window, const QString& section);
// Nothing without an ini object; throws QvIoError when the file cannot be written.
void save(QvIniFile* ini, const QWidget* window, const QString& section);

}  // namespace QvDialogSize
