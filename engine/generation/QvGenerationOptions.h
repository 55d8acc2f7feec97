#pragma once
// The generation options of test messages: nine switches, four values, the value-set tree and the
// application-acknowledgement switch. Their editing and ini storage belong to test messaging;
// here they are one explicit object handed to each build, so no build reads program-wide state.
// A new object holds the defaults a missing ini file gives.

#include <QString>
#include <QStringList>

class QvTree;

class QvGenerationOptions {
public:
    // The switches; bit k is item k of OptionTexts().
    enum Bit : quint16 {
        UseProfileValue = 1,      // a leaf without a repository value takes the profile's example
        FixedValues = 2,          // a leaf with a fixed value source takes its example
        TableValues = 4,          // coded leaves take codes and descriptions from the code tables
        ProfileMsh = 8,           // header segment leaves take control id, time, counts, profile id
        TruncateLengths = 16,     // values longer than the element's Length are cut
        UseValueSets = 32,        // the value sets are applied after the repository
        ValueSetValuesOnly = 64,  // a value-set element's repository value is cleared first
        CalculateSetIds = 128,    // SI leaves are numbered per parent path
        NoProfileIdInMsh21 = 256, // the profile identifier is left out of the header
    };
    static constexpr quint16 kAllBits = 511;

    // The nine option texts in bit order, as the options are offered and stored.
    static QStringList OptionTexts();
    // The value names.
    static const QString kRepetitionMaximum;
    static const QString kNoValueOdds;
    static const QString kDefaultRepository;
    static const QString kLagTime;

    quint16 Bits = kAllBits;
    // name=value lines, in this order: "Repetition Maximum=6", "Odds/100 of No value=50",
    // "Default Values Repository=[None]", "Lag time(sec) between messages sent from file=10".
    QStringList Values = DefaultValues();
    // The value-set tree of the value-set builder; not owned, null for none.
    QvTree* ValueSetTree = nullptr;
    // "Use App Ack": acknowledgements with AA/AE instead of CA/CE.
    bool UseAppAck = false;

    static QStringList DefaultValues();
    bool Has(Bit bit) const { return (Bits & bit) != 0; }
    // A value read as a whole number; fallback when it is missing or not a number.
    int NumberValue(const QString& name, int fallback) const;
    // "Odds/100 of No value", 50 when missing or not a number.
    int NoValueOdds() const { return NumberValue(kNoValueOdds, 50); }
    // "Repetition Maximum", 6 when missing or not a number.
    int RepetitionMaximum() const { return NumberValue(kRepetitionMaximum, 6); }
};
