// The main window's data links over real widgets: an alias's table chosen on the "Data Sources"
// page becomes nodes with their values, a field dragged onto ebDLink links the element, and a key
// typed there opens the constant dialog, whose OK links the new constant.
#include "StartedProgram.h"

#include "messaging/datalinks/QvDataLinks.h"
#include "messaging/datalinks/ui/QvDataSourcesTab.h"
#include "messaging/datalinks/ui/TfConstAdd.h"
#include "messaging/datalinks/ui/TfData.h"
#include "model/element/TMEField.h"
#include "model/program/TQVNSettings.h"
#include "platform/widgets/QvTreeItemModel.h"

#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// A clinic database of its own beside the program, and the alias naming it.
void makeClinic(const ProgramFolder& folder) {
    // The alias written below names the database as "Data/clinic.sqlite" relative to the program
    // folder, so the Data folder has to exist before SQLite can create the file there.
    QDir(folder.path()).mkpath(QStringLiteral("Data"));
    {
        // A named connection leaves Qt's default connection alone; the inner block ends this
        // handle's life before removeDatabase, which Qt expects once no handle to the connection
        // is left.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("clinic-setup"));
        db.setDatabaseName(folder.path() + QStringLiteral("Data/clinic.sqlite"));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE patients (mrn TEXT PRIMARY KEY, name TEXT)")));
        // The rows go in with M2 first, so a first value of "Ann" (M1) later shows that records
        // are read in key order, not insertion order.
        ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO patients VALUES ('M2', 'Bo'), ('M1', 'Ann')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("clinic-setup"));
    // One DBAlias section with a driver and a folder-relative database path; it is the only alias,
    // which the first test relies on when it counts one entry in cbdb.
    folder.writeIni("[DBAlias\\Clinic]\r\nDriver=QSQLITE\r\nDatabase=Data/clinic.sqlite\r\n");
}

// The primitive fields of the profile tree, in tree order.
std::vector<QvTreeNode*> primitiveFields(QvTree& tree) {
    std::vector<QvTreeNode*> nodes;
    // TMsgElement::Of gives the element behind each node; the dynamic_cast leaves out elements
    // that are not fields, and IsPrimitive then leaves out composite fields.
    tree.forEach([&](QvTreeNode* n) {
        const auto* field = dynamic_cast<const TMEField*>(TMsgElement::Of(n));
        if (field && field->IsPrimitive())
            nodes.push_back(n);
    });
    return nodes;
}

// Reads column 0 of each child row of parent; the default, invalid index stands for the model's
// top-level rows.
QStringList rowTexts(const QAbstractItemModel* model, const QModelIndex& parent = {}) {
    QStringList texts;
    for (int r = 0; r < model->rowCount(parent); ++r)
        texts << model->index(r, 0, parent).data().toString();
    return texts;
}

// The dynamic_cast result is dereferenced without a check, so node must carry a TMEField; the
// tests only pass nodes taken from primitiveFields.
const TValueSource& vs(QvTreeNode* node) { return dynamic_cast<TMEField*>(TMsgElement::Of(node))->ValueSource(); }

class TfMainDataLinksTest : public ::testing::Test {
protected:
    // The clinic database and its alias are written before the program starts, so the data page's
    // alias combo can already list "Clinic" when the tests first look at it.
    void SetUp() override {
        makeClinic(folder);
        program = std::make_unique<StartedProgram>(folder);
        // Every test here takes its fields from the shipped sample's tree, so a failed open stops
        // the test at this point.
        ASSERT_FALSE(program->showAndOpenShippedSample().isEmpty());
        tab = (*program)->DataSourcesTab;
        ASSERT_TRUE(tab);
    }
    TfMain& main() { return *program->window; }

