/*
 * Drives the message generation tab. The constructor connects the buttons and the HL7 client, and
 * gives the run object (run_, built on client_) callbacks that fill the two panes, count messages
 * and acks, and flush the panes to the session. The owner supplies profile, repository, script and
 * dialog pieces as std::function members; each is checked before use. Build, read-send and resend
 * first ask refuseWhileRunning, enable Stop through startRun, and end in runFinished. The panes
 * carry a property marking a single blank line, so paneLines can return it as one empty line.
 */
#include "messaging/sending/ui/QvMsgGenTab.h"

#include "engine/generation/SessionStats.h"
#include "messaging/sending/QvValueRepository.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvError.h"
#include "platform/QvFiles.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// A pane whose one line is blank shows the same text as an empty pane; this tells them apart
// until the pane's text changes again.
const char* const kBlankLine = "qvBlankLine";

// Empty or non-numeric text gives fallback. An empty count field therefore means one pass for a
// build and 0 for read-send and resend.
int numberOr(const QString& text, int fallback) {
    bool ok = false;
    const int n = QvText::trim(text).toInt(&ok);
    return ok ? n : fallback;
}

void setBold(QGroupBox* box, bool bold) {
    QFont font = box->font();
    font.setBold(bold);
    box->setFont(font);
}

}  // namespace

// run_ receives client_ in the initializer, so client_ must be constructed first, which follows
// the members' declaration order.
QvMsgGenTab::QvMsgGenTab(QWidget* parent) : QWidget(parent), run_(client_) {
    ui.setupUi(this);
    // Each pane reports focus to eventFilter, which selects it for Clear and Save. Any text change
    // drops the blank-line mark, so the mark holds only until the pane's text changes again.
    for (QPlainTextEdit* pane : {ui.MemMsgInst, ui.memAck}) {
        pane->installEventFilter(this);
        connect(pane, &QPlainTextEdit::textChanged, this, [pane] { pane->setProperty(kBlankLine, false); });
    }
    connectControls();
    ResetSessionStats(session_.Stats);
}

QvMsgGenTab::~QvMsgGenTab() = default;

