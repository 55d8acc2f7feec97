// The data links on trees alone: linking, additional link nodes, unlinking, constants, and the
// profile parts written and read back.
#include "messaging/datalinks/QvDataLinks.h"

#include "tests/engine/QvTestProfile.h"

#include "model/element/TMEField.h"
#include "platform/QvCompoundFile.h"
#include "platform/QvPrompter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns null both for a null node and for a node whose data is not a TDataNode, so a check like
// dataOf(n)->LinkNode() needs a data-tree node that carries one.
TDataNode* dataOf(const QvTreeNode* node) { return node ? dynamic_cast<TDataNode*>(node->data()) : nullptr; }

// A PID with three primitive fields and a name of two components; a data-source tree with the
// constants root, one constant and the alias "Links" with the table patients and its fields.
class QvDataLinksTest : public ::testing::Test {
protected:
    // Builds PID in the profile first, then fills the constants root before the alias so that the
    // root stays at topLevel(0). With the root and its two constant nodes at indices 0 to 2, the
    // alias, table and mrn land at 3, 4 and 5, which the parts tests assert.
    QvDataLinksTest() : scope(&prompter) {
        QvTreeNode* pid = profile.segment(QStringLiteral("PID"));
        setId = profile.child(pid, QStringLiteral("Set ID"));
        patientId = profile.child(pid, QStringLiteral("Patient ID"));
        // The third argument gives Patient Name the type XPN, which makes it the composite whose
        // two children, family and given, are its components.
        QvTreeNode* name = profile.child(pid, QStringLiteral("Patient Name"), QStringLiteral("XPN"));
        family = profile.child(name, QStringLiteral("Family Name"));
        given = profile.child(name, QStringLiteral("Given Name"));
        city = profile.child(pid, QStringLiteral("City"));
        // Kept to check that a complex element is refused as a link target.
        composite = name;
        profile.finish();
        // The static call writes into links.Dsel and reads constants, so the constants must
        // already be built; they are, because members are constructed before the constructor body
        // runs.
        QvDataLinks::FillConstantNodes(links.Dsel, constants);
        // Levels 0, 1 and 2 and the image indices mark the alias, the table and the field,
        // matching what a loaded tree holds.
        QvTreeNode* alias = addData(nullptr, QStringLiteral("Links"), 0, QvDataImage::Database);
        QvTreeNode* table = addData(alias, QStringLiteral("patients"), 1, QvDataImage::Table);
        mrn = addData(table, QStringLiteral("mrn"), 2, QvDataImage::Field, QStringLiteral("M1"));
        nameField = addData(table, QStringLiteral("name"), 2, QvDataImage::Field, QStringLiteral("Ann O'Neil"));
    }

    // A null parent makes a top-level node. The value becomes the field's sample, and linking to
    // this node returns it as the example.
    QvTreeNode* addData(QvTreeNode* parent, const QString& text, int level, int image, const QString& value = {}) {
        auto* data = new TDataNode;
        data->Name = text;
        data->Level = level;
        data->Value = value;
        data->SourceType = vsODBC;
        data->DataSetType = vsDSTTable;
        data->Available = true;
        QvTreeNode* node = links.Dsel.addChild(parent, text, data);
        node->setImageIndex(image);
        return node;
    }

    // Linking reads the selection of both trees, so both selections are set before the call; the
    // returned QvLinkShown carries the link text and the example.
    QvLinkShown link(QvTreeNode* element, QvTreeNode* dataNode) {
        profile.tree.setSelected(element);
        links.Dsel.setSelected(dataNode);
        return links.LinkElementToData(profile.tree, false);
    }
    // Selects the element, then lets links select the data node the element is linked to, so that
    // UnlinkElementData acts on that pair.
    void unlink(QvTreeNode* element) {
        profile.tree.setSelected(element);
        links.SelectLinkNodeOf(element);
        links.UnlinkElementData(profile.tree);
    }
    // The link is recorded in the value source of the element's field, so tests read both sides:
    // this one and the data node's LinkNode.
    static const TValueSource& vs(QvTreeNode* element) { return QvTestProfile::field(element).ValueSource(); }

