/*
 * Maps every stored setting to a member through the kKeys table. Its variant of member pointers
 * lets one loop load, and another save, texts, booleans and integers alike. Loading looks each key
 * up in the name=value lines, applies the key's ReadRule, then runs afterLoad, which needs
 * HomeDir, TempFileFile and TempFileList already final. The highlight contrast colour goes through
 * an integer hue-luminance-saturation round trip. One process-wide pointer holds the program's
 * settings object.
 */
#include "model/program/TQVNSettings.h"

#include "model/text/QvDelimiterSet.h"
#include "model/store/StorageLayer.h"
#include "model/store/TempFiles.h"
#include "model/program/VersionInfo.h"
#include "model/text/TextRoutines.h"
#include "platform/QvError.h"
#include "platform/QvPaths.h"
#include "platform/QvText.h"

#include <QFileInfo>

#include <atomic>
#include <variant>

namespace {

// What loading does with a key's value beyond taking it.
enum class ReadRule {
    // Text is taken as stored. A boolean is true only for exactly "1", so "true" or " 1" read as
    // false. An integer is 0 unless it parses.
    Plain,
    TrailingSlash,     // a trailing "/" added when not empty
    HomeDir,           // the program's folder when empty or missing; always a trailing "/"
    StrictNumber,      // 0 when empty; anything else must be a number
    NumberOrZero,      // 0 when not a number
    HiliteColor,       // -1 when empty; anything else must be a number
    FieldSepDefault,   // "|" when empty
    EncodeDefault,     // "^~\&" when empty
    // Only for booleans: true when the key is absent, but a present empty value still reads as
    // false.
    TrueWhenMissing,
    DocSetList,        // also the working document-set list
};

using Member = std::variant<QString TQVNSettings::*, bool TQVNSettings::*, int TQVNSettings::*>;

// A rule is honoured only by the branch of readKey that matches the member's type; any other
// pairing falls to that branch's default.
struct Key {
    const char16_t* name;
    Member member;
    ReadRule rule = ReadRule::Plain;
};

using S = TQVNSettings;

// The stored keys in the order they are written; spelled exactly as the files hold them.
const Key kKeys[] = {
    {u"ProjectDir", &S::ProjectDir, ReadRule::TrailingSlash},
    {u"CompareFile", &S::CompareFile},
    {u"MRUSize", &S::MRUSize, ReadRule::StrictNumber},
    {u"StdConformDefault", &S::StdConformDefault},
    {u"LocConformDefault", &S::LocConformDefault},
    {u"HomeDir", &S::HomeDir, ReadRule::HomeDir},
    {u"LibDir", &S::LibDir, ReadRule::TrailingSlash},
    {u"HiliteColor", &S::HiliteColor, ReadRule::HiliteColor},
    {u"ShowParseWarnings", &S::ShowParseWarnings},
    {u"DefaultFldSep", &S::DefaultFldSep, ReadRule::FieldSepDefault},
    {u"DefEncodeChars", &S::DefEncodeChars, ReadRule::EncodeDefault},
    {u"ShowMsgTreePaths", &S::ShowMsgTreePaths},
    {u"ShowCapTreePaths", &S::ShowCapTreePaths},
    {u"AllowDTExpunge", &S::AllowDTExpunge},
    {u"DatatypeFile", &S::DatatypeFile},
    {u"XSLSpec", &S::XSLSpec},
    {u"XSLMsgEx", &S::XSLMsgEx},
    {u"XSLComp", &S::XSLComp},
    {u"HL7Table", &S::HL7Table},
    {u"AddTblValtoDT", &S::AddTblValtoDT},
    {u"AutoLinkTblVals", &S::AutoLinkTblVals},
    {u"XMLVerbosePath", &S::XMLVerbosePath},
    {u"FieldCompareParams", &S::FieldCompareParams},
    {u"IgnoreCardinalityRules", &S::IgnoreCardinalityRules, ReadRule::TrueWhenMissing},
    {u"URLRegistry", &S::URLRegistry},
    {u"URLLocRegistry", &S::URLLocRegistry},
    {u"URLRegistryAuto", &S::URLRegistryAuto},
    {u"URLLocRegistryAuto", &S::URLLocRegistryAuto},
    {u"URLRegBrowse", &S::URLRegBrowse},
    {u"RegTemplate", &S::RegTemplate},
    {u"LocRegTemplate", &S::LocRegTemplate},
    {u"LocRegDefaults", &S::LocRegDefaults},
    {u"RegDefaults", &S::RegDefaults},
    {u"URLQVNUpd", &S::URLQVNUpd},
    {u"URLToolForum", &S::URLToolForum},
    {u"RptList", &S::RptList},
    {u"AutoSGConsol", &S::AutoSGConsol},
    {u"ShowStructOnly", &S::ShowStructOnly},
    {u"ShowLibReminder", &S::ShowLibReminder},
    {u"AutoStructCompile", &S::AutoStructCompile},
    {u"TempFileList", &S::TempFileList},
    {u"StructStoreDefault", &S::StructStoreDefault},
    {u"StructStoreList", &S::StructStoreList},
    {u"ScaleForm", &S::ScaleForm},
    {u"FontName", &S::FontName},
    {u"FontSize", &S::FontSize, ReadRule::NumberOrZero},
    {u"UsageExtensions", &S::UsageExtensions},
    {u"AltBkgPic", &S::AltBkgPic},
    {u"XMLPathDelim", &S::XMLPathDelim},
    {u"AutoConfUsage", &S::AutoConfUsage},
    {u"CustReportList", &S::CustReportList},
    {u"BMPList", &S::BMPList},
    {u"nbsp", &S::nbsp},
    {u"AutoTableAssign", &S::AutoTableAssign},
    {u"NSinDTD", &S::NSinDTD},
    {u"TempFileFile", &S::TempFileFile},
    {u"DBHTMLDir", &S::DBHTMLDir, ReadRule::TrailingSlash},
    {u"RegexLib", &S::RegexLib},
    {u"VerLibAssoc", &S::VerLibAssoc},
    {u"AttsInDTD", &S::AttsInDTD},
    {u"SupresstxtScroll", &S::SupresstxtScroll},
    {u"DocSetList", &S::DocSetList, ReadRule::DocSetList},
    {u"DocViewSpellLang", &S::DocViewSpellLang, ReadRule::NumberOrZero},
    {u"EditorWordWrap", &S::EditorWordWrap},
    {u"DefValPort", &S::DefValPort},
    {u"AutoAdjMaxLen", &S::AutoAdjMaxLen},
    {u"ProfileDiretory", &S::ProfileDiretory},
    {u"ProfPkgList", &S::ProfPkgList},
    {u"AskConformanceUpgrade", &S::AskConformanceUpgrade},
    {u"AlwaysUpgradeConformanceType", &S::AlwaysUpgradeConformanceType},
    {u"IncProfER7MsgNote", &S::IncProfER7MsgNote},
    {u"IncElemER7MsgNote", &S::IncElemER7MsgNote},
    {u"IncProfXMLMsgNote", &S::IncProfXMLMsgNote},
    {u"IncElemXMLMsgNote", &S::IncElemXMLMsgNote},
    {u"AllowEmptyReps", &S::AllowEmptyReps},
};

// A decimal integer as stored; surrounding blanks are allowed.
bool parseInt(const QString& text, int& out) {
    // Leaves out untouched on failure. toInt rejects non-digits and values outside int, so "12x"
    // and "99999999999" both fail.
    bool ok = false;
    const int v = QvText::trim(text).toInt(&ok, 10);
    if (ok)
        out = v;
    return ok;
}

// Used only for MRUSize and HiliteColor. The throw ends LoadFromList mid-table and skips
// afterLoad, and the message shows at most 40 characters of the text.
int strictInt(const QString& key, const QString& text) {
    int v = 0;
    if (!parseInt(text, v))
        throw QvFormatError(QStringLiteral("'%1' is not a valid integer value (settings key %2)").arg(text.left(40), key));
    return v;
}

// An empty value, or one not naming an existing directory, gives the program folder instead.
QString homeDir(const QString& stored) {
    if (stored.isEmpty() || !QFileInfo(stored).isDir())
        return QvPaths::programDir();
    return QvPaths::withTrailingSlash(stored);
}

void readKey(TQVNSettings& s, const Key& key, const QStringList& lines) {
    const QString name = QString::fromUtf16(key.name);
    // A missing key reads as an empty value, so each rule's empty case also covers absence.
    // TrueWhenMissing is the exception and tests at itself.
    const int at = QvText::indexOfName(lines, name);
    const QString value = at < 0 ? QString() : GetValuePart(lines.at(at));
    if (auto text = std::get_if<QString TQVNSettings::*>(&key.member)) {
        QString& field = s.*(*text);
        switch (key.rule) {
        case ReadRule::TrailingSlash: field = QvPaths::withTrailingSlash(value); break;
        case ReadRule::HomeDir: field = homeDir(value); break;
        case ReadRule::FieldSepDefault: field = value.isEmpty() ? QStringLiteral("|") : value; break;
        case ReadRule::EncodeDefault: field = value.isEmpty() ? QStringLiteral("^~\\&") : value; break;
        // The stored list is copied into the working DocSetListInUse as well, so each load resets
        // it.
        case ReadRule::DocSetList: field = s.DocSetListInUse = value; break;
        default: field = value; break;
        }
    } else if (auto flag = std::get_if<bool TQVNSettings::*>(&key.member)) {
        s.*(*flag) = key.rule == ReadRule::TrueWhenMissing && at < 0 ? true : value == u"1";
    } else {
        int& field = s.*(std::get<int TQVNSettings::*>(key.member));
        switch (key.rule) {
        // An empty MRUSize is 0 and an empty HiliteColor is -1, the no-colour value. Any other
        // text must parse or loading throws.
        case ReadRule::StrictNumber: field = value.isEmpty() ? 0 : strictInt(name, value); break;
        case ReadRule::HiliteColor: field = value.isEmpty() ? -1 : strictInt(name, value); break;
        // parseInt leaves the field's old value on failure, so the result is forced to 0 here;
        // "abc" and "" both give 0.
        default: field = parseInt(value, field) ? field : 0; break;
        }
    }
}

// Inverse of readKey's plain forms, so a saved HiliteColor of -1 comes back as -1 through
// strictInt.
QString storedValue(const TQVNSettings& s, const Key& key) {
    if (auto text = std::get_if<QString TQVNSettings::*>(&key.member))
        return s.*(*text);
    if (auto flag = std::get_if<bool TQVNSettings::*>(&key.member))
        return s.*(*flag) ? QStringLiteral("1") : QStringLiteral("0");
    return QString::number(s.*(std::get<int TQVNSettings::*>(key.member)));
}

// Windows' hue-luminance-saturation model on its 0-240 scale, in integer arithmetic.
constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;

struct Hls {
    int h, l, s;
};

Hls rgbToHls(int r, int g, int b) {
    const int cMax = std::max({r, g, b}), cMin = std::min({r, g, b});
    // Greys keep hue 160 and saturation 0. Luminance is the rounded midpoint of max and min,
    // scaled to 240.
    Hls out{kHlsMax * 2 / 3, ((cMax + cMin) * kHlsMax + kRgbMax) / (2 * kRgbMax), 0};
    if (cMax == cMin)
        return out;
    const int sum = cMax + cMin, diff = cMax - cMin;
    // Saturation divides by the sum for dark colours and by its complement for light ones. Both
    // denominators are non-zero here because cMax differs from cMin.
    out.s = out.l <= kHlsMax / 2 ? (diff * kHlsMax + sum / 2) / sum
                                 : (diff * kHlsMax + (2 * kRgbMax - sum) / 2) / (2 * kRgbMax - sum);
    const int rd = ((cMax - r) * (kHlsMax / 6) + diff / 2) / diff;
    const int gd = ((cMax - g) * (kHlsMax / 6) + diff / 2) / diff;
    const int bd = ((cMax - b) * (kHlsMax / 6) + diff / 2) / diff;
    // Pure red traces as l=120, s=240, rd=0, gd=bd=40, so hue = bd - gd = 0.
    if (r == cMax)
        out.h = bd - gd;
    else if (g == cMax)
        out.h = kHlsMax / 3 + rd - bd;
    else
        out.h = 2 * kHlsMax / 3 + gd - rd;
    if (out.h < 0)
        out.h += kHlsMax;
    if (out.h > kHlsMax)
        out.h -= kHlsMax;
    return out;
}

// Interpolates one channel between n1 and n2 over hue sectors of 40, after wrapping the hue by one
// turn.
int hueToRgb(int n1, int n2, int hue) {
    if (hue < 0)
        hue += kHlsMax;
    if (hue > kHlsMax)
        hue -= kHlsMax;
    if (hue < kHlsMax / 6)
        return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2)
        return n2;
    if (hue < kHlsMax * 2 / 3)
        return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return n1;
}