void QvMsgGenTab::connectControls() {
    connect(ui.sbMsgBld, &QPushButton::clicked, this, &QvMsgGenTab::sbMsgBldClick);
    connect(ui.sbReadSend, &QPushButton::clicked, this, &QvMsgGenTab::sbReadSendClick);
    connect(ui.sbResendMsg, &QPushButton::clicked, this, &QvMsgGenTab::sbResendMsgClick);
    connect(ui.sbStopGen, &QPushButton::clicked, this, &QvMsgGenTab::sbStopGenClick);
    connect(ui.sbEndGenSes, &QPushButton::clicked, this, &QvMsgGenTab::sbEndGenSesClick);
    connect(ui.chkGenSes, &QCheckBox::clicked, this, &QvMsgGenTab::chkGenSesClick);
    connect(ui.sbClrGen, &QPushButton::clicked, this, &QvMsgGenTab::sbClrGenClick);
    connect(ui.sbSavGenMSg, &QPushButton::clicked, this, &QvMsgGenTab::sbSavGenMSgClick);
    connect(ui.sbGenTray, &QPushButton::clicked, this, &QvMsgGenTab::sbGenTrayClick);
    connect(ui.sbClearRep, &QPushButton::clicked, this, &QvMsgGenTab::sbClearRepClick);
    connect(ui.sbDelNode, &QPushButton::clicked, this, &QvMsgGenTab::sbDelNodeClick);
    connect(ui.sbAddTagNode, &QPushButton::clicked, this, &QvMsgGenTab::sbAddTagNodeClick);
    connect(ui.sbAddValNode, &QPushButton::clicked, this, &QvMsgGenTab::sbAddValNodeClick);
    connect(ui.leAddtxt, &QLineEdit::textEdited, this, &QvMsgGenTab::leAddtxtChange);
    connect(ui.sbTHHilite, &QPushButton::clicked, this, &QvMsgGenTab::sbTHHiliteClick);
    connect(ui.sbPFilt, &QPushButton::clicked, this, &QvMsgGenTab::sbPFiltClick);
    connect(ui.sbHL7Connect, &QPushButton::clicked, &client_, &QvHl7Client::connectClicked);
    connect(ui.sbHL7Discon, &QPushButton::clicked, &client_, &QvHl7Client::disconnectClicked);
    // The ack timeout box is usable only while ack acceptance is checked.
    connect(ui.cbGAck, &QCheckBox::toggled, ui.seAckTO, &QWidget::setEnabled);
    connect(ui.leSIP, &QLineEdit::textChanged, &client_, &QvHl7Client::setServerIp);
    connect(ui.leSPRT, &QLineEdit::textChanged, &client_, &QvHl7Client::setServerPort);
    // The client gets the current field values once here, because the signals only report later
    // changes.
    client_.setServerIp(ui.leSIP->text());
    client_.setServerPort(ui.leSPRT->text());
    client_.setAckTimeout(ui.seAckTO->value());
    // A value already accepted is skipped. A value the client refuses is put back to
    // LastAckTimeout, and the blocker keeps that reset from re-entering this handler.
    connect(ui.seAckTO, &QSpinBox::valueChanged, this, [this](int value) {
        if (value != client_.LastAckTimeout && !client_.setAckTimeout(value)) {
            const QSignalBlocker block(ui.seAckTO);
            ui.seAckTO->setValue(client_.LastAckTimeout);
        }
    });
    connect(&client_, &QvHl7Client::lampChanged, this, [this](bool on) {
        ui.JvLED1->setStyleSheet(on ? QStringLiteral("background: lime; border-radius: 7px;")
                                 : QStringLiteral("background: darkgray; border-radius: 7px;"));
    });
    // The session side of Disconnect.
    connect(&client_, &QvHl7Client::disconnected, this, [this] {
        // On disconnect, only a recording session is ended and its panes, pass count and counters
        // cleared; without one the panes stay.
        if (!ui.chkGenSes->isChecked())
            return;
        EndGenerationSession();
        clearPane(ui.MemMsgInst);
        clearPane(ui.memAck);
        ui.leNoMsg->clear();
        ui.chkGenSes->setChecked(false);
        ui.stMsgGenCt->setText(QStringLiteral("0"));
        ui.stACKNo->setText(QStringLiteral("0"));
    });
    // A right-click on a pane opens the viewer for pane 1 (generated) or pane 2 (acks).
    for (QPlainTextEdit* pane : {ui.MemMsgInst, ui.memAck})
        connect(pane, &QWidget::customContextMenuRequested, this,
                [this, pane] { showPaneViewer(pane == ui.MemMsgInst ? 1 : 2); });

    run_.BuildEntry = [this](const QString& entry) { return buildEntry(entry); };
    run_.AppendGenerated = [this](const QString& text) { appendTo(ui.MemMsgInst, text); };
    run_.AppendAck = [this](const QString& text) { appendTo(ui.memAck, text); };
    // When flushDue accepts the two panes' character counts, their lines go to the session and
    // both panes are emptied.
    run_.FlushCheck = [this] {
        if (QvGenerationSession::flushDue(ui.MemMsgInst->toPlainText().size(), ui.memAck->toPlainText().size()))
            flushPanes();
    };
    run_.MessageCounted = [this] { addToCounter(ui.stMsgGenCt); };
    run_.MessagesShown = [this](int n) { ui.stMsgGenCt->setText(QString::number(n)); };
    // Each ack raises both the shown counter and the session statistic.
    run_.AckCounted = [this] {
        addToCounter(ui.stACKNo);
        IncrementSessionCounter(session_.Stats, kStatAcksReceived);
    };
    run_.MessageSent = [this](qint64 size) { AddSentMessageStats(session_.Stats, size); };
    run_.PassStarted = [this] {
        if (PassStarted)
            PassStarted();
    };
    run_.Finished = [this] { runFinished(); };
}

