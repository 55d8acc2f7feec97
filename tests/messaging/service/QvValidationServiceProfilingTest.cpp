// Instance profiling in the validation service: the profiles of each message kind saved into the
// session folder at close and at a new profiling session, validation turned off by the set-up,
// the extraction's delimiter, and a save that fails.

#include "tests/messaging/service/ValidationServiceFixture.h"

#include "engine/message/TMsgInstProfileList.h"
#include "platform/QvCompoundFile.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// An ADT message of version 2.5 with the given event and control id, with segments ended by \r and
// PID-3 12345 and PID-5 DOE, as Latin-1 bytes.
QByteArray message25(const QString& event, const QString& controlId) {
    return (QStringLiteral("MSH|^~\\&|SND|SF|RCV|RF|20240101120000||ADT^") + event + u'|' + controlId +
            QStringLiteral("|P|2.5\rPID|1||12345||DOE\r"))
        .toLatin1();
}

// The permission bits of a file; -1 when it cannot be examined.
int fileMode(const QString& path) {
    struct stat st {};
    // The mask 07777 keeps the permission bits and the setuid, setgid and sticky bits, so 0600
    // means exactly owner read and write.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The message count of the instance profile of key saved in folder; -1 when there is none.
int savedMessages(const QString& folder, const QString& key) {
    TMsgInstProfileList list;
    list.ExtractFolder = folder;
    // The list gives the file name that key's profile would have in the folder. The file is then
    // loaded read-only, and a file that does not load or holds another event key counts as none.
    TMsgInstanceProfile* profile = list.ProfileFor(key, QString());
    const QString path = profile->MipFileName();
    if (!QFileInfo::exists(path))
        return -1;
    TMsgInstanceProfile back;
    if (!back.LoadFromStorage(QvCompoundFile::open(path, QvStorage::Access::ReadOnly)) || back.EventKey != key)
        return -1;
    return back.MsgCount;
}

class ValidationServiceProfilingTest : public ValidationServiceTest {
protected:
    // Two A01 messages and one A04 message, so the profiles of ADT_A01:2.5 and ADT_A04:2.5 should
    // count 2 and 1.
    void sendThree() {
        send(message25(QStringLiteral("A01"), QStringLiteral("I1")));
        send(message25(QStringLiteral("A01"), QStringLiteral("I2")));
        send(message25(QStringLiteral("A04"), QStringLiteral("I3")));
    }
};

TEST_F(ValidationServiceProfilingTest, EachMessageKindIsProfiledAndSavedAtClose) {
    ASSERT_TRUE(start());
    EXPECT_TRUE(service.startProfiling(QvProfilingOptions(), true));
    EXPECT_TRUE(service.isProfiling());
    sendThree();
    EXPECT_EQ(lastRow().result, QStringLiteral("Success")) << "validated too";
    const QString folder = service.sessionFolder();
    // Not kept, yet the folder holds the profiles and is not trashed.
    service.close(false);
    EXPECT_EQ(savedMessages(folder, QStringLiteral("ADT_A01:2.5")), 2);
    EXPECT_EQ(savedMessages(folder, QStringLiteral("ADT_A04:2.5")), 1);
    // The profiles hold the messages' values: patient data, for the user alone.
    const QFileInfoList mips = QDir(folder).entryInfoList({QStringLiteral("*_MsgIntProf.mip")}, QDir::Files);
    ASSERT_EQ(mips.size(), 2);
    // Each saved profile file must be readable and writable by its owner alone.
    for (const QFileInfo& mip : mips)
        EXPECT_EQ(fileMode(mip.filePath()), 0600) << mip.fileName().toStdString();
    EXPECT_FALSE(service.isProfiling());
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join('\n').toStdString();
}

TEST_F(ValidationServiceProfilingTest, ProfilingWithoutValidationGivesRowsNa) {
    ASSERT_TRUE(start());
    service.startProfiling(QvProfilingOptions(), false);
    send(message25(QStringLiteral("A01"), QStringLiteral("V1")));
    // With validation turned off at the start of profiling, rows show NA and no message type.
    EXPECT_EQ(lastRow().result, QStringLiteral("NA"));
    EXPECT_EQ(lastRow().msgType, QString());
}

TEST_F(ValidationServiceProfilingTest, ProfilingAskedForWhileStoppedBeginsWithTheStart) {
    QvProfilingOptions options;
    options.ids = {QStringLiteral("PID.3")};
    // Profiling asked for before start already lists its elements, Msg# first and then the
    // requested ids. It begins collecting once the service starts.
    service.startProfiling(options, true);
    EXPECT_EQ(service.profilingElements(), (QStringList{QStringLiteral("Msg#"), QStringLiteral("PID.3")}));
    ASSERT_TRUE(start());
    sendThree();
    const QString folder = service.sessionFolder();
    service.close(true);
    EXPECT_EQ(savedMessages(folder, QStringLiteral("ADT_A01:2.5")), 2);
}

TEST_F(ValidationServiceProfilingTest, DisabledProfilingKeepsWhatWasCollected) {
    ASSERT_TRUE(start());
    service.startProfiling(QvProfilingOptions(), true);
    send(message25(QStringLiteral("A01"), QStringLiteral("D1")));
    // The A01 message sent after stopProfiling is not counted, so the saved count is 1.
    service.stopProfiling();
    send(message25(QStringLiteral("A01"), QStringLiteral("D2")));
    const QString folder = service.sessionFolder();
    service.close(true);
    EXPECT_EQ(savedMessages(folder, QStringLiteral("ADT_A01:2.5")), 1);
}

TEST_F(ValidationServiceProfilingTest, OtherDelimiterLeftEmptyExtractsWithAComma) {
    ASSERT_TRUE(start());
    QvProfilingOptions options;
    options.runType = 1;  // extraction only
    options.ids = {QStringLiteral("PID.3"), QStringLiteral("PID.5")};
    // Delimiter 3 is given with no delimiter text, and the extraction then separates values with a
    // comma. The file starts with a header line of the ids, and each of the three messages adds
    // 12345,DOE.
    options.delimiter = 3;
    service.startProfiling(options, true);
    sendThree();
    const QString folder = service.sessionFolder();
    service.close(true);
    QFile values(folder + QStringLiteral("ValuesExtactFile1.txt"));
    ASSERT_TRUE(values.open(QIODevice::ReadOnly));
    EXPECT_EQ(fileMode(values.fileName()), 0600) << "the extracted values are patient data, for the user alone";
    const QString text = QString::fromLatin1(values.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("PID.3,PID.5"))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("12345,DOE")), 3) << text.toStdString();
}