// Returns 0x00BBGGRR with red in the low byte, each channel clamped to 0-255. Red (0,120,240)
// gives m2=240 and m1=0, then r=255, g=0, b=0, so 0x0000FF.
int hlsToBgr(const Hls& c) {
    int r, g, b;
    if (c.s == 0) {
        r = g = b = c.l * kRgbMax / kHlsMax;
    } else {
        const int m2 = c.l <= kHlsMax / 2 ? (c.l * (kHlsMax + c.s) + kHlsMax / 2) / kHlsMax
                                          : c.l + c.s - (c.l * c.s + kHlsMax / 2) / kHlsMax;
        const int m1 = 2 * c.l - m2;
        r = (hueToRgb(m1, m2, c.h + kHlsMax / 3) * kRgbMax + kHlsMax / 2) / kHlsMax;
        g = (hueToRgb(m1, m2, c.h) * kRgbMax + kHlsMax / 2) / kHlsMax;
        b = (hueToRgb(m1, m2, c.h - kHlsMax / 3) * kRgbMax + kHlsMax / 2) / kHlsMax;
    }
    const auto clamp = [](int v) { return std::clamp(v, 0, kRgbMax); };
    return clamp(r) | clamp(g) << 8 | clamp(b) << 16;
}

}  // namespace

