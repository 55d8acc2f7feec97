/*
 * The validation service window wraps a QvValidationService, which owns the session, the listener,
 * the pass-through relay and instance profiling, and turns its controls into options and set-up
 * for that service. The service reports back through signals, and the window shows these in the
 * grid, the status panels, the lamps and, in tray mode, the tray icon and status. The window
 * reaches the main window only through optional hooks in host_, and each hook is checked before it
 * is called. The session opens in the constructor and closes in FormClose, which runs once from
 * the close or the destructor. Three timers poll the listener lamp, the relay lamp and the
 * tray-icon blink.
 */
#include "messaging/service/ui/TfValServ.h"

#include "messaging/capture/ui/TfMIProf.h"
#include "model/program/QvProgramSwitches.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QStyledItemDelegate>
#include <QTimer>

Q_LOGGING_CATEGORY(lcValServWindow, "qv.messaging.service.window")

namespace {

// The timing test validates the same file this many times, counting the first run.
constexpr int kTimingRuns = 1000;

// sgDrawCell: a cell's text in the window-text colour, 2 pixels right of and below its corner. The
// style is asked for the cell's background and selection only, so the text is drawn once.
class QvValServCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Column 0 keeps the standard painting; only the other columns get the offset text.
        if (index.column() == 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        background.features &= ~QStyleOptionViewItem::HasDisplay;
        const QWidget* widget = option.widget;
        (widget ? widget->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
        painter->save();
        painter->setPen(option.palette.color(QPalette::WindowText));
        const QRect text = option.rect.adjusted(2, 2, 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop, index.data().toString());
        painter->restore();
    }
};

// Returns the text after the first "name=" line, e.g. "HostName=srv1" gives "srv1", and an empty
// string when no line matches.
QString networkValue(const QStringList& info, const QString& name) {
    for (const QString& line : info)
        if (line.startsWith(name + u'='))
            return line.mid(name.size() + 1);
    return {};
}

// The width that shows text whole in edit, reckoned as QLineEdit reckons its own size.
int widthShowing(const QLineEdit* edit, const QString& text) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QMargins margins = edit->textMargins();
    constexpr int kInnerMargin = 2;  // QLineEdit's own, on each side
    // The text's advance plus 2 pixels of inner margin on each side plus the edit's own text
    // margins; the style then adds its frame around that.
    const int width = edit->fontMetrics().horizontalAdvance(text) + 2 * kInnerMargin + margins.left() + margins.right();
    return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, edit->sizeHint().height()), edit).width();
}

}  // namespace