    // The prompter must be declared before scope, because members are initialised in declaration
    // order and scope is built from &prompter.
    QvRecordingPrompter prompter;
    QvPrompterScope scope;
    // The constants keep pointers to these two lists, so the lists are declared first and live as
    // long as the fixture.
    QStringList constantList{QStringLiteral("Sending Facility=LAB")};
    QStringList constantNames{QStringLiteral("SENDING FACILITY")};
    // The last two strings are the field separator and the encoding characters, as the filled tree
    // in the first test shows.
    QvProgramConstants constants{&constantList, &constantNames, QStringLiteral("|"), QStringLiteral("^~\\&")};
    QvTestProfile profile;
    QvDataLinks links;
    QvTreeNode *setId, *patientId, *family, *given, *city, *composite, *mrn, *nameField;
};

TEST_F(QvDataLinksTest, ConstantsRootComesFirstWithTheProgramConstants) {
    ASSERT_EQ(links.Dsel.topLevel(0)->text(), kConstantsRoot);
    const QvTreeNode* constant = links.Dsel.topLevel(0)->firstChild();
    ASSERT_TRUE(constant);
    EXPECT_EQ(constant->text(), QStringLiteral("Sending Facility"));
    EXPECT_EQ(dataOf(constant)->Value, QStringLiteral("LAB"));
    EXPECT_EQ(dataOf(constant)->SourceType, vsConstant);
    // A second call finds the root and adds nothing.
    const int before = links.Dsel.count();
    // Once the root exists, a second fill adds no node, so count() stays the same.
    QvDataLinks::FillConstantNodes(links.Dsel, constants);
    EXPECT_EQ(links.Dsel.count(), before);

    QvTree empty;
    QStringList none, noNames;
    // With both lists empty, filling writes the two standard constants into the list itself
    // through the pointer and builds a root with one child for each of them.
    QvProgramConstants seeded{&none, &noNames, QStringLiteral("|"), QStringLiteral("^~\\&")};
    QvDataLinks::FillConstantNodes(empty, seeded);
    EXPECT_EQ(none, (QStringList{QStringLiteral("Field Separator=|"), QStringLiteral("Encoding Characters=^~\\&")}));
    EXPECT_EQ(empty.outlineLines(), (QStringList{kConstantsRoot, QStringLiteral("\tField Separator"),
                                                 QStringLiteral("\tEncoding Characters")}));
    // This local tree is not owned by links, so the test frees the data of each node before the
    // tree goes out of scope.
    for (QvTreeNode* n = empty.first(); n; n = n->next())
        delete n->data();
}

TEST_F(QvDataLinksTest, OneFieldLinkedToThreeElementsGetsTwoAdditionalLinkNodes) {
    // The first link goes through the field itself: the link text is the plain field name and the
    // example is the field's Value.
    const QvLinkShown first = link(setId, nameField);
    EXPECT_EQ(first.link, QStringLiteral("name"));
    EXPECT_EQ(first.example, QStringLiteral("Ann O'Neil"));
    // Each further link to the same field adds an extra link node named with a running suffix,
    // here (2) and (3), and the field's image becomes FieldWithExtraLinks.
    EXPECT_EQ(link(patientId, nameField).link, QStringLiteral("name(2)"));
    EXPECT_EQ(link(family, nameField).link, QStringLiteral("name(3)"));
    EXPECT_EQ(nameField->imageIndex(), QvDataImage::FieldWithExtraLinks);
    ASSERT_EQ(nameField->childCount(), 2);
    EXPECT_EQ(nameField->child(0)->text(), QStringLiteral("name(2)"));
    EXPECT_EQ(nameField->child(1)->imageIndex(), QvDataImage::ExtraLinkNode);
    EXPECT_EQ(vs(setId).VSDBName, QStringLiteral("Links"));
    EXPECT_EQ(vs(setId).VSDataSetName, QStringLiteral("patients"));
    // Only links made through an extra node fill VSFieldAlias with the real field name, while
    // VSFieldName holds the suffixed one.
    EXPECT_EQ(vs(setId).VSFieldAlias, QString());
    EXPECT_EQ(vs(patientId).VSFieldName, QStringLiteral("name(2)"));
    EXPECT_EQ(vs(patientId).VSFieldAlias, QStringLiteral("name"));
    // The third element points at the second extra node, not at the field.
    EXPECT_EQ(vs(family).LinkNode(), nameField->child(1));
    EXPECT_EQ(vs(family).VSExample(), QStringLiteral("Ann O'Neil"));

    // Unlinking the element linked through the field itself moves name(2)'s link up.
    unlink(setId);
    // Unlinking the element held by the field itself moves the first extra link up to the field
    // and removes one extra node, so family now sits on the only remaining child.
    EXPECT_FALSE(vs(setId).VSValued);
    EXPECT_EQ(dataOf(nameField)->LinkNode(), patientId);
    EXPECT_EQ(vs(patientId).LinkNode(), nameField);
    ASSERT_EQ(nameField->childCount(), 1);
    EXPECT_EQ(dataOf(nameField->child(0))->LinkNode(), family);
    EXPECT_EQ(vs(family).LinkNode(), nameField->child(0));
    // Removing the last extra node brings the image back to LinkedField; the final unlink brings
    // it to plain Field, and GetLinkIndex returns -1.
    unlink(family);
    EXPECT_EQ(nameField->childCount(), 0);
    EXPECT_EQ(nameField->imageIndex(), QvDataImage::LinkedField);
    unlink(patientId);
    EXPECT_EQ(nameField->imageIndex(), QvDataImage::Field);
    EXPECT_EQ(dataOf(nameField)->GetLinkIndex(), -1);
}

