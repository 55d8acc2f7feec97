// The "Msg Structs" page driven through its widgets over a settings file of the test's own that
// holds the shipped 2.5 structure list as a store: loading, the malformed-line check, the
// descriptions from table "0003", editing lines, saving as default, refused names and the checks
// of "Gen Profile Rpts".
#include "editor/ui/QvMsgStructsPage.h"

#include "editor/ui/TfStructSave.h"
#include "platform/QvFiles.h"
#include "platform/widgets/TfUseCase.h"
#include "editor/ui/TfstructComp.h"
#include "model/program/TQVNSettings.h"
#include "model/store/StorageLayer.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "tests/libraries/FirstRunProfileFixture.h"
#include "tests/QvTestPaths.h"
#include "tests/WidgetTexts.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using QvTestPaths::kLib;
// The prompter records this text both when a store with a malformed line is loaded and again when
// such a store is saved, so several tests compare against it in either position.
const QString kMalformed = QStringLiteral("Selected Message Structures in list are mal formed");

// Each test gets a fresh temporary settings file whose "MsgStructures" sub-storage holds two
// streams: "HL7 2.5", which is the shipped list under one header line, and "Bad", which has four
// lines. The page then loads over that file and the 2.5 table file. Members are destroyed in
// reverse order, so the page goes first, before the tables, the settings and the temporary folder
// it uses. The prompter scope is declared before the page, so messages raised during load are
// already recorded.
class MsgStructsPage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settingsPath = dir.filePath(QStringLiteral("QVNProps.qvp"));
        settings.LibDir = dir.path() + QStringLiteral("/Lib/");
        ASSERT_TRUE(QDir().mkpath(settings.LibDir + QStringLiteral("MsgStructs")));
        shipped = QvFiles::readTextLines(kLib + QStringLiteral("MsgStructs/HL725structs.txt"));
        ASSERT_GT(shipped.size(), 100);
        {
            const QvStorageRef root = CreateStorageFile(settingsPath);
            ASSERT_TRUE(root);
            const QvStorageRef stores = CreateSubStorage(root, QStringLiteral("MsgStructures"));
            QStringList hl725 = shipped;
            // The page reads this header line into the segment library list and leaves it out of
            // lbStruct. That is why TheShipped25StoreLoadsWithItsHeaderLine compares the list with
            // the shipped lines alone.
            hl725.prepend(QStringLiteral("SEGMENTLIBS=HL7 2-5.mcf=MSGSTRUCTFILE=HL725structs.txt"));
            SaveListToStream(stores, QStringLiteral("HL7 2.5"), hl725);
            // The unpaired "[" of ADT_A02 is what the check finds.
            QStringList bad{QStringLiteral("ADT_A01=MSH,EVN,PID="), QStringLiteral("ADT_A02=MSH,[EVN,PID=x"),
                            QStringLiteral("ACK=MSH,MSA=y"), QStringLiteral("ADT_A03=MSH,EVN=z")};
            SaveListToStream(stores, QStringLiteral("Bad"), bad);
        }
        // Comma text is used here. The name with a space is quoted, and the trailing comma adds no
        // store: the combo shows exactly "Bad" and "HL7 2.5".
        settings.StructStoreList = QStringLiteral("\"HL7 2.5\",Bad,");
        settings.StructStoreDefault = QStringLiteral("HL7 2.5");
        settings.ShowStructOnly = true;
        settings.AutoStructCompile = true;
        tables = OpenStorageFile(kLib + QStringLiteral("HL7TableFile25.qvt"));
        ASSERT_TRUE(tables);
        // By default the save dialog returns no path. ASaveWithoutTextFileIsRefused depends on
        // this, and tests that need a file replace it.
        page.saveTextDialog = [](QWidget*, const QString&) { return QString(); };
        page.load(settings, settingsPath, tables);
        page.show();
    }
    // setCurrentIndex alone does not emit QComboBox::activated, which Qt sends only for a user's
    // choice. The signal is emitted by hand so that the page loads the chosen store.
    void choose(const QString& name) {
        page.ui.cbSS->setCurrentIndex(page.ui.cbSS->findText(name));
        Q_EMIT page.ui.cbSS->activated(page.ui.cbSS->currentIndex());
    }
    QStringList listLines() const {
        QStringList out;
        for (int i = 0; i < page.ui.lbStruct->count(); ++i)
            out << page.ui.lbStruct->item(i)->text();
        return out;
    }
    QList<int> selected() const {
        QList<int> rows;
        for (int i = 0; i < page.ui.lbStruct->count(); ++i)
            if (page.ui.lbStruct->item(i)->isSelected())
                rows << i;
        return rows;
    }
    // This reopens the settings file from disk, so it shows what a save wrote, not what the page
    // holds. It returns an empty list when the file, the sub-storage or the stream is absent; the
    // delete test relies on that.
    QStringList streamLines(const QString& name) {
        const QvStorageRef root = OpenStorageFile(settingsPath);
        QvStorageRef stores;
        QStringList lines;
        if (root && OpenSubStorageQuiet(root, QStringLiteral("MsgStructures"), stores))
            LoadListFromStream(stores, name, lines);
        return lines;
    }

    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    QTemporaryDir dir;
    QString settingsPath;
    TQVNSettings settings;
    QStringList shipped;
    QvStorageRef tables;
    QvMsgStructsPage page;
};