QvBuiltEntry QvMsgGenTab::buildEntry(const QString& entry) {
    // The entry made of 0x7F followed by "Local" (what a build without a script uses), or any
    // entry OpenScriptEntry accepts, is generated with rgGEnc1's state. Without GenerateMessage
    // the result is empty.
    const bool local = entry == QString(QChar(0x7F)) + QStringLiteral("Local");
    if (local || (OpenScriptEntry && OpenScriptEntry(entry)))
        return GenerateMessage ? GenerateMessage(ui.rgGEnc1->isChecked()) : QvBuiltEntry();
    // Raw text: the file's bytes are the message; only the blank line reaches the pane.
    QFile file(entry);
    // Any other entry is read as a file path; an unreadable file throws QvIoError naming the path
    // and Qt's error text.
    if (!file.open(QIODevice::ReadOnly))
        throw QvIoError(QStringLiteral("Cannot read the message file \"%1\": %2").arg(entry, file.errorString()));
    return {QvHl7Client::wireText(file.readAll()), QString()};
}

void QvMsgGenTab::muMsgGenClick(const QString& projectsFolder) {
    session_.open(projectsFolder);
    UpdateValueSetLabel();
}

void QvMsgGenTab::UpdateValueSetLabel() {
    if (Settings) {
        // The colour is read as 0x00BBGGRR: the low byte is red, then green, then blue. For
        // example 0x0000FF gives red 255, green 0, blue 0.
        const int bgr = Settings->GetHiliteContrastColor();
        QPalette palette = ui.stVSinUse->palette();
        palette.setColor(QPalette::WindowText, QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
        ui.stVSinUse->setPalette(palette);
    }
    // The label shows only when ValueSetsInUse exists and returns true.
    ui.stVSinUse->setVisible(ValueSetsInUse && ValueSetsInUse());
}

QvGenerationRunSettings QvMsgGenTab::runSettings() const {
    QvGenerationRunSettings settings;
    settings.AcceptAck = ui.cbGAck->isChecked();
    settings.AckTimeoutSeconds = ui.seAckTO->value();
    settings.DisconnectAfter = ui.chkDisconnect->isChecked();
    // Without a LagSeconds callback the run has no lag.
    settings.LagSeconds = LagSeconds ? LagSeconds() : 0;
    return settings;
}

bool QvMsgGenTab::refuseWhileRunning() {
    // One run at a time: its loop owns the panes, the counters and the client until it ends.
    return run_.active();
}

void QvMsgGenTab::startRun() {
    ui.sbStopGen->setEnabled(true);
    if (RunningChanged)
        RunningChanged(true);
}

void QvMsgGenTab::sbMsgBldClick() {
    if (refuseWhileRunning())
        return;
    // A checked session box turns recording on before the run; nothing here turns it off.
    if (ui.chkGenSes->isChecked())
        session_.SessionRecording = true;
    const int passes = numberOr(ui.leNoMsg->text(), 1);
    const QvTree* repository = Repository ? Repository() : nullptr;
    // An absent or empty repository refuses the build with a beep and a message, before any state
    // changes, so nothing needs undoing.
    if (!repository || repository->isEmpty()) {
        QvPrompter& prompter = QvPrompter::current();
        prompter.beep();
        prompter.showMessage(QStringLiteral("No Value Repository Available to build messages\r"
                                             "Use Msg Gen > File > Add Element Values from Profile (or open a "
                                             "repository) first."));
        return;
    }
    startRun();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    buildRun_ = true;
    // The filter button's state is saved in filterWasOn_ for runFinished to restore.
    // RepositoryChanged updates that saved state instead of the button while buildRun_ holds.
    filterWasOn_ = ui.sbFilt->isEnabled();
    ui.sbFilt->setEnabled(false);
    if (CloseFilterWindow)
        CloseFilterWindow();
    QStringList entries;
    if (ScriptEntries)
        entries = ScriptEntries();
    // With no script entries, or Use Script unchecked, the run is the single local entry.
    // Otherwise scriptRun_ makes runFinished call ReopenProfile.
    if (entries.isEmpty() || !ui.cbUseScript->isChecked()) {
        entries = {QString(QChar(0x7F)) + QStringLiteral("Local")};
    } else {
        scriptRun_ = true;
        if (ConfirmScriptRun && !ConfirmScriptRun()) {
            // A declined script run is unwound by runFinished. Clearing scriptRun_ first keeps the
            // profile from being reopened.
            scriptRun_ = false;
            runFinished();
            return;
        }
    }
    run_.startBuild(entries, passes, runSettings());
}

void QvMsgGenTab::sbReadSendClick() {
    if (refuseWhileRunning())
        return;
    if (ui.chkGenSes->isChecked())
        session_.SessionRecording = true;
    const QString path = FileDialog ? FileDialog(false, QString(), QStringLiteral("Text (*.txt);;XML (*.xml);;All Files(*.*)"),
                                                 QStringLiteral("tmp"))
                                    : QString();
    // A cancelled dialog, or no FileDialog, returns before startRun, so Stop stays disabled.
    if (path.isEmpty())
        return;
    QStringList lines;
    // Read as lines as they stand: no word wrap reaches them here.
    lines = QvFiles::readTextLines(path);
    startRun();
    run_.startReadSend(lines, numberOr(ui.leNoMsg->text(), 0), runSettings());
}

void QvMsgGenTab::sbResendMsgClick() {
    // Resend needs a running client; it sends the generated pane's current lines again.
    if (refuseWhileRunning() || !client_.running())
        return;
    startRun();
    run_.startResend(paneLines(ui.MemMsgInst), numberOr(ui.leNoMsg->text(), 0));
}

void QvMsgGenTab::runFinished() {
    if (scriptRun_ && ReopenProfile)
        ReopenProfile();
    scriptRun_ = false;
    // Only a build sets the wait cursor, so it is restored only when one is set.
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    ui.sbStopGen->setEnabled(false);
    // sbFilt is restored only after a build, since only a build disabled it.
    if (buildRun_)
        ui.sbFilt->setEnabled(filterWasOn_);
    buildRun_ = false;
    if (RunningChanged)
        RunningChanged(false);
}

void QvMsgGenTab::sbStopGenClick() {
    // The stop flag and the abandoned client wait let the run loop leave. The rest matches End
    // Session, including closing the tab.
    run_.StopRequested = true;
    client_.abandonWait();
    ui.sbStopGen->setEnabled(false);
    sbEndGenSesClick();
    if (ShowMainWindow)
        ShowMainWindow();
    client_.ClientArmed = false;
}

void QvMsgGenTab::sbEndGenSesClick() {
    // Only a checked session box ends the recording session here. mainWindowClosing checks
    // SessionRecording instead.
    if (ui.chkGenSes->isChecked())
        EndGenerationSession();
    client_.TimerHL7Connect().stop();
    client_.StopHl7Client();
    client_.ClientArmed = false;
    clearPane(ui.MemMsgInst);
    clearPane(ui.memAck);
    ui.stMsgGenCt->setText(QStringLiteral("0"));
    ui.stACKNo->setText(QStringLiteral("0"));
    if (CloseFilterWindow)
        CloseFilterWindow();
    if (CloseTab)
        CloseTab();
    // The session is closed last, after its lines were ended from the panes and the panes were
    // cleared.
    session_.close();
}

void QvMsgGenTab::EndGenerationSession() {
    // The session receives both panes' lines, the MLLP text option and the server address and
    // port.
    session_.EndGenerationSession(paneLines(ui.MemMsgInst), paneLines(ui.memAck), ui.chkMLLPtxt->isChecked(), ui.leSIP->text(),
                                  ui.leSPRT->text());
}

void QvMsgGenTab::mainWindowClosing() {
    if (session_.SessionRecording)
        EndGenerationSession();
    run_.StopRequested = true;
    client_.StopHl7Client();
}

void QvMsgGenTab::chkGenSesClick(bool checked) {
    // Checking the box ends any earlier session with the panes' current lines, then resets the
    // statistics and clears the panes and counters so the new session starts at zero. Unchecking
    // does nothing here.
    if (!checked)
        return;
    EndGenerationSession();
    ResetSessionStats(session_.Stats);
    clearPane(ui.MemMsgInst);
    clearPane(ui.memAck);
    ui.stMsgGenCt->setText(QStringLiteral("0"));
    ui.stACKNo->setText(QStringLiteral("0"));
}

void QvMsgGenTab::selectPane(int pane) {
    // 0 means no pane selected yet, 1 the generated messages, 2 the acks. The bold group box shows
    // which pane is selected.
    selectedPane_ = pane;
    setBold(ui.gbMsgInst, pane == 1);
    setBold(ui.gbAck, pane == 2);
}

bool QvMsgGenTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == ui.MemMsgInst)
            selectPane(1);
        else if (watched == ui.memAck)
            selectPane(2);
    }
    // The event always passes on, so the filter only observes focus and never swallows events.
    return QWidget::eventFilter(watched, event);
}

