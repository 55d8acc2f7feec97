/*
 * Tests message-instance profiling from start to finish. ER7 text is parsed into a tree, and each
 * tree is fed to a profile list that keys profiles by message type, event and version. The tests
 * then check element statistics, how element ids are split into sort keys and parents, the ".mip"
 * compound files written and read back (cross-checked with Python's olefile), how file names are
 * kept inside the extract folder, the prompts for errors, and the values extraction files. Each
 * test builds its own Session, so prompter events, files and list state never carry over between
 * tests.
 */
#include "engine/message/TMsgInstProfileList.h"

#include "engine/message/THLMessage.h"
#include "engine/validation/QvEngineContext.h"
#include "platform/QvCompoundFile.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"
#include "tests/PythonScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds an MSH segment with the type in MSH.9 and the version in MSH.12, so each test chooses the
// profile key through these two arguments alone.
QString msh(const QString& type, const QString& version) {
    return QStringLiteral("MSH|^~\\&|A|B|C|D|20240101||%1|C1|P|%2").arg(type, version);
}

// One parsed message with its own engine context and a recording prompter.
struct ProfiledMessage {
    QvEngineContext context;
    // Members initialise in declaration order, so the scope is built after the context it refers
    // to, and the tree is destroyed after the message that points at it.
    QvEngineContextScope scope{context};
    QvTree tree;
    THLMessage msg;

    explicit ProfiledMessage(const QStringList& lines) {
        msg.InputLines = lines;
        msg.MsgEncoding = QStringLiteral("ER7");
        msg.ParseTree = &tree;
        msg.Quiet = true;
        msg.ParseER7ToTree(false);
    }
};

// What the validation service does for each received message.
void profileMessage(TMsgInstProfileList& list, const QStringList& lines) {
    ProfiledMessage parsed(lines);
    // The count is raised before the profile lookup, so MessageCount counts every message even
    // when a new profile has to be created for it.
    ++list.MessageCount;
    TMsgInstanceProfile* profile =
        list.ProfileFor(MessageKeyName(parsed.msg.MT, parsed.msg.ET, parsed.msg.Ver), parsed.msg.Ver);
    profile->AddInstanceToProfile(parsed.tree, list.Flags);
}

QString readText(const QString& path) {
    QFile file(path);
    // Returns a marker that no golden text equals, so a file that was never written fails the
    // comparison with a readable value.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromLatin1(file.readAll());
}

