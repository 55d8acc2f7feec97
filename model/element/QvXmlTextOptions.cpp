#include "model/element/QvXmlTextOptions.h"

#include "model/program/TQVNSettings.h"

// Copies the five text settings one by one into a new value, so later changes to the settings do
// not reach an options object already taken.
QvXmlTextOptions QvXmlTextOptions::fromSettings(const TQVNSettings& settings) {
    QvXmlTextOptions options;
    options.nbsp = settings.nbsp;
    options.NSinDTD = settings.NSinDTD;
    options.AttsInDTD = settings.AttsInDTD;
    options.IncElemER7MsgNote = settings.IncElemER7MsgNote;
    options.IncProfER7MsgNote = settings.IncProfER7MsgNote;
    return options;
}
