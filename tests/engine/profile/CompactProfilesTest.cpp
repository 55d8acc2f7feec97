/*
 * A compact profile file holds the structure string and, in its "CNodes" sub-storage, element
 * streams named by each element's absolute node index. LoadCompactProfile rebuilds the full tree
 * from the structure and the segment libraries, then applies the stored streams, giving each
 * element it changes both a compact copy and a base copy. The fixture writes a small library into
 * a temporary directory before each case, and profileWith writes profile files beside it.
 * SameElementProperties and CompareElementProperties compare two elements by their stored property
 * lines, leaving out the library a value came from. SaveMsgStatsStream and RegisterProfileFile
 * give a profile header an identifier and record it with its path in a comma-text registry of
 * "id=path" entries.
 */
#include "engine/profile/CompactProfiles.h"
#include "engine/profile/ProfileStore.h"

#include "engine/profile/QvProfileTree.h"
#include "engine/profile/StructureGrammar.h"
#include "model/store/StorageLayer.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"
#include "tests/QvEngineFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// NTE and ZZ1 are optional and repeating; ZZ1 has no entry in the library written below.
const QString kStructure = QStringLiteral("MSH,PID,[{NTE}],[{ZZ1}]");

// Writes one required element as an object stream named by the running counter, so a segment's
// streams are "0", "1", "2" in write order. Primitive elements get ST and the others XPN.
void writeElement(const QvStorageRef& storage, int& stream, TMEType kind, const QString& name, int sequence,
                  int length, bool primitive) {
    TMEField e;
    e.SetKind(kind);
    e.SetName(name);
    e.SetSequence(sequence);
    e.SetDataType(primitive ? QStringLiteral("ST") : QStringLiteral("XPN"));
    e.SetLength(length);
    e.SetIsPrimitive(primitive);
    SetOptionalityDirect(e, meRequired);
    WriteObjectStream(storage, &e, QString::number(stream++));
}

// MSH with two fields, PID with a composite name field, NTE with one field; ZZ1 is left to be a stub.
QString makeLibrary(const QString& path) {
    // One sub-storage per segment, holding the segment element first and then its fields. PID also
    // gets a composite name field, whose two components follow it.
    QvStorageRef root = CreateStorageFile(path);
    for (const QString& name : QStringList{"MSH", "PID", "NTE"}) {
        QvStorageRef sub = CreateSubStorage(root, name);
        int stream = 0;
        writeElement(sub, stream, meSeg, name, 0, 0, false);
        writeElement(sub, stream, meFld, name + ".1", 1, 4, true);
        if (name == u"PID") {
            writeElement(sub, stream, meFld, "Patient Name", 2, 250, false);
            writeElement(sub, stream, meComp, "Family Name", 1, 100, true);
            writeElement(sub, stream, meComp, "Given Name", 2, 100, true);
        }
    }
    // Entries of the library list take the form of the path followed by '='.
    return path + u'=';
}

// header, prompter and settings used below come from QvEngineFixture.
class CompactProfilesTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        libraries << makeLibrary(dir.filePath("lib.mcf"));
        full.setOwnsData(true);
        rebuilt.setOwnsData(true);
    }

    // A profile file whose "CNodes" holds the given streams (element stream text by node index).
    QvStorageRef profileWith(const std::vector<std::pair<int, QByteArray>>& streams, bool withNodes = true) {
        // Files are numbered p1.qvn, p2.qvn and so on, so several profiles in one case never share
        // a file.
        const QString path = dir.filePath(QStringLiteral("p%1.qvn").arg(++profiles));
        {
            // The writing root goes out of scope at the block's end, before the file is opened
            // again for reading.
            QvStorageRef root = CreateStorageFile(path);
            WriteStreamString(root, "Structure", kStructure);
            // With withNodes false the file has no CNodes sub-storage at all, which differs from
            // having an empty one.
            if (withNodes) {
                QvStorageRef nodes = CreateSubStorage(root, "CNodes");
                for (const auto& [index, bytes] : streams)
                    CreateStream(nodes, QString::number(index))->write(bytes);
            }
        }
        return OpenStorageFile(path);
    }
    // The element's property lines in stream form, with a closing CRLF.
    static QByteArray streamOf(TMsgElement& e) {
        QStringList lines;
        e.GetPropertyList(lines);
        return QvStorageLayer::listStreamBytes(lines) + "\r\n";
    }
    static TMsgElement* at(QvTreeNode* n) { return TMsgElement::Of(n); }

    QTemporaryDir dir;
    QStringList libraries;
    QvTree full, rebuilt;
    int profiles = 0;
};