TEST_F(QvDataLinksTest, RelinkingRemovesTheOldLinkAndComplexElementsAreNotLinked) {
    link(setId, nameField);
    // Linking an element that already has a link drops the old one, so nameField loses both its
    // link and its linked image.
    link(setId, mrn);
    EXPECT_EQ(nameField->imageIndex(), QvDataImage::Field);
    EXPECT_EQ(dataOf(nameField)->LinkNode(), nullptr);
    EXPECT_EQ(vs(setId).LinkNode(), mrn);
    EXPECT_EQ(vs(setId).VSFieldName, QStringLiteral("mrn"));
    // An empty link text means the composite was refused, and the field stays unlinked.
    EXPECT_EQ(link(composite, nameField).link, QString());
    EXPECT_EQ(dataOf(nameField)->LinkNode(), nullptr);
}

TEST_F(QvDataLinksTest, UnlinkingAllLeavesNoLinkOnEitherSideAndKeepsTheSelection) {
    link(setId, nameField);
    link(patientId, nameField);
    link(family, mrn);
    // A constant is linked as well, so the check covers both constant nodes and database nodes.
    link(city, links.Dsel.topLevel(0)->firstChild());
    // The selection is set to an unlinked element before the call, so that the test can check the
    // call leaves it in place.
    profile.tree.setSelected(given);
    links.UnlinkAllData(profile.tree);
    EXPECT_EQ(profile.tree.selected(), given);
    for (QvTreeNode* n : {setId, patientId, family, city})
        EXPECT_FALSE(vs(n).VSValued) << n->text().toStdString();
    // Every data node is visited, including constants and extra link nodes, and none may keep a
    // link or a linked image.
    links.Dsel.forEach([](QvTreeNode* n) {
        EXPECT_EQ(dataOf(n)->LinkNode(), nullptr) << n->text().toStdString();
        EXPECT_NE(n->imageIndex(), QvDataImage::LinkedField) << n->text().toStdString();
    });
    EXPECT_EQ(nameField->childCount(), 0);
}

TEST_F(QvDataLinksTest, ADuplicateConstantIsSelectedAndTheUserTold) {
    // With 1 as the last argument, the new constant becomes the selected node and has the
    // DataSetType vsDSTExecute.
    EXPECT_TRUE(links.AddNamedConstant(QStringLiteral("Receiving App"), QStringLiteral("QV"), false, 1));
    const QvTreeNode* added = links.Dsel.selected();
    EXPECT_EQ(dataOf(added)->DataSetType, vsDSTExecute);
    // A name already used is refused with false: the existing constant is selected and one message
    // names it.
    EXPECT_FALSE(links.AddNamedConstant(QStringLiteral("Sending Facility"), QStringLiteral("X"), false, 0));
    EXPECT_EQ(links.Dsel.selected()->text(), QStringLiteral("Sending Facility"));
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Sending Facility Already in use. Constant name must be unique.")});
    // With true as the third argument the duplicate is still refused, but no second message is
    // shown.
    EXPECT_FALSE(links.AddNamedConstant(QStringLiteral("Sending Facility"), QStringLiteral("X"), true, 0));
    EXPECT_EQ(prompter.messages().size(), 1);
    // A constant links with its value as example.
    const QvLinkShown shown = link(city, links.Dsel.topLevel(0)->firstChild());
    EXPECT_EQ(shown.example, QStringLiteral("LAB"));
    EXPECT_EQ(vs(city).VSType, vsConstant);
    EXPECT_EQ(vs(city).VSConstantValue, QStringLiteral("LAB"));
    EXPECT_EQ(vs(city).VSDBName, kConstantsRoot);
}