// The combo is sorted, so "Bad" comes first even though the settings list "HL7 2.5" first. bbAddST
// stays disabled until the new-store name has text. apply returns nothing to report and copies the
// unchecked auto-compile option into the settings.
TEST_F(MsgStructsPage, OpeningShowsTheSortedStoresAndTheOptions) {
    const QStringList items = itemTexts(page.ui.cbSS);
    EXPECT_EQ(items, QStringList({QStringLiteral("Bad"), QStringLiteral("HL7 2.5")}));
    EXPECT_TRUE(page.ui.ckAutoComp->isChecked());
    EXPECT_TRUE(page.ui.rbStructOnly->isChecked());
    EXPECT_FALSE(page.ui.bbAddST->isEnabled());
    QTest::keyClicks(page.ui.eNewSt, QStringLiteral("N"));
    EXPECT_TRUE(page.ui.bbAddST->isEnabled());
    page.ui.ckAutoComp->setChecked(false);
    EXPECT_TRUE(page.apply(settings).isEmpty());
    EXPECT_FALSE(settings.AutoStructCompile);
}

TEST_F(MsgStructsPage, TheShipped25StoreLoadsWithItsHeaderLine) {
    choose(QStringLiteral("HL7 2.5"));
    EXPECT_EQ(listLines(), shipped);
    // The single library comes from the header line. ckdef is checked because this store's name
    // equals StructStoreDefault.
    ASSERT_EQ(page.ui.lbSegLib->count(), 1);
    EXPECT_EQ(page.ui.lbSegLib->item(0)->text(), QStringLiteral("HL7 2-5.mcf"));
    EXPECT_TRUE(page.ui.ckdef->isChecked());
    EXPECT_EQ(selected(), QList<int>());
    EXPECT_EQ(prompter.messages(), QStringList());
}

TEST_F(MsgStructsPage, AMalformedLineIsSelectedAndSaveAsksSaveAnyway) {
    choose(QStringLiteral("Bad"));
    // Row 1 is ADT_A02, the only line with an unpaired bracket, so the check selects just that
    // row, beeps once and reports once.
    EXPECT_EQ(selected(), QList<int>({1}));
    EXPECT_EQ(prompter.messages(), QStringList({kMalformed}));
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_FALSE(page.ui.ckdef->isChecked());
    prompter.clear();
    // Answering No to "Save anyway?" must leave both the stored stream and the page unchanged at
    // four lines.
    prompter.queueAnswer(QvPrompter::Answer::No);
    QTest::mouseClick(page.ui.sbSave, Qt::LeftButton);
    EXPECT_EQ(prompter.messages(), QStringList({kMalformed, QStringLiteral("Save anyway?")}));
    EXPECT_EQ(streamLines(QStringLiteral("Bad")).size(), 4);
    EXPECT_EQ(listLines().size(), 4);  // the page keeps its content
}

