/*
 * Copies the five walk-related values out of the program settings into a new options value, so
 * later edits to those settings do not reach a session that already holds it.
 */
#include "engine/validation/QvWalkOptions.h"

#include "model/program/TQVNSettings.h"

QvWalkOptions QvWalkOptions::fromSettings(const TQVNSettings& settings) {
    QvWalkOptions options;
    options.DataTypeLibrary = settings.DatatypeFile;
    options.IgnoreCardinalityRules = settings.IgnoreCardinalityRules;
    options.TableLibraryName = settings.HL7Table;
    options.AutoAdjustLengths = settings.AutoAdjMaxLen;
    options.DebugFolder = settings.ValDebugFolder;
    return options;
}
