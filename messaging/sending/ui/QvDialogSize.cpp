#include "messaging/sending/ui/QvDialogSize.h"

#include "platform/QvError.h"
#include "platform/QvIniFile.h"

#include <QWidget>

void QvDialogSize::restore(QvIniFile* ini, QWidget* window, const QString& section) {
    if (!ini)
        return;
    try {
        window->resize(ini->readInteger(section, QStringLiteral("Width"), window->width()),
                       ini->readInteger(section, QStringLiteral("Height"), window->height()));
    } catch (const QvIoError&) {
        // A size is no reason to refuse a window: an unreadable file keeps the designed one.
    }
}

void QvDialogSize::save(QvIniFile* ini, const QWidget* window, const QString& section) {
    if (!ini)
        return;
    ini->beginUpdate();
    ini->writeInteger(section, QStringLiteral("Width"), window->width());
    ini->writeInteger(section, QStringLiteral("Height"), window->height());
    ini->endUpdate();
}