TEST_F(CompactProfilesTest, RebuiltCompactProfileYieldsTheElementsOfTheFullOne) {
    ASSERT_TRUE(BuildTreeFromStructure(libraries, kStructure, full));
    NormaliseProfileTree(full, false);
    // Every element is marked compact before the edits, so each edit below lands in that element's
    // compact copy.
    full.forEach([](QvTreeNode* n) { at(n)->SetCompactProfile(true); });
    // The author's changes, each recorded in the element's compact copy.
    QvTreeNode* pid = full.topLevel(1);
    at(pid->child(0))->SetName("Set ID - PID");
    at(pid->child(1))->SetOptionality(meOptional);
    at(pid->child(1)->child(1))->SetLength(30);
    dynamic_cast<TMEField*>(at(pid->child(1)->child(0)))->ValueSource().SetVSExample("Everyman");
    at(full.topLevel(2))->SetDescription("Notes");
    at(full.topLevel(3)->firstChild())->SetUsageNote("stub field note");
    NormaliseProfileTree(full, false);  // as every edit ends

    std::vector<std::pair<int, QByteArray>> stored;
    int changed = 0;
    // Collects each element that got a compact copy, keyed by its absolute node index, the name
    // profileWith gives its stream.
    for (QvTreeNode* n = full.first(); n; n = n->next())
        if (TMEField* copy = at(n)->CompactCopy()) {
            stored.emplace_back(n->absoluteIndex(), streamOf(*copy));
            ++changed;
        }
    // Six elements were edited: PID.1, the name field, both of its components, NTE, and ZZ1's stub
    // field. Each has its own copy.
    ASSERT_EQ(changed, 6);

    ASSERT_TRUE(LoadCompactProfile(profileWith(stored), rebuilt, kStructure, libraries, &header));
    // The stored name is already in place before normalising.
    EXPECT_EQ(rebuilt.topLevel(1)->child(0)->text(), "Set ID - PID");
    NormaliseProfileTree(rebuilt, false);
    ASSERT_EQ(rebuilt.count(), full.count());
    int withCopies = 0;
    // Both trees are walked in step; their counts were asserted equal, so neither runs out first.
    for (QvTreeNode *a = full.first(), *b = rebuilt.first(); a && b; a = a->next(), b = b->next()) {
        SCOPED_TRACE(a->text().toStdString());
        EXPECT_TRUE(SameElementProperties(*at(a), *at(b)));
        EXPECT_EQ(a->text(), b->text());
        EXPECT_TRUE(at(b)->CompactProfile());
        // The two copies come as a pair: an element has both or neither.
        EXPECT_EQ(at(b)->CompactCopy() != nullptr, at(b)->BaseCopy() != nullptr);
        withCopies += at(b)->CompactCopy() ? 1 : 0;
    }
    EXPECT_EQ(withCopies, changed);
    // The base copy is the element as the libraries gave it.
    EXPECT_EQ(at(rebuilt.topLevel(1)->child(0))->BaseCopy()->Name(), "PID.1");
    EXPECT_TRUE(prompter.events().isEmpty()) << prompter.events().join('|').toStdString();
}

TEST_F(CompactProfilesTest, WithoutStoredDifferencesEveryElementIsMarkedOnly) {
    // No CNodes at all: the tree is still built from the structure and the library.
    ASSERT_TRUE(LoadCompactProfile(profileWith({}, false), rebuilt, kStructure, libraries, nullptr));
    ASSERT_GT(rebuilt.count(), 8);
    rebuilt.forEach([](QvTreeNode* n) {
        EXPECT_TRUE(at(n)->CompactProfile());
        EXPECT_EQ(at(n)->CompactCopy(), nullptr);
        EXPECT_EQ(at(n)->BaseCopy(), nullptr);
    });
    // An empty structure string makes the load fail, even when a CNodes storage exists.
    EXPECT_FALSE(LoadCompactProfile(profileWith({}), rebuilt, "", libraries, nullptr));
}

