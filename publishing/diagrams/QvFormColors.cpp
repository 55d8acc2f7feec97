/*
 * Maps between the numeric colour values stored in forms, their names, and the 0x00BBGGRR value
 * each one paints in. Two constant tables drive all three functions. kNamed pairs a name with a
 * literal value, and kSystem is indexed by a system colour's offset from kSystemBase and gives
 * that colour's name and painted value. Lookups are linear scans, so the first matching entry
 * wins.
 */
#include "publishing/diagrams/QvFormColors.h"

#include <array>

namespace {

// One literal colour and its value; clNone and clDefault are the only entries above 24 bits.
struct NamedColor {
    const char* name;
    quint32 value;
};

constexpr std::array kNamed{
    NamedColor{"clBlack", 0x000000},     NamedColor{"clMaroon", 0x000080},    NamedColor{"clGreen", 0x008000},
    NamedColor{"clOlive", 0x008080},     NamedColor{"clNavy", 0x800000},      NamedColor{"clPurple", 0x800080},
    NamedColor{"clTeal", 0x808000},      NamedColor{"clGray", 0x808080},      NamedColor{"clSilver", 0xC0C0C0},
    NamedColor{"clRed", 0x0000FF},       NamedColor{"clLime", 0x00FF00},      NamedColor{"clYellow", 0x00FFFF},
    NamedColor{"clBlue", 0xFF0000},      NamedColor{"clFuchsia", 0xFF00FF},   NamedColor{"clAqua", 0xFFFF00},
    NamedColor{"clWhite", 0xFFFFFF},     NamedColor{"clMoneyGreen", 0xC0DCC0}, NamedColor{"clSkyBlue", 0xF0CAA6},
    NamedColor{"clCream", 0xF0FBFF},     NamedColor{"clMedGray", 0xA4A0A0},   NamedColor{"clNone", 0x1FFFFFFF},
    NamedColor{"clDefault", 0x20000000},
};

// System colours by index, with the value each paints in (classic scheme); index 25 has no name.
struct SystemColor {
    const char* name;
    quint32 paint;
};

// Position is the system colour's index: the value kSystemBase + i maps to kSystem[i], so
// reordering entries changes which value each name stands for.
constexpr std::array kSystem{
    SystemColor{"clScrollBar", 0xC0C0C0},       SystemColor{"clBackground", 0x808000},
    SystemColor{"clActiveCaption", 0x800000},   SystemColor{"clInactiveCaption", 0x808080},
    SystemColor{"clMenu", 0xC0C0C0},            SystemColor{"clWindow", 0xFFFFFF},
    SystemColor{"clWindowFrame", 0x000000},     SystemColor{"clMenuText", 0x000000},
    SystemColor{"clWindowText", 0x000000},      SystemColor{"clCaptionText", 0xFFFFFF},
    SystemColor{"clActiveBorder", 0xC0C0C0},    SystemColor{"clInactiveBorder", 0xC0C0C0},
    SystemColor{"clAppWorkSpace", 0x808080},    SystemColor{"clHighlight", 0x800000},
    SystemColor{"clHighlightText", 0xFFFFFF},   SystemColor{"clBtnFace", 0xC0C0C0},
    SystemColor{"clBtnShadow", 0x808080},       SystemColor{"clGrayText", 0x808080},
    SystemColor{"clBtnText", 0x000000},         SystemColor{"clInactiveCaptionText", 0xC0C0C0},
    SystemColor{"clBtnHighlight", 0xFFFFFF},    SystemColor{"cl3DDkShadow", 0x000000},
    SystemColor{"cl3DLight", 0xDFDFDF},         SystemColor{"clInfoText", 0x000000},
    SystemColor{"clInfoBk", 0xE1FFFF},          SystemColor{"", 0xC0C0C0},
    SystemColor{"clHotLight", 0xFF0000},        SystemColor{"clGradientActiveCaption", 0xD08410},
    SystemColor{"clGradientInactiveCaption", 0xB5B5B5}, SystemColor{"clMenuHighlight", 0x800000},
    SystemColor{"clMenuBar", 0xC0C0C0},
};

}  // namespace

// Literal names are checked first. A value at or above kSystemBase indexes kSystem, so 0xFF000005
// gives clWindow, and 0xFF000019 (index 25) gives an empty name, the same result as a plain
// number.
QString QvFormColors::name(quint32 value) {
    for (const NamedColor& c : kNamed)
        if (c.value == value)
            return QString::fromLatin1(c.name);
    // value >= kSystemBase is tested first so the unsigned subtraction cannot wrap round.
    if (value >= kSystemBase && value - kSystemBase < kSystem.size())
        return QString::fromLatin1(kSystem[value - kSystemBase].name);
    return {};
}

std::optional<quint32> QvFormColors::fromName(const QString& name) {
    // Without this early return, an empty name would match kSystem's nameless index 25 and return
    // 0xFF000019.
    if (name.isEmpty())
        return std::nullopt;
    for (const NamedColor& c : kNamed)
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.value;
    for (size_t i = 0; i < kSystem.size(); ++i)
        if (name.compare(QLatin1String(kSystem[i].name), Qt::CaseInsensitive) == 0)
            return kSystemBase + quint32(i);
    return std::nullopt;
}

// A system colour paints in its table value; for example, 0xFF00000F (clBtnFace) paints 0xC0C0C0.
// Any other value keeps its low 24 bits.
quint32 QvFormColors::paintValue(quint32 value) {
    if (value >= kSystemBase && value - kSystemBase < kSystem.size())
        return kSystem[value - kSystemBase].paint;
    // Masking alone would turn clDefault (0x20000000) into 0, which is black, so both special
    // values are caught before the mask.
    if (value == 0x1FFFFFFF || value == 0x20000000)  // clNone and clDefault: the window's white
        return 0xFFFFFF;
    return value & 0xFFFFFF;
}
