#include "app/ui/QvFormStorage.h"
#include "app/ui/WindowServices.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvIniFile.h"
#include "platform/QvPrompter.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

int pdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page/") + pdf.count("/Type /Page>>"));
}

}  // namespace

TEST(WindowServices, FormScaleFollowsTheScreen) {
    struct Case {
        const char* name;
        bool scaleForm;
        QSize screen, window;
        int fontSize;
        bool scale;
        int expectedFont;
        QSize expectedSize;
    };
    const Case cases[] = {
        {"scaling off changes only the font", false, {1920, 1080}, {800, 600}, 9, false, 9, {800, 600}},
        {"the design width changes nothing", true, {1024, 768}, {800, 600}, 9, false, 9, {800, 600}},
        {"a wider screen grows font and window", true, {1280, 1024}, {800, 600}, 8, true, 11, {1066, 800}},
        // Both sides follow the screen height, so the window keeps its proportions.
        {"a smaller screen shrinks them", true, {800, 600}, {1024, 720}, 10, true, 9, {800, 562}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QvFormScale s = QvWindows::computeFormScale(c.scaleForm, c.screen, c.window, c.fontSize);
        EXPECT_EQ(s.scale, c.scale);
        EXPECT_EQ(s.fontSize, c.expectedFont);
        EXPECT_EQ(s.size, c.expectedSize);
    }
}

TEST(WindowServices, ApplyFormFontGivesTheSettingsFontAndChildrenTakeIt) {
    TQVNSettings settings;
    settings.FontName = "DejaVu Sans";
    settings.FontSize = 11;
    QWidget form;
    auto* label = new QLabel("x", &form);
    label->setFont(QFont("DejaVu Serif", 20));
    ApplyFormFont(&form, &settings);
    EXPECT_EQ(form.font().pointSize(), 11);
    EXPECT_EQ(form.font().family(), "DejaVu Sans");
    EXPECT_EQ(label->font().pointSize(), 20);  // without scaling the children keep their own
    settings.ScaleForm = true;  // the offscreen screen is not 1024 wide
    form.resize(1024, 768);
    ApplyFormFont(&form, &settings);
    EXPECT_NE(form.font().pointSize(), 11);
    EXPECT_EQ(label->font().pointSize(), form.font().pointSize());
    EXPECT_FALSE(label->testAttribute(Qt::WA_SetFont));
}

TEST(WindowServices, PrintListBoxWritesTheItemsToThePrinter) {
    QTemporaryDir dir;
    QvRecordingPrompter prompter;
    QvPrompterScope scope(&prompter);
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* list = new QListWidget(&form);
    layout->addWidget(list);
    list->addItems({"PID-3 Patient Identifier List", "PID-5 Patient Name", "PID-7 Date/Time of Birth"});
    form.resize(400, 300);
    form.show();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("list.pdf"));
    ASSERT_TRUE(PrintListBox(list, printer));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(pdfPages(dir.filePath("list.pdf")), 1);
    EXPECT_EQ(prompter.busyDepth(), 0);  // the hourglass is back to normal

    // Items whose rectangles reach 784 pixels start new pages.
    QStringList many;
    for (int i = 0; i < 60; ++i)
        many << QStringLiteral("Item %1").arg(i);
    list->clear();
    list->addItems(many);
    const int rowHeight = list->visualItemRect(list->item(0)).height();
    ASSERT_GT(rowHeight, 0);
    int expectedPages = 1;
    for (int i = 0; i < list->count(); ++i)
        if (list->visualItemRect(list->item(i)).bottom() + 1 >= 784)
            ++expectedPages;
    ASSERT_GT(expectedPages, 1);
    printer.setOutputFileName(dir.filePath("many.pdf"));
    ASSERT_TRUE(PrintListBox(list, printer));
    EXPECT_EQ(pdfPages(dir.filePath("many.pdf")), expectedPages);
}

TEST(WindowServices, PostKeyStrokeTypesIntoTheControl) {
    QLineEdit edit;
    PostKeyStroke(&edit, Qt::Key_A, 0, false);
    PostKeyStroke(&edit, Qt::Key_B, QvKeyShift, false);
    PostKeyStroke(&edit, Qt::Key_7, 0, false);
    EXPECT_EQ(edit.text(), "aB7");
    PostKeyStroke(&edit, Qt::Key_Backspace, 0, false);
    EXPECT_EQ(edit.text(), "aB");
    PostKeyStroke(nullptr, Qt::Key_A, 0, false);  // no window: nothing
}