// HomeDir, DefaultFldSep and DefEncodeChars get the values their ReadRules give an empty stored
// value.
TQVNSettings::TQVNSettings() {
    HomeDir = QvPaths::programDir();
    DefaultFldSep = QStringLiteral("|");
    DefEncodeChars = QStringLiteral("^~\\&");
}

void TQVNSettings::SaveToList(QStringList& list) const {
    for (const Key& key : kKeys)
        list.append(QString::fromUtf16(key.name) + u'=' + storedValue(*this, key));
}

void TQVNSettings::LoadFromStream(QIODevice* stream) {
    if (!stream)
        return;
    // Reading always starts at the stream's beginning, whatever its position. A null stream leaves
    // every field unchanged.
    stream->seek(0);
    LoadFromList(QvStorageLayer::listFromStreamBytes(stream->readAll()));
}

void TQVNSettings::LoadFromList(const QStringList& lines) {
    for (const Key& key : kKeys)
        readKey(*this, key, lines);
    afterLoad();
}

void TQVNSettings::afterLoad() {
    VersionText.clear();
    QvTempFiles::ensureTempFileFile(TempFileFile, TempFileList, HomeDir);
}

void TQVNSettings::LoadMsgStructures(const QString& settingsPath, const QString& storeName, QStringList& list) {
    const QvStorageRef root = OpenStorageFile(settingsPath);
    // An unopenable settings file or a missing named store leaves list and ActiveSegmentLibs as
    // they were.
    if (!root)
        return;
    QvStorageRef stores;
    if (!OpenSubStorageQuiet(root, QStringLiteral("MsgStructures"), stores))
        stores = CreateSubStorage(root, QStringLiteral("MsgStructures"));
    if (!stores || !StreamExists(stores, storeName))
        return;
    QStringList lines;
    LoadListFromStream(stores, storeName, lines);
    list = lines;
    ActiveSegmentLibs.clear();
    if (list.isEmpty())
        return;
    const QString& first = list.first();
    const qsizetype eq = first.indexOf(u'=');
    // Only a first line whose name is exactly SEGMENTLIBS is consumed. Any other first line stays
    // in list, and ActiveSegmentLibs stays empty.
    if (eq < 0 || first.left(eq) != u"SEGMENTLIBS")
        return;
    QStringList libraries;
    // "SEGMENTLIBS=a.lib,b.lib" with LibDir "/lib/" gives the entries "/lib/a.lib=" and
    // "/lib/b.lib="; any text after a further "=" is dropped.
    for (const QString& name : QvText::fromCommaText(first.mid(eq + 1).section(u'=', 0, 0)))
        libraries.append(LibDir + name + u'=');
    ActiveSegmentLibs = QvText::commaText(libraries);
    list.removeFirst();
}

