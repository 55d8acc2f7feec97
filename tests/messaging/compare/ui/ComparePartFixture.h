#pragma once
// The shipped sample open in a program without its window and compared with a changed copy of it
// (PID-3's item number and PID-8's length changed) through the comparison's part on a test frame,
// over editors that stand in for the window's.

#include "tests/ProgramFolder.h"
#include "tests/TestFrame.h"

#include "app/QvProgram.h"
#include "engine/profile/QvProfileDocument.h"
#include "messaging/compare/ui/QvComparePart.h"
#include "messaging/compare/ui/QvComparisonMode.h"
#include "model/element/TMsgElement.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"
#include "tests/profileview/ui/StandInElementEditors.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

// The window's element and header editors, without the window.
struct StandInEditors {
    QWidget form;
    QvElementEditorWidgets w;
    QvHeaderEditors header;
    QCheckBox* ckQryMsg = makeStandInWidget<QCheckBox>(form, "ckQryMsg");
    QCheckBox* ckPRule = makeStandInWidget<QCheckBox>(form, "ckPRule");
    QRadioButton* rgRole0 = makeStandInWidget<QRadioButton>(form, "rgRole0");
    QRadioButton* rgConf0 = makeStandInWidget<QRadioButton>(form, "rgConf0");

    StandInEditors() {
        w = makeStandInElementEditors(form);
        header.boxes = {{makeStandInWidget<QLineEdit>(form, "ebSpecname"), "ebSpecname"}};
        header.ckQryMsg = ckQryMsg;
    }
};

class ComparePartFixture : public ::testing::Test {
protected:
    void SetUp() override {
        program.create();
        QvProfileDocument& doc = document();
        const QString projects = program.settings().ProjectDir;
        QDir().mkpath(projects);
        sample = projects + "ADT_A01 Sample.qvn";
        partner = projects + "partner.qvn";
        ASSERT_TRUE(QFile::copy(QvPaths::programDir() + "Projects/ADT_A01 Sample.qvn", sample));
        // The comparison profile: the sample saved under another name with two elements changed.
        ASSERT_TRUE(doc.LoadProfile(sample));
        doc.ProfilePath = sample;
        TMsgElement::Of(nodeAt("PID.3"))->SetItemNo("99999");
        TMsgElement::Of(nodeAt("PID.8"))->SetLength(7);
        ASSERT_TRUE(doc.saveAs(partner, false));
        doc.reset(false);
        ASSERT_TRUE(doc.LoadProfile(sample));
        doc.ProfilePath = sample;
        ASSERT_NE(TMsgElement::Of(nodeAt("PID.3"))->ItemNo(), "99999");

        part = std::make_unique<QvComparePart>(frame, doc, program.settings(), program.masterTables(), editors.w,
                                               editors.header);
        frame.fileAnswers.push_back(partner);
        mode().GetCompSpec->trigger();
        ASSERT_TRUE(mode().comparisonOn());
        ASSERT_TRUE(mode().autoCompare());
        frame.recorder.clear();
    }
    void TearDown() override {
        part.reset();
        program.shutDown();
    }

    QvProfileDocument& document() const { return *program.document(); }
    QvComparisonMode& mode() const { return part->mode(); }
    QvTreeNode* nodeAt(const QString& path) const { return profileNodeAt(document().MsgTree, path); }
    // What the window does when it shows an element after an edit: pairs it again and colours it.
    void showEdited(const QString& path) {
        QvTreeNode* node = nodeAt(path);
        document().MsgTree.setSelected(node);
        TMsgElement* element = TMsgElement::Of(node);
        element->SetComparisonNode(element->ComparisonNode());
        part->CompareNodeAttributes(node);
    }
    bool highlighted(QWidget* editor, QPalette::ColorRole role = QPalette::Text) const {
        return editor->palette().color(role) == mode().highlightColour();
    }

    ProgramFolder folder;
    TestFrame frame;
    QvProgram program{folder.startFrom()};
    StandInEditors editors;
    std::unique_ptr<QvComparePart> part;
    QString sample;
    QString partner;
};

