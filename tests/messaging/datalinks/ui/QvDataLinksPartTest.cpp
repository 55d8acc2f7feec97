// The data links' part on a test frame over the program, with the shipped sample open: its page,
// commands and tools; an alias's table chosen on the "Data Sources" page becomes nodes with their
// values; a field dragged onto ebDLink links the element; a key typed there opens the constant
// dialog, whose OK links the new constant; the constants root made anew after a reset.
#include "tests/ProgramFolder.h"
#include "tests/TestFrame.h"
#include "tests/messaging/datalinks/ConstantLines.h"

#include "app/QvProgram.h"
#include "app/QvSettingsFile.h"
#include "engine/profile/QvProfileDocument.h"
#include "engine/validation/TQVNDB.h"
#include "messaging/datalinks/QvDataLinks.h"
#include "messaging/datalinks/ui/QvDataLinksPart.h"
#include "messaging/datalinks/ui/QvDataSourcesTab.h"
#include "messaging/datalinks/ui/TfConstAdd.h"
#include "messaging/datalinks/ui/TfData.h"
#include "model/element/TMEField.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"
#include "platform/widgets/QvNotesService.h"
#include "platform/widgets/QvTreeItemModel.h"

#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A clinic database of its own beside the program, and the alias naming it.
void makeClinic(const ProgramFolder& folder) {
    QDir(folder.path()).mkpath(QStringLiteral("Data"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("clinic-setup"));
        db.setDatabaseName(folder.path() + QStringLiteral("Data/clinic.sqlite"));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE patients (mrn TEXT PRIMARY KEY, name TEXT)")));
        ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO patients VALUES ('M2', 'Bo'), ('M1', 'Ann')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("clinic-setup"));
    folder.writeIni("[DBAlias\\Clinic]\r\nDriver=QSQLITE\r\nDatabase=Data/clinic.sqlite\r\n");
}

// The primitive fields of the profile tree, in tree order.
std::vector<QvTreeNode*> primitiveFields(QvTree& tree) {
    std::vector<QvTreeNode*> nodes;
    tree.forEach([&](QvTreeNode* n) {
        const auto* field = dynamic_cast<const TMEField*>(TMsgElement::Of(n));
        if (field && field->IsPrimitive())
            nodes.push_back(n);
    });
    return nodes;
}

QStringList rowTexts(const QAbstractItemModel* model, const QModelIndex& parent = {}) {
    QStringList texts;
    for (int r = 0; r < model->rowCount(parent); ++r)
        texts << model->index(r, 0, parent).data().toString();
    return texts;
}

QStringList namesOf(const QList<QAction*>& actions) {
    QStringList names;
    for (const QAction* action : actions)
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    return names;
}

const TValueSource& vs(QvTreeNode* node) { return dynamic_cast<TMEField*>(TMsgElement::Of(node))->ValueSource(); }

// The program without its window, the part on a test frame whose first page stands in for the
// profile page, and the widgets of the profile page it works on.
class DataLinksPartWorld {
public:
    explicit DataLinksPartWorld(const ProgramFolder& folder) : program(folder.startFrom()) {
        program.create();
        frame.addPage(profilePage, QStringLiteral("Message Definition"), true);
        const QvDataLinksPartContext context{*program.document(), program.dataLinks(), QVNDB(), program.ini(),
                                             program.programFolder(), [this] { program.refreshConstants(); }};
        part = std::make_unique<QvDataLinksPart>(frame, context,
                                                 QvDataLinkWidgets{profilePage, ebDLink, ebExample, rgConf});
    }
    ~DataLinksPartWorld() { part.reset(); }

    QvTree& links() { return program.dataLinks().Dsel; }
    QvTree& msg() { return program.document()->MsgTree; }
    // Opens a copy of the shipped sample as the window does: constants read, links shown.
    bool openSample() {
        const QString projects = program.settings().ProjectDir;
        QDir().mkpath(projects);
        const QString sample = projects + QStringLiteral("ADT_A01 Sample.qvn");
        if (!QFile::copy(QvPaths::programDir() + QStringLiteral("Projects/ADT_A01 Sample.qvn"), sample))
            return false;
        program.refreshConstants();
        const bool loaded = program.document()->LoadProfile(sample);
        part->linksLoaded();
        return loaded;
    }

