/*
 * Names and fills a generation session's folder. open picks a new folder name under the projects
 * folder's "--MsgGenSessions". flush writes the panes there while a run goes on.
 * EndGenerationSession writes the statistics as Parameters.txt and then the last pane contents.
 * Pane files get names from UniqueTempFileName built on fixed prefixes.
 */
#include "messaging/sending/QvGenerationSession.h"

#include "engine/generation/SessionStats.h"
#include "model/store/TempFiles.h"
#include "platform/QvFiles.h"
#include "platform/QvText.h"
#include "platform/net/QvMllpFraming.h"

#include <QDir>

namespace {

// The tab hands an empty pane in as no lines; a pane holding a blank line has one.
bool hasLines(const QStringList& lines) { return !lines.isEmpty(); }

}  // namespace

void QvGenerationSession::open(const QString& projectsFolder) {
    const QString root = projectsFolder + QStringLiteral("--MsgGenSessions/");
    // Only the parent folder is made here; the session folder itself is made on the first write.
    QDir().mkpath(root);
    GenSessionFolder = UniqueFolderName(root, QStringLiteral("GenerationSession")) + QStringLiteral("/");
}

void QvGenerationSession::SaveSessionFiles(const QString& folder, const QStringList& generated, const QStringList& acks,
                                           bool mllp) {
    if (hasLines(generated)) {
        QvFiles::writeTextLines(UniqueTempFileName(folder, QStringLiteral("GeneratedMsg")), generated);
        // The framed copy is written only alongside a non-empty generated pane.
        if (mllp) {
            QStringList frames;
            FrameMessagesMllp(generated, frames);
            QvFiles::writeTextLines(UniqueTempFileName(folder, QStringLiteral("GeneratedMsgMLLP")), frames);
        }
    }
    if (hasLines(acks))
        QvFiles::writeTextLines(UniqueTempFileName(folder, QStringLiteral("ACKMsg")), acks);
}

void QvGenerationSession::flush(const QStringList& generated, const QStringList& acks, bool mllp) {
    QDir().mkpath(GenSessionFolder);
    SaveSessionFiles(GenSessionFolder, generated, acks, mllp);
}

bool QvGenerationSession::EndGenerationSession(const QStringList& generated, const QStringList& acks, bool mllp,
                                               const QString& serverIp, const QString& serverPort) {
    SessionRecording = false;
    // With an empty generated pane or no session named, nothing is written, not even the
    // statistics, and Stats is kept; SessionRecording is cleared either way.
    if (!hasLines(generated) || GenSessionFolder.isEmpty())
        return false;
    QDir().mkpath(GenSessionFolder);
    // The end time, address and port go into Stats before it is written, and Stats is emptied
    // after.
    QvText::setValue(Stats, kStatSessionEnd, QvSessionStats::dateTimeText(QDateTime::currentDateTime()));
    QvText::setValue(Stats, kStatServerIp, serverIp);
    QvText::setValue(Stats, kStatServerPort, serverPort);
    QvFiles::writeTextLines(GenSessionFolder + QStringLiteral("Parameters.txt"), Stats);
    Stats.clear();
    SaveSessionFiles(GenSessionFolder, generated, acks, mllp);
    return true;
}
