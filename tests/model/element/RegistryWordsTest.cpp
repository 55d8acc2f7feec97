/*
 * Checks each registry-word parser against a table of words and expected values. Each parser
 * returns one value for each exact word it knows. Any other text, including a different case, a
 * missing space or an empty string, falls back to a single value per parser, as the table shows.
 */
#include "model/element/RegistryWords.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// One table row. `parser` is only a label for the failure message, and `parse` wraps a parser so
// that parsers of different enum types share one row type.
struct WordCase {
    const char* parser;
    std::function<int(const QString&)> parse;
    QString text;
    int value;
};

TEST(RegistryWords, EachWordGivesItsValueAndAnythingElseTheFirst) {
    // Each lambda turns its parser's enum result into int, so all seven fit the one
    // `std::function<int(const QString&)>` signature in WordCase.
    const auto conformance = [](const QString& t) { return int(ParseConformanceType(t)); };
    const auto queryStatus = [](const QString& t) { return int(ParseQueryStatus(t)); };
    const auto queryMode = [](const QString& t) { return int(ParseQueryMode(t)); };
    const auto procRule = [](const QString& t) { return int(ParseProcRule(t)); };
    const auto role = [](const QString& t) { return int(ParseRole(t)); };
    const auto ackMode = [](const QString& t) { return int(ParseAckMode(t)); };
    const auto ackType = [](const QString& t) { return int(ParseAckType(t)); };
    // Matching is exact and case-sensitive. For example, "implementable" and "" both give mcHL7,
    // the same as "HL7", and "RealTime" without the space gives mqmNA. The fallback differs per
    // parser: mQNon for query status, mrSender for role, AckAL for ack type.
    const std::vector<WordCase> cases = {
        {"conformance", conformance, "HL7", mcHL7},
        {"conformance", conformance, "Implementable", mcStrict},
        {"conformance", conformance, "Constrainable", mcLoose},
        {"conformance", conformance, "Extended", mcExt},
        {"conformance", conformance, "None", mcAll},
        {"conformance", conformance, "implementable", mcHL7},
        {"conformance", conformance, "", mcHL7},
        {"query status", queryStatus, "Query", mQ},
        {"query status", queryStatus, "Response", mQResp},
        {"query status", queryStatus, "response", mQNon},
        {"query mode", queryMode, "Batch", mqmBatch},
        {"query mode", queryMode, "Real Time", mqmRT},
        {"query mode", queryMode, "Both", mqmBoth},
        {"query mode", queryMode, "RealTime", mqmNA},
        {"processing rule", procRule, "Strict", mrStrict},
        {"processing rule", procRule, "HL7", mrHL7},
        {"processing rule", procRule, "strict", mrHL7},
        {"role", role, "Sender", mrSender},
        {"role", role, "Receiver", mrReceiver},
        {"role", role, "receiver", mrSender},
        {"ack mode", ackMode, "Deferred", mAckDeferred},
        {"ack mode", ackMode, "Immediate", mAckImmediate},
        {"ack mode", ackMode, "immediate", mAckDeferred},
        {"ack type", ackType, "AL", AckAL},
        {"ack type", ackType, "NE", AckNE},
        {"ack type", ackType, "SU", AckSU},
        {"ack type", ackType, "ER", AckER},
        {"ack type", ackType, "er", AckAL},
    };
    // EXPECT rather than ASSERT, so every failing row is reported, each tagged with its parser
    // label and quoted text.
    for (const WordCase& c : cases)
        EXPECT_EQ(c.parse(c.text), c.value) << c.parser << " \"" << c.text.toStdString() << "\"";
}

}  // namespace