// Row 0 of "Bad" has an empty third part. Clicking it splits "ADT_A01" into the type and event
// editors and looks A01 up in table 0003. The description found is then written back into the
// item. Selecting gives "Admit/visit notification", while the save in
// SavingWithDefaultCheckedMakesTheStoreTheDefault writes "ADT/ACK - Admit/visit notification".
TEST_F(MsgStructsPage, SelectingALineWithoutDescriptionLooksTheEventUp) {
    choose(QStringLiteral("Bad"));
    page.ui.lbStruct->setCurrentRow(0);
    QTest::mouseClick(page.ui.lbStruct->viewport(), Qt::LeftButton, {},
                      page.ui.lbStruct->visualItemRect(page.ui.lbStruct->item(0)).center());
    EXPECT_EQ(page.ui.eMT->text(), QStringLiteral("ADT"));
    EXPECT_EQ(page.ui.eET->text(), QStringLiteral("A01"));
    EXPECT_EQ(page.ui.estruct->text(), QStringLiteral("MSH,EVN,PID"));
    EXPECT_EQ(page.ui.eEventDesc->text(), QStringLiteral("Admit/visit notification"));
    EXPECT_EQ(page.ui.lbStruct->item(0)->text(), QStringLiteral("ADT_A01=MSH,EVN,PID=Admit/visit notification"));
}

TEST_F(MsgStructsPage, DeletingThreeSelectedLinesRemovesExactlyThose) {
    choose(QStringLiteral("HL7 2.5"));
    for (int row : {2, 5, 9})
        page.ui.lbStruct->item(row)->setSelected(true);
    QTest::mouseClick(page.ui.sbDS, Qt::LeftButton);
    QStringList expected = shipped;
    // Rows are removed from the expected list in descending order, 9 then 5 then 2, so that each
    // removal leaves the lower indices in place. Removing 2 first would shift rows 5 and 9 to 4
    // and 8.
    for (int row : {9, 5, 2})
        expected.removeAt(row);
    EXPECT_EQ(listLines(), expected);
}

TEST_F(MsgStructsPage, AddAndEditNeedTypesAndStructure) {
    const struct {
        const char* msgType;
        const char* event;
        const char* structure;
        // There are three cases. A null message means the line is refused with any message. A
        // non-empty message must be the only message shown. An empty message means the line is
        // appended as type_event=structure=description.
        const char* message;  // empty: added
    } rows[] = {
        {"", "A01", "MSH,EVN", "Message Type, Event Type and structure are required"},
        {"ADT", "", "MSH,EVN", "Message Type, Event Type and structure are required"},
        {"ADT", "A01", "", "Message Type, Event Type and structure are required"},
        {"ZZZ", "Z01", "msh [evn", nullptr},  // brackets that do not pair: refused with the grammar's message
        {"ZZZ", "Z01", "MSH,[EVN]", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.structure);
        prompter.clear();
        const int before = page.ui.lbStruct->count();
        page.ui.eMT->setText(QString::fromUtf8(r.msgType));
        page.ui.eET->setText(QString::fromUtf8(r.event));
        page.ui.estruct->setText(QString::fromUtf8(r.structure));
        page.ui.eEventDesc->setText(QStringLiteral("d"));
        QTest::mouseClick(page.ui.sbAS, Qt::LeftButton);
        if (!r.message) {
            EXPECT_EQ(page.ui.lbStruct->count(), before);
            EXPECT_FALSE(prompter.messages().isEmpty());
        } else if (*r.message) {
            EXPECT_EQ(page.ui.lbStruct->count(), before);
            EXPECT_EQ(prompter.messages(), QStringList({QString::fromUtf8(r.message)}));
        } else {
            ASSERT_EQ(page.ui.lbStruct->count(), before + 1);
            // The editors read ZZZ, Z01, "MSH,[EVN]" and "d", which join to this line. After a
            // successful add the editors are cleared.
            EXPECT_EQ(page.ui.lbStruct->item(before)->text(), QStringLiteral("ZZZ_Z01=MSH,[EVN]=d"));
            EXPECT_EQ(page.ui.eMT->text(), QString());
            EXPECT_EQ(page.ui.estruct->text(), QString());
        }
    }
    // Edit replaces the current row in place. With the description cleared the line keeps its
    // trailing "=".
    page.ui.lbStruct->setCurrentRow(0);
    page.ui.eMT->setText(QStringLiteral("ZZZ"));
    page.ui.eET->setText(QStringLiteral("Z02"));
    page.ui.estruct->setText(QStringLiteral("MSH"));
    page.ui.eEventDesc->clear();
    QTest::mouseClick(page.ui.sbES, Qt::LeftButton);
    EXPECT_EQ(page.ui.lbStruct->item(0)->text(), QStringLiteral("ZZZ_Z02=MSH="));
}