    TestFrame frame;
    QvProgram program;
    QWidget host;
    QWidget* profilePage = new QWidget;  // the frame's pages take it
    QLineEdit* ebDLink = new QLineEdit(&host);
    QLineEdit* ebExample = new QLineEdit(&host);
    QGroupBox* rgConf = new QGroupBox(&host);
    std::unique_ptr<QvDataLinksPart> part;
};

class DataLinksPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        makeClinic(folder);
        world = std::make_unique<DataLinksPartWorld>(folder);
        part = world->part.get();
        // As the window at its first showing.
        part->fillDataSources();
        ASSERT_TRUE(world->openSample());
        tab = part->DataSourcesTab;
        ASSERT_TRUE(tab);
    }

    // Chooses the alias and the table on the page, as the user does.
    void chooseClinicPatients() {
        world->frame.showPage(part->page());
        ASSERT_EQ(tab->cbdb->findText(QStringLiteral("Clinic")), 0);
        tab->cbdb->setCurrentIndex(0);
        Q_EMIT tab->cbdb->activated(0);
        ASSERT_EQ(tab->cbtb->findText(QStringLiteral("patients")), 0);
        tab->cbtb->setCurrentIndex(0);
        Q_EMIT tab->cbtb->activated(0);
    }
    void selectElement(QvTreeNode* node) { world->msg().setSelected(node); }
    QvTreeNode* dataNode(const QStringList& path) {
        QvTree& tree = world->links();
        QvTreeNode* node = nullptr;
        for (const QString& text : path) {
            QvTreeNode* c = node ? node->firstChild() : (tree.isEmpty() ? nullptr : tree.topLevel(0));
            while (c && c->text() != text)
                c = c->nextSibling();
            node = c;
        }
        return node;
    }

    ProgramFolder folder;
    std::unique_ptr<DataLinksPartWorld> world;
    QvDataLinksPart* part = nullptr;
    QvDataSourcesTab* tab = nullptr;
};

TEST_F(DataLinksPartTest, PutsItsPageCommandsAndToolsOnTheFrame) {
    TestFrame& frame = world->frame;
    QWidget* page = part->page();
    EXPECT_EQ(page->objectName(), "tsData");
    EXPECT_EQ(frame.pages.tabText(frame.pages.indexOf(page)), "Data Sources");
    EXPECT_TRUE(frame.pageVisible(page));
    EXPECT_EQ(tab->parentWidget(), page);
    EXPECT_EQ(namesOf(frame.menu("Tree")->actions()), QStringList({"-", "aGetDBVal", "aUnlnk", "UnLinkALLdata1"}));
    EXPECT_EQ(part->aGetDBVal->text(), "Link Data");
    EXPECT_EQ(part->aUnlnk->text(), "Un-Link Data");
    EXPECT_EQ(part->UnLinkALLdata1->text(), "Un-Link ALL data");
    EXPECT_EQ(part->aGetDBVal->toolTip(), "Link Data Fields");
    EXPECT_EQ(part->aUnlnk->toolTip(), "Unlink data link");
    EXPECT_EQ(frame.tools, (QList<QPair<QAction*, QString>>{{part->aGetDBVal, "tbDLink"}, {part->aUnlnk, "tdDUnlink"}}));
}

// The options dialog's page of the program constants is the part's, made anew each time.
TEST_F(DataLinksPartTest, TheConstantsPageGoesToTheOptionsDialog) {
    ASSERT_EQ(world->frame.optionsPages.size(), 1);
    const std::unique_ptr<QWidget> page(world->frame.optionsPages.first()());
    EXPECT_EQ(page->objectName(), "tsConst");
    EXPECT_EQ(page->windowTitle(), "Constants");
    EXPECT_EQ(page->findChild<QLabel*>("Label31")->text(), "Default Data Field constants :");
    EXPECT_TRUE(page->findChild<QTableWidget*>("sgConst"));
    EXPECT_EQ(page->findChild<QPushButton*>("sbDel")->text(), "Delete Constant");
    EXPECT_EQ(page->findChild<QLabel*>("Label32")->text(), "Field Separator");
    EXPECT_EQ(page->findChild<QLabel*>("Label33")->text(), "Encoding Chars");
}

