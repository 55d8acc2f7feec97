#pragma once
// Installs a settings object as the program's while it lives and puts the previous one back, for
// tests of code that still reads the program's settings (library folders, table files, model
// options).

#include "model/program/TQVNSettings.h"

class QvSettingsScope {
public:
    explicit QvSettingsScope(TQVNSettings* settings) : previous_(QvSettings::program()) {
        QvSettings::setProgram(settings);
    }
    ~QvSettingsScope() { QvSettings::setProgram(previous_); }
    QvSettingsScope(const QvSettingsScope&) = delete;
    QvSettingsScope& operator=(const QvSettingsScope&) = delete;

private:
    TQVNSettings* previous_;
};