TfValServ::TfValServ(QvValServHost host, QWidget* parent) : QDialog(parent), host_(std::move(host)) {
    ui.setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose, false);
    ui.sg->setModel(&grid_);
    ui.sg->setItemDelegate(new QvValServCellDelegate(ui.sg));
    ui.sg->verticalHeader()->setVisible(false);
    // Beyond the three panels: where the listener listens, and the receive errors.
    for (int i = 1; i <= 5; ++i) {
        auto* panel = new QLabel(ui.sbVal);
        panel->setObjectName(QStringLiteral("sbValPanel%1").arg(i));
        // The third added panel, panels_[2], takes the stretch; it carries the status and error
        // texts, while [3] holds the listening text and [4] the receive-error count.
        ui.sbVal->addWidget(panel, i == 3 ? 1 : 0);
        panels_.append(panel);
    }
    panels_[0]->setText(QStringLiteral("Processed:"));
    panels_[1]->setText(QStringLiteral("0"));

    Timer1 = new QTimer(this);
    // Timer1 refreshes the listener lamp every 500 ms; Timer2 refreshes the relay lamp every
    // second; Timer3 blinks the tray icon every 2 seconds.
    Timer1->setInterval(500);
    Timer2 = new QTimer(this);
    Timer2->setInterval(1000);
    Timer3 = new QTimer(this);
    Timer3->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &TfValServ::Timer1Timer);
    connect(Timer3, &QTimer::timeout, this, &TfValServ::Timer3Timer);

    connect(&service_, &QvValidationService::messageProcessed, this, &TfValServ::messageProcessed);
    connect(&service_, &QvValidationService::statusChanged, this, [this](const QString& text) { panels_[2]->setText(text); });
    connect(&service_, &QvValidationService::errorReported, this, &TfValServ::reportError);
    connect(&service_, &QvValidationService::receiveErrorsCounted, this,
            [this](int count) { panels_[4]->setText(QStringLiteral("Receive errors: %1").arg(count)); });
    connect(&service_, &QvValidationService::messageShown, this,
            [this](const QString& text, const QString& profilePath, bool validated) {
                // Messages that arrive after the close are not passed to the main window.
                if (!closed_ && host_.ShowProcessedMessage)
                    host_.ShowProcessedMessage(text, profilePath, validated);
            });
    connect(&service_, &QvValidationService::profileChanged, this,
            [this](const QString& name, const QString& type, const QString& event) {
                // Kept so that FormActivate shows the profile MSH-21 chose instead of the main
                // window's.
                chosenProfile_ = {name, type, event};
                ui.leProf->setText(name);
                ui.leMT->setText(type);
                ui.leET->setText(event);
            });
    connect(&service_, &QvValidationService::fileValidated, this, [this](const QString&, int) {
        if (timingRunsLeft_ <= 0)
            return;
        // Each completion re-queues the file until the count reaches zero, and the second argument
        // grows by 10 each time: 10, 20, and so on. Starting from 1000, the 1000th completion
        // takes the count to 0 and reports the elapsed time.
        if (--timingRunsLeft_ > 0) {
            service_.validateFile(timingFile_, 10 * (kTimingRuns - timingRunsLeft_));
            return;
        }
        const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - timingStartMs_;
        QvPrompter::current().showMessage(QStringLiteral("Elapsed time for ") + QStringLiteral("10010") +
                                          QStringLiteral(" messages = ") +
                                          QTime::fromMSecsSinceStartOfDay(int(elapsed)).toString(QStringLiteral("HH:mm:ss.zzz")));
    });

    connect(ui.jSWLis, &QCheckBox::clicked, this, &TfValServ::jSWLisClick);
    connect(ui.lePort, &QLineEdit::textEdited, this, &TfValServ::lePortxChange);
    connect(ui.cbSIP, &QComboBox::currentIndexChanged, this, &TfValServ::cbSIPChange);
    connect(ui.seRTO, &QSpinBox::valueChanged, this, &TfValServ::seRTOChange);
    connect(ui.ckmulti, &QCheckBox::clicked, this, &TfValServ::ckmultiClick);
    // Each option change is pushed to the service at once; ckmulti is in this list as well as in
    // ckmultiClick.
    for (QCheckBox* option : {ui.ckACK, ui.ckNoVal, ui.ckSF, ui.ckDiscMsg, ui.ckER7WF, ui.ckmulti, ui.ckAppAck, ui.ckSimpVal})
        connect(option, &QCheckBox::toggled, this, [this] { service_.setOptions(optionsFromControls()); });
    connect(ui.sbFile, &QToolButton::clicked, this, &TfValServ::sbFileClick);
    connect(ui.sg, &QTableView::doubleClicked, this, &TfValServ::sgDblClick);
    connect(ui.SpeedButton2, &QToolButton::clicked, this, &TfValServ::SpeedButton2Click);
    connect(ui.sbtstext, &QToolButton::clicked, this, &TfValServ::sbtstextClick);
    connect(ui.bbHide, &QPushButton::clicked, this, &TfValServ::bbHideClick);
    connect(ui.bbEnd, &QPushButton::clicked, this, &TfValServ::bbEndClick);
    connect(ui.sbNewSession, &QToolButton::clicked, this, &TfValServ::sbNewSessionClick);
    connect(ui.SpeedButton1, &QToolButton::clicked, this, &TfValServ::SpeedButton1Click);

    // The pass-through relay: its controls, lamp and counts.
    for (QWidget* control : std::initializer_list<QWidget*>{ui.lePTP, ui.lePTIP, ui.sbConnect, ui.sbDiscon, ui.sePTACKTO,
                                                            ui.leSent, ui.leAck})
        control->setEnabled(true);
    ui.leSent->setReadOnly(true);
    ui.leAck->setReadOnly(true);
    connect(ui.sbConnect, &QToolButton::clicked, this, &TfValServ::sbConnectClick);
    connect(ui.sbDiscon, &QToolButton::clicked, this, &TfValServ::sbDisconClick);
    connect(ui.lePTIP, &QLineEdit::textChanged, this, &TfValServ::lePTIPChange);
    connect(ui.sePTACKTO, &QSpinBox::valueChanged, this, &TfValServ::sePTACKTOChange);
    connect(Timer2, &QTimer::timeout, this, &TfValServ::Timer2Timer);
    connect(&service_, &QvValidationService::relayRunningChanged, this, [this](bool running) {
        // The relay lamp is polled only while the relay runs, and the immediate call puts the lamp
        // right on both changes.
        if (running)
            Timer2->start();
        else
            Timer2->stop();
        Timer2Timer();
    });
    connect(&service_, &QvValidationService::relayCountsChanged, this, [this](int sent, int acked) {
        ui.leSent->setText(QString::number(sent));
        ui.leAck->setText(QString::number(acked));
    });
    connect(&service_, &QvValidationService::relayError, this, &TfValServ::relayError);
    ui.sbProfiling->setEnabled(true);
    connect(ui.sbProfiling, &QToolButton::clicked, this, &TfValServ::sbProfilingClick);

    // FormCreate: the service address, the caption, tray mode, the time-outs, developer controls.
    ui.cbSIP->blockSignals(true);
    for (const QString& ip : networkValue(host_.NetworkInfo, QStringLiteral("QVN_IP_List")).split(u',', Qt::SkipEmptyParts))
        if (ip != QLatin1String("0.0.0.0") && ip != QLatin1String("127.0.0.1"))
            ui.cbSIP->addItem(ip);
    // The index is -1 when no address is left, so currentText is empty.
    ui.cbSIP->setCurrentIndex(ui.cbSIP->count() > 0 ? 0 : -1);
    ui.cbSIP->blockSignals(false);
    ui.leSIP->setText(ui.cbSIP->currentText());
    fitAddressBoxes();
    setWindowTitle(windowTitle() + QStringLiteral("  [Host Name: ") +
                   networkValue(host_.NetworkInfo, QStringLiteral("HostName")) + QStringLiteral("    Domain: ") +
                   networkValue(host_.NetworkInfo, QStringLiteral("DomainName")) + u']');
    ServiceTrayMode = host_.TrayActive;
    if (ServiceTrayMode)
        setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    ReceiveTimeoutSec = ui.seRTO->value();
    AckTimeoutSec = ui.sePTACKTO->value();
    // The acknowledgement time-out reaches the service before any relay is connected.
    service_.setAckTimeout(AckTimeoutSec);
    ui.ckAppAck->setChecked(false);
    ui.chkHiddenPI->setVisible(false);
    const bool developer = host_.Switches.Developer;
    ui.sbProfiling->setVisible(developer);
    ui.sbtstext->setVisible(developer);
    setLamp(ui.LEDLis, false);
    setLamp(ui.ledPT, false);
    Timer3->start();
    // The session lives from here to the close or "New Session".
    openSession();
}