void QvMsgGenTab::sbClrGenClick() {
    QvPrompter& prompter = QvPrompter::current();
    if (selectedPane_ == 1) {
        // Erasing generated messages while recording asks first.
        if (ui.chkGenSes->isChecked()) {
            prompter.beep();
            if (!prompter.askYesNo(QStringLiteral("These messages will not be saved to session if erased. Continue?")))
                return;
        }
        clearPane(ui.MemMsgInst);
        ui.stMsgGenCt->setText(QStringLiteral("0"));
    } else if (selectedPane_ == 2) {
        clearPane(ui.memAck);
        ui.stACKNo->setText(QStringLiteral("0"));
    } else {
        prompter.beep();
        prompter.showMessage(QStringLiteral("Select \"Generated Messages\" or \"ACK Response\" window to erase."));
    }
}

void QvMsgGenTab::sbSavGenMSgClick() {
    if (selectedPane_ == 0) {
        QvPrompter& prompter = QvPrompter::current();
        prompter.beep();
        prompter.showMessage(QStringLiteral("Select \"Generated Messages\" or \"ACK Response\" window to save."));
        return;
    }
    const QString path =
        FileDialog ? FileDialog(true, QString(), QStringLiteral("HL7 Msg ER7 enc (*.er7);;HL7 Msg XML enc (*.hml)"),
                                QStringLiteral("er7"))
                   : QString();
    if (path.isEmpty())
        return;
    // A pane holding only a marked blank line saves one empty line; an empty pane saves none.
    QvFiles::writeTextLines(path, paneLines(selectedPane_ == 1 ? ui.MemMsgInst : ui.memAck));
}

