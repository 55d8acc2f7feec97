// A window's form storage over a real ini file: control values and size, the boolean words, a window
// never shown.
#include "platform/widgets/QvFormStorage.h"

#include "platform/QvIniFile.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// Saves from one form and restores into a second one built by the same lambda, so the second form
// can only match through the ini file. "missing.Text" names no child of the form, and both Save
// and Restore still complete with it in the list.
TEST(FormStorage, ControlValuesAndSizeRoundTrip) {
    QTemporaryDir dir;
    QvIniFile ini(dir.filePath("QVN.ini"));
    const QStringList properties{"chkGenSes.Checked", "rgGEnc.ItemIndex", "rgGEnc.Items", "seAckTO.Value", "leSIP.Text",
                                 "lblQVNVer.Caption", "missing.Text"};
    // Both forms get the same object names. Each property's part before the dot must match one of
    // these names for that control to be saved and restored.
    const auto makeForm = [](QWidget& form) {
        form.setObjectName("fMain");
        auto* layout = new QVBoxLayout(&form);
        auto* ck = new QCheckBox("Session Files", &form);
        ck->setObjectName("chkGenSes");
        auto* group = new QGroupBox("Encoding", &form);
        group->setObjectName("rgGEnc");
        auto* groupLayout = new QVBoxLayout(group);
        // The radio buttons have no object names. Their order gives ItemIndex (XML is 1), and
        // their captions give Items.
        for (const char* t : {"ER7", "XML"})
            groupLayout->addWidget(new QRadioButton(t, group));
        auto* spin = new QSpinBox(&form);
        spin->setObjectName("seAckTO");
        auto* edit = new QLineEdit(&form);
        edit->setObjectName("leSIP");
        auto* label = new QLabel("Unknown", &form);
        label->setObjectName("lblQVNVer");
        for (QWidget* w : {static_cast<QWidget*>(ck), static_cast<QWidget*>(group), static_cast<QWidget*>(spin),
                           static_cast<QWidget*>(edit), static_cast<QWidget*>(label)})
            layout->addWidget(w);
    };
    {
        QWidget form;
        makeForm(form);
        form.resize(640, 480);
        // The form is shown because a window that was never shown stores no size, as the last Save
        // test checks.
        form.show();
        form.findChild<QCheckBox*>("chkGenSes")->setChecked(true);
        form.findChild<QGroupBox*>("rgGEnc")->findChildren<QRadioButton*>().at(1)->setChecked(true);
        form.findChild<QSpinBox*>("seAckTO")->setValue(30);
        form.findChild<QLineEdit*>("leSIP")->setText("127.0.0.1");
        form.findChild<QLabel*>("lblQVNVer")->setText("0.1.0.0");
        // The storage is a temporary, so Save runs before the closing brace destroys the form.
        // Only Keep::Size is asked for, so Width is written but Left and Top are not.
        QvFormStorage(ini, &form, "fMain\\", QvFormStorage::Keep::Size, properties).Save();
    }
    EXPECT_EQ(ini.readString("fMain", "chkGenSes.Checked"), "TRUE");
    EXPECT_EQ(ini.readString("fMain", "rgGEnc.ItemIndex"), "1");
    // The trailing backslash in "fMain\\" separates the section fMain from its keys. A list
    // property gets a section of its own: the prefix, then the property with its dot turned to an
    // underscore.
    EXPECT_EQ(ini.readStringList("fMain\\rgGEnc_Items"), QStringList({"ER7", "XML"}));
    EXPECT_EQ(ini.readString("fMain", "Width"), "640");
    EXPECT_FALSE(ini.valueExists("fMain", "Left"));  // size only

    QWidget form;
    makeForm(form);
    // The new form is never resized, so its 640x480 can only come from the ini file.
    QvFormStorage(ini, &form, "fMain\\", QvFormStorage::Keep::Size, properties).Restore();
    EXPECT_TRUE(form.findChild<QCheckBox*>("chkGenSes")->isChecked());
    EXPECT_TRUE(form.findChild<QGroupBox*>("rgGEnc")->findChildren<QRadioButton*>().at(1)->isChecked());
    EXPECT_EQ(form.findChild<QSpinBox*>("seAckTO")->value(), 30);
    EXPECT_EQ(form.findChild<QLineEdit*>("leSIP")->text(), "127.0.0.1");
    EXPECT_EQ(form.findChild<QLabel*>("lblQVNVer")->text(), "0.1.0.0");
    EXPECT_EQ(form.size(), QSize(640, 480));
}