TfValServ::~TfValServ() {
    // The close runs once: after closeEvent has run FormClose, closed_ stops a second run here.
    if (!closed_)
        FormClose();
}

QStringList TfValServ::StoredProperties() {
    // Ten "control.Property" names: the eight option and time-out controls, plus the relay's
    // address and sent count.
    return {QStringLiteral("ckACK.Checked"),   QStringLiteral("ckNoVal.Checked"),   QStringLiteral("ckSF.Checked"),
            QStringLiteral("ckDiscMsg.Checked"), QStringLiteral("ckER7WF.Checked"), QStringLiteral("ckmulti.Checked"),
            QStringLiteral("sePTACKTO.Value"), QStringLiteral("seRTO.Value"),       QStringLiteral("lePTIP.Text"),
            QStringLiteral("leSent.Text")};
}

QString TfValServ::WellFormednessNote() {
    return QStringLiteral(
        "The QVN Message well formedness check tests the following ER7 encoding rules:\r\r"
        "\t- Message is a list of segments begining with MSH segment\r"
        "\t- Each segment terminates with a carriage return (hex 0D)\r"
        "\t- First segment begins with MSH followed by 5 delimiter characters\r"
        "\t- Segment mnemonics are 3 chr in length, first is alpha\r"
        "\t- Segments are composed of a list of fields\r"
        "\t- Fields are delimited by the 4th character in the MSH segment\r"
        "\t- Fields are composed of printable ASCII characters in the range of x20 - x7E\r"
        "\t- Escape sequences employed conform to HL7 standard formatting for ER7 encoding\r\r"
        "This evaluation occurs very rapidly and is meant to model the minimal validation\r"
        "that interior nodes of a production interface system might perform before ultimate\r"
        "handoff to the destination node, where full validation would be performed");
}