TEST_F(ValidationServiceProfilingTest, ANewProfilingSessionSavesIntoTheOldFolderAndGoesOn) {
    ASSERT_TRUE(start());
    service.startProfiling(QvProfilingOptions(), true);
    sendThree();
    const QString first = service.sessionFolder();
    // The new session saves the open profiles into the first folder. Counting then starts again in
    // the second folder, which has the A04 message and no A01 profile.
    service.startNewSession(true, true);
    EXPECT_EQ(savedMessages(first, QStringLiteral("ADT_A01:2.5")), 2);
    send(message25(QStringLiteral("A04"), QStringLiteral("N1")));
    const QString second = service.sessionFolder();
    service.close(true);
    EXPECT_EQ(savedMessages(second, QStringLiteral("ADT_A04:2.5")), 1);
    EXPECT_EQ(savedMessages(second, QStringLiteral("ADT_A01:2.5")), -1);
}

TEST_F(ValidationServiceProfilingTest, AProfilingSessionThatCannotBeSavedIsTold) {
    ASSERT_TRUE(start());
    service.startProfiling(QvProfilingOptions(), true);
    sendThree();
    // The session folder is removed before closing, so the save fails. The failure must reach the
    // user through the prompter.
    ASSERT_TRUE(QDir(service.sessionFolder()).removeRecursively());
    service.close(false);
    EXPECT_TRUE(prompter.messages().contains(kProfilingSaveFailedText)) << prompter.messages().join('\n').toStdString();
}

}  // namespace

// Instance profiling needs no open profile: its messages are parsed, profiled and answered, and
// validated only against a profile MSH-21 names.
TEST_F(ValidationServiceProfilingTest, ProfilingRunsWithoutAProfileWhenNoneIsRequired) {
    // With no profile file and none required, start succeeds without any message. Messages without
    // MSH-21 are profiled and answered with NA, and one whose MSH-21 names profile B is validated
    // against B for that message only.
    setup.ProfileFile.clear();
    setup.RequireProfile = false;
    ASSERT_TRUE(start()) << prompter.messages().join('\n').toStdString();
    EXPECT_TRUE(prompter.messages().isEmpty());
    EXPECT_TRUE(service.startProfiling(QvProfilingOptions(), true));
    sendThree();
    EXPECT_EQ(lastRow().result, QStringLiteral("NA")) << "nothing to validate against";
    EXPECT_TRUE(send(serviceMessage("N1", kNoPatientIdPid, kProfileBId)).contains("MSA|CA|N1"));
    EXPECT_EQ(lastRow().result, QStringLiteral("Success")) << "validated against B, which MSH-21 names";
    EXPECT_TRUE(send(serviceMessage("N2", kNoIdNoNamePid)).contains("MSA|CA|N2")) << "B served N1 only";
    EXPECT_EQ(lastRow().result, QStringLiteral("NA"));
    const QString folder = service.sessionFolder();
    service.close(false);
    EXPECT_EQ(savedMessages(folder, QStringLiteral("ADT_A01:2.5")), 2);
    EXPECT_EQ(savedMessages(folder, QStringLiteral("ADT_A04:2.5")), 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}
