/*
 * Adds a registry button to a tool bar and, on a click, turns the editor's report text into
 * registry XML with the library's export stylesheet, through a temporary XML file in the project
 * folder. The result is shown in the browser sink and, re-indented, back in the editor. The
 * editor's text is then offered to the QvRegistryPosting the frame finds, if there is one. The
 * icon shows the working image during a run. It goes back to the ready image when the transform
 * throws or the browser sink is reset.
 */
#include "publishing/reports/ui/QvRegistryButton.h"

#include "engine/generation/XslTransform.h"
#include "model/program/TQVNSettings.h"
#include "model/store/TempFiles.h"
#include "platform/QvError.h"
#include "platform/QvFiles.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "platform/widgets/QvMainFrame.h"
#include "publishing/export/QvProfilePackage.h"
#include "publishing/export/QvRegistrySubmission.h"
#include "publishing/reports/ui/QvReportTab.h"

#include <QAction>
#include <QFile>
#include <QPainter>
#include <QTextEdit>
#include <QToolBar>

namespace {

// The hourglass for the life of the scope.
class BusyScope {
public:
    // Busy is switched on when the object is made and off when it is destroyed, so leaving the
    // block by any path, a caught exception included, clears it.
    explicit BusyScope(QvPrompter& prompter) : prompter_(prompter) { prompter_.setBusy(true); }
    ~BusyScope() { prompter_.setBusy(false); }

private:
    QvPrompter& prompter_;
};

}  // namespace

QvRegistryButton::QvRegistryButton(QvMainFrame& frame, TQVNSettings& settings, QTextEdit& editor,
                                   QvTextBrowserSink& browser, QToolBar& bar, QObject* parent)
    : QObject(parent), frame_(frame), settings_(settings), editor_(editor), browser_(browser),
      tbReg_(bar.addAction(image(19), QStringLiteral("Generate HL7 registry profile"))) {
    tbReg_->setObjectName(QStringLiteral("tbReg"));
    connect(tbReg_, &QAction::triggered, this, &QvRegistryButton::tbRegClick);
    // Each reset of the browser puts the ready image back, and that includes the reset at the
    // start of every run.
    browser_.afterReset = [this] { tbReg_->setIcon(image(19)); };
}

QIcon QvRegistryButton::image(int index) {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Index 20 draws the orange working badge; any other index, 19 included, draws the green ready
    // badge.
    painter.setBrush(index == 20 ? QColor(0xE0, 0x8A, 0x00) : QColor(0x2E, 0x7D, 0x32));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 14, 14);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("R"));
    return QIcon(picture);
}

void QvRegistryButton::showResult(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(file.readAll());
    QvXml::Document document;
    // Text that does not parse as XML is shown exactly as the file holds it.
    editor_.setPlainText(document.loadXml(text) ? document.toString() : text);
}

void QvRegistryButton::tbRegClick() {
    QvPrompter& prompter = frame_.prompter();
    const QStringList lines = QvText::splitLines(editor_.toPlainText());
    // An editor with one line or none holds no report output yet.
    if (lines.size() <= 1) {
        prompter.beep();
        prompter.showMessage(QStringLiteral("Run Report for registry first"));
        return;
    }
    const QString stylesheet = QvProfilePackage::exportStylesheet(settings_.LibDir);
    if (!QFile::exists(stylesheet)) {
        prompter.beep();
        prompter.showMessage(QStringLiteral("Required transform file not available:\r\r") + stylesheet);
        return;
    }
    {
        const BusyScope busy(prompter);
        browser_.reset();
        // This is set after the reset, because the reset's afterReset callback has just put the
        // ready image back.
        tbReg_->setIcon(image(20));
        const QString temp = UniqueTempFileNameExt(settings_.ProjectDir, QStringLiteral("tmp"), QStringLiteral("xml"));
        settings_.RecordTempFile(temp);
        QString kind, error;
        try {
            QvFiles::writeTextLines(temp, lines);
            // The lines are written and read back so the transform gets them as the file holds
            // them. The output goes to the same temporary file, which the browser then shows.
            if (XslTransformText(QvFiles::readTextLines(temp), stylesheet, temp, kind, error, true))
                browser_.showFile(temp);
            else
                prompter.showMessage(QStringLiteral("Unable to translate: \r\r") + error);
        } catch (const QvError& e) {
            tbReg_->setIcon(image(19));
            prompter.showMessage(QStringLiteral("Unable to translate: \r\r") + e.message());
        }
        // This runs after a failure too, so the editor then shows whatever the file holds. If the
        // file cannot be opened, the editor keeps its text.
        showResult(temp);
    }
    QvRegistryPosting* registries = frame_.find<QvRegistryPosting>();
    if (!registries)
        return;
    // The button stays disabled while offerRegistration runs, so a second click cannot start
    // another post. What is offered is the editor's text, which by now is the transformed result
    // when it was readable.
    tbReg_->setEnabled(false);
    registries->offerRegistration(editor_.toPlainText());
    tbReg_->setEnabled(true);
}
