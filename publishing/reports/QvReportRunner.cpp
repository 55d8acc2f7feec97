/*
 * Produces a report's text from a profile tree, chosen by the descriptor's RptID. The profile
 * document and comparison paths write the specification XML, substitute non-printable characters,
 * optionally validate it against a DTD, and then transform it through XSL into a registered
 * temporary file for the browser. The example-message paths run a generation rule and copy its
 * Output, and some of them also save it to a temporary file to show. After a run, the descriptor's
 * one-shot DoNotApply flags are reset.
 */
#include "publishing/reports/QvReportRunner.h"

#include "engine/generation/ProfileXmlWriter.h"
#include "engine/generation/TRuleDTDHL7.h"
#include "engine/generation/TRuleXML.h"
#include "engine/generation/TRuleXSDHL7.h"
#include "engine/generation/XslTransform.h"
#include "engine/validation/QvFindingList.h"
#include "libraries/DataTypeLibrary.h"
#include "model/element/TMsgElement.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "model/store/TempFiles.h"
#include "model/text/TextRoutines.h"
#include "platform/QvPrompter.h"
#include "platform/QvRegex.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"
#include "publishing/export/XmlValidation.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A new registered temporary file in the projects folder.
QString reportTempFile(TQVNSettings& settings) {
    // The file is made unique in ProjectDir and recorded in the settings' temporary file list.
    const QString path = UniqueTempFileName(settings.ProjectDir, QStringLiteral("tmp"));
    settings.RecordTempFile(path);
    return path;
}

// Saves the lines to a temporary file and shows it.
void showAsFile(const QStringList& lines, QvReportBrowser* browser, TQVNSettings& settings) {
    const QString path = reportTempFile(settings);
    QFile file(path);
    // If the file cannot be opened, the message is shown and the browser is not called.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QvPrompter::current().showMessage(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString());
        return;
    }
    for (const QString& line : lines)
        file.write((line + QStringLiteral("\r\n")).toUtf8());
    file.close();
    if (browser)
        browser->showFile(path);
}

// MsgType "ADT ", EventType "A01" and no OrderControl give "ADT-A01". With OrderControl "NW" the
// result is "ADT-A01-NW".
QString messageName(const TMsgStats& header, const QString& separator) {
    QString name = header.MsgType.trimmed() + separator + header.EventType.trimmed();
    if (!header.OrderControl.trimmed().isEmpty())
        name += separator + header.OrderControl.trimmed();
    return name;
}

}  // namespace

void QvReportRunner::resetActiveStylesheets(const TQVNSettings& settings) {
    ActiveSpecStylesheet = settings.XSLSpec;
    ActiveMessageStylesheet = settings.XSLMsgEx;
    ActiveComparisonStylesheet = settings.XSLComp;
}

void QvReportRunner::transform(const QStringList& lines, const QString& stylesheet, QStringList* output,
                               TRptFileParams& d, QvReportBrowser* browser, TQVNSettings& settings) {
    // The target file is created before the transform so XslTransformText has a path to write.
    const QString path = reportTempFile(settings);
    QString kind, error;
    bool done = false;
    // Only a QvError is turned into the shown message. Any other exception leaves this method.
    try {
        done = XslTransformText(lines, stylesheet, path, kind, error, true);
    } catch (const QvError& e) {
        error = e.message();
    }
    // On failure, ResultKind, the browser and output are all left untouched.
    if (!done) {
        QvPrompter::current().showMessage(QStringLiteral("Unable to translate:\r\r") + error);
        return;
    }
    d.ResultKind = kind;
    if (browser)
        browser->showFile(path);
    if (output) {
        QFile file(path);
        // Output is cleared first, so an unreadable result leaves it empty. Splitting on CRLF
        // leaves an empty last element when the text ends with CRLF.
        output->clear();
        if (file.open(QIODevice::ReadOnly))
            *output = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    }
}

void QvReportRunner::profileDocument(QvTree& tree, QStringList& lines, QStringList* output, TRptFileParams& d,
                                     QvReportBrowser* browser, const QvReportSources& sources, int tablesMode) {
    // The fallback is written back into the descriptor, so it stays filled for later runs and
    // saves.
    if (d.XSL.isEmpty())
        d.XSL = ActiveSpecStylesheet;
    // The DoNotApply flags blank the stylesheet or DTD for this run only, because RunReport clears
    // them afterwards.
    const QString stylesheet = d.DoNotApplyXSL ? QString() : d.XSL;
    const QString dtd = d.DoNotApplyDTD ? QString() : d.DTD;
    TQVNSettings& settings = *sources.settings;
    // Here the writer gets no stylesheet or DTD of its own. tablesMode decides between body,
    // tables or both.
    WriteSpecificationXml(tree, lines, {}, {}, tablesMode,
                          QvProfileXml::fromSettings(sources.header, settings, sources.diagramStore));
    QvRegex regex;
    // Substitution comes before validation and transform, so both of them see the substituted
    // text.
    ReplaceNonPrintableChars(lines, regex, settings.XmlSubstitute);
    if (!dtd.isEmpty())
        ValidateProfileXml(lines, dtd, true);
    if (!stylesheet.isEmpty())
        transform(lines, stylesheet, output, d, browser, settings);
}

