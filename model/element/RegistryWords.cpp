/*
 * Turns registry words into header enumerations, one function per enumeration, by exact
 * comparison. Each function falls back to a fixed value for any word it does not know.
 */
#include "model/element/RegistryWords.h"

TConformanceType ParseConformanceType(const QString& text) {
    if (text == QLatin1String("Implementable"))
        return mcStrict;
    if (text == QLatin1String("Constrainable"))
        return mcLoose;
    if (text == QLatin1String("Extended"))
        return mcExt;
    if (text == QLatin1String("None"))
        return mcAll;
    // Empty text, or a different case such as "implementable", falls through to mcHL7.
    return mcHL7;
}

TMsgQueryStatus ParseQueryStatus(const QString& text) {
    if (text == QLatin1String("Query"))
        return mQ;
    if (text == QLatin1String("Response"))
        return mQResp;
    return mQNon;
}

TMsgQueryMode ParseQueryMode(const QString& text) {
    if (text == QLatin1String("Batch"))
        return mqmBatch;
    // The space is required: "RealTime" falls through to mqmNA.
    if (text == QLatin1String("Real Time"))
        return mqmRT;
    if (text == QLatin1String("Both"))
        return mqmBoth;
    return mqmNA;
}

TMProcessingRule ParseProcRule(const QString& text) {
    // Two-valued: only "Strict" gives mrStrict, and every other word gives mrHL7; ParseRole and
    // ParseAckMode follow the same pattern.
    return text == QLatin1String("Strict") ? mrStrict : mrHL7;
}

TMRoleType ParseRole(const QString& text) {
    return text == QLatin1String("Receiver") ? mrReceiver : mrSender;
}

TMsgAckMode ParseAckMode(const QString& text) {
    return text == QLatin1String("Immediate") ? mAckImmediate : mAckDeferred;
}

TMsgAckType ParseAckType(const QString& text) {
    if (text == QLatin1String("NE"))
        return AckNE;
    if (text == QLatin1String("SU"))
        return AckSU;
    if (text == QLatin1String("ER"))
        return AckER;
    // "AL" is never compared; it is reached as the fallback, as is any unknown word.
    return AckAL;
}
