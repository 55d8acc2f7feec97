#pragma once
// The words of a published registry profile read into header enumerations. Exact, case-sensitive
// comparison; an empty or unknown word gives the enumeration's first value.

#include "model/element/TMsgStats.h"

#include <QString>

TConformanceType ParseConformanceType(const QString& text);
TMsgQueryStatus ParseQueryStatus(const QString& text);
TMsgQueryMode ParseQueryMode(const QString& text);
TMProcessingRule ParseProcRule(const QString& text);
TMRoleType ParseRole(const QString& text);
TMsgAckMode ParseAckMode(const QString& text);
TMsgAckType ParseAckType(const QString& text);
