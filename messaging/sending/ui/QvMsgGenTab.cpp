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
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

template <typename W>
W* adoptOrMake(W* given, const char* name, const QString& text, QWidget* parent) {
    W* widget = given ? given : new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    if constexpr (std::is_base_of_v<QAbstractButton, W>)
        widget->setText(text);
    return widget;
}

QPushButton* button(const char* name, const QString& text, QWidget* parent) {
    return adoptOrMake<QPushButton>(nullptr, name, text, parent);
}

// A button known by its hint.
QPushButton* hinted(const char* name, const QString& hint, QWidget* parent) {
    QPushButton* widget = button(name, hint, parent);
    widget->setToolTip(hint);
    return widget;
}

QLabel* label(const char* name, const QString& text, QWidget* parent) {
    auto* widget = new QLabel(text, parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A pane whose one line is blank shows the same text as an empty pane; this tells them apart
// until the pane's text changes again.
const char* const kBlankLine = "qvBlankLine";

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

QvMsgGenTab::QvMsgGenTab(const QvMsgGenWidgets& widgets, QWidget* parent)
    : QWidget(parent), run_(client_) {
    buildControls(widgets);
    connectControls();
    ResetSessionStats(session_.Stats);
}

QvMsgGenTab::~QvMsgGenTab() = default;

void QvMsgGenTab::buildControls(const QvMsgGenWidgets& w) {
    sbMsgBld = button("sbMsgBld", QStringLiteral("Build/Send Messages"), this);
    leNoMsg = new QLineEdit(this);
    leNoMsg->setObjectName(QStringLiteral("leNoMsg"));
    chkGenSes = adoptOrMake(w.chkGenSes, "chkGenSes", QStringLiteral("Save as session"), this);
    chkGenSes->setChecked(true);
    chkMLLPtxt = adoptOrMake(w.chkMLLPtxt, "chkMLLPtxt", QStringLiteral("MLLP text"), this);
    chkMLLPtxt->setToolTip(QStringLiteral("A text file of MLLP formated messages will be saved also"));
    rgGEnc0 = adoptOrMake(w.rgGEnc0, "rgGEnc0", QStringLiteral("ER7"), this);
    rgGEnc1 = adoptOrMake(w.rgGEnc1, "rgGEnc1", QStringLiteral("XML"), this);
    rgGEnc0->setChecked(true);
    cbUseScript = adoptOrMake<QCheckBox>(nullptr, "cbUseScript", QStringLiteral("Use Message Profile Script"), this);
    cbUseScript->setEnabled(false);
    stMsgGenCt = label("stMsgGenCt", QStringLiteral("0"), this);
    stACKNo = label("stACKNo", QStringLiteral("0"), this);
    MemMsgInst = adoptOrMake(w.MemMsgInst, "MemMsgInst", QString(), this);
    memAck = adoptOrMake(w.memAck, "memAck", QString(), this);
    for (QPlainTextEdit* pane : {MemMsgInst, memAck}) {
        pane->setLineWrapMode(QPlainTextEdit::NoWrap);
        pane->setContextMenuPolicy(Qt::CustomContextMenu);
        pane->installEventFilter(this);
        connect(pane, &QPlainTextEdit::textChanged, this, [pane] { pane->setProperty(kBlankLine, false); });
    }
    sbClrGen = button("sbClrGen", QStringLiteral("Erase"), this);
    sbSavGenMSg = button("sbSavGenMSg", QStringLiteral("Save"), this);
    sbStopGen = button("sbStopGen", QStringLiteral("Stop Generation"), this);
    sbStopGen->setEnabled(false);
    sbGenTray = button("sbGenTray", QStringLiteral("System Tray"), this);
    sbEndGenSes = button("sbEndGenSes", QStringLiteral("End Generation Session"), this);
    stVSinUse = label("stVSinUse", QStringLiteral("Value Set in use"), this);
    stVSinUse->setVisible(false);
    leSPRT = adoptOrMake(w.leSPRT, "leSPRT", QString(), this);
    leSIP = adoptOrMake(w.leSIP, "leSIP", QString(), this);
    seAckTO = adoptOrMake(w.seAckTO, "seAckTO", QString(), this);
    seAckTO->setMaximum(3600);
    if (seAckTO->value() == 0)
        seAckTO->setValue(30);
    sbHL7Connect = button("sbHL7Connect", QStringLiteral("Connect"), this);
    sbHL7Discon = button("sbHL7Discon", QStringLiteral("Disconnect"), this);
    JvLED1 = label("JvLED1", QString(), this);
    JvLED1->setFixedSize(14, 14);
    JvLED1->setStyleSheet(QStringLiteral("background: darkgray; border-radius: 7px;"));
    chkDisconnect = adoptOrMake(w.chkDisconnect, "chkDisconnect", QStringLiteral("Disconnect "), this);
    cbGAck = adoptOrMake(w.cbGAck, "cbGAck", QStringLiteral("Accept Ack"), this);
    cbGAck->setChecked(true);
    sbReadSend = button("sbReadSend", QStringLiteral("Read/Send Messages"), this);
    sbResendMsg = button("sbResendMsg", QStringLiteral("Resend Gen Messages"), this);
    sbMGenOpts = button("sbMGenOpts", QStringLiteral("Generation Options"), this);
    leAddtxt = new QLineEdit(this);
    leAddtxt->setObjectName(QStringLiteral("leAddtxt"));
    sbClearRep = hinted("sbClearRep", QStringLiteral("Clear values repository"), this);
    sbDelNode = hinted("sbDelNode", QStringLiteral("Delete Node"), this);
    sbAddTagNode = hinted("sbAddTagNode", QStringLiteral("Add Element Node"), this);
    sbAddValNode = hinted("sbAddValNode", QStringLiteral("Add value node"), this);
    sbTHHilite = hinted("sbTHHilite", QStringLiteral("Hilite elements"), this);
    leHLT = new QLineEdit(QStringLiteral("x"), this);
    leHLT->setObjectName(QStringLiteral("leHLT"));
    leHLT->setToolTip(QStringLiteral("Hilite elements with fewer than this many values"));
    sbPFilt = hinted("sbPFilt", QStringLiteral("Reconcile repository list with profile"), this);
    sbFilt = button("sbFilt", QStringLiteral("Filter..."), this);
    sbMGConnect = button("sbMGConnect", QStringLiteral("Value Sets"), this);
    sbFilt->setEnabled(false);
    sbMGConnect->setEnabled(false);
    jvSCol = adoptOrMake<QCheckBox>(nullptr, "jvSCol", QString(), this);
    jvSCol->setToolTip(QStringLiteral("Halt Value Collection"));
    jvSCol->setVisible(false);

    // Adopted controls keep their places in the main window's form; the rest go here.
    auto* layout = new QVBoxLayout(this);
    auto* run = new QHBoxLayout;
    run->addWidget(sbMsgBld);
    run->addWidget(new QLabel(QStringLiteral("Send #"), this));
    run->addWidget(leNoMsg);
    run->addWidget(cbUseScript);
    run->addWidget(new QLabel(QStringLiteral("#Msg Gen"), this));
    run->addWidget(stMsgGenCt);
    run->addWidget(new QLabel(QStringLiteral("#ACK Rec'd"), this));
    run->addWidget(stACKNo);
    run->addWidget(stVSinUse);
    layout->addLayout(run);
    auto* commands = new QHBoxLayout;
    for (QWidget* widget : std::initializer_list<QWidget*>{sbClrGen, sbSavGenMSg, sbStopGen, sbGenTray, sbEndGenSes})
        commands->addWidget(widget);
    commands->addWidget(sbMGenOpts);
    layout->addLayout(commands);
    auto* repository = new QHBoxLayout;
    repository->addWidget(new QLabel(QStringLiteral("Add/Edit Node Text"), this));
    for (QWidget* widget : std::initializer_list<QWidget*>{leAddtxt, sbClearRep, sbDelNode, sbAddTagNode, sbAddValNode,
                                                           sbTHHilite})
        repository->addWidget(widget);
    repository->addWidget(new QLabel(QStringLiteral("HL#"), this));
    for (QWidget* widget : std::initializer_list<QWidget*>{leHLT, sbPFilt, sbFilt, sbMGConnect, jvSCol})
        repository->addWidget(widget);
    layout->addLayout(repository);
    auto* client = new QGroupBox(QStringLiteral("HL7 Client"), this);
    auto* clientLayout = new QHBoxLayout(client);
    for (QWidget* widget : std::initializer_list<QWidget*>{sbHL7Connect, JvLED1, sbHL7Discon, sbReadSend, sbResendMsg})
        clientLayout->addWidget(widget);
    layout->addWidget(client);
    auto adoptInto = [&](QWidget* widget, bool given) {
        if (!given)
            layout->addWidget(widget);
    };
    adoptInto(chkGenSes, w.chkGenSes);
    adoptInto(chkMLLPtxt, w.chkMLLPtxt);
    adoptInto(rgGEnc0, w.rgGEnc0);
    adoptInto(rgGEnc1, w.rgGEnc1);
    adoptInto(cbGAck, w.cbGAck);
    adoptInto(seAckTO, w.seAckTO);
    adoptInto(chkDisconnect, w.chkDisconnect);
    adoptInto(leSIP, w.leSIP);
    adoptInto(leSPRT, w.leSPRT);
    gbMsgInst = new QGroupBox(QStringLiteral("Generated Messages"), this);
    gbMsgInst->setObjectName(QStringLiteral("gbMsgInst"));
    gbAck = new QGroupBox(QStringLiteral("ACK Response"), this);
    gbAck->setObjectName(QStringLiteral("gbAck"));
    auto* panes = new QHBoxLayout;
    if (!w.MemMsgInst) {
        (new QVBoxLayout(gbMsgInst))->addWidget(MemMsgInst);
        panes->addWidget(gbMsgInst);
    }
    if (!w.memAck) {
        (new QVBoxLayout(gbAck))->addWidget(memAck);
        panes->addWidget(gbAck);
    }
    layout->addLayout(panes);
}

void QvMsgGenTab::connectControls() {
    connect(sbMsgBld, &QPushButton::clicked, this, &QvMsgGenTab::sbMsgBldClick);
    connect(sbReadSend, &QPushButton::clicked, this, &QvMsgGenTab::sbReadSendClick);
    connect(sbResendMsg, &QPushButton::clicked, this, &QvMsgGenTab::sbResendMsgClick);
    connect(sbStopGen, &QPushButton::clicked, this, &QvMsgGenTab::sbStopGenClick);
    connect(sbEndGenSes, &QPushButton::clicked, this, &QvMsgGenTab::sbEndGenSesClick);
    connect(chkGenSes, &QCheckBox::clicked, this, &QvMsgGenTab::chkGenSesClick);
    connect(sbClrGen, &QPushButton::clicked, this, &QvMsgGenTab::sbClrGenClick);
    connect(sbSavGenMSg, &QPushButton::clicked, this, &QvMsgGenTab::sbSavGenMSgClick);
    connect(sbGenTray, &QPushButton::clicked, this, &QvMsgGenTab::sbGenTrayClick);
    connect(sbClearRep, &QPushButton::clicked, this, &QvMsgGenTab::sbClearRepClick);
    connect(sbDelNode, &QPushButton::clicked, this, &QvMsgGenTab::sbDelNodeClick);
    connect(sbAddTagNode, &QPushButton::clicked, this, &QvMsgGenTab::sbAddTagNodeClick);
    connect(sbAddValNode, &QPushButton::clicked, this, &QvMsgGenTab::sbAddValNodeClick);
    connect(leAddtxt, &QLineEdit::textEdited, this, &QvMsgGenTab::leAddtxtChange);
    connect(sbTHHilite, &QPushButton::clicked, this, &QvMsgGenTab::sbTHHiliteClick);
    connect(sbPFilt, &QPushButton::clicked, this, &QvMsgGenTab::sbPFiltClick);
    connect(sbHL7Connect, &QPushButton::clicked, &client_, &QvHl7Client::connectClicked);
    connect(sbHL7Discon, &QPushButton::clicked, &client_, &QvHl7Client::disconnectClicked);
    connect(cbGAck, &QCheckBox::toggled, seAckTO, &QWidget::setEnabled);
    connect(leSIP, &QLineEdit::textChanged, &client_, &QvHl7Client::setServerIp);
    connect(leSPRT, &QLineEdit::textChanged, &client_, &QvHl7Client::setServerPort);
    client_.setServerIp(leSIP->text());
    client_.setServerPort(leSPRT->text());
    client_.setAckTimeout(seAckTO->value());
    connect(seAckTO, &QSpinBox::valueChanged, this, [this](int value) {
        if (value != client_.LastAckTimeout && !client_.setAckTimeout(value)) {
            const QSignalBlocker block(seAckTO);
            seAckTO->setValue(client_.LastAckTimeout);
        }
    });
    connect(&client_, &QvHl7Client::lampChanged, this, [this](bool on) {
        JvLED1->setStyleSheet(on ? QStringLiteral("background: lime; border-radius: 7px;")
                                 : QStringLiteral("background: darkgray; border-radius: 7px;"));
    });
    // The session side of Disconnect.
    connect(&client_, &QvHl7Client::disconnected, this, [this] {
        if (!chkGenSes->isChecked())
            return;
        EndGenerationSession();
        clearPane(MemMsgInst);
        clearPane(memAck);
        leNoMsg->clear();
        chkGenSes->setChecked(false);
        stMsgGenCt->setText(QStringLiteral("0"));
        stACKNo->setText(QStringLiteral("0"));
    });
    for (QPlainTextEdit* pane : {MemMsgInst, memAck})
        connect(pane, &QWidget::customContextMenuRequested, this,
                [this, pane] { showPaneViewer(pane == MemMsgInst ? 1 : 2); });

    run_.BuildEntry = [this](const QString& entry) { return buildEntry(entry); };
    run_.AppendGenerated = [this](const QString& text) { appendTo(MemMsgInst, text); };
    run_.AppendAck = [this](const QString& text) { appendTo(memAck, text); };
    run_.FlushCheck = [this] {
        if (QvGenerationSession::flushDue(MemMsgInst->toPlainText().size(), memAck->toPlainText().size()))
            flushPanes();
    };
    run_.MessageCounted = [this] { addToCounter(stMsgGenCt); };
    run_.MessagesShown = [this](int n) { stMsgGenCt->setText(QString::number(n)); };
    run_.AckCounted = [this] {
        addToCounter(stACKNo);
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
    const bool local = entry == QString(QChar(0x7F)) + QStringLiteral("Local");
    if (local || (OpenScriptEntry && OpenScriptEntry(entry)))
        return GenerateMessage ? GenerateMessage(rgGEnc1->isChecked()) : QvBuiltEntry();
    // Raw text: the file's bytes are the message; only the blank line reaches the pane.
    QFile file(entry);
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
        const int bgr = Settings->GetHiliteContrastColor();
        QPalette palette = stVSinUse->palette();
        palette.setColor(QPalette::WindowText, QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
        stVSinUse->setPalette(palette);
    }
    stVSinUse->setVisible(ValueSetsInUse && ValueSetsInUse());
}

QvGenerationRunSettings QvMsgGenTab::runSettings() const {
    QvGenerationRunSettings settings;
    settings.AcceptAck = cbGAck->isChecked();
    settings.AckTimeoutSeconds = seAckTO->value();
    settings.DisconnectAfter = chkDisconnect->isChecked();
    settings.LagSeconds = LagSeconds ? LagSeconds() : 0;
    return settings;
}

bool QvMsgGenTab::refuseWhileRunning() {
    // One run at a time: its loop owns the panes, the counters and the client until it ends.
    return run_.active();
}

void QvMsgGenTab::startRun() {
    sbStopGen->setEnabled(true);
    if (RunningChanged)
        RunningChanged(true);
}

void QvMsgGenTab::sbMsgBldClick() {
    if (refuseWhileRunning())
        return;
    if (chkGenSes->isChecked())
        session_.SessionRecording = true;
    const int passes = numberOr(leNoMsg->text(), 1);
    const QvTree* repository = Repository ? Repository() : nullptr;
    if (!repository || repository->isEmpty()) {
        QvPrompter& prompter = QvPrompter::current();
        prompter.beep();
        prompter.showMessage(QStringLiteral("No Value Repository Available to build messages"));
        return;
    }
    startRun();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    buildRun_ = true;
    filterWasOn_ = sbFilt->isEnabled();
    sbFilt->setEnabled(false);
    if (CloseFilterWindow)
        CloseFilterWindow();
    QStringList entries;
    if (ScriptEntries)
        entries = ScriptEntries();
    if (entries.isEmpty() || !cbUseScript->isChecked()) {
        entries = {QString(QChar(0x7F)) + QStringLiteral("Local")};
    } else {
        scriptRun_ = true;
        if (ConfirmScriptRun && !ConfirmScriptRun()) {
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
    if (chkGenSes->isChecked())
        session_.SessionRecording = true;
    const QString path = FileDialog ? FileDialog(false, QString(), QStringLiteral("Text (*.txt);;XML (*.xml);;All Files(*.*)"),
                                                 QStringLiteral("tmp"))
                                    : QString();
    if (path.isEmpty())
        return;
    QStringList lines;
    // Read as lines as they stand: no word wrap reaches them here.
    lines = QvFiles::readTextLines(path);
    startRun();
    run_.startReadSend(lines, numberOr(leNoMsg->text(), 0), runSettings());
}

void QvMsgGenTab::sbResendMsgClick() {
    if (refuseWhileRunning() || !client_.running())
        return;
    startRun();
    run_.startResend(paneLines(MemMsgInst), numberOr(leNoMsg->text(), 0));
}

void QvMsgGenTab::runFinished() {
    if (scriptRun_ && ReopenProfile)
        ReopenProfile();
    scriptRun_ = false;
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    sbStopGen->setEnabled(false);
    if (buildRun_)
        sbFilt->setEnabled(filterWasOn_);
    buildRun_ = false;
    if (RunningChanged)
        RunningChanged(false);
}

void QvMsgGenTab::sbStopGenClick() {
    run_.StopRequested = true;
    client_.abandonWait();
    sbStopGen->setEnabled(false);
    sbEndGenSesClick();
    if (ShowMainWindow)
        ShowMainWindow();
    client_.ClientArmed = false;
}

void QvMsgGenTab::sbEndGenSesClick() {
    if (chkGenSes->isChecked())
        EndGenerationSession();
    client_.TimerHL7Connect().stop();
    client_.StopHl7Client();
    client_.ClientArmed = false;
    clearPane(MemMsgInst);
    clearPane(memAck);
    stMsgGenCt->setText(QStringLiteral("0"));
    stACKNo->setText(QStringLiteral("0"));
    if (CloseFilterWindow)
        CloseFilterWindow();
    if (CloseTab)
        CloseTab();
    session_.close();
}

void QvMsgGenTab::EndGenerationSession() {
    session_.EndGenerationSession(paneLines(MemMsgInst), paneLines(memAck), chkMLLPtxt->isChecked(), leSIP->text(),
                                  leSPRT->text());
}

void QvMsgGenTab::mainWindowClosing() {
    if (session_.SessionRecording)
        EndGenerationSession();
    run_.StopRequested = true;
    client_.StopHl7Client();
}

void QvMsgGenTab::chkGenSesClick(bool checked) {
    if (!checked)
        return;
    EndGenerationSession();
    ResetSessionStats(session_.Stats);
    clearPane(MemMsgInst);
    clearPane(memAck);
    stMsgGenCt->setText(QStringLiteral("0"));
    stACKNo->setText(QStringLiteral("0"));
}

void QvMsgGenTab::selectPane(int pane) {
    selectedPane_ = pane;
    setBold(gbMsgInst, pane == 1);
    setBold(gbAck, pane == 2);
}

bool QvMsgGenTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == MemMsgInst)
            selectPane(1);
        else if (watched == memAck)
            selectPane(2);
    }
    return QWidget::eventFilter(watched, event);
}

void QvMsgGenTab::sbClrGenClick() {
    QvPrompter& prompter = QvPrompter::current();
    if (selectedPane_ == 1) {
        if (chkGenSes->isChecked()) {
            prompter.beep();
            if (!prompter.askYesNo(QStringLiteral("These messages will not be saved to session if erased. Continue?")))
                return;
        }
        clearPane(MemMsgInst);
        stMsgGenCt->setText(QStringLiteral("0"));
    } else if (selectedPane_ == 2) {
        clearPane(memAck);
        stACKNo->setText(QStringLiteral("0"));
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
    QvFiles::writeTextLines(path, paneLines(selectedPane_ == 1 ? MemMsgInst : memAck));
}

void QvMsgGenTab::showPaneViewer(int pane) {
    if (!ShowViewer)
        return;
    QString start = QvText::valueOf(session_.Stats, kStatSessionStart);
    if (start.isEmpty())
        start = QvSessionStats::dateTimeText(QDateTime::currentDateTime());
    const bool generated = pane == 1;
    const QString title = (generated ? QStringLiteral("Messages generated from Session ")
                                     : QStringLiteral("Acks Received from Message Generation Session ")) +
                          start;
    QPlainTextEdit* box = generated ? MemMsgInst : memAck;
    ShowViewer(title, box->toPlainText(), box->width());
}

void QvMsgGenTab::sbGenTrayClick() {
    if (ShowInTray)
        ShowInTray();
}

QString QvMsgGenTab::trayStatusText() const {
    const QString passes = leNoMsg->text().isEmpty() ? QStringLiteral("1") : leNoMsg->text();
    return QStringLiteral("Processed: ") + stMsgGenCt->text() + QStringLiteral("/") + passes;
}

QStringList QvMsgGenTab::paneLines(const QPlainTextEdit* pane) {
    const QString text = pane->toPlainText();
    if (text.isEmpty())
        return pane->property(kBlankLine).toBool() ? QStringList{QString()} : QStringList();
    return text.split(QLatin1Char('\n'));
}

void QvMsgGenTab::appendTo(QPlainTextEdit* pane, const QString& text) {
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (lines.endsWith(QLatin1Char('\n')))
        lines.chop(1);
    const bool wasEmpty = pane->toPlainText().isEmpty();
    pane->appendPlainText(lines);
    if (wasEmpty && lines.isEmpty())
        pane->setProperty(kBlankLine, true);
}

void QvMsgGenTab::clearPane(QPlainTextEdit* pane) {
    pane->clear();
    pane->setProperty(kBlankLine, false);
}

void QvMsgGenTab::addToCounter(QLabel* counter) {
    counter->setText(QString::number(numberOr(counter->text(), 0) + 1));
}

void QvMsgGenTab::flushPanes() {
    session_.flush(paneLines(MemMsgInst), paneLines(memAck), chkMLLPtxt->isChecked());
    clearPane(MemMsgInst);
    clearPane(memAck);
}

// ---- the value repository -------------------------------------------------------------------------

QvValueRepository* QvMsgGenTab::repositoryModel() const { return RepositoryModel ? RepositoryModel() : nullptr; }

void QvMsgGenTab::sbClearRepClick() {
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
    leAddtxt->clear();
    leAddtxt->setFocus();
}

void QvMsgGenTab::sbAddValNodeClick() {
    QvValueRepository* repository = repositoryModel();
    if (!repository || !repository->AddValueNode())
        return;
    leAddtxt->clear();
    leAddtxt->setFocus();
}

void QvMsgGenTab::leAddtxtChange(const QString& text) {
    if (QvValueRepository* repository = repositoryModel())
        repository->SetSelectedText(text);
}

void QvMsgGenTab::tvValRepClick(QvTreeNode* node) {
    if (node)
        leAddtxt->setText(node->text());
}

void QvMsgGenTab::sbTHHiliteClick() {
    if (QvValueRepository* repository = repositoryModel())
        repository->Highlight(leHLT->text());
}

void QvMsgGenTab::sbPFiltClick() {
    if (QvValueRepository* repository = repositoryModel())
        repository->Reconcile();
}

void QvMsgGenTab::RepositoryChanged() {
    const QvTree* tree = Repository ? Repository() : nullptr;
    const bool nodes = tree && !tree->isEmpty();
    sbMGConnect->setEnabled(nodes);
    if (buildRun_)
        filterWasOn_ = nodes;
    else
        sbFilt->setEnabled(nodes);
}

void QvMsgGenTab::ShowUseScript(bool enabled, bool checked, const QString& caption) {
    const QSignalBlocker block(cbUseScript);
    cbUseScript->setEnabled(enabled);
    cbUseScript->setChecked(checked);
    cbUseScript->setText(caption.isEmpty() ? QStringLiteral("Use Message Profile Script") : caption);
}
