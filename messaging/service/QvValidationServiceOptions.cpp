/*
 * Reads the validation service's stored options from the "fValServ" section of an ini file,
 * starting from a default-constructed QvValidationServiceOptions, so any absent key keeps its
 * default.
 */
#include "messaging/service/QvValidationServiceOptions.h"

#include "platform/QvIniFile.h"

namespace {

const QString kValServSection = QStringLiteral("fValServ");

}  // namespace

QvValidationServiceOptions QvValidationServiceOptions::read(QvIniFile& ini) {
    QvValidationServiceOptions options;
    // Each check box is stored under its control name plus ".Checked", with the current value as
    // the fallback: a missing "ckACK.Checked" leaves AckReturn as constructed.
    const auto checked = [&ini](const char* control, bool& value) {
        value = ini.readBool(kValServSection, QLatin1String(control) + QStringLiteral(".Checked"), value);
    };
    checked("ckACK", options.AckReturn);
    checked("ckNoVal", options.NoValidation);
    checked("ckSF", options.SaveSessionFiles);
    checked("ckDiscMsg", options.SaveDiscrete);
    checked("ckER7WF", options.Er7WellFormed);
    checked("ckmulti", options.MultiConnect);
    options.ReceiveTimeoutSec = ini.readInteger(kValServSection, QStringLiteral("seRTO.Value"), options.ReceiveTimeoutSec);
    options.AckTimeoutSec = ini.readInteger(kValServSection, QStringLiteral("sePTACKTO.Value"), options.AckTimeoutSec);
    options.IdleLimitSec = ini.readInteger(kValServSection, QStringLiteral("IdleLimit"), options.IdleLimitSec);
    // MaxSeparators is read as an integer, so its default is converted to int for the call.
    options.MaxSeparators = ini.readInteger(kValServSection, QStringLiteral("MaxSeparators"), int(options.MaxSeparators));
    return options;
}