void QvMsgGenTab::showPaneViewer(int pane) {
    if (!ShowViewer)
        return;
    // The title uses the session's recorded start, or the current time when none was recorded.
    QString start = QvText::valueOf(session_.Stats, kStatSessionStart);
    if (start.isEmpty())
        start = QvSessionStats::dateTimeText(QDateTime::currentDateTime());
    const bool generated = pane == 1;
    const QString title = (generated ? QStringLiteral("Messages generated from Session ")
                                     : QStringLiteral("Acks Received from Message Generation Session ")) +
                          start;
    QPlainTextEdit* box = generated ? ui.MemMsgInst : ui.memAck;
    ShowViewer(title, box->toPlainText(), box->width());
}

void QvMsgGenTab::sbGenTrayClick() {
    if (ShowInTray)
        ShowInTray();
}

QString QvMsgGenTab::trayStatusText() const {
    // For example, a counter of 3 and a pass field of "10" give "Processed: 3/10". An empty pass
    // field shows 1, the build's default.
    const QString passes = ui.leNoMsg->text().isEmpty() ? QStringLiteral("1") : ui.leNoMsg->text();
    return QStringLiteral("Processed: ") + ui.stMsgGenCt->text() + QStringLiteral("/") + passes;
}

QStringList QvMsgGenTab::paneLines(const QPlainTextEdit* pane) {
    const QString text = pane->toPlainText();
    // Empty text gives one empty line when marked and no lines when unmarked. Otherwise "a\nb"
    // gives "a" and "b".
    if (text.isEmpty())
        return pane->property(kBlankLine).toBool() ? QStringList{QString()} : QStringList();
    return text.split(QLatin1Char('\n'));
}

