#pragma once
// The program's exception classes. Failures that stop an operation are exceptions of this tree;
// findings about outside data (a bad message, a broken line) are data, never exceptions.

#include <QByteArray>
#include <QString>

#include <exception>

class QvError : public std::exception {
public:
    explicit QvError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A failure of the compound-file layer; code is one of QvStorageCode, text the system's description.
class QvStorageError : public QvError {
public:
    QvStorageError(int code, const QString& text) : QvError(text), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// A file-system failure; the message names the file and keeps the system's reason.
class QvIoError : public QvError {
public:
    explicit QvIoError(const QString& message, int sysErrno = 0) : QvError(message), errno_(sysErrno) {}
    int sysErrno() const { return errno_; }

private:
    int errno_;
};

// Stored or outside data that cannot be read as the format says.
class QvFormatError : public QvError {
public:
    using QvError::QvError;
};