    // Chooses the alias and the table on the page, as the user does.
    void chooseClinicPatients() {
        main().ui.pc1->setCurrentWidget(main().ui.tsData);
        ASSERT_EQ(tab->cbdb->findText(QStringLiteral("Clinic")), 0);
        tab->cbdb->setCurrentIndex(0);
        // QComboBox emits activated only when the user makes a choice, not on setCurrentIndex, so
        // the signal is sent by hand to reach the page's handler.
        Q_EMIT tab->cbdb->activated(0);
        // The table combo is filled only in response to the alias choice, so finding "patients" at
        // index 0 also checks that the alias was handled.
        ASSERT_EQ(tab->cbtb->findText(QStringLiteral("patients")), 0);
        tab->cbtb->setCurrentIndex(0);
        Q_EMIT tab->cbtb->activated(0);
    }
    void selectElement(QvTreeNode* node) {
        main().Document().MsgTree.setSelected(node);
        // Setting the selection alone does not fill the detail editors, so the details are shown
        // explicitly, as a click in the tree would do.
        main().ShowElementDetails(node);
    }
    // Walks the path one level at a time. The first name is looked up among the top-level nodes
    // and each later name among the children of the node found before it. For example, {"Clinic",
    // "patients", "name"} gives the name field, and any missing step gives nullptr.
    QvTreeNode* dataNode(const QStringList& path) {
        QvTree& tree = main().DataLinks().Dsel;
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
    std::unique_ptr<StartedProgram> program;
    QvDataSourcesTab* tab = nullptr;
};

TEST_F(TfMainDataLinksTest, ChosenAliasAndTableBecomeNodesWithTheFirstValues) {
    // Only the one alias written by makeClinic is listed.
    EXPECT_EQ(tab->cbdb->count(), 1);
    chooseClinicPatients();
    const QAbstractItemModel* model = tab->tvData->model();
    EXPECT_EQ(rowTexts(model), QStringList({kConstantsRoot, QStringLiteral("Clinic")}));
    // Row 1, because the constants root takes row 0 ahead of the alias.
    const QModelIndex clinic = model->index(1, 0);
    EXPECT_EQ(rowTexts(model, clinic), QStringList{QStringLiteral("patients")});
    const QModelIndex patients = model->index(0, 0, clinic);
    EXPECT_EQ(rowTexts(model, patients), QStringList({QStringLiteral("mrn"), QStringLiteral("name")}));
    // The first record in key order.
    const auto* name = dynamic_cast<const TDataNode*>(QvTreeItemModel::nodeAt(model->index(1, 0, patients))->data());
    ASSERT_TRUE(name);
    EXPECT_EQ(name->Value, QStringLiteral("Ann"));
    // The data-link window's tree holds the same nodes.
    EXPECT_EQ(main().DataLinks().Dsel.outlineLines(), tab->Sources().Data.outlineLines());
    EXPECT_EQ(program->prompter.messages(), QStringList());
}

TEST_F(TfMainDataLinksTest, AFieldDroppedOnTheLinkEditorLinksTheElement) {
    chooseClinicPatients();
    // ebDLink is filled on the definition page, so that page is made current before the drop.
    main().ui.pc1->setCurrentWidget(main().ui.tsDef);
    const std::vector<QvTreeNode*> fields = primitiveFields(main().Document().MsgTree);
    ASSERT_FALSE(fields.empty());
    QvTreeNode* element = fields.front();
    selectElement(element);
    QvTreeNode* name = dataNode({QStringLiteral("Clinic"), QStringLiteral("patients"), QStringLiteral("name")});
    ASSERT_TRUE(name);
    // DragData below builds its mime data from this selection in the data-link tree.
    main().DataLinks().Dsel.setSelected(name);

    std::unique_ptr<QMimeData> mime = main().fData->DragData();
    ASSERT_TRUE(mime);
    // The enter event must be accepted first, as in a real drag; otherwise Qt would not deliver
    // the drop to the editor.
    QDragEnterEvent enter(QPoint(4, 4), Qt::LinkAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main().ui.ebDLink, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(4, 4), Qt::LinkAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main().ui.ebDLink, &drop);

    EXPECT_TRUE(vs(element).VSValued);
    EXPECT_EQ(vs(element).VSType, vsODBC);
    EXPECT_EQ(vs(element).VSDBName, QStringLiteral("Clinic"));
    EXPECT_EQ(vs(element).VSFieldName, QStringLiteral("name"));
    EXPECT_EQ(main().ui.ebDLink->text(), QStringLiteral("name"));
    // The data node's image changes as well, so the link shows in the data tree and not only on
    // the element.
    EXPECT_EQ(name->imageIndex(), QvDataImage::LinkedField);
    EXPECT_TRUE(main().ui.tbSave->isEnabled());

    // A drag of anything else is refused.
    QMimeData text;
    text.setText(QStringLiteral("name"));
    // Same text "name" as the field, but as plain text: the editor refuses it based on the mime
    // format, not on the text.
    QDragEnterEvent other(QPoint(4, 4), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main().ui.ebDLink, &other);
    EXPECT_FALSE(other.isAccepted());
}

TEST_F(TfMainDataLinksTest, AKeyTypedInTheLinkEditorAddsAndLinksAConstant) {
    const std::vector<QvTreeNode*> fields = primitiveFields(main().Document().MsgTree);
    ASSERT_GE(fields.size(), 2u);
    // The second primitive field, so this test does not reuse the element the drop test links.
    QvTreeNode* element = fields[1];
    selectElement(element);
    // The example text becomes the value offered for the new constant, as shownValue checks below.
    main().ui.ebExample->setText(QStringLiteral("LAB"));
    QString shownName, shownValue;
    int dialogs = 0;
    // Stands in for the modal run: it records what the dialog offers, chooses the constant option,
    // presses OK and returns the dialog's own result code.
    main().ExecDialog = [&](QDialog* dialog) {
        auto* constant = qobject_cast<TfConstAdd*>(dialog);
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
    main().ui.ebDLink->setFocus();
    // Key_Q with no modifier types a lowercase "q", which becomes the offered constant name.
    QTest::keyClick(main().ui.ebDLink, Qt::Key_Q, Qt::NoModifier);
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
    EXPECT_EQ(main().ui.ebDLink->text(), QStringLiteral("q"));
}

TEST(TfMainDataLinks, TheConstantsRootIsMadeAtTheFirstShowingAndAgainAfterAReset) {
    ProgramFolder folder;
    StartedProgram program(folder);
    // Before the first showing the data-source trees are empty.
    EXPECT_TRUE(program->DataLinks().Dsel.isEmpty());
    program->show();
    // Lists the constants as "name=value" lines, the same form as Lists.ConstantsList; a tree
    // without the constants root first gives an empty list.
    const auto constantsOf = [](const QvTree& tree) {
        QStringList lines;
        if (tree.isEmpty() || tree.topLevel(0)->text() != kConstantsRoot)
            return lines;
        for (const QvTreeNode* c = tree.topLevel(0)->firstChild(); c; c = c->nextSibling())
            lines << c->text() + u'=' + dynamic_cast<const TDataNode*>(c->data())->Value;
        return lines;
    };
    // No program constants yet: the separators seed them.
    const QStringList seeded{"Field Separator=" + program->Settings().DefaultFldSep,
                             "Encoding Characters=" + program->Settings().DefEncodeChars};
    EXPECT_EQ(constantsOf(program->DataLinks().Dsel), seeded);
    EXPECT_EQ(constantsOf(program->DataSourcesTab->Sources().Data), seeded);
    EXPECT_EQ(program->Lists.ConstantsList, seeded);
    // An extra constant added before the reset is gone afterwards: the root is rebuilt with only
    // the two seeded separators.
    program->DataLinks().AddNamedConstant("Spare", "1", true, 0);
    program->ResetDocumentView(false);
    EXPECT_EQ(constantsOf(program->DataLinks().Dsel), seeded);
    EXPECT_EQ(constantsOf(program->DataSourcesTab->Sources().Data), seeded);
}

TEST(TfDataPlacement, RightEdgeOnTheMainWindowsAndTopAtTheConformanceBox) {
    // x = 100 + 1000 - 300 = 800 puts the window's right edge on the main window's right edge; y =
    // 50 + 120 = 170 moves its top down by the third argument.
    EXPECT_EQ(TfData::Placement(QRect(100, 50, 1000, 800), 300, 120), QPoint(800, 170));
}

}  // namespace