QLabel* TfValServ::StatusPanel(int index) const {
    // Panels are numbered from 1; any number outside 1 to the panel count gives null.
    return index >= 1 && index <= panels_.size() ? panels_.at(index - 1) : nullptr;
}

void TfValServ::setLamp(QLabel* lamp, bool on) {
    // The "lit" property lets lamp state be read back without parsing the style sheet.
    lamp->setProperty("lit", on);
    lamp->setStyleSheet(on ? QStringLiteral("background:#20c020;border-radius:7px")
                           : QStringLiteral("background:#406040;border-radius:7px"));
}

// ---- the core ----------------------------------------------------------------------------------

QvValidationServiceOptions TfValServ::optionsFromControls() const {
    // The options the window does not show come from its section.
    QvValidationServiceOptions o = QvValidationServiceOptions::read(*host_.Ini);
    // The check boxes override the ini values, while the time-outs come from the fields and not
    // from the spin boxes, so the values taken at the listener's start hold while it runs.
    o.AckReturn = ui.ckACK->isChecked();
    o.NoValidation = ui.ckNoVal->isChecked();
    o.SaveSessionFiles = ui.ckSF->isChecked();
    o.SaveDiscrete = ui.ckDiscMsg->isChecked();
    o.Er7WellFormed = ui.ckER7WF->isChecked();
    o.MultiConnect = ui.ckmulti->isChecked();
    o.UseAppAck = ui.ckAppAck->isChecked();
    o.ForceAccept = ui.ckSimpVal->isChecked();
    o.ReceiveTimeoutSec = ReceiveTimeoutSec;
    o.AckTimeoutSec = AckTimeoutSec;
    return o;
}

QvValidationServiceSetup TfValServ::setup() const {
    QvValidationServiceSetup s = QvValidationServiceSetup::fromProgram(*host_.Settings, *host_.LibraryState, *host_.Ini,
                                                                       ui.cbSIP->currentText());
    s.Libraries = host_.Libraries;
    s.ProfileFile = host_.ProfileFile;
    s.ProfilePath = host_.ProfilePath;
    // The main window refuses its commands without a profile, except instance profiling, which
    // needs none.
    s.RequireProfile = false;
    bool number = false;
    const int port = ui.lePort->text().trimmed().toInt(&number);
    // A port text that is not a number gives -1, e.g. "abc" gives -1 and " 2575 " gives 2575 after
    // trimming.
    s.Port = number ? port : -1;
    s.Options = optionsFromControls();
    s.RepValidDebug = host_.Switches.RepValidDebug;
    return s;
}

bool TfValServ::openSession() {
    if (service_.isOpen())
        return true;
    if (!service_.open(setup()))
        return false;
    // The folder is shown only when session files are saved; otherwise a single space blanks the
    // label.
    ui.stVFldr->setText(ui.ckSF->isChecked() ? service_.sessionFolder() : QStringLiteral(" "));
    return true;
}

// The switch starts the listener within the session: the grid and its numbering go on.
bool TfValServ::startListener() {
    if (service_.isRunning())
        return true;
    if (!openSession())
        return false;
    service_.setOptions(optionsFromControls());
    const QvValidationServiceSetup s = setup();
    // On a refused listen, the session stays open and the timers are untouched.
    if (!service_.listen(s.Port, s.Address, s.ServiceIp))
        return false;
    panels_[3]->setText(service_.listeningText());
    // Timer1 keeps polling the lamp from here, and the immediate call lights it without waiting
    // 500 ms.
    Timer1->start();
    Timer1Timer();
    return true;
}