bool QvReportRunner::comparison(QvTree& tree, QStringList& lines, QStringList* output, TRptFileParams& d,
                                QvReportBrowser* browser, const QvReportSources& sources) {
    if (d.XSL.isEmpty())
        d.XSL = ActiveComparisonStylesheet;
    const TMsgStats* other = sources.comparison;
    // Without a comparison tree, nothing is written and lines stay as RunReport cleared them.
    if (!other || !other->MsgTree || other->MsgTree->isEmpty()) {
        QvPrompter::current().showMessage(QStringLiteral("A comparison specification must be selected first"));
        return false;
    }
    const QString stylesheet = d.DoNotApplyXSL ? QString() : d.XSL;
    const QString dtd = d.DoNotApplyDTD ? QString() : d.DTD;
    TQVNSettings& settings = *sources.settings;
    // Unlike profileDocument, the stylesheet and DTD are also passed to the writer, and the mode
    // is always body only.
    WriteSpecificationXml(tree, lines, stylesheet, dtd, qtmBodyOnly,
                          QvProfileXml::fromSettings(sources.header, settings, sources.diagramStore));
    QvRegex regex;
    ReplaceNonPrintableChars(lines, regex, settings.XmlSubstitute);
    if (!dtd.isEmpty())
        ValidateProfileXml(lines, dtd, true);
    if (!stylesheet.isEmpty())
        transform(lines, stylesheet, output, d, browser, settings);
    return true;
}

void QvReportRunner::RunReport(QvTree& tree, QStringList& lines, QStringList* output, TRptFileParams& d,
                               QvReportBrowser* browser, const QvReportSources& sources) {
    // Cleared first, so an unknown id returns empty lines.
    lines.clear();
    TMsgStats& header = *sources.header;
    TQVNSettings& settings = *sources.settings;
    QString result;
    // A message or its schema under the root the report's DTD names, shown as a file.
    const auto produceUnderDtdRoot = [&](auto& rule) {
        rule.Header = &header;
        rule.DTD = d.DTD;
        rule.Generate(tree, QvReports::rootNameForDtd(d.DTD, header), result, mgTest);
        lines = rule.Output;
        showAsFile(lines, browser, settings);
    };
    switch (d.RptID) {
    case 0:
    case 13:
    case 14:
        // Mode by id: 0 gives body only, 13 gives body with tables, 14 gives tables only.
        profileDocument(tree, lines, output, d, browser, sources,
                        d.RptID == 0 ? qtmBodyOnly : d.RptID == 13 ? qtmBodyAndTables : qtmTablesOnly);
        break;
    case 1:
    case 2:
        // Ids 1 and 2 give the same plain listing, with a blank line before each element. The tree
        // is walked with next(), not with nextSibling() as in WriteDtdElements.
        for (QvTreeNode* node = tree.first(); node; node = node->next())
            if (const TMsgElement* e = TMsgElement::Of(node)) {
                lines.append(QString());
                lines.append(e->GetListing());
            }
        break;
    case 3: {
        TRuleXML rule;
        rule.Header = &header;
        rule.VerbosePath = ReportVerbosePath;
        rule.DTD = d.DTD;
        // The message name gives the root, for example "ADT-A01".
        rule.Generate(tree, messageName(header, QStringLiteral("-")), result, mgTest);
        lines = rule.Output;
        showAsFile(lines, browser, settings);
        break;
    }
    case 4:
        WriteDtdElements(tree.first(), header, lines, ReportVerbosePath, settings);
        break;
    case 5: {
        TRuleXMLGen rule;
        rule.Header = &header;
        rule.VerbosePath = ReportVerbosePath;
        rule.Generate(tree, QString(), result, mgTest);
        lines = rule.Output;
        showAsFile(lines, browser, settings);
        break;
    }
    case 6:
    case 7:
    case 8:
    case 9: {
        // Id 9 has no standard report but is still produced here. Ids 8 and 9 give the expanded
        // message.
        header.Reviewing = false;
        TRuleER7 rule;
        rule.Header = &header;
        rule.ExpandedMsg = d.RptID >= 8;
        rule.ProduceWithCondition(tree, mgRun, result);
        lines = rule.Output;
        break;
    }
    case 10:
        if (!comparison(tree, lines, output, d, browser, sources))
            return;  // the one-shot flags stay for the run the user makes after choosing one
        break;
    case 11: {
        QStringList unknown;
        QvFindingList findings;
        CheckUnknownDatatypes(tree, sources.datatypeNames, sources.datatypeFile, unknown, findings);
        // Only the findings are turned into report text.
        lines = QvReports::datatypeCheckText(findings.lines());
        break;
    }
    case 12: {
        TRuleXMLHL7 rule;
        produceUnderDtdRoot(rule);
        break;
    }
    case 15: {
        TRuleDTDHL7 rule;
        rule.Header = &header;
        rule.Generate(tree, QString(), result, mgTest);
        lines = rule.Output;
        break;
    }
    case 16: {
        TRuleXSDHL7 rule;
        produceUnderDtdRoot(rule);
        break;
    }
    default:
        break;
    }
    // Reached by every id except a refused comparison, which returned above.
    d.DoNotApplyXSL = false;
    d.DoNotApplyDTD = false;
}

