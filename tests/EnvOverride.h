#pragma once
// Sets an environment variable for the scope of a test and puts the old value back, also when an
// assertion ends the test early.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

class EnvOverride {
public:
    // A null value unsets the variable.
    EnvOverride(const char* name, const QString& value) : name_(name) {
        if (qEnvironmentVariableIsSet(name))
            saved_ = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    ~EnvOverride() {
        if (saved_)
            qputenv(name_, *saved_);
        else
            qunsetenv(name_);
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> saved_;
};