TEST_F(CompactProfilesTest, IdenticalOrRenamingDifferences) {
    ASSERT_TRUE(BuildTreeFromStructure(libraries, kStructure, full));
    QvTreeNode* setId = full.topLevel(1)->child(0);
    const int same = setId->absoluteIndex();
    TMsgElement* nameField = at(full.topLevel(1)->child(1));
    const int renamed = nameField->TreeNode()->absoluteIndex();
    // Only the library name differs, and that counts as no difference.
    at(setId)->SetSegLib("other.mcf");  // the library a value came from is no difference
    QStringList lines;
    nameField->GetPropertyList(lines);
    // The stored name, with spaces on both sides, is written straight into the property lines.
    lines[QvText::indexOfName(lines, "fName")] = "fName=  Patient's Name ";

    ASSERT_TRUE(LoadCompactProfile(
        profileWith({{same, streamOf(*at(setId))}, {renamed, QvStorageLayer::listStreamBytes(lines)}}), rebuilt,
        kStructure, libraries, nullptr));
    // A stream equal to the library element leaves no compact copy.
    EXPECT_EQ(at(rebuilt.nodeAt(same))->CompactCopy(), nullptr);
    QvTreeNode* node = rebuilt.nodeAt(renamed);
    ASSERT_TRUE(at(node)->CompactCopy());
    // The node text is the stored name with its spaces trimmed, while the base copy keeps the
    // library's name.
    EXPECT_EQ(node->text(), "Patient's Name");
    EXPECT_EQ(at(node)->BaseCopy()->Name(), "Patient Name");
    // The replaced element is tied to its own node and to PID's element as its parent.
    EXPECT_EQ(at(node)->TreeNode(), node);
    EXPECT_EQ(at(node)->Parent(), at(rebuilt.topLevel(1)));
}

TEST_F(CompactProfilesTest, MissingLibrariesLeaveTheRebuiltTree) {
    ASSERT_TRUE(BuildTreeFromStructure(libraries, kStructure, full));
    TMsgElement* setId = at(full.topLevel(1)->child(0));
    setId->SetName("Changed");
    // With MissingLibraries set, the load still succeeds, but the stored change is not applied and
    // nothing is marked compact.
    header.MissingLibraries = true;
    ASSERT_TRUE(LoadCompactProfile(profileWith({{setId->TreeNode()->absoluteIndex(), streamOf(*setId)}}), rebuilt,
                                   kStructure, libraries, &header));
    EXPECT_EQ(at(rebuilt.topLevel(1)->child(0))->Name(), "PID.1");
    rebuilt.forEach([](QvTreeNode* n) { EXPECT_FALSE(at(n)->CompactProfile()); });
}

TEST_F(CompactProfilesTest, SameElementPropertiesComparesStoredLines) {
    TMEField a, b;
    a.SetName("X");
    b.SetName("X");
    // The library name is the only difference, and it is not counted.
    b.SetSegLib("b.mcf");
    EXPECT_TRUE(SameElementProperties(a, b));
    b.SetLength(7);
    EXPECT_FALSE(SameElementProperties(a, b));
}

TEST_F(CompactProfilesTest, CompareElementPropertiesReportsEachDifferingLine) {
    TMEField a, b;
    a.SetName("X");
    b.SetName("X");
    b.SetSegLib("b.mcf");  // never reported
    QStringList report;
    EXPECT_TRUE(CompareElementProperties(a, b, &report));
    EXPECT_TRUE(report.isEmpty());

    b.SetName("Y");
    SetOptionalityDirect(a, meReqEmpty);  // reported as codes, not ordinals
    EXPECT_FALSE(CompareElementProperties(a, b, nullptr));
    EXPECT_FALSE(CompareElementProperties(a, b, &report));
    // Each differing line is reported as "name=first value/second value", and Optionality appears
    // as its code, RE or O.
    EXPECT_EQ(report, QStringList({"Name=X/Y", "Optionality=RE/O"}));

    // A primitive field element stores its value-source lines after the element's.
    report.clear();
    SetOptionalityDirect(a, meOptional);
    b.SetName("X");
    b.SetIsPrimitive(true);
    a.SetIsPrimitive(false);
    // The report starts with IsPrimitive, and the value-source lines follow, up to VSCharset. A
    // side with no text is left empty.
    EXPECT_FALSE(CompareElementProperties(a, b, &report));
    ASSERT_FALSE(report.isEmpty());
    EXPECT_EQ(report.first(), "IsPrimitive=0/1");
    EXPECT_EQ(report.at(1), "VSValued=0/");
    EXPECT_EQ(report.last(), "VSCharset=/");
}