TEST_F(MsgStructsPage, TheMultiLineEditorJoinsItsLinesIntoTheStructure) {
    QString title;
    // execDialog runs the modal dialog in place of exec. This version fills the editor and
    // accepts.
    page.execDialog = [&title](QDialog* dialog) {
        auto* editor = qobject_cast<TfUseCase*>(dialog);
        title = dialog->windowTitle();
        editor->setText(QStringLiteral("MSH  \n EVN\n[\nPD1\n]\n"));
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(page.ui.sbvst, Qt::LeftButton);
    EXPECT_EQ(title, QStringLiteral("QVN Enter Multi Line Msg Struct"));
    // Each line is trimmed and blank lines are dropped. The lines are joined with commas, except
    // that no comma goes after "[" or before "]". So "MSH  ", " EVN", "[", "PD1", "]" becomes
    // "MSH,EVN[,PD1]".
    EXPECT_EQ(page.ui.estruct->text(), QStringLiteral("MSH,EVN[,PD1]"));
}

TEST_F(MsgStructsPage, SavingWithDefaultCheckedMakesTheStoreTheDefault) {
    QSignalSpy structures(&page, &QvMsgStructsPage::structureMenuChanged);
    QSignalSpy stores(&page, &QvMsgStructsPage::storeMenuChanged);
    choose(QStringLiteral("Bad"));
    // With the malformed row gone the save raises no prompt. Checking rbStructDesc is what turns
    // ShowStructOnly off.
    delete page.ui.lbStruct->takeItem(1);  // the malformed line
    page.ui.ckdef->setChecked(true);
    page.ui.rbStructDesc->setChecked(true);
    QString started;
    // The returned path lies in the temporary folder. The text file is nonetheless read back from
    // LibDir's MsgStructs folder, so only the file name of the chosen path is used.
    page.saveTextDialog = [&](QWidget*, const QString& start) {
        started = start;
        return dir.path() + QStringLiteral("/bad.txt");
    };
    prompter.clear();
    QTest::mouseClick(page.ui.sbSave, Qt::LeftButton);
    EXPECT_EQ(prompter.messages(), QStringList());
    EXPECT_EQ(started, settings.LibDir + QStringLiteral("MsgStructs"));
    EXPECT_EQ(settings.StructStoreDefault, QStringLiteral("Bad"));
    EXPECT_EQ(settings.CurrentStructStore, QStringLiteral("Bad"));
    EXPECT_FALSE(settings.ShowStructOnly);
    // Each signal fires exactly once per save. structureMenuChanged carries the saved store's
    // name.
    ASSERT_EQ(structures.count(), 1);
    EXPECT_EQ(structures.at(0).at(0).toString(), QStringLiteral("Bad"));
    EXPECT_EQ(stores.count(), 1);
    // "Bad" had no header line and the written stream has none either. The empty description of
    // the first line is filled, while the other lines keep "y" and "z".
    const QStringList written{QStringLiteral("ADT_A01=MSH,EVN,PID=ADT/ACK - Admit/visit notification"),
                              QStringLiteral("ACK=MSH,MSA=y"), QStringLiteral("ADT_A03=MSH,EVN=z")};
    EXPECT_EQ(streamLines(QStringLiteral("Bad")), written);
    EXPECT_EQ(QvFiles::readTextLines(settings.LibDir + QStringLiteral("MsgStructs/bad.txt")), written);
    // chosen and loaded again
    EXPECT_EQ(page.ui.cbSS->currentText(), QStringLiteral("Bad"));
    EXPECT_EQ(listLines(), written);
    EXPECT_TRUE(page.ui.ckdef->isChecked());
}

TEST_F(MsgStructsPage, ASaveWithoutTextFileIsRefused) {
    choose(QStringLiteral("Bad"));
    delete page.ui.lbStruct->takeItem(1);
    prompter.clear();
    QTest::mouseClick(page.ui.sbSave, Qt::LeftButton);
    // the stored version is loaded again, and checked again
    EXPECT_EQ(prompter.messages(), QStringList({QStringLiteral("Message structure text file required"), kMalformed}));
    EXPECT_EQ(streamLines(QStringLiteral("Bad")).size(), 4);
    EXPECT_EQ(listLines().size(), 4);
}

TEST_F(MsgStructsPage, ANewStoreNamedAsAnExistingOneIsRefused) {
    page.ui.eNewSt->setText(QStringLiteral("HL7 2.5"));
    bool asked = false;
    page.openTextDialog = [&](QWidget*, const QString&) {
        asked = true;
        return QString();
    };
    QTest::mouseClick(page.ui.bbAddST, Qt::LeftButton);
    EXPECT_EQ(prompter.messages(), QStringList({QStringLiteral("Structure Store \"HL7 2.5\" already exists")}));
    // The name check comes first: the open dialog is never shown for a duplicate name.
    EXPECT_FALSE(asked);
}

TEST_F(MsgStructsPage, ANewStoreFromATextFileWithLibraries) {
    const QString file = dir.path() + QStringLiteral("/new.txt");
    // The second library is quoted because its name contains a space. The page drops the quotes
    // when it lists the libraries.
    QvFiles::writeTextLines(file, {QStringLiteral("SEGMENTLIBS=HL7 2-5.mcf,\"Z 1.mcf\"=MSGSTRUCTFILE=new.txt"),
                                   QStringLiteral("ADT_A01=MSH,EVN=")});
    page.openTextDialog = [&](QWidget*, const QString&) { return file; };
    page.ui.eNewSt->setText(QStringLiteral("New"));
    QTest::mouseClick(page.ui.bbAddST, Qt::LeftButton);
    EXPECT_EQ(listLines(), QStringList({QStringLiteral("ADT_A01=MSH,EVN=")}));
    ASSERT_EQ(page.ui.lbSegLib->count(), 2);
    EXPECT_EQ(page.ui.lbSegLib->item(0)->text(), QStringLiteral("HL7 2-5.mcf"));
    EXPECT_EQ(page.ui.lbSegLib->item(1)->text(), QStringLiteral("Z 1.mcf"));
    QTest::mouseClick(page.ui.sbSave, Qt::LeftButton);
    // A new store is appended at the end of StructStoreList.
    EXPECT_EQ(QvText::fromCommaText(settings.StructStoreList),
              QStringList({QStringLiteral("HL7 2.5"), QStringLiteral("Bad"), QStringLiteral("New")}));
    // On save every library name is written quoted, including "HL7 2-5.mcf", which was unquoted in
    // the source file.
    EXPECT_EQ(streamLines(QStringLiteral("New")).first(),
              QStringLiteral("SEGMENTLIBS=\"HL7 2-5.mcf\",\"Z 1.mcf\"=MSGSTRUCTFILE=new.txt"));
}

TEST_F(MsgStructsPage, AStoreNameThatCannotBeAStreamNameChangesNothing) {
    choose(QStringLiteral("Bad"));
    // After Remove, "Bad" is gone from the page, but its stream stays until a later save succeeds.
    QTest::mouseClick(page.ui.sbRmv, Qt::LeftButton);  // "Bad" waits for deletion at the next save
    const QString list = settings.StructStoreList;
    // Two names are refused: one holding a colon and one of 32 characters. Each gives exactly one
    // message beginning with the name. No save is carried out, so the pending deletion of "Bad" is
    // not applied and StructStoreList is unchanged.
    for (const QString& name : {QStringLiteral("a:b"), QString(32, u'n')}) {
        SCOPED_TRACE(name.toStdString());
        prompter.clear();
        page.ui.eNewSt->setText(name);
        page.ui.cbSS->setEditText(QStringLiteral("HL7 2.5"));
        QTest::mouseClick(page.ui.sbSave, Qt::LeftButton);
        EXPECT_EQ(prompter.messages().size(), 1);
        EXPECT_TRUE(prompter.messages().value(0).startsWith(QStringLiteral("Structure Store name \"") + name));
    }
    EXPECT_EQ(streamLines(QStringLiteral("Bad")).size(), 4);
    EXPECT_EQ(settings.StructStoreList, list);
}

TEST_F(MsgStructsPage, SaveAsStoresTheListUnderANewName) {
    choose(QStringLiteral("HL7 2.5"));
    const struct {
        const char* name;
        bool saved;
    } rows[] = {{"a!b", false}, {"Copy", true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        prompter.clear();
        page.execDialog = [&r](QDialog* dialog) {
            qobject_cast<TfStructSave*>(dialog)->ui.eName->setText(QString::fromUtf8(r.name));
            return int(QDialog::Accepted);
        };
        QTest::mouseClick(page.ui.sbSaveAs, Qt::LeftButton);
        EXPECT_EQ(page.ui.cbSS->findText(QString::fromUtf8(r.name)) >= 0, r.saved);
        EXPECT_EQ(QvText::fromCommaText(settings.StructStoreList).contains(QString::fromUtf8(r.name)), r.saved);
        EXPECT_EQ(prompter.messages().isEmpty(), r.saved);
    }
    // the store's header line first; the lines' empty descriptions were filled by the save
    const QStringList copy = streamLines(QStringLiteral("Copy"));
    // The copy holds the header line followed by every shipped line. Its line i+1 therefore
    // matches shipped line i, as at(3) against at(2) shows.
    ASSERT_EQ(copy.size(), shipped.size() + 1);
    EXPECT_EQ(copy.first(), QStringLiteral("SEGMENTLIBS=\"HL7 2-5.mcf\"=MSGSTRUCTFILE=HL725structs.txt"));
    EXPECT_EQ(copy.at(3), shipped.at(2));
    // The new store becomes the current one.
    EXPECT_EQ(page.ui.cbSS->currentText(), QStringLiteral("Copy"));
}

TEST_F(MsgStructsPage, DeleteStoreRemovesItsStreamAtTheNextSave) {
    choose(QStringLiteral("Bad"));
    QTest::mouseClick(page.ui.sbRmv, Qt::LeftButton);
    // Remove takes the store out of the combo and empties the line list. The stream on disk still
    // has its four lines.
    EXPECT_EQ(page.ui.cbSS->findText(QStringLiteral("Bad")), -1);
    EXPECT_EQ(page.ui.lbStruct->count(), 0);
    EXPECT_EQ(streamLines(QStringLiteral("Bad")).size(), 4);
    choose(QStringLiteral("HL7 2.5"));
    // The save of "HL7 2.5" needs a text file or it is refused. Only a successful save removes the
    // pending "Bad" stream and its entry in StructStoreList.
    page.saveTextDialog = [&](QWidget*, const QString&) { return dir.path() + QStringLiteral("/x.txt"); };
    QTest::mouseClick(page.ui.sbSave, Qt::LeftButton);
    EXPECT_EQ(streamLines(QStringLiteral("Bad")), QStringList());
    EXPECT_EQ(QvText::fromCommaText(settings.StructStoreList), QStringList({QStringLiteral("HL7 2.5")}));
}

TEST_F(MsgStructsPage, SegmentLibrariesAddRemoveAndMove) {
    // The four dialog answers are two new files, a file whose name repeats the first one, and an
    // empty, cancelled pick. Only file names are listed, so "/z/A.mcf" adds nothing and the cancel
    // adds nothing: the result is two entries.
    const QStringList picked{QStringLiteral("/x/A.mcf"), QStringLiteral("/y/B.mcf"), QStringLiteral("/z/A.mcf"), QString()};
    int next = 0;
    page.libraryDialog = [&](QWidget*, const QString&) { return picked.at(next++); };
    for (int i = 0; i < picked.size(); ++i)
        QTest::mouseClick(page.ui.sbAddSL, Qt::LeftButton);
    const auto names = [this] {
        QStringList out;
        for (int i = 0; i < page.ui.lbSegLib->count(); ++i)
            out << page.ui.lbSegLib->item(i)->text();
        return out;
    };
    EXPECT_EQ(names(), QStringList({QStringLiteral("A.mcf"), QStringLiteral("B.mcf")}));
    page.ui.lbSegLib->setCurrentRow(1);
    // Up moves B.mcf from row 1 to 0 and keeps it current. Down moves it back to row 1, and Delete
    // then removes that current row, leaving A.mcf.
    QTest::mouseClick(page.ui.sbUP, Qt::LeftButton);
    EXPECT_EQ(names(), QStringList({QStringLiteral("B.mcf"), QStringLiteral("A.mcf")}));
    EXPECT_EQ(page.ui.lbSegLib->currentRow(), 0);
    QTest::mouseClick(page.ui.sbDown, Qt::LeftButton);
    EXPECT_EQ(names(), QStringList({QStringLiteral("A.mcf"), QStringLiteral("B.mcf")}));
    QTest::mouseClick(page.ui.sbDelSL, Qt::LeftButton);
    EXPECT_EQ(names(), QStringList({QStringLiteral("A.mcf")}));
}

TEST_F(MsgStructsPage, GenerationNeedsASelectedLineAndAYes) {
    // With no store chosen and no line selected, generation stops at the first message.
    QTest::mouseClick(page.ui.sbStComp, Qt::LeftButton);
    EXPECT_EQ(prompter.messages(), QStringList({QStringLiteral("Select message structures for profile generation")}));
    choose(QStringLiteral("HL7 2.5"));
    page.ui.lbStruct->item(3)->setSelected(true);
    prompter.clear();
    bool opened = false;
    // The confirmation is not answered Yes here, so this hook is never reached.
    page.execDialog = [&](QDialog*) {
        opened = true;
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(page.ui.sbStComp, Qt::LeftButton);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().first().endsWith(QStringLiteral("several minutes per profile.\r\rContinue?")));
    EXPECT_FALSE(opened);
}

// The generation dialog's checks over a profile document of the program's kind.
class MsgStructsGeneration : public FirstRunProfileFixture {
protected:
    // This fixture stores the shipped 2.5 lines under a header naming Other.mcf. It loads that
    // single store into a page tied to the fixture's document and selects rows 3 and 4. It then
    // makes Yes the default answer, so the confirmation passes and the generation dialog opens.
    void SetUp() override {
        FirstRunProfileFixture::SetUp();
        const QString settingsPath = dir.filePath(QStringLiteral("QVNProps.qvp"));
        {
            const QvStorageRef root = CreateStorageFile(settingsPath);
            QStringList lines = QvFiles::readTextLines(lib + QStringLiteral("MsgStructs/HL725structs.txt"));
            lines.prepend(QStringLiteral("SEGMENTLIBS=Other.mcf=MSGSTRUCTFILE=HL725structs.txt"));
            SaveListToStream(CreateSubStorage(root, QStringLiteral("MsgStructures")), QStringLiteral("HL7 2.5"), lines);
        }
        settings.StructStoreList = QStringLiteral("\"HL7 2.5\"");
        page.load(settings, settingsPath, tables.storage);
        page.document = document.get();
        page.ui.cbSS->setCurrentIndex(0);
        Q_EMIT page.ui.cbSS->activated(0);
        for (int row : {3, 4})
            page.ui.lbStruct->item(row)->setSelected(true);
        prompter.setDefaultAnswer(QvPrompter::Answer::Yes);
    }
    QvMsgStructsPage page;
};

// Each row sets the dialog's choices and accepts. The page must refuse both runs with the given
// message, restore ActiveLibraryList and write nothing to the output folder.
TEST_F(MsgStructsGeneration, TheDialogsChoicesAreCheckedAndTheLibrariesComeBack) {
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const struct {
        const char* folder;
        bool qvn, xml;
        const char* message;
    } rows[] = {
        {"missing", true, true, "Invalid output folder selected"},
        {"out", false, false, "No output type selected"},
    };
    // Both rows compare with this list, so any change the dialog makes to the active libraries
    // must be undone after each refusal.
    const QStringList before = state.ActiveLibraryList;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.message);
        prompter.clear();
        QStringList shown;
        page.execDialog = [&](QDialog* dialog) {
            auto* d = qobject_cast<TfstructComp*>(dialog);
            shown = {d->ui.leRN->text(), d->ui.leSS->text()};
            for (int i = 0; i < d->ui.lbLibs->count(); ++i)
                shown << d->ui.lbLibs->item(i)->text();
            d->ui.eof->setText(dir.filePath(QString::fromUtf8(r.folder)));
            d->ui.ckQVN->setChecked(r.qvn);
            d->ui.ckHL7->setChecked(r.xml);
            return int(QDialog::Accepted);
        };
        QTest::mouseClick(page.ui.sbStComp, Qt::LeftButton);
        // Messages before the last one come from the confirmation prompt, so only the last message
        // is compared.
        EXPECT_EQ(prompter.messages().last(), QString::fromUtf8(r.message));
        // the store's library follows the active ones in the dialog
        EXPECT_EQ(shown, QStringList({QStringLiteral("HL7 2.5"), lib + QStringLiteral("RegistryTransforms/ExportHL7RegTX.xsl"),
                                      QStringLiteral("HL7 2-5.mcf"), QStringLiteral("Other.mcf")}));
        EXPECT_EQ(state.ActiveLibraryList, before);
        EXPECT_TRUE(QDir(out).isEmpty());
    }
}

TEST_F(MsgStructsGeneration, TheRunDeselectsTheLinesItPassed) {
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    // Clearing leSS and unchecking QVN leaves the XML output on, with the checkbox at the dialog's
    // own state.
    page.execDialog = [&](QDialog* dialog) {
        auto* d = qobject_cast<TfstructComp*>(dialog);
        d->ui.eof->setText(out);
        d->ui.leSS->clear();  // the XML as it is
        d->ui.ckQVN->setChecked(false);
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(page.ui.sbStComp, Qt::LeftButton);
    const QStringList shipped = QvFiles::readTextLines(lib + QStringLiteral("MsgStructs/HL725structs.txt"));
    // One file is written per selected line, named after the text before the first "=": a line
    // "X=…" gives X.xml. The files are listed sorted by name.
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
              QStringList({shipped.at(3).section(u'=', 0, 0) + QStringLiteral(".xml"),
                           shipped.at(4).section(u'=', 0, 0) + QStringLiteral(".xml")}));
    // Once the run is done, the lines it processed are deselected.
    EXPECT_TRUE(page.ui.lbStruct->selectedItems().isEmpty());
}

}  // namespace
