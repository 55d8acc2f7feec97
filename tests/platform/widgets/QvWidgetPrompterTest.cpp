// The dialog prompter shows the texts the logic composes: lines broken with CR, LF or CR LF, and
// text that looks like markup, as the user must read them.
#include "platform/widgets/QvWidgetPrompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs show while a timer reads the box it opens and closes it; the text the box holds.
QString shownText(const std::function<void()>& show) {
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QTimer timer;
    timer.setInterval(10);
    int tries = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Bounded: a box that never opens fails the test instead of hanging it.
        if (++tries > 500)
            QCoreApplication::exit(1);
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            format = box->textFormat();
            box->done(QMessageBox::Cancel);
        }
    });
    timer.start();
    show();
    timer.stop();
    EXPECT_EQ(format, Qt::PlainText);
    return text;
}

TEST(QvWidgetPrompter, LineBreaksOfEveryKindShowAsLines) {
    struct Case {
        const char* name;
        QString text;
        QString shown;
    };
    const Case cases[] = {
        {"CR, as the missing items of a save are joined", "The following required fields are missing:\rSpecification Name\rMessage Type",
         "The following required fields are missing:\nSpecification Name\nMessage Type"},
        {"CR LF is one break, not two", "first\r\nsecond", "first\nsecond"},
        {"LF stays", "first\nsecond", "first\nsecond"},
        {"two CRs leave an empty line", "first\r\rsecond", "first\n\nsecond"},
        {"markup-like text is text", "<Max Value length Exceeded>", "<Max Value length Exceeded>"},
    };
    QvWidgetPrompter prompter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shownText([&] { prompter.showMessage(c.text); }), c.shown);
        EXPECT_EQ(shownText([&] { prompter.messageDialog(c.text, QvPrompter::Kind::Confirmation, QvPrompter::Buttons::YesNo); }),
                  c.shown);
    }
}

}  // namespace
