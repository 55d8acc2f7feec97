/*
 * Builds the findings report text from the internal notes of a profile header and its message
 * tree. It starts new reviews that close the previous one with that report, and moves external
 * notes into internal ones. It also holds the row and file-name rules the review window applies.
 * The report and the transfer both walk the tree in its first/next order and skip nodes that have
 * no message element.
 */
#include "publishing/reviews/QvReviewRules.h"

#include "model/element/TMsgElement.h"
#include "model/element/TMsgStats.h"
#include "model/store/QvShellOp.h"
#include "model/text/TextRoutines.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"
#include "publishing/reviews/TQVNReviewsList.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace {

// The 80-dash separator drawn after the general findings and after each element's findings.
const QString kRule(80, u'-');

void addDetailedFindings(QvTree& tree, QStringList& lines, bool clearing) {
    for (QvTreeNode* node = tree.first(); node; node = node->next()) {
        TMsgElement* element = TMsgElement::Of(node);
        if (!element || element->IntRevNote().isEmpty())
            continue;
        // A heading of the element's path joined with dots and its name in brackets, then the
        // note's lines, then the rule.
        lines << element->GetPathRep(QStringLiteral(".")) + QStringLiteral(" [") + element->Name() + QStringLiteral("]:");
        lines << QvText::fromCommaText(element->IntRevNote());
        lines << kRule;
        if (clearing)
            element->SetIntRevNote(QString());
    }
}

}  // namespace

void BuildFindingsReport(TMsgStats& header, QStringList& lines, bool clearing) {
    if (!header.MsgTree || header.MsgTree->isEmpty())
        return;
    lines << QStringLiteral("Profile name: ") + header.SpecName
          << QStringLiteral("Msg Type: ") + header.MsgType + QStringLiteral(" EventType: ") + header.EventType
          << QStringLiteral("\t-- General Findings --");
    lines << QvText::fromCommaText(header.IntRevNote);
    lines << QString() << kRule << QStringLiteral("\t-- Detailed Findings --");
    // The header's note is cleared only after its lines are in the report.
    if (clearing)
        header.IntRevNote.clear();
    addDetailedFindings(*header.MsgTree, lines, clearing);
}

TQVNReview* StartReview(TMsgStats& header, TQVNReviewsList& list) {
    if (TQVNReview* previous = list.last()) {
        if (!header.MsgTree || header.MsgTree->isEmpty()) {
            QvPrompter::current().beep();
            QvPrompter::current().showMessage(
                QStringLiteral("There is no report for the current review\rYou may try transfering external review "
                               "notes to internal\rOtherwise adding a new review is unnecessary"));
            return nullptr;
        }
        if (previous->Note.isEmpty()) {
            QStringList report;
            BuildFindingsReport(header, report, true);
            previous->Note = QvText::commaText(report);
        }
    }
    // This check comes after the previous review is closed. So a profile without a file still has
    // an empty previous review closed and its internal notes emptied before null is returned.
    if (header.ProfileFile.isEmpty())
        return nullptr;
    TQVNReview& review = TQVNReview::Create(list);
    // The file date is the profile file's last modification time in the system's short format. The
    // reviewer and submitter start as the names last entered for this profile.
    const QDateTime fileDate = QFileInfo(header.ProfileFile).lastModified();
    review.FileDate = QLocale::system().toString(fileDate, QLocale::ShortFormat);
    review.FileName = header.ProfileFile;
    review.SubmitFileNameAs = header.ProfileFile;
    review.DateTimeReview = QvDayNumbers::fromDateTime(QDateTime::currentDateTime());
    review.ReviewedBy = header.RevLastRevBy;
    review.SubmittedBy = header.RevLastSubBy;
    return &review;
}

void QvReviewRules::transferExternalNotes(TMsgStats& header, bool clear) {
    if (!header.ReviewNote.isEmpty()) {
        header.IntRevNote = header.ReviewNote;
        if (clear)
            header.ReviewNote.clear();
    }
    if (!header.MsgTree)
        return;
    for (QvTreeNode* node = header.MsgTree->first(); node; node = node->next()) {
        TMsgElement* element = TMsgElement::Of(node);
        if (!element || element->ReviewNote().isEmpty())
            continue;
        element->SetIntRevNote(element->ReviewNote());
        if (clear)
            element->SetReviewNote(QString());
    }
}

// With three rows, rows 0 and 1 may go and row 2 may not. A single row, or no selection (-1),
// never may.
bool QvReviewRules::mayDeleteRow(int row, int count) { return count >= 2 && row >= 0 && row < count - 1; }

// The row >= 0 test keeps an empty list's -1 from matching count - 1.
bool QvReviewRules::isNewestRow(int row, int count) { return row >= 0 && row == count - 1; }

QString QvReviewRules::reportFileName(const QString& profilePath) {
    const QString folder = QFileInfo(profilePath).absolutePath();
    return QDir(folder).filePath(ExtractFileTitle(profilePath) + QStringLiteral("-rev.txt"));
}