void WriteDtdElements(QvTreeNode* first, const TMsgStats& header, QStringList& lines, bool useNames,
                      const TQVNSettings& settings) {
    lines.clear();
    const QvXmlTextOptions options = QvXmlTextOptions::fromSettings(settings);
    QStringList content, declared;
    // Only first and its following siblings are visited.
    for (QvTreeNode* node = first; node; node = node->nextSibling()) {
        TMsgElement* e = TMsgElement::Of(node);
        if (!e)
            continue;
        QString name;
        // The same declared list goes to every element's WriteDtd.
        e->WriteDtd(useNames, lines, name, declared, options);
        content.append(name + QvReports::dtdOccurrence(e->Optionality(), e->Repeatable()));
    }
    const QString title = messageName(header, QStringLiteral("-"));
    QString heading = title;
    if (!header.EventDesc.isEmpty())
        heading += QStringLiteral(" - ") + header.EventDesc;
    // Both lines are inserted at 0, in reverse order, so the result starts with the comment, then
    // the message element, then the declarations. An example opening is "<!-- ADT-A01 - Admit
    // section -->".
    lines.insert(0, QStringLiteral("<!ELEMENT ") + MakeXmlName(title) + QStringLiteral(" (") +
                        content.join(QStringLiteral(", ")) + QStringLiteral(")>"));
    lines.insert(0, QStringLiteral("<!-- ") + heading + QStringLiteral(" section -->"));
}

// An optional or conditional usage gives "*" when repeatable, else "?". Required gives "+" when
// repeatable, else nothing. Any other usage gives nothing.
QString QvReports::dtdOccurrence(int usage, bool repeatable) {
    switch (usage) {
    case meOptional:
    case meReqEmpty:
    case meConditional:
    case meCondEmpty:
        return repeatable ? QStringLiteral("*") : QStringLiteral("?");
    case meRequired:
        return repeatable ? QStringLiteral("+") : QString();
    default:
        return {};
    }
}

QString QvReports::rootNameForDtd(const QString& dtdPath, const TMsgStats& header) {
    if (dtdPath.isEmpty())
        return header.MsgType + u'_' + header.EventType;
    // "/d/adt_a01-mod.v2.dtd" gives the file name "adt_a01-mod.v2.dtd", which is cut to
    // "adt_a01-mod" at the first dot and then to "adt_a01" at "-mod".
    QString name = QFileInfo(dtdPath).fileName().section(u'.', 0, 0);
    const qsizetype mod = name.indexOf(QStringLiteral("-mod"));
    if (mod >= 0)
        name.truncate(mod);
    return name;
}

QString QvReports::proposedSaveName(const TMsgStats& header) {
    if (!header.ProfileFile.isEmpty()) {
        const QFileInfo info(header.ProfileFile);
        // The directory is kept and only the last suffix is dropped: "/p/a.b.qvn" becomes
        // "/p/a.b".
        return info.suffix().isEmpty() ? header.ProfileFile
                                       : header.ProfileFile.left(header.ProfileFile.size() - info.suffix().size() - 1);
    }
    if (!header.SpecName.isEmpty())
        return header.SpecName;
    return QStringLiteral("Untitled");
}

QStringList QvReports::datatypeCheckText(const QStringList& findings) {
    if (findings.isEmpty())
        return {QStringLiteral("No data type discrepancies found.")};
    QStringList lines;
    for (const QString& line : findings) {
        // Everything up to the first "=" is dropped. "Seg=PID.3 unknown" becomes "PID.3 unknown",
        // and lines without "=" are kept whole.
        const qsizetype eq = line.indexOf(u'=');
        lines.append(eq >= 0 ? line.mid(eq + 1) : line);
    }
    return lines;
}