QStringList streamLinesOf(const QString& path, const QString& storage, const QString& stream) {
    QvStorageRef root = QvCompoundFile::open(path, QvStorage::Access::ReadOnly);
    // An empty storage name reads the stream from the root storage, which is where the header and
    // element-list streams live.
    QvStorageRef where = storage.isEmpty() ? root : root->openStorage(storage);
    auto s = where->openStream(stream, QvStorage::Access::ReadOnly);
    // Splitting on CRLF and dropping empty pieces lets a stream be compared line by line with what
    // the profile reports.
    return QvText::fromWin1252(s->readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// ---- ids ----

struct IdCase {
    QString id, singleton, sort, normalised, parent;
    bool isRep;
    int repSeq;
};

// Each number is padded to four digits in the sort key, and the repetition index sits in brackets
// after the field, so "PID.3(12).2" sorts as "PID.0003(0012).0002". Deeper parts are joined
// without dots. SingletonID drops the repetition, and RepSeq keeps its index.
TEST(TMsgElemInstanceStats, IdsSortKeysAndParentsComeFromTheElementId) {
    const std::vector<IdCase> cases = {
        {"PID", "PID", "PID", "PID", "PID", false, 0},
        {"PID.1", "PID.1", "PID.0001(0000)", "PID.1", "PID", false, 0},
        {"PID.3(1)", "PID.3", "PID.0003(0001)", "PID.3", "PID", true, 1},
        {"PID.3(12).2", "PID.3.2", "PID.0003(0012).0002", "PID.3.2", "PID.3", true, 12},
        {"PID.3.1", "PID.3.1", "PID.0003(0000).0001", "PID.3", "PID.3", false, 0},
        {"PID.3.1.1", "PID.3.1.1", "PID.0003(0000).00010001", "PID.3", "PID.3.1", false, 0},
        {"PID.3.2.1", "PID.3.2.1", "PID.0003(0000).00020001", "PID.3.2", "PID.3.2", false, 0},
        {"PID.3(2).4.5", "PID.3.4.5", "PID.0003(0002).00040005", "PID.3.4.5", "PID.3.4", true, 2},
    };
    for (const IdCase& c : cases) {
        TMsgElemInstanceStats stats;
        stats.setIds(c.id);
        EXPECT_EQ(stats.SingletonID, c.singleton) << c.id.toStdString();
        EXPECT_EQ(stats.SortID, c.sort) << c.id.toStdString();
        EXPECT_EQ(stats.NormalisedID, c.normalised) << c.id.toStdString();
        EXPECT_EQ(stats.ParentID, c.parent) << c.id.toStdString();
        EXPECT_EQ(stats.IsRep, c.isRep) << c.id.toStdString();
        EXPECT_EQ(stats.RepSeq, c.repSeq) << c.id.toStdString();
    }
}

// ---- statistics ----

struct Session {
    QvRecordingPrompter prompter;
    // Installs the recording prompter so that beeps and messages become inspectable events.
    // Because members are destroyed in reverse order, the list goes first, while its folder and
    // the prompter still exist.
    QvPrompterScope prompterScope{&prompter};
    QTemporaryDir dir;
    TMsgInstProfileList list;
    // In these tests flag 1 yields a ".mip" file, flag 2 yields only values files and flag 3
    // yields both.
    Session(int flags) {
        list.Flags = flags;
        list.ExtractFolder = dir.path();
    }
};

TEST(TMsgInstanceProfile, EncountersLengthsAndRepetitionsAreCountedPerMessage) {
    Session s(1);
    // Message 1 has three PID.3 occurrences, the last of them empty, and an HL7 null in OBX.5.
    // Message 2 has a single PID.3 and a plain OBX value.
    profileMessage(s.list, {msh("ORU^R01", "2.5"), "PID|1||X1~X22~||Doe^John", "OBX|1|ST|C^D||\"\""});
    profileMessage(s.list, {msh("ORU^R01", "2.5"), "PID|1||Y1||Roe^Jane", "OBX|1|ST|C^D||V"});
    ASSERT_EQ(s.list.Profiles.size(), 1u);
    const TMsgInstanceProfile& p = *s.list.Profiles.begin()->second;
    EXPECT_EQ(p.EventKey, "ORU_R01:2.5");
    EXPECT_EQ(p.MsgCount, 2);

    const QStringList ids = p.elementIds();
    const QStringList pid = ids.mid(ids.indexOf("PID"), 10);
    EXPECT_EQ(pid, QStringList({"PID", "PID.1", "PID.2", "PID.3", "PID.3(1)", "PID.3(2)", "PID.4", "PID.5", "PID.5.1",
                                "PID.5.2"}));
    EXPECT_FALSE(ids.contains("PID.0"));

    const TMsgElemInstanceStats* pid3 = p.element("PID.3");
    EXPECT_EQ(pid3->EncounterCount, 2);
    EXPECT_TRUE(pid3->Primitive);
    EXPECT_TRUE(pid3->HasRepetitions);
    EXPECT_EQ(pid3->ValMaxLen, 3);  // X22, a repetition, counts on its principal
    // The shortest value is two characters long, since X1 and Y1 both have length 2.
    EXPECT_EQ(pid3->ValMinLen, 2);
    // Message 1: two occurrences after the first, one of them valued; message 2: none.
    EXPECT_EQ(pid3->PrincipalElemMaxRepCount, 1);
    EXPECT_EQ(pid3->PrincipalElemMinRepCount, 0);
    // Empty repetitions also count at field level: message 1 gives two extra occurrences, one of
    // them valued.
    EXPECT_EQ(pid3->PrincipalFldMaxRepCount, 2);
    EXPECT_EQ(pid3->PrincipalFldMinRepCount, 0);

    const TMsgElemInstanceStats* rep1 = p.element("PID.3(1)");
    EXPECT_EQ(rep1->Principal, pid3);
    EXPECT_EQ(rep1->MaxRepCount, 1);
    EXPECT_EQ(rep1->MinRepCount, 1);
    const TMsgElemInstanceStats* rep2 = p.element("PID.3(2)");
    EXPECT_EQ(rep2->EncounterNoValCount, 1);
    const QStringList rep2Lines = rep2->streamLines();
    // A repetition that was never valued stores -1 for its length and count minimums and maximums,
    // rather than 0.
    EXPECT_TRUE(rep2Lines.contains("fElemValMinLen=-1"));
    EXPECT_TRUE(rep2Lines.contains("fElemMinRepCount=-1"));
    EXPECT_TRUE(rep2Lines.contains("fElemValMaxLen=-1"));

    const TMsgElemInstanceStats* pid5 = p.element("PID.5");
    EXPECT_FALSE(pid5->Primitive);
    // PID.5.2 sees its parent PID.5 as a structure in both messages, so the count is 2.
    EXPECT_EQ(p.element("PID.5.2")->ParentEncounterCount, 2);
    EXPECT_EQ(p.element("PID.5.2")->Parent, pid5);

    // The HL7 null counts as a value but has no length.
    const TMsgElemInstanceStats* obx5 = p.element("OBX.5");
    EXPECT_EQ(obx5->EncounterNoValCount, 0);
    EXPECT_EQ(obx5->ValMaxLen, 1);
    EXPECT_EQ(obx5->ValMinLen, 1);
    // PID.2 is present but empty in both messages, so both encounters count as unvalued.
    EXPECT_EQ(p.element("PID.2")->EncounterNoValCount, 2);
}

TEST(TMsgInstanceProfile, AnUnknownPrincipalIsInsertedAfterTheElementBeforeIt) {
    Session s(1);
    // The first occurrence of PID.3 is the bare "A", and only the repetition has components.
    // Profiling must still create PID.3.1 and PID.3.2 as principals for the repetition's pieces.
    profileMessage(s.list, {msh("ADT^A01", "2.5"), "PID|1||A~B^C"});
    const TMsgInstanceProfile& p = *s.list.Profiles.begin()->second;
    const QStringList ids = p.elementIds();
    EXPECT_EQ(ids.mid(ids.indexOf("PID.3"), 6),
              QStringList({"PID.3", "PID.3.1", "PID.3.2", "PID.3(1)", "PID.3(1).1", "PID.3(1).2"}));
    EXPECT_TRUE(p.element("PID.3.1")->HasRepetitions);
    EXPECT_EQ(p.element("PID.3.1")->ElemType, 2);
    EXPECT_EQ(p.element("PID.3(1).2")->Principal, p.element("PID.3.2"));
    EXPECT_EQ(p.element("PID.3.2")->PrincipalElemMaxRepCount, 1);
    EXPECT_EQ(p.element("PID.3.2")->ValMaxLen, 1);
    // Sorted, the first occurrence's pieces come before the repetition's.
    QStringList sorted;
    // SortedElements orders entries by sort key rather than by insertion, and this loop shows both
    // orders agree here.
    for (const auto& [id, stats] : p.SortedElements())
        if (id.startsWith("PID.3"))
            sorted << id;
    EXPECT_EQ(sorted, QStringList({"PID.3", "PID.3.1", "PID.3.2", "PID.3(1)", "PID.3(1).1", "PID.3(1).2"}));
}

TEST(TMsgInstanceProfile, AnEmptyTreeAddsNothing) {
    Session s(1);
    TMsgInstanceProfile* p = s.list.ProfileFor("ADT_A01:2.5", "2.5");
    QvTree empty;
    // Adding an empty tree must leave even the message count untouched, so only trees with content
    // count as messages.
    p->AddInstanceToProfile(empty, 1);
    EXPECT_EQ(p->MsgCount, 0);
    EXPECT_EQ(p->elementCount(), 0);
}

// ---- ".mip" files ----

void expectSameProfile(const TMsgInstanceProfile& a, const TMsgInstanceProfile& b) {
    EXPECT_EQ(a.EventKey, b.EventKey);
    EXPECT_EQ(a.MsgCount, b.MsgCount);
    EXPECT_EQ(a.ProfileDate, b.ProfileDate);
    ASSERT_EQ(a.elementIds(), b.elementIds());
    for (const QString& id : a.elementIds())
        EXPECT_EQ(a.element(id)->streamLines(), b.element(id)->streamLines()) << id.toStdString();
}

TEST(TMsgInstanceProfile, OneFilePerKindReadBackEqual) {
    Session s(1);
    // Each ORU message carries two OBX segments, so two copies plus the one-OBX message give five
    // OBX.5 encounters in the 2.5 profile.
    const QStringList oru = {msh("ORU^R01", "2.5"), "PID|1||X1~X22||Doe^John", "OBR|1", "OBX|1|NM|G||5",
                             "OBX|2|NM|G||77"};
    profileMessage(s.list, oru);
    profileMessage(s.list, oru);
    profileMessage(s.list, {msh("ORU^R01", "2.5"), "PID|1||Y", "OBR|1", "OBX|1|NM|G||5"});
    QStringList other = oru;
    // Changing only the version sends this message to a separate profile, so a second ".mip" file
    // is written.
    other[0] = msh("ORU^R01", "2.4");
    profileMessage(s.list, other);
    s.list.SaveAll();

    const QStringList files = QDir(s.dir.path()).entryList({"*.mip"}, QDir::Files, QDir::Name);
    EXPECT_EQ(files, QStringList({"ORU_R01_2.4_MsgIntProf.mip", "ORU_R01_2.5_MsgIntProf.mip"}));
    // No prompter events means every file was created and written without a reported error.
    EXPECT_TRUE(s.prompter.events().isEmpty()) << s.prompter.events().join("\n").toStdString();

    for (const auto& [key, profile] : s.list.Profiles) {
        const QString path = profile->MipFileName();
        // The header stream has exactly four lines, with an empty associated conformance profile.
        EXPECT_EQ(streamLinesOf(path, {}, "MsgInstProfile"),
                  QStringList({"fMsgEventType=" + key, "fMsgCount=" + QString::number(profile->MsgCount),
                               "fMsgAssocConfProf=", "fMsgProfileDate=" + profile->ProfileDate}));
        EXPECT_EQ(streamLinesOf(path, {}, "MsgInstElemList"), profile->elementIds());
        const QStringList obx5 = streamLinesOf(path, "MsgInstElements", "OBX.5");
        // Each element stream holds 20 lines, beginning with its id and ending with the profile's
        // message count.
        EXPECT_EQ(obx5.size(), 20);
        EXPECT_EQ(obx5.value(0), "fElemID=OBX.5");
        EXPECT_EQ(obx5.value(19), "fMsgCount=" + QString::number(profile->MsgCount));

        TMsgInstanceProfile back;
        QvStorageRef root = QvCompoundFile::open(path, QvStorage::Access::ReadOnly);
        ASSERT_TRUE(back.LoadFromStorage(root));
        expectSameProfile(*profile, back);

        // A reader other than ours lists the same streams, each element stream with its 20 lines.
        const PythonRun python = runPython(QStringLiteral(
            "import olefile,sys\n"
            "o=olefile.OleFileIO(sys.argv[1])\n"
            "for e in sorted(o.listdir(streams=True, storages=False)):\n"
            "    print('/'.join(e), o.openstream(e).read().count(b'\\r\\n'))\n"), {path});
        ASSERT_TRUE(python.finished);
        ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
        QStringList expected{QStringLiteral("MsgInstElemList ") + QString::number(profile->elementIds().size()),
                             QStringLiteral("MsgInstProfile 4")};
        for (const QString& id : profile->elementIds())
            expected << QStringLiteral("MsgInstElements/") + TMsgInstanceProfile::streamNameOf(id) + QStringLiteral(" 20");
        QStringList listed = python.out.split(u'\n', Qt::SkipEmptyParts);
        listed.sort();
        expected.sort();
        EXPECT_EQ(listed, expected);
    }
    EXPECT_EQ(s.list.Profiles.at("ORU_R01:2.5")->MsgCount, 3);
    EXPECT_EQ(s.list.Profiles.at("ORU_R01:2.5")->element("OBX.5")->EncounterCount, 5);
}

TEST(TMsgInstanceProfile, PresenceIsComputedWhenAFileIsRead) {
    Session s(1);
    profileMessage(s.list, {msh("ADT^A01", "2.5"), "PID|1||X~Y||A^B"});
    profileMessage(s.list, {msh("ADT^A01", "2.5"), "PID|1||Z|Q|C", "NK1|1|N"});
    TMsgInstanceProfile* p = s.list.Profiles.begin()->second.get();
    ASSERT_TRUE(p->SaveProfileFile());
    TMsgInstanceProfile back;
    ASSERT_TRUE(back.LoadFromStorage(QvCompoundFile::open(p->MipFileName(), QvStorage::Access::ReadOnly)));
    // Presence is derived while a file is read, which is why it is checked on the loaded copy
    // rather than on the live profile.
    const std::vector<std::pair<QString, int>> presence = {
        {"PID", 2},      // a segment seen in every message
        {"NK1", 1},      // seen once, in message 2
        {"PID.1", 2},    // always valued, seen with its segment
        {"PID.2", 0},    // never valued
        {"PID.3", 2},
        {"PID.4", 1},    // empty in message 1, valued in message 2
        {"PID.5", 2},    // a structure in message 1, a value in message 2
        {"PID.5.2", 2},  // valued whenever seen, as often as its parent was then
        {"NK1.2", 2},
    };
    for (const auto& [id, expected] : presence)
        EXPECT_EQ(back.element(id)->Presence, expected) << id.toStdString();
}

TEST(TMsgInstanceProfile, IdsNoStreamCanBeNamedAfterAreStoredUnderDerivedNames) {
    Session s(1);
    // Forty characters exceeds the 31-character limit the compound file format puts on element
    // names.
    const QString longName = QString(40, u'Z');
    QvTree tree;
    // Each segment node gets a child "0" holding the segment name and a child "1" holding "value",
    // which has length 5.
    for (const QString& segment : {QStringLiteral("Z/Y"), longName, QStringLiteral("A:B!")}) {
        QvTreeNode* seg = tree.addChild(nullptr, segment);
        tree.addChild(tree.addChild(seg, "0"), segment);
        tree.addChild(tree.addChild(seg, "1"), "value");
    }
    TMsgInstanceProfile* p = s.list.ProfileFor("ZZZ_Z01:2.5", "2.5");
    p->AddInstanceToProfile(tree, 1);
    ASSERT_TRUE(p->SaveProfileFile());
    for (const QString& id : p->elementIds())
        EXPECT_TRUE(QvCompoundFiles::isValidElementName(TMsgInstanceProfile::streamNameOf(id))) << id.toStdString();
    // Derived names must stay distinct, or two elements would overwrite each other's stream.
    EXPECT_NE(TMsgInstanceProfile::streamNameOf("Z/Y"), TMsgInstanceProfile::streamNameOf("Z/Y.1"));
    // The stream keeps the original id in its first line, so ids can be restored when a derived
    // name is read back.
    EXPECT_EQ(streamLinesOf(p->MipFileName(), "MsgInstElements", TMsgInstanceProfile::streamNameOf(longName + ".1"))
                  .value(0),
              "fElemID=" + longName + ".1");

    TMsgInstanceProfile back;
    ASSERT_TRUE(back.LoadFromStorage(QvCompoundFile::open(p->MipFileName(), QvStorage::Access::ReadOnly)));
    expectSameProfile(*p, back);
    EXPECT_EQ(back.element("Z/Y.1")->ValMaxLen, 5);
}

TEST(TMsgInstanceProfile, AMessageTypeNeverPlacesItsFileOutsideTheFolder) {
    Session s(1);
    QDir(s.dir.path()).mkpath("in/deep");
    s.list.ExtractFolder = s.dir.path() + "/in/deep";
    // Path segments in the type and version must not escape the extract folder or put a colon into
    // a file name.
    profileMessage(s.list, {msh("../../x", "2.5"), "PID|1"});
    profileMessage(s.list, {msh("../y^A:01", "/2.5/.."), "PID|1"});
    s.list.SaveAll();
    const QStringList files = QDir(s.list.ExtractFolder).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 2) << files.join(" ").toStdString();
    for (const QString& file : files) {
        EXPECT_FALSE(file.contains("..")) << file.toStdString();
        EXPECT_FALSE(file.contains(":")) << file.toStdString();
    }
    // Both parent folders must stay empty, which shows neither file was written above the extract
    // folder.
    EXPECT_EQ(QDir(s.dir.path()).entryList(QDir::Files).size(), 0);
    EXPECT_EQ(QDir(s.dir.path() + "/in").entryList(QDir::Files).size(), 0);
}

TEST(TMsgInstanceProfile, MissingHeaderStreamAndUncreatableFileAreReported) {
    Session s(1);
    const QString path = s.dir.filePath("empty.mip");
    {
        // Only an unrelated stream is written, so the header stream that loading needs is absent.
        QvStorageRef root = QvCompoundFile::create(path);
        root->createStream("Other")->write("x");
        root->commit();
    }
    TMsgInstanceProfile p;
    EXPECT_FALSE(p.LoadFromStorage(QvCompoundFile::open(path, QvStorage::Access::ReadOnly)));
    EXPECT_EQ(s.prompter.events(), QStringList({"beep", "message: Unable to access profile stream."}));

    // Pointing the folder at an existing file makes creating the ".mip" fail.
    s.list.ExtractFolder = path;  // a file, not a folder
    EXPECT_FALSE(s.list.ProfileFor("ADT_A01:2.5", "2.5")->SaveProfileFile());
    // The first two events come from the failed load, so only the ones after them belong to the
    // failed save.
    EXPECT_EQ(s.prompter.events().mid(2),
              QStringList({"beep", "message: Unable to create .mip file for message instance profile"}));
}

// ---- values files ----

struct ExtractCase {
    const char* name;
    bool includeIndex, uniqueOnly, separator;
    QString delimiter;
    QString golden;
};

TEST(TMsgInstProfileList, ValuesFilesHoldOneRecordPerMessage) {
    // Each record begins with a blank line when the separator is on. X22 adds a row whose PID.5.2
    // is empty. In unique mode message 3 repeats earlier values, so it adds no rows, and with the
    // separator it leaves only a blank line.
    const std::vector<ExtractCase> cases = {
        {"plain", false, false, true, ",",
         "PID.3,PID.5.2\r\n\r\nX1,John\r\nX22,\r\n\r\nY1,Jane\r\n\r\nX1,John\r\n\r\n"},
        {"message index", true, false, true, ",",
         "Msg#,PID.3,PID.5.2\r\n\r\n1,X1,John\r\n1,X22,\r\n\r\n2,Y1,Jane\r\n\r\n3,X1,John\r\n\r\n"},
        {"unique values, no separator", false, true, false, "|", "PID.3|PID.5.2\r\nX1|John\r\nX22|\r\nY1|Jane\r\n"},
        {"unique values with index", true, true, true, "\t",
         "Msg#\tPID.3\tPID.5.2\r\n\r\n1\tX1\tJohn\r\n1\tX22\t\r\n\r\n2\tY1\tJane\r\n\r\n\r\n"},
    };
    for (const ExtractCase& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(3);
        s.list.IncludeMsgIndex = c.includeIndex;
        s.list.UniqueOnly = c.uniqueOnly;
        s.list.RecordSeparator = c.separator;
        // The delimiter separates the columns of both the header and the data rows.
        s.list.SetDelimiter(c.delimiter);
        s.list.ExtractList = {"PID.3", "PID.5.2"};
        s.list.FieldIds = {"PID.3", "PID.5"};
        profileMessage(s.list, {msh("ORU^R01", "2.5"), "PID|1||X1~X22||Doe^John"});
        profileMessage(s.list, {msh("ORU^R01", "2.5"), "PID|1||Y1||Roe^Jane"});
        profileMessage(s.list, {msh("ORU^R01", "2.5"), "PID|1||X1||Doe^John"});
        s.list.SaveAll();
        // The file name is spelled exactly as the list produces it.
        EXPECT_EQ(readText(s.dir.filePath("ValuesExtactFile1.txt")), c.golden);
        EXPECT_EQ(readText(s.dir.filePath("ValuesExtactFileElementExtractList.mel")), "PID.3\r\nPID.5.2\r\n");
        // Saving writes out every pending record and leaves none in memory.
        EXPECT_TRUE(s.list.Records.empty());
        // FileCounter is a string naming the last values file written.
        EXPECT_EQ(s.list.FileCounter, "1");
        EXPECT_TRUE(QFileInfo::exists(s.dir.filePath("ORU_R01_2.5_MsgIntProf.mip")));
    }
}

TEST(TMsgInstProfileList, RecordsAreWrittenOnceTheirSizePassesTheThreshold) {
    Session s(2);
    s.list.ExtractList = {"PID.3"};
    s.list.FieldIds = {"PID.3"};
    // After B the pending records pass 9 and are written to file 1, and after D they go to file 2.
    // E is still pending after the loop, and SaveAll writes it to file 3.
    s.list.FlushThreshold = 9;  // every two records of "PID.3" pass it
    for (const char* id : {"A", "B", "C", "D", "E"})
        profileMessage(s.list, {msh("ORU^R01", "2.5"), QStringLiteral("PID|1||") + id});
    EXPECT_EQ(s.list.FileCounter, "2");
    EXPECT_EQ(s.list.Records.size(), 1u);
    EXPECT_EQ(readText(s.dir.filePath("ValuesExtactFile2.txt")), "PID.3\r\n\r\nC\r\n\r\nD\r\n\r\n");
    s.list.SaveAll();
    EXPECT_EQ(readText(s.dir.filePath("ValuesExtactFile3.txt")), "PID.3\r\n\r\nE\r\n\r\n");
    // Extraction only: no ".mip" file.
    EXPECT_TRUE(QDir(s.dir.path()).entryList({"*.mip"}, QDir::Files).isEmpty());
}

}  // namespace