// A case runs ApplyCodeSystemValue with the two settings and expects whether a constant named
// after the description was made and whether city was linked to it.
struct CodeValueCase {
    const char* fault;
    bool addConstant;  // AddTblValtoDT
    bool autoLink;     // AutoLinkTblVals
    bool constantMade;
    bool linked;
};

TEST_F(QvDataLinksTest, ACodeChosenInTheLookupGoesToTheEditorsAndByTheSettingsToAConstant) {
    const std::vector<CodeValueCase> cases = {
        {"neither setting: the editors only", false, false, false, false},
        {"auto-link alone does nothing more", false, true, false, false},
        {"the code becomes a constant", true, false, true, false},
        {"the constant is linked", true, true, true, true},
    };
    for (const CodeValueCase& c : cases) {
        SCOPED_TRACE(c.fault);
        // Each round starts with city unlinked, so a link from the previous case cannot pass for
        // this one.
        unlink(city);
        // The "Female" constant from a previous case is removed and its data freed. The data is
        // taken before remove, so the pointer is still at hand afterwards.
        if (QvTreeNode* old = links.Dsel.topLevel(0)->lastChild(); old->text() == QStringLiteral("Female")) {
            QvNodeData* data = old->data();
            links.Dsel.remove(old);
            delete data;
        }
        prompter.clear();
        profile.tree.setSelected(city);
        // For a primitive element the check passes without a message, which the empty message list
        // checked at the end of each round confirms.
        ASSERT_TRUE(QvDataLinks::CanTakeCodeSystemValue(city));
        const QvCodeSystemValue result =
            links.ApplyCodeSystemValue(profile.tree, QStringLiteral("F"), QStringLiteral("Female"), c.addConstant, c.autoLink);
        EXPECT_EQ(result.table, QStringLiteral("9999"));
        EXPECT_EQ(result.example, QStringLiteral("F"));
        const QvTreeNode* last = links.Dsel.topLevel(0)->lastChild();
        // A constant made from a code is appended as the last child of the constants root, named
        // by the description and holding the code as its value.
        EXPECT_EQ(last->text() == QStringLiteral("Female"), c.constantMade);
        if (c.constantMade) {
            EXPECT_EQ(dataOf(last)->Value, QStringLiteral("F"));
            EXPECT_EQ(dataOf(last)->DataSetType, vsDSTConstant);
        }
        EXPECT_EQ(vs(city).VSValued, c.linked);
        // When the constant is linked, the link text is the constant's name; otherwise it is
        // empty.
        EXPECT_EQ(result.linked.link, c.linked ? QStringLiteral("Female") : QString());
        EXPECT_EQ(prompter.messages(), QStringList());
    }
    // A composite takes no value: the user is told, and nothing more happens.
    EXPECT_FALSE(QvDataLinks::CanTakeCodeSystemValue(composite));
    // The refusal message comes from CanTakeCodeSystemValue itself.
    EXPECT_EQ(prompter.messages(), QStringList{kComplexValueRefused});
}

struct NameCase {
    const char* fault;
    QString name;
    bool valid;
};