TEST(FormStorage, ControlValuesAndSizeRoundTrip) {
    QTemporaryDir dir;
    QvIniFile ini(dir.filePath("QVN.ini"));
    const QStringList properties{"chkGenSes.Checked", "rgGEnc.ItemIndex", "rgGEnc.Items", "seAckTO.Value", "leSIP.Text",
                                 "lblQVNVer.Caption", "missing.Text"};
    const auto makeForm = [](QWidget& form) {
        form.setObjectName("fMain");
        auto* layout = new QVBoxLayout(&form);
        auto* ck = new QCheckBox("Session Files", &form);
        ck->setObjectName("chkGenSes");
        auto* group = new QGroupBox("Encoding", &form);
        group->setObjectName("rgGEnc");
        auto* groupLayout = new QVBoxLayout(group);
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
        form.show();
        form.findChild<QCheckBox*>("chkGenSes")->setChecked(true);
        form.findChild<QGroupBox*>("rgGEnc")->findChildren<QRadioButton*>().at(1)->setChecked(true);
        form.findChild<QSpinBox*>("seAckTO")->setValue(30);
        form.findChild<QLineEdit*>("leSIP")->setText("127.0.0.1");
        form.findChild<QLabel*>("lblQVNVer")->setText("0.1.0.0");
        QvFormStorage(ini, &form, "fMain\\", QvFormStorage::Keep::Size, properties).Save();
    }
    EXPECT_EQ(ini.readString("fMain", "chkGenSes.Checked"), "TRUE");
    EXPECT_EQ(ini.readString("fMain", "rgGEnc.ItemIndex"), "1");
    EXPECT_EQ(ini.readStringList("fMain\\rgGEnc_Items"), QStringList({"ER7", "XML"}));
    EXPECT_EQ(ini.readString("fMain", "Width"), "640");
    EXPECT_FALSE(ini.valueExists("fMain", "Left"));  // size only

    QWidget form;
    makeForm(form);
    QvFormStorage(ini, &form, "fMain\\", QvFormStorage::Keep::Size, properties).Restore();
    EXPECT_TRUE(form.findChild<QCheckBox*>("chkGenSes")->isChecked());
    EXPECT_TRUE(form.findChild<QGroupBox*>("rgGEnc")->findChildren<QRadioButton*>().at(1)->isChecked());
    EXPECT_EQ(form.findChild<QSpinBox*>("seAckTO")->value(), 30);
    EXPECT_EQ(form.findChild<QLineEdit*>("leSIP")->text(), "127.0.0.1");
    EXPECT_EQ(form.findChild<QLabel*>("lblQVNVer")->text(), "0.1.0.0");
    EXPECT_EQ(form.size(), QSize(640, 480));
}

TEST(FormStorage, BooleanWordsAreReadAsTheyMayBeWritten) {
    QTemporaryDir dir;
    QvIniFile ini(dir.filePath("QVN.ini"));
    QWidget form;
    auto* ck = new QCheckBox(&form);
    ck->setObjectName("ckACK");
    for (const auto& [stored, expected] : {std::pair{"Y", true}, {"no", false}, {"YES", true}, {"N", false}, {"maybe", false}}) {
        SCOPED_TRACE(stored);
        ini.writeString("fValServ", "ckACK.Checked", stored);
        QvFormStorage(ini, &form, "fValServ\\", {}, {"ckACK.Checked"}).Restore();
        EXPECT_EQ(ck->isChecked(), expected);
    }
}

TEST(FormStorage, AWindowNeverShownKeepsNoPlacement) {
    QTemporaryDir dir;
    QvIniFile ini(dir.filePath("QVN.ini"));
    QWidget form;
    auto* label = new QLabel("0.1.0.0", &form);
    label->setObjectName("lblQVNVer");
    QvFormStorage(ini, &form, "fMain\\", QvFormStorage::Keep::Size, {"lblQVNVer.Caption"}).Save();
    EXPECT_EQ(ini.readSection("fMain"), QStringList{"lblQVNVer.Caption=0.1.0.0"});
}