TEST_F(CompactProfilesTest, SaveMsgStatsStream) {
    const QString path = dir.filePath("stats.qvn");
    header.SpecName = "Admit";
    {
        QvStorageRef root = CreateStorageFile(path);
        SaveMsgStatsStream(root, header);
    }
    // Saving gives the header a QVNProfileID, and reading the stream back returns both it and
    // SpecName.
    EXPECT_FALSE(header.QVNProfileID.isEmpty());
    QStringList lines;
    LoadListFromStream(OpenStorageFile(path), "MsgStats", lines);
    TMsgStats read;
    read.LoadFromList(lines);
    EXPECT_EQ(read.SpecName, "Admit");
    EXPECT_EQ(read.QVNProfileID, header.QVNProfileID);
}

TEST_F(CompactProfilesTest, RegisterProfileFile) {
    // The registry, settings.ProfileDiretory, is comma text of "id=path" entries.
    const QString first = dir.filePath("My Profile.qvn");
    {
        QFile file(first);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));  // the registered file exists
    }
    // A new profile: registered, and its header written into the profile.
    const QString stored = dir.filePath("stored.qvn");
    {
        QvStorageRef root = CreateStorageFile(stored);
        // With a root, the header is also written into that storage as its MsgStats stream.
        RegisterProfileFile(root, header, first, settings.ProfileDiretory);
    }
    const QString id = header.QVNProfileID;
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(QvText::fromCommaText(settings.ProfileDiretory), QStringList({id + "=" + first}));
    EXPECT_TRUE(StreamExists(OpenStorageFile(stored), "MsgStats"));

    // The same path again: nothing changes.
    const QString registry = settings.ProfileDiretory;
    // A null root writes nothing, and the registry and identifier stay as they were.
    RegisterProfileFile(nullptr, header, first, settings.ProfileDiretory);
    EXPECT_EQ(settings.ProfileDiretory, registry);
    EXPECT_EQ(header.QVNProfileID, id);

    // Saved under another path while the first file exists: a copy, with an identifier of its own.
    const QString copy = dir.filePath("copy.qvn");
    RegisterProfileFile(nullptr, header, copy, settings.ProfileDiretory);
    EXPECT_NE(header.QVNProfileID, id);
    EXPECT_EQ(QvText::fromCommaText(settings.ProfileDiretory),
              QStringList({id + "=" + first, header.QVNProfileID + "=" + copy}));

    // The copy's file is gone (moved): the identifier stays and the path follows.
    const QString copyId = header.QVNProfileID;
    // copy.qvn was never created, so the registered path has no file behind it.
    const QString moved = dir.filePath("moved.qvn");
    RegisterProfileFile(nullptr, header, moved, settings.ProfileDiretory);
    EXPECT_EQ(header.QVNProfileID, copyId);
    EXPECT_EQ(QvText::fromCommaText(settings.ProfileDiretory),
              QStringList({id + "=" + first, copyId + "=" + moved}));

    // Identifiers are found without regard to case.
    header.QVNProfileID = id.toLower();
    // The lower-cased identifier matches the stored one, so no third entry is added.
    RegisterProfileFile(nullptr, header, first, settings.ProfileDiretory);
    EXPECT_EQ(QvText::fromCommaText(settings.ProfileDiretory).size(), 2);

    // Read without a registry: nothing is recorded (the stored header's profile would be a copy).
    const QString before = settings.ProfileDiretory;
    // With a null registry, reading stored.qvn records nothing.
    ASSERT_TRUE(ReadProfileStats(stored, nullptr));
    EXPECT_EQ(settings.ProfileDiretory, before);
}

}  // namespace