TEST_F(DataLinksPartTest, ChosenAliasAndTableBecomeNodesWithTheFirstValues) {
    EXPECT_EQ(tab->cbdb->count(), 1);
    chooseClinicPatients();
    const QAbstractItemModel* model = tab->tvData->model();
    EXPECT_EQ(rowTexts(model), QStringList({kConstantsRoot, QStringLiteral("Clinic")}));
    const QModelIndex clinic = model->index(1, 0);
    EXPECT_EQ(rowTexts(model, clinic), QStringList{QStringLiteral("patients")});
    const QModelIndex patients = model->index(0, 0, clinic);
    EXPECT_EQ(rowTexts(model, patients), QStringList({QStringLiteral("mrn"), QStringLiteral("name")}));
    // The first record in key order.
    const auto* name = dynamic_cast<const TDataNode*>(QvTreeItemModel::nodeAt(model->index(1, 0, patients))->data());
    ASSERT_TRUE(name);
    EXPECT_EQ(name->Value, QStringLiteral("Ann"));
    // The data-link window's tree holds the same nodes.
    EXPECT_EQ(world->links().outlineLines(), tab->Sources().Data.outlineLines());
    EXPECT_EQ(world->frame.recorder.messages(), QStringList());
}

TEST_F(DataLinksPartTest, AFieldDroppedOnTheLinkEditorLinksTheElement) {
    chooseClinicPatients();
    // Leaving the page gives its tree back to the master and hides the data-link window.
    part->fData->show();
    world->frame.showPage(world->profilePage);
    EXPECT_FALSE(part->fData->isVisible());
    const std::vector<QvTreeNode*> fields = primitiveFields(world->msg());
    ASSERT_FALSE(fields.empty());
    QvTreeNode* element = fields.front();
    selectElement(element);
    QvTreeNode* name = dataNode({QStringLiteral("Clinic"), QStringLiteral("patients"), QStringLiteral("name")});
    ASSERT_TRUE(name);
    world->links().setSelected(name);

    std::unique_ptr<QMimeData> mime = part->fData->DragData();
    ASSERT_TRUE(mime);
    QDragEnterEvent enter(QPoint(4, 4), Qt::LinkAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(world->ebDLink, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(4, 4), Qt::LinkAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(world->ebDLink, &drop);

    EXPECT_TRUE(vs(element).VSValued);
    EXPECT_EQ(vs(element).VSType, vsODBC);
    EXPECT_EQ(vs(element).VSDBName, QStringLiteral("Clinic"));
    EXPECT_EQ(vs(element).VSFieldName, QStringLiteral("name"));
    EXPECT_EQ(world->ebDLink->text(), QStringLiteral("name"));
    EXPECT_EQ(name->imageIndex(), QvDataImage::LinkedField);
    // Save is offered through the frame.
    EXPECT_GT(world->frame.modifiedMarks, 0);

    // A drag of anything else is refused.
    QMimeData text;
    text.setText(QStringLiteral("name"));
    QDragEnterEvent other(QPoint(4, 4), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(world->ebDLink, &other);
    EXPECT_FALSE(other.isAccepted());
}

TEST_F(DataLinksPartTest, AKeyTypedInTheLinkEditorAddsAndLinksAConstant) {
    const std::vector<QvTreeNode*> fields = primitiveFields(world->msg());
    ASSERT_GE(fields.size(), 2u);
    QvTreeNode* element = fields[1];
    selectElement(element);
    world->ebExample->setText(QStringLiteral("LAB"));
    QString shownName, shownValue;
    int dialogs = 0;
    world->frame.runDialog = [&](QDialog& dialog) {
        auto* constant = qobject_cast<TfConstAdd*>(&dialog);
        EXPECT_TRUE(constant);
        if (!constant)
            return 0;
        ++dialogs;
        shownName = constant->ui.ebCName->text();
        shownValue = constant->ui.ebCVal->text();
        constant->ui.rbConstant->setChecked(true);
        constant->ui.bbOK->click();
        return constant->result();
    };
    world->ebDLink->setFocus();
    QTest::keyClick(world->ebDLink, Qt::Key_Q, Qt::NoModifier);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(shownName, QStringLiteral("q"));
    EXPECT_EQ(shownValue, QStringLiteral("LAB"));
    QvTreeNode* constant = dataNode({kConstantsRoot, QStringLiteral("q")});
    ASSERT_TRUE(constant);
    EXPECT_EQ(dynamic_cast<const TDataNode*>(constant->data())->Value, QStringLiteral("LAB"));
    EXPECT_TRUE(vs(element).VSValued);
    EXPECT_EQ(vs(element).VSType, vsConstant);
    EXPECT_EQ(vs(element).VSFieldName, QStringLiteral("q"));
    EXPECT_EQ(vs(element).VSExample(), QStringLiteral("LAB"));
    // The key itself was not entered.
    EXPECT_EQ(world->ebDLink->text(), QStringLiteral("q"));
    // The fixed-value box goes into the element, as the window's editors apply it.
    EXPECT_TRUE(world->frame.asked.contains("applyFixedValue"));
}

// Answered No nothing changes; Yes unlinks every element and shows the selected one again.
TEST_F(DataLinksPartTest, UnLinkAllDataAsksFirst) {
    const std::vector<QvTreeNode*> fields = primitiveFields(world->msg());
    ASSERT_FALSE(fields.empty());
    QvTreeNode* element = fields.front();
    selectElement(element);
    ASSERT_TRUE(world->program.dataLinks().AddNamedConstant("Spare", "1", true, 0));
    part->LinkElementToData();
    ASSERT_TRUE(vs(element).VSValued);
    const struct {
        const char* label;
        QvPrompter::Answer answer;
        bool linked;
    } cases[] = {{"No: kept", QvPrompter::Answer::No, true}, {"Yes: unlinked", QvPrompter::Answer::Yes, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        world->frame.asked.clear();
        world->frame.recorder.queueAnswer(c.answer);
        part->UnLinkALLdata1->trigger();
        EXPECT_EQ(vs(element).VSValued, c.linked);
        EXPECT_EQ(world->frame.asked.contains("showElementDetails"), !c.linked);
    }
}

TEST_F(DataLinksPartTest, ADoubleClickInTheQueryBoxOpensTheNotesEditorOnTheImplementationNote) {
    QStringList opened;
    QvNotesService notes;
    notes.openNotesEditor = [&](const QString& kind) { opened << kind; };
    world->frame.offer(&notes);
    QPlainTextEdit* query = tab->MbQuery;
    query->setEnabled(true);  // enabled once an alias is chosen
    QTest::mouseDClick(query->viewport(), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{"UsageNote"});
    world->frame.withdraw(&notes);
}

TEST(DataLinksPart, TheConstantsRootIsMadeAtTheFirstFillingAndAgainAfterAReset) {
    ProgramFolder folder;
    DataLinksPartWorld world(folder);
    // Before the window's first showing fills them the data-source trees are empty.
    EXPECT_TRUE(world.links().isEmpty());
    world.part->fillDataSources();
    // No program constants yet: the separators seed them.
    const QStringList seeded{"Field Separator=" + world.program.settings().DefaultFldSep,
                             "Encoding Characters=" + world.program.settings().DefEncodeChars};
    EXPECT_EQ(constantsOf(world.links()), seeded);
    EXPECT_EQ(constantsOf(world.part->DataSourcesTab->Sources().Data), seeded);
    EXPECT_EQ(world.program.lists().ConstantsList, seeded);
    world.program.dataLinks().AddNamedConstant("Spare", "1", true, 0);
    world.program.dataLinks().Queries << QStringLiteral("q=select 1");
    // As the window's reset of its view: the trees cleared, then the view reset.
    world.part->resetDataTrees();
    world.part->resetLinks();
    EXPECT_EQ(constantsOf(world.links()), seeded);
    EXPECT_EQ(constantsOf(world.part->DataSourcesTab->Sources().Data), seeded);
    EXPECT_TRUE(world.program.dataLinks().Queries.isEmpty());
}

TEST(TfDataPlacement, RightEdgeOnTheMainWindowsAndTopAtTheConformanceBox) {
    EXPECT_EQ(TfData::Placement(QRect(100, 50, 1000, 800), 300, 120), QPoint(800, 170));
}

}  // namespace
