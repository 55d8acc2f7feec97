#pragma once
// Colours as the stored forms hold them: 0x00BBGGRR values, named ones by the platform's names,
// and system colours (0xFF000000 + index) that paint in the classic scheme's defaults.

#include <QString>
#include <QtGlobal>

#include <optional>

namespace QvFormColors {

constexpr quint32 kSystemBase = 0xFF000000;

// The name of a named colour; empty for a colour stored as a number.
QString name(quint32 value);
// The value of a colour name, compared without case; none for a name that is not one.
std::optional<quint32> fromName(const QString& name);
// The 0x00BBGGRR value a colour paints in.
quint32 paintValue(quint32 value);

}  // namespace QvFormColors
