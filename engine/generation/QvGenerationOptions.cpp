/*
 * Gives the option texts, the default name=value lines and the whole-number reading of a value;
 * the defaults are built on the four value-name constants.
 */
#include "engine/generation/QvGenerationOptions.h"

#include "platform/QvText.h"

const QString QvGenerationOptions::kRepetitionMaximum = QStringLiteral("Repetition Maximum");
const QString QvGenerationOptions::kNoValueOdds = QStringLiteral("Odds/100 of No value");
const QString QvGenerationOptions::kDefaultRepository = QStringLiteral("Default Values Repository");
const QString QvGenerationOptions::kLagTime = QStringLiteral("Lag time(sec) between messages sent from file");

QStringList QvGenerationOptions::OptionTexts() {
    // The order here is the bit order: text k belongs to bit 1 << k, so "Use Value Sets" is bit
    // 32, and inserting or moving a text shifts every later switch.
    return {QStringLiteral("Use Profile Value if none in Repository"),
            QStringLiteral("Fixed Values from Profile"),
            QStringLiteral("Table Values from Library"),
            QStringLiteral("Values from Profile MSH"),
            QStringLiteral("Truncate Value Lengths as per Profile"),
            QStringLiteral("Use Value Sets"),
            QStringLiteral("Use Value Set Values Only"),
            QStringLiteral("Calculate Set ID values"),
            QStringLiteral("Do not put QVN Reg ID in MSH.21")};
}

QStringList QvGenerationOptions::DefaultValues() {
    return {kRepetitionMaximum + QStringLiteral("=6"), kNoValueOdds + QStringLiteral("=50"),
            kDefaultRepository + QStringLiteral("=[None]"), kLagTime + QStringLiteral("=10")};
}

// A missing name and a value that does not read as a number both give fallback. Blanks around the
// value are trimmed first, so "Repetition Maximum= 4 " gives 4 and "Repetition Maximum=" gives
// fallback.
int QvGenerationOptions::NumberValue(const QString& name, int fallback) const {
    if (!QvText::hasName(Values, name))
        return fallback;
    bool ok = false;
    const int value = QvText::trim(QvText::valueOf(Values, name)).toInt(&ok);
    return ok ? value : fallback;
}