void TfValServ::stopListener() {
    service_.stopListening();
    panels_[3]->clear();
    // The icon rests on 4 once the listener stops, even when a message had just set it to 3.
    if (ServiceTrayMode && host_.SetTrayIcon) {
        host_.SetTrayIcon(4);
        TrayBlinkPhase = false;
    }
    // The lamp is brought up to date at once; Timer1 is stopped only when the user stopped the
    // listener, so it keeps polling through a restart such as cbSIPChange, which does not set
    // ListenerStoppedByUser.
    Timer1Timer();
    if (ListenerStoppedByUser)
        Timer1->stop();
}

void TfValServ::messageProcessed(const QvStatsRow& row) {
    panels_[1]->setText(QString::number(row.number));
    ui.sg->scrollToBottom();
    if (ServiceTrayMode && host_.SetTrayStatus) {
        // The tray shows the caption with the last row number, e.g. "(12)" when NextRow() is 13;
        // icon 3 marks a message until the next blink or stop.
        host_.SetTrayStatus(ProcessedStatusCaption() + u'(' + QString::number(NextRow() - 1) + u')', true);
        if (host_.SetTrayIcon)
            host_.SetTrayIcon(3);
    }
}

// The receive error beeps as well; in the tray every relay text goes to the log only.
void TfValServ::relayError(const QString& text) {
    // Only texts that begin with kReceiveErrorText beep, and only outside tray mode.
    if (!ServiceTrayMode && text.startsWith(kReceiveErrorText))
        QvPrompter::current().beep();
    reportError(text);
}

void TfValServ::reportError(const QString& text) {
    if (ServiceTrayMode) {
        qCWarning(lcValServWindow).noquote() << text;
        return;
    }
    panels_[2]->setText(text);
    // A single non-modal box is made once and reused, so repeated errors replace its text instead
    // of stacking windows.
    if (!errorBox_) {
        errorBox_ = new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
        errorBox_->setObjectName(QStringLiteral("mbServiceError"));
        errorBox_->setWindowModality(Qt::NonModal);
    }
    errorBox_->setText(text);
    errorBox_->show();
}

// ---- show, activation, close ----------------------------------------------------------------------

void TfValServ::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore, so FormShow runs only for
    // shows the program asks for.
    if (!event->spontaneous())
        FormShow();
}

bool TfValServ::event(QEvent* event) {
    // FormActivate runs on every activation, before the dialog's own handling.
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}

void TfValServ::changeEvent(QEvent* event) { QDialog::changeEvent(event); }

void TfValServ::FormShow() {
    const QvProgramSwitches& switches = host_.Switches;
    ui.ckmulti->setVisible(switches.Developer || switches.ValServMultiCx);
    if (!service_.isRunning()) {
        ReceiveTimeoutSec = ui.seRTO->value();
        // The ack time-out is retaken only while no relay runs, and only when the service accepts
        // it.
        if (!service_.isRelayRunning() && service_.setAckTimeout(ui.sePTACKTO->value()))
            AckTimeoutSec = ui.sePTACKTO->value();
        ui.lePort->setText(host_.Settings->DefValPort);
        bool number = false;
        const int port = ui.lePort->text().trimmed().toInt(&number);
        // A port text that is empty or not a number gives 0, which leaves the switch off and no
        // listener started.
        previousPort_ = number ? port : 0;
        ui.jSWLis->setChecked(previousPort_ != 0);
        // When a start fails, the switch and the port are cleared, and the return skips the
        // profiling set-up and the tray status; ProfilingPending then stays set for a later show.
        if (previousPort_ != 0 && !startListener()) {
            ui.jSWLis->setChecked(false);
            ui.lePort->clear();
            return;
        }
    }
    // "Initiate Msg Inst Profiling": the set-up dialog follows the first show.
    if (ProfilingPending) {
        ProfilingPending = false;
        // Deferred with a zero timer so the set-up dialog opens after the show has finished; a
        // close in between cancels it.
        QTimer::singleShot(0, this, [this] {
            if (!closed_)
                sbProfilingClick();
        });
    }
    showTrayStatus();
}