// Y and YES read as true; no, N and an unknown word such as maybe read as false. Up to N the rows
// alternate, so a Restore that left the box unchanged would fail.
TEST(FormStorage, BooleanWordsAreReadAsTheyMayBeWritten) {
    QTemporaryDir dir;
    QvIniFile ini(dir.filePath("QVN.ini"));
    QWidget form;
    auto* ck = new QCheckBox(&form);
    ck->setObjectName("ckACK");
    for (const auto& [stored, expected] : {std::pair{"Y", true}, {"no", false}, {"YES", true}, {"N", false}, {"maybe", false}}) {
        SCOPED_TRACE(stored);
        ini.writeString("fValServ", "ckACK.Checked", stored);
        // No Keep flags are given, so only the listed property is restored.
        QvFormStorage(ini, &form, "fValServ\\", {}, {"ckACK.Checked"}).Restore();
        EXPECT_EQ(ck->isChecked(), expected);
    }
}

// The form is never shown, so Save writes only the caption even though Keep::Size is asked for.
// The section must then hold exactly that one key=value line.
TEST(FormStorage, AWindowNeverShownKeepsNoPlacement) {
    QTemporaryDir dir;
    QvIniFile ini(dir.filePath("QVN.ini"));
    QWidget form;
    auto* label = new QLabel("0.1.0.0", &form);
    label->setObjectName("lblQVNVer");
    QvFormStorage(ini, &form, "fMain\\", QvFormStorage::Keep::Size, {"lblQVNVer.Caption"}).Save();
    EXPECT_EQ(ini.readSection("fMain"), QStringList{"lblQVNVer.Caption=0.1.0.0"});
}

// Placement on the offscreen platform's one screen: a stored place is kept only where the window's
// title bar can be grabbed; otherwise the window is centred over its shown owner, or the screen.
TEST(FormStorage, AWindowIsPlacedWhereItsTitleBarCanBeGrabbed) {
    // When keptAsStored is false, the form must end centred on the owner's frame if the owner is
    // shown, and on the screen's available area otherwise.
    struct Case {
        const char* fault;
        std::optional<QPoint> stored;
        bool ownerShown;
        bool keptAsStored;
    };
    const std::vector<Case> cases{
        {"no stored place opened at the screen's corner", std::nullopt, true, false},
        {"no stored place and a hidden owner", std::nullopt, false, false},
        {"a title bar above the screen", QPoint(40, -200), true, false},
        {"a title bar beyond the screen's right edge", QPoint(5000, 40), true, false},
        {"a place on the screen moved", QPoint(30, 20), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QTemporaryDir dir;
        QvIniFile ini(dir.filePath("QVN.ini"));
        if (c.stored) {
            // Only Left and Top are written, so Restore has a place to test but no stored size.
            ini.writeInteger("fAddFld", "Left", c.stored->x());
            ini.writeInteger("fAddFld", "Top", c.stored->y());
        }
        QWidget owner;
        // The owner is at 300,200 and 400x300, away from the screen's centre, so centring on it
        // and centring on the screen give different points.
        owner.setGeometry(300, 200, 400, 300);
        if (c.ownerShown)
            owner.show();
        // Qt::Window makes the form a top-level window whose parent is the owner. The centring
        // cases rely on this link.
        QWidget form(&owner, Qt::Window);
        form.resize(200, 100);
        QvFormStorage(ini, &form, "fAddFld\\", QvFormStorage::Keep::Size | QvFormStorage::Keep::Position, {}).Restore();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint centre = c.ownerShown ? owner.frameGeometry().center() : screen.center();
        if (c.keptAsStored)
            EXPECT_EQ(form.pos(), *c.stored);
        else
            EXPECT_LE((form.frameGeometry().center() - centre).manhattanLength(), 2);
        // In every case, whether kept or centred, the frame's top-left corner, where the title bar
        // begins, must lie on the screen's available area.
        EXPECT_TRUE(screen.contains(form.frameGeometry().topLeft()));
    }
}