void QvMsgGenTab::appendTo(QPlainTextEdit* pane, const QString& text) {
    QString lines = text;
    // CR LF and lone CR become LF, and one trailing LF is dropped because appendPlainText starts
    // its own paragraph. For example, "MSH|x\r" appends the single line "MSH|x".
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (lines.endsWith(QLatin1Char('\n')))
        lines.chop(1);
    const bool wasEmpty = pane->toPlainText().isEmpty();
    pane->appendPlainText(lines);
    // The mark is set after appending, because the append's textChanged handler clears it. It is
    // set only when an empty pane received an empty line, which leaves its text empty.
    if (wasEmpty && lines.isEmpty())
        pane->setProperty(kBlankLine, true);
}

void QvMsgGenTab::clearPane(QPlainTextEdit* pane) {
    pane->clear();
    pane->setProperty(kBlankLine, false);
}

void QvMsgGenTab::addToCounter(QLabel* counter) {
    // Non-numeric counter text counts as 0, so the counter then shows 1.
    counter->setText(QString::number(numberOr(counter->text(), 0) + 1));
}

void QvMsgGenTab::flushPanes() {
    // The panes are cleared right after flushing so the same lines are not flushed again.
    session_.flush(paneLines(ui.MemMsgInst), paneLines(ui.memAck), ui.chkMLLPtxt->isChecked());
    clearPane(ui.MemMsgInst);
    clearPane(ui.memAck);
}

// ---- the value repository -------------------------------------------------------------------------

QvValueRepository* QvMsgGenTab::repositoryModel() const { return RepositoryModel ? RepositoryModel() : nullptr; }

void QvMsgGenTab::sbClearRepClick() {
    // Every repository button does nothing when RepositoryModel is missing or returns null.
    if (QvValueRepository* repository = repositoryModel())
        repository->Clear();
}

void QvMsgGenTab::sbDelNodeClick() {
    if (QvValueRepository* repository = repositoryModel())
        repository->DeleteNode();
}

void QvMsgGenTab::sbAddTagNodeClick() {
    QvValueRepository* repository = repositoryModel();
    if (!repository)
        return;
    repository->AddElementNode();
    // The text field is emptied and focused for the next entry. After a value node this only
    // happens when AddValueNode succeeds, so a refused text stays for correction.
    ui.leAddtxt->clear();
    ui.leAddtxt->setFocus();
}

void QvMsgGenTab::sbAddValNodeClick() {
    QvValueRepository* repository = repositoryModel();
    if (!repository || !repository->AddValueNode())
        return;
    ui.leAddtxt->clear();
    ui.leAddtxt->setFocus();
}

void QvMsgGenTab::leAddtxtChange(const QString& text) {
    // textEdited fires only on user edits, so the setText in tvValRepClick does not reach the
    // repository.
    if (QvValueRepository* repository = repositoryModel())
        repository->SetSelectedText(text);
}

void QvMsgGenTab::tvValRepClick(QvTreeNode* node) {
    if (node)
        ui.leAddtxt->setText(node->text());
}

void QvMsgGenTab::sbTHHiliteClick() {
    if (QvValueRepository* repository = repositoryModel())
        repository->Highlight(ui.leHLT->text());
}

void QvMsgGenTab::sbPFiltClick() {
    if (QvValueRepository* repository = repositoryModel())
        repository->Reconcile();
}

void QvMsgGenTab::RepositoryChanged() {
    const QvTree* tree = Repository ? Repository() : nullptr;
    const bool nodes = tree && !tree->isEmpty();
    // Connect and Filter are usable only while the repository has nodes. During a build the new
    // filter state goes to filterWasOn_, so the button stays disabled until runFinished.
    ui.sbMGConnect->setEnabled(nodes);
    if (buildRun_)
        filterWasOn_ = nodes;
    else
        ui.sbFilt->setEnabled(nodes);
}

void QvMsgGenTab::ShowUseScript(bool enabled, bool checked, const QString& caption) {
    // The blocker keeps listeners of cbUseScript from seeing this change. An empty caption gives
    // the default text.
    const QSignalBlocker block(ui.cbUseScript);
    ui.cbUseScript->setEnabled(enabled);
    ui.cbUseScript->setChecked(checked);
    ui.cbUseScript->setText(caption.isEmpty() ? QStringLiteral("Use Message Profile Script") : caption);
}