void TfValServ::FormActivate() {
    // Each activation resets the session start to now and passes it with the shown port and
    // profile to the service.
    SessionStart = QDateTime::currentDateTime();
    ui.stVFldr->setText(ui.ckSF->isChecked() ? service_.sessionFolder() : QStringLiteral(" "));
    ui.leST->setText(QLocale().toString(SessionStart, QLocale::ShortFormat));
    // The main window keeps its profile when MSH-21 chose another: the boxes keep naming the one
    // the last message was validated against.
    const bool chosen = !chosenProfile_.isEmpty();
    ui.leProf->setText(chosen ? chosenProfile_.at(0) : host_.ProfileName);
    ui.leMT->setText(chosen ? chosenProfile_.at(1) : host_.MsgType);
    ui.leET->setText(chosen ? chosenProfile_.at(2) : host_.EventType);
    service_.activate(SessionStart, ui.lePort->text(), ui.leProf->text(), ui.leMT->text(), ui.leET->text());
}

void TfValServ::showTrayStatus() {
    if (ServiceTrayMode && host_.SetTrayStatus)
        host_.SetTrayStatus(ProcessedStatusCaption(), service_.isRunning());
}

void TfValServ::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

// FormClose in the order of the close: the capture tab emptied, the listener stopped and the
// session ended, then in tray mode "Stop Validation".
void TfValServ::FormClose() {
    if (closed_)
        return;
    // Set first, so that a re-entrant close or the destructor does nothing more.
    closed_ = true;
    QvPrompter& prompter = QvPrompter::current();
    prompter.setBusy(true);
    if (host_.Closing)
        host_.Closing();
    if (host_.ClearCaptureTab)
        host_.ClearCaptureTab();
    // Marking the stop as the user's makes stopListener stop Timer1 too.
    ListenerStoppedByUser = true;
    stopListener();
    // Session files are kept when the user asked for them or when debug reporting is on.
    service_.close(ui.ckSF->isChecked() || host_.Switches.RepValidDebug);
    Timer3->stop();
    if (ServiceTrayMode) {
        // Tray mode is cleared before StopValidation runs, so the hook runs at most once and later
        // errors no longer go only to the log.
        ServiceTrayMode = false;
        if (host_.StopValidation)
            host_.StopValidation();
    }
    prompter.setBusy(false);
}

void TfValServ::bbEndClick() { close(); }

// ---- controls ----------------------------------------------------------------------------------

void TfValServ::jSWLisClick() {
    QvPrompter& prompter = QvPrompter::current();
    bool number = false;
    const int port = ui.lePort->text().trimmed().toInt(&number);
    // A port of 0 or a text that is not a number refuses the switch and unchecks it again.
    if (!number || port == 0) {
        prompter.beep();
        prompter.showMessage(QStringLiteral("Select a service port first"));
        ui.jSWLis->setChecked(false);
        return;
    }
    if (ui.jSWLis->isChecked()) {
        ListenerStoppedByUser = false;
        if (!startListener())
            ui.jSWLis->setChecked(false);
    } else if (service_.isRunning()) {
        ListenerStoppedByUser = true;
        stopListener();
    }
    showTrayStatus();
}

void TfValServ::lePortxChange() {
    // textEdited is emitted only for the user's typing, so putting the running port back here does
    // not come round again.
    if (service_.isRunning()) {
        QvPrompter& prompter = QvPrompter::current();
        prompter.beep();
        prompter.showMessage(QStringLiteral("Listener must be stopped before port can be changed"));
        ui.lePort->setText(QString::number(service_.port()));
        return;
    }
    bool number = false;
    ui.lePort->text().trimmed().toInt(&number);
    // An unusable port turns the switch off; a valid number leaves it as it is.
    if (!number)
        ui.jSWLis->setChecked(false);
}

void TfValServ::fitAddressBoxes() {
    // The widest dotted address sets the least width of both address boxes.
    const QString longest = QStringLiteral("255.255.255.255");
    for (QLineEdit* box : {ui.leSIP, ui.lePTIP})
        box->setMinimumWidth(widthShowing(box, longest));
}

void TfValServ::cbSIPChange() {
    // The address names the lock: a running listener is restarted under the new name.
    const bool running = service_.isRunning();
    if (running)
        stopListener();
    ui.leSIP->setText(ui.cbSIP->currentText());
    if (running && !startListener())
        ui.jSWLis->setChecked(false);
}