bool TQVNSettings::AddVersionLibraries(QStringList& list, const QString& version) const {
    if (VerLibAssoc.isEmpty() || version.isEmpty())
        return false;
    const QStringList entries = QvText::fromCommaText(VerLibAssoc);
    // VerLibAssoc holds version=files entries. The found entry's value part is itself read as
    // comma text of library file names.
    const int at = QvText::indexOfName(entries, version);
    if (at < 0)
        return false;
    const qsizetype before = list.size();
    for (const QString& file : QvText::fromCommaText(GetValuePart(entries.at(at))))
        list.append(LibDir + file + u'=');
    // True only when something was appended, so a version listed with no files returns false.
    return list.size() > before;
}

// Turning AddTblValtoDT off also turns AutoLinkTblVals off, and SetAutoLinkTblVals sets it only
// while AddTblValtoDT is on. Loading assigns both fields directly and does not apply this rule.
void TQVNSettings::SetAddTblValtoDT(bool value) {
    AddTblValtoDT = value;
    if (!value)
        AutoLinkTblVals = false;
}

void TQVNSettings::SetAutoLinkTblVals(bool value) { AutoLinkTblVals = AddTblValtoDT && value; }

QString TQVNSettings::GetXMLPathDelim() const { return XMLPathDelim.isEmpty() ? QStringLiteral(".") : XMLPathDelim; }

