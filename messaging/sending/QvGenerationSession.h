#pragma once
// A test-message generation session: its folder under "--MsgGenSessions" in the projects folder,
// its statistics and the files it writes. The two panes' texts are handed in as lines; the tab
// owns the panes.
//
// The folder is named when the session opens and made only when something is first written into
// it, so a session that generated nothing leaves no folder. Write failures throw QvIoError.

#include <QString>
#include <QStringList>

// The panes are flushed to the session folder once their texts together pass this many
// characters: a long run keeps the panes small.
inline constexpr qsizetype kPaneFlushLength = 64000;

class QvGenerationSession {
public:
    // The path of the session folder with a trailing "/"; empty while no session is open.
    QString GenSessionFolder;
    bool SessionRecording = false;
    // name=value lines (ResetSessionStats).
    QStringList Stats;

    // Names a new session folder in projectsFolder + "--MsgGenSessions/" (made when missing).
    void open(const QString& projectsFolder);
    void close() { GenSessionFolder.clear(); }

    // Writes the panes' lines into folder as new ".tmp" files: "GeneratedMsg" (and, with mllp,
    // "GeneratedMsgMLLP" with the messages framed), "ACKMsg"; an empty pane writes nothing.
    static void SaveSessionFiles(const QString& folder, const QStringList& generated, const QStringList& acks, bool mllp);
    // The panes' texts together are over kPaneFlushLength.
    static bool flushDue(qsizetype generatedLength, qsizetype ackLength) {
        return generatedLength + ackLength > kPaneFlushLength;
    }
    // Writes the panes into the session folder (made when missing); the caller clears them.
    void flush(const QStringList& generated, const QStringList& acks, bool mllp);
    // Clears SessionRecording; with generated lines, writes "Parameters.txt" (the statistics with
    // the end time and the server's address and port, then cleared) and the session files.
    // Answers whether anything was written.
    bool EndGenerationSession(const QStringList& generated, const QStringList& acks, bool mllp, const QString& serverIp,
                              const QString& serverPort);
};