void TfValServ::seRTOChange() {
    if (service_.isRunning()) {
        // Setting the value back emits valueChanged again; the signal blocker below prevents that
        // call, and this check catches an equal value.
        if (ui.seRTO->value() == ReceiveTimeoutSec)
            return;
        const QSignalBlocker block(ui.seRTO);
        ui.seRTO->setValue(ReceiveTimeoutSec);
        QvPrompter& prompter = QvPrompter::current();
        prompter.beep();
        prompter.showMessage(QStringLiteral("Must stop listener to change receive timeout. \rRestart after change is made."));
        return;
    }
    ReceiveTimeoutSec = ui.seRTO->value();
}

void TfValServ::ckmultiClick() {
    if (service_.isRunning()) {
        // The toggled connection has already sent the clicked value to the service; setting it
        // back emits toggled again, so the service gets the old value back.
        ui.ckmulti->setChecked(!ui.ckmulti->isChecked());
        QvPrompter& prompter = QvPrompter::current();
        prompter.beep();
        prompter.showMessage(QStringLiteral("Must stop listener to change multiconnect status. \rRestart after change is made."));
        return;
    }
    // Only recorded here; nothing else in this file reads it.
    previousMulti_ = ui.ckmulti->isChecked();
}

void TfValServ::sbFileClick() {
    if (!host_.OpenFile)
        return;
    const QString path = host_.OpenFile(
        QString(), host_.Settings->ProjectDir,
        QStringLiteral("text file (*.txt);;xml file (*.xml);;HL7 ER7 file (*.er7);;Any File (*.*)"));
    // Listening or not: file validation belongs to the session.
    if (path.isEmpty() || !openSession())
        return;
    service_.validateFile(path, 0);
}

void TfValServ::sbtstextClick() {
    if (!host_.OpenFile || !openSession())
        return;
    timingFile_ = host_.OpenFile(
        QString(), host_.Settings->ProjectDir,
        QStringLiteral("text file (*.txt);;xml file (*.xml);;HL7 ER7 file (*.er7);;Any File (*.*)"));
    if (timingFile_.isEmpty())
        return;
    // Every fileValidated signal counts down from this value, see the constructor's handler.
    timingRunsLeft_ = kTimingRuns;
    timingStartMs_ = QDateTime::currentMSecsSinceEpoch();
    service_.validateFile(timingFile_, 0);
}

void TfValServ::sgDblClick() {
    const QModelIndex current = ui.sg->currentIndex();
    if (!current.isValid())
        return;
    const QStringList findings = service_.model().findings(current.row());
    // Rows with no findings open nothing.
    if (!findings.isEmpty() && host_.ShowRemediationList)
        host_.ShowRemediationList(findings);
}

void TfValServ::SpeedButton2Click() { QvPrompter::current().showMessage(WellFormednessNote()); }

void TfValServ::Timer1Timer() {
    const bool running = service_.isRunning();
    setLamp(ui.LEDLis, running);
    ui.lHL7Stat->setText(running ? QStringLiteral("Active ") : QStringLiteral("Inactive"));
}

void TfValServ::Timer3Timer() {
    // Blinks between icons 2 and 4 while the listener runs; after a stop with the phase set, one
    // last tick sets 4 and clears the phase, then the blink rests.
    if (!ServiceTrayMode || !(service_.isRunning() || TrayBlinkPhase))
        return;
    if (host_.SetTrayIcon)
        host_.SetTrayIcon(TrayBlinkPhase ? 4 : 2);
    TrayBlinkPhase = !TrayBlinkPhase;
}

void TfValServ::bbHideClick() {
    // Hidden without a tray, the window could never be reached again.
    if (host_.TrayAvailable && !host_.TrayAvailable()) {
        showMinimized();
        return;
    }
    // Entering tray mode happens once; later hides only hide the window.
    if (!ServiceTrayMode) {
        if (host_.ShowInTray)
            host_.ShowInTray();
        ServiceTrayMode = true;
        setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        showTrayStatus();
    }
    hide();
}

void TfValServ::sbNewSessionClick() {
    // The question about profiling is asked only while profiling is on.
    const bool newProfiling =
        ui.chkHiddenPI->isChecked() && QvPrompter::current().askYesNo(QStringLiteral("Start new profiling session too?"));
    // Files are kept for saving, for debug reporting, or when profiling has collected data.
    const bool keep = ui.ckSF->isChecked() || host_.Switches.RepValidDebug || ui.chkHiddenPI->isChecked();
    if (service_.isOpen())
        service_.startNewSession(keep, newProfiling);
    else
        service_.model().clear();
    ui.stVFldr->setText(ui.ckSF->isChecked() ? service_.sessionFolder() : QStringLiteral(" "));
    ui.leSent->clear();
    ui.leAck->clear();
    // The relay counts and the processed count start again from empty and 0.
    panels_[1]->setText(QStringLiteral("0"));
}

