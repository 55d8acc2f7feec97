#pragma once
// Admissions (ADT^A01, version 2.5) as the lines of one message file: message i carries the SSN
// "99900" + i in PID-19, so each message adds one value of its own to a value repository.

#include <QStringList>

inline QStringList admissionMessages(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("MSH|^~\\&|SND|FAC|RCV|FAC|20240101120000||ADT^A01^ADT_A01|MSG%1|P|2.5").arg(i)
              << QStringLiteral("EVN|A01|20240101120000")
              << QStringLiteral("PID|1||12345^^^HOSP^MR||DOE^JOHN||19800101|M|||||||||||99900%1").arg(i)
              << QStringLiteral("PV1|1|I");
    return lines;
}
