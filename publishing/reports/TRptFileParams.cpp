/*
 * Converts report descriptors to and from the key=value lines that each custom report stream
 * holds, and builds the standard descriptors from a fixed table. It also supplies the save
 * dialog's file type filter, whose positions the descriptors' fltIndx values refer to.
 * SaveReportParams writes every key that LoadReportParams reads. PlainText is set only for the
 * standard reports and is not stored.
 */
#include "publishing/reports/TRptFileParams.h"

#include "platform/QvText.h"

namespace {

// LoadReportParams compares against "1", so any other stored value reads back as false.
QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// The value of key (without case), the first line winning; found tells whether the key is there.
QString valueOf(const QStringList& lines, const QString& key, bool* found = nullptr) {
    for (const QString& line : lines) {
        // The line is split at the first "=", so a value may itself contain "=": "XSL=a=b.xsl"
        // gives "a=b.xsl". The key is compared untrimmed.
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && QStringView(line).left(eq).compare(key, Qt::CaseInsensitive) == 0) {
            if (found)
                *found = true;
            return line.mid(eq + 1);
        }
    }
    if (found)
        *found = false;
    return {};
}

// In every row, fltIndx is the position of ext's type in fileTypes: ".RTF" is 4 and ".XSD" is 5.
struct Standard {
    int id;
    const char* name;
    const char* ext;
    int fltIndx;
    int type;
    const char* plainText;
};

// The catalogue order; id 9 belongs to no standard report.
const Standard kStandard[] = {
    {0, "Spec XML", ".XML", 0, 1, "Y"},
    {1, "Spec Rich Txt", ".RTF", 4, 0, "N"},
    {2, "Spec Plain Txt", ".TXT", 3, 0, "Y"},
    {3, "Ex Msg - XML-Conformance", ".XML", 0, 1, "Y"},
    {4, "Ex Msg - XML Conf DTD", ".DTD", 2, 1, "Y"},
    {5, "Ex Msg - XML-General", ".XML", 0, 1, "Y"},
    {6, "Ex Msg - ER7 (txt)", ".TXT", 3, 0, "Y"},
    {7, "Ex Msg - ER7 (rtf)", ".TXT", 3, 0, "Y"},
    {8, "Ex Msg(expanded) - ER7 (txt)", ".TXT", 3, 0, "Y"},
    {10, "Specification Comparison Report-XML", ".XML", 0, 1, "Y"},
    {11, "Data Type Check Report", ".TXT", 3, 0, "Y"},
    {12, "Ex Msg - XML-HL7", ".XML", 0, 0, "Y"},
    {13, "Spec XML w/ Tables", ".XML", 0, 1, "Y"},
    {14, "Spec XML Tables Only", ".XML", 0, 1, "Y"},
    {15, "Ex MSg HL7 - DTD", ".DTD", 2, 2, "Y"},
    {16, "Ex MSg HL7 - XML Schema", ".XSD", 5, 3, "Y"},
};

}  // namespace

QStringList TRptFileParams::SaveReportParams() const {
    return {QStringLiteral("BaseReport=") + BaseReport,
            QStringLiteral("DoNotApplyDTD=") + flag(DoNotApplyDTD),
            QStringLiteral("DoNotApplyXSL=") + flag(DoNotApplyXSL),
            QStringLiteral("DTD=") + DTD,
            QStringLiteral("ext=") + ext,
            QStringLiteral("fltIndx=") + QString::number(fltIndx),
            QStringLiteral("ReportName=") + ReportName,
            QStringLiteral("RptID=") + QString::number(RptID),
            QStringLiteral("RptType=") + QString::number(RptType),
            QStringLiteral("SpecRpt=") + flag(SpecRpt),
            QStringLiteral("XSL=") + XSL,
            QStringLiteral("PreferredDir=") + QString::number(PreferredDir)};
}

bool TRptFileParams::LoadReportParams(const QStringList& lines) {
    bool okFilter = false, okId = false, okType = false;
    // Only these three numbers decide success. A missing key reads as empty and fails toInt.
    const int filter = valueOf(lines, QStringLiteral("fltIndx")).trimmed().toInt(&okFilter);
    const int id = valueOf(lines, QStringLiteral("RptID")).trimmed().toInt(&okId);
    const int type = valueOf(lines, QStringLiteral("RptType")).trimmed().toInt(&okType);
    // Returns before any field is assigned, so a refused descriptor keeps its earlier values.
    if (!okFilter || !okId || !okType)
        return false;
    fltIndx = filter;
    RptID = id;
    RptType = type;
    BaseReport = valueOf(lines, QStringLiteral("BaseReport"));
    DoNotApplyDTD = valueOf(lines, QStringLiteral("DoNotApplyDTD")) == u"1";
    DoNotApplyXSL = valueOf(lines, QStringLiteral("DoNotApplyXSL")) == u"1";
    DTD = valueOf(lines, QStringLiteral("DTD"));
    ext = valueOf(lines, QStringLiteral("ext"));
    ReportName = valueOf(lines, QStringLiteral("ReportName"));
    SpecRpt = valueOf(lines, QStringLiteral("SpecRpt")) == u"1";
    XSL = valueOf(lines, QStringLiteral("XSL"));
    bool found = false;
    const QString dir = valueOf(lines, QStringLiteral("PreferredDir"), &found);
    // A missing PreferredDir gives 2. A present but non-numeric one gives 0 through toInt.
    PreferredDir = found ? dir.trimmed().toInt() : 2;
    return true;
}

// Each entry is "KEY=description|patterns". TypeFilterIndex matches the key before "=".
const QStringList& QvReports::fileTypes() {
    static const QStringList types = {
        QStringLiteral("XML=XML Files(*.xml)|*.xml"),
        QStringLiteral("HTML=HTML Hypertext Markup(*.html)|*.html;*.htm"),
        QStringLiteral("DTD=DTD Doc Type Def(*.dtd)|*.dtd"),
        QStringLiteral("TXT=TXT Text Files(*.txt)|*.txt"),
        QStringLiteral("RTF=RTF Rich text format(*.rtf)|*.rtf"),
        QStringLiteral("XSD=XML Schema (*.xsd)|*.xsd"),
    };
    return types;
}

// The joined text keeps each entry's "KEY=" prefix.
QString BuildTypeFilter() { return QvReports::fileTypes().join(u'|'); }

int TypeFilterIndex(const QString& key) {
    const QStringList& types = QvReports::fileTypes();
    // Returns the position, or -1 when the key is unknown. For example, "xsd" gives 5.
    for (int i = 0; i < types.size(); ++i)
        if (types[i].section(u'=', 0, 0).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::vector<TRptFileParamsPtr> QvReports::standardReports() {
    std::vector<TRptFileParamsPtr> reports;
    for (const Standard& s : kStandard) {
        // Fresh descriptors are made on each call, so edits to one catalogue's entries do not
        // reach the next load. BaseReport, DTD and XSL keep their defaults.
        auto report = std::make_shared<TRptFileParams>();
        report->RptID = s.id;
        report->ReportName = QString::fromLatin1(s.name);
        report->ext = QString::fromLatin1(s.ext);
        report->fltIndx = s.fltIndx;
        report->RptType = s.type;
        report->PlainText = QString::fromLatin1(s.plainText);
        reports.push_back(std::move(report));
    }
    return reports;
}