TEST(QvDataLinksNamesTest, AQueryNameMustServeAsAStreamName) {
    // An entry holds the name before '='. The case "RECENT" shows that names are compared against
    // it without regard to case.
    const QStringList queries{QStringLiteral("Recent=SELECT 1\x7fLinks")};
    const std::vector<NameCase> cases = {
        {"plain name", QStringLiteral("admissions"), true},
        {"31 characters", QString(31, u'q'), true},
        {"32 characters", QString(32, u'q'), false},
        {"slash", QStringLiteral("a/b"), false},
        {"backslash", QStringLiteral("a\\b"), false},
        {"colon", QStringLiteral("a:b"), false},
        {"exclamation mark", QStringLiteral("a!"), false},
        {"same name in other case", QStringLiteral("RECENT"), false},
        {"empty", QString(), false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(QvDataLinks::IsValidQueryName(c.name, queries), c.valid);
    }
    EXPECT_EQ(kQueryNameRule, QStringLiteral("Query names must be unique, at most 31 characters, without / \\ : !"));
}

// The outline stores one node per line, with leading tabs for depth, so a line break would split a
// node and a leading blank or tab would misstate its depth.
TEST(QvDataLinksNamesTest, NamesThatWouldBreakTheOutlineAreRefused) {
    const std::vector<NameCase> cases = {
        {"plain name", QStringLiteral("patients"), true},
        {"blank inside", QStringLiteral("new patients"), true},
        {"line feed", QStringLiteral("a\nb"), false},
        {"carriage return", QStringLiteral("a\rb"), false},
        {"leading blank", QStringLiteral(" a"), false},
        {"leading tab", QStringLiteral("\ta"), false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(QvDataLinks::IsOutlineSafeName(c.name), c.valid);
    }
}

// ---- the profile parts ----

class QvDataLinksPartsTest : public QvDataLinksTest {
protected:
    // The compound file lives in a temporary directory. dir is declared before root, so it exists
    // when root is created and is removed only after root is gone.
    QvDataLinksPartsTest() : root(QvCompoundFile::create(dir.filePath(QStringLiteral("a.qvn")))) {}
    // Changes are discarded before the storage is released, so nothing written by a test is
    // committed.
    ~QvDataLinksPartsTest() override { root->discardChanges(); }

    static QByteArray bytes(const QvStorageRef& storage, const QString& name) {
        return storage->openStream(name, QvStorage::Access::ReadOnly)->readAll();
    }
    // Every stream under the storage as path "=" bytes.
    static QStringList contents(const QvStorageRef& storage, const QString& prefix = {}) {
        QStringList lines;
        for (const QvElementStat& stat : storage->elements()) {
            if (QvStorageLayer::isSubStorage(stat))
                lines += contents(storage->openStorage(stat.name), prefix + stat.name + u'/');
            else
                lines << prefix + stat.name + u'=' + QString::fromLatin1(bytes(storage, stat.name).toHex());
        }
        return lines;
    }
    QvStorageRef part(const QString& name) { return root->openStorage(name); }

    QTemporaryDir dir;
    QvStorageRef root;
};

TEST_F(QvDataLinksPartsTest, PartsReadBackAndWrittenAgainAreByteEqual) {
    link(setId, nameField);
    link(patientId, nameField);
    link(family, nameField);
    link(city, links.Dsel.topLevel(0)->firstChild());
    // A query entry is the name, '=', the SQL, the \x7f separator and the alias.
    links.Queries << QStringLiteral("recent=SELECT * FROM patients\x7fLinks");
    links.WriteParts(root);
    const QStringList first = contents(root);
    // Each query is written as a stream named after the query, holding the text after '=' followed
    // by CR LF.
    EXPECT_EQ(bytes(part(QStringLiteral("Queries")), QStringLiteral("recent")),
              QByteArray("SELECT * FROM patients\x7fLinks\r\n"));
    // A DataNodes stream is named by the data node's absolute index and holds the absolute index
    // of the profile element it links. For nameField that element is Set ID, since the later links
    // sit on its extra nodes.
    EXPECT_EQ(bytes(part(QStringLiteral("DataNodes")), QString::number(nameField->absoluteIndex())),
              QByteArray::number(setId->absoluteIndex()));

    // A second profile tree as the loader makes it: the value sources as read, no link nodes.
    QvDataLinks again;
    // The profile is cleared as a loader leaves it, so LoadDataLinks has to rebuild the link nodes
    // on both sides.
    for (QvTreeNode* n : {setId, patientId, family, city}) {
        QvTestProfile::field(n).ValueSource().SetLinkNode(nullptr);
        QvTestProfile::field(n).ValueSource().SetVSLinkIndex(-1);
    }
    ASSERT_TRUE(again.LoadDataLinks(root, profile.tree, constants));
    EXPECT_EQ(prompter.messages(), QStringList());
    EXPECT_EQ(again.Queries, links.Queries);
    QvTreeNode* name = again.Dsel.nodeAt(nameField->absoluteIndex());
    EXPECT_EQ(name->imageIndex(), QvDataImage::FieldWithExtraLinks);
    EXPECT_EQ(name->child(1)->imageIndex(), QvDataImage::ExtraLinkNode);
    EXPECT_EQ(vs(family).LinkNode(), name->child(1));
    EXPECT_EQ(dataOf(again.Dsel.topLevel(0)->firstChild())->Value, QStringLiteral("LAB"));
    // The three parts are destroyed before the second write, so the contents compared are only
    // those of that second write.
    root->destroyElement(QStringLiteral("DataTree"));
    root->destroyElement(QStringLiteral("DataNodes"));
    root->destroyElement(QStringLiteral("Queries"));
    again.WriteParts(root);
    EXPECT_EQ(contents(root), first);
}

struct NodesCase {
    const char* fault;
    QString stream;
    QByteArray content;
    bool linked;  // the link of mrn's data node (5) to Set ID (profile node 1) is restored
};

// A case writes one DataNodes stream over a tree written once before, then reads everything with a
// fresh QvDataLinks.
TEST_F(QvDataLinksPartsTest, DataNodeStreamsAreReadOrEndWithTheLoadError) {
    // The constants root with two constants, the alias, the table, then mrn; PID, then Set ID.
    ASSERT_EQ(mrn->absoluteIndex(), 5);
    ASSERT_EQ(setId->absoluteIndex(), 1);
    const std::vector<NodesCase> cases = {
        {"index without line end", QStringLiteral("5"), "1", true},
        {"index with CR LF", QStringLiteral("5"), "1\r\n", true},
        {"empty index skipped", QStringLiteral("5"), "", false},
        {"content no number", QStringLiteral("5"), "one", false},
        {"profile node out of range", QStringLiteral("5"), "9999", false},
        {"negative profile node", QStringLiteral("5"), "-1", false},
        {"stream name no number", QStringLiteral("mrn"), "1", false},
        {"data node out of range", QStringLiteral("4000"), "1", false},
    };
    links.WriteParts(root);
    for (const NodesCase& c : cases) {
        SCOPED_TRACE(c.fault);
        prompter.clear();
        root->createStorage(QStringLiteral("DataNodes"))->createStream(c.stream)->write(c.content);
        QvDataLinks read;
        // The value source is reset each round, so a link seen afterwards can only come from this
        // read.
        QvTestProfile::field(setId).ValueSource().VSValued = false;
        const bool ok = read.LoadDataLinks(root, profile.tree, constants);
        // Empty content is skipped silently. Any other content that does not restore the link must
        // make the load fail with kDataLinksLoadError.
        const bool error = c.content != "" && !c.linked;
        EXPECT_EQ(ok, !error);
        EXPECT_EQ(prompter.messages(), error ? QStringList{kDataLinksLoadError} : QStringList());
        // Node 5 exists in every case, because the data tree part is read whatever the DataNodes
        // stream holds.
        const TDataNode* data = dataOf(read.Dsel.nodeAt(5));
        ASSERT_TRUE(data);
        EXPECT_EQ(data->LinkNode() == setId, c.linked);
        EXPECT_EQ(read.Dsel.count(), links.Dsel.count());
    }
}

TEST_F(QvDataLinksPartsTest, AnEmptyDataTreeWritesNeitherPartAndReadingLeavesTheTree) {
    // Clear leaves the tree empty, and an empty tree writes none of the three parts.
    links.Clear();
    links.WriteParts(root);
    EXPECT_FALSE(root->hasElement(QStringLiteral("DataTree")));
    EXPECT_FALSE(root->hasElement(QStringLiteral("DataNodes")));
    EXPECT_FALSE(root->hasElement(QStringLiteral("Queries")));
    QvDataLinks read;
    QvDataLinks::FillConstantNodes(read.Dsel, constants);
    // Reading finds nothing and returns false. The tree filled beforehand is left as it was: the
    // root and two constants, so count() is 3.
    EXPECT_FALSE(read.LoadDataLinks(root, profile.tree, constants));
    EXPECT_EQ(read.Dsel.topLevel(0)->text(), kConstantsRoot);
    EXPECT_EQ(read.Dsel.count(), 3);
}

}  // namespace