int TQVNSettings::GetHiliteContrastColor() const {
    // Flips the low 24 colour bits. The no-colour value -1 becomes black here; its luminance then
    // rises to 19, giving 0x141414.
    const int inverted = HiliteColor ^ 0xFFFFFF;
    Hls c = rgbToHls(inverted & 0xFF, (inverted >> 8) & 0xFF, (inverted >> 16) & 0xFF);
    // Colours with saturation above 220 are darkened by 19 and all others lightened by 19, clamped
    // to the 0-240 luminance range.
    c.l = std::clamp(c.s > 220 ? c.l - 19 : c.l + 19, 0, kHlsMax);
    return hlsToBgr(c);
}

// Cached after the first call; only a load clears the cache. The list of version texts filled
// alongside is discarded.
QString TQVNSettings::GetVersion() {
    if (VersionText.isEmpty()) {
        QStringList lines;
        VersionText = GetVersionInfoStrings(lines);
    }
    return VersionText;
}

bool TQVNSettings::IsEscapedText(const QString& text) { return QvDelimiters::isEscapedHl7Text(text, Regex); }

// The global qualifier reaches the free functions that this member and PurgeOrphanTempFiles would
// otherwise hide.
void TQVNSettings::RecordTempFile(const QString& path) { ::RecordTempFile(TempFileList, TempFileFile, path); }

void TQVNSettings::PurgeOrphanTempFiles() {
    ::PurgeOrphanTempFiles(TempFileList, TempFileFile, {LibDir, ProjectDir, HomeDir});
}

namespace {
// Holds the pointer only; setProgram neither copies the object nor takes ownership of it.
std::atomic<TQVNSettings*> g_settings{nullptr};
}

TQVNSettings* QvSettings::program() { return g_settings.load(); }
void QvSettings::setProgram(TQVNSettings* settings) { g_settings.store(settings); }