void TfValServ::SpeedButton1Click() {
    if (!host_.OpenFile || !host_.ShowTextFile)
        return;
    // Browses the current session folder for its .tmp files.
    const QString path = host_.OpenFile(QString(), service_.sessionFolder(),
                                        QStringLiteral("QVN session files (*.tmp);;Any File (*.*)"));
    if (!path.isEmpty())
        host_.ShowTextFile(path);
}

// ---- the pass-through relay --------------------------------------------------------------------------

void TfValServ::sbConnectClick() {
    // A second connect while the relay runs is ignored.
    if (service_.isRelayRunning())
        return;
    // The core refuses an empty port or address with its beep and text.
    if (service_.connectRelay(ui.lePTIP->text().trimmed(), ui.lePTP->text().trimmed())) {
        // The counts are reset only when the connect succeeds.
        ui.leSent->setText(QStringLiteral("0"));
        ui.leAck->setText(QStringLiteral("0"));
    }
}

void TfValServ::sbDisconClick() {
    service_.disconnectRelay(true);
    // Timer2 stops and the lamp goes dark at once, without waiting for the relay's running signal.
    Timer2->stop();
    setLamp(ui.ledPT, false);
}

void TfValServ::lePTIPChange() {
    // textChanged also fires when the text is set by the program, so any change to the address
    // drops a running relay.
    if (service_.isRelayRunning())
        service_.disconnectRelay(false);
}

void TfValServ::sePTACKTOChange() {
    const int value = ui.sePTACKTO->value();
    // Equal values also cover the call caused by setting the box back below.
    if (value == AckTimeoutSec)
        return;
    // Refused while the client runs: the core beeps and says so, the box goes back.
    if (!service_.setAckTimeout(value)) {
        const QSignalBlocker block(ui.sePTACKTO);
        ui.sePTACKTO->setValue(AckTimeoutSec);
        return;
    }
    AckTimeoutSec = value;
}

void TfValServ::Timer2Timer() { setLamp(ui.ledPT, service_.isRelayRunning()); }

// ---- instance profiling -------------------------------------------------------------------------------

void TfValServ::sbProfilingClick() {
    // Off: later messages are not profiled; what was collected is saved at close or a new session.
    if (ui.chkHiddenPI->isChecked()) {
        // chkHiddenPI holds whether profiling is on; it is hidden, and only this method and
        // sbNewSessionClick read it.
        ui.chkHiddenPI->setChecked(false);
        ui.sbProfiling->setText(QStringLiteral("Initialize Profiling"));
        service_.stopProfiling();
        return;
    }
    const QvProgramSwitches& switches = host_.Switches;
    TfMIProf setupDialog(this);
    setupDialog.HomeFolder = host_.Settings->HomeDir;
    setupDialog.SessionFolder = service_.sessionFolder();
    setupDialog.CarriedIds = service_.profilingElements();
    setupDialog.ExtractionEnabled = switches.MInstExt || switches.Developer;
    setupDialog.Ini = host_.Ini;
    if (host_.PrepareProfilingSetup)
        host_.PrepareProfilingSetup(setupDialog);
    setupDialog.open(TfMIProf::Mode::Setup);
    // A host RunDialog hook replaces exec(); without it the dialog runs modally here.
    const int result = host_.RunDialog ? host_.RunDialog(setupDialog) : setupDialog.exec();
    if (result != QDialog::Accepted)
        return;
    ui.chkHiddenPI->setChecked(true);
    ui.sbProfiling->setText(QStringLiteral("Disable Profiling"));
    const QvProfilingOptions options = setupDialog.options();
    const bool validateToo = QvPrompter::current().askYesNo(QStringLiteral("Validate message instances too?"));
    // Not validating sets "no validation", and its toggled signal sends the options to the service
    // before profiling starts.
    ui.ckNoVal->setChecked(!validateToo);
    service_.startProfiling(options, validateToo);
}
