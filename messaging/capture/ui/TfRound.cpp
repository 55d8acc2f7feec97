/*
 * Runs the round-off dialog. OK checks the entered number and writes it into the header's
 * RoundOffTo. The window's state and size are read from the ini file at the first show and written
 * back whenever the dialog finishes, whether by OK or Cancel.
 */
#include "messaging/capture/ui/TfRound.h"

#include "model/element/TMsgStats.h"
#include "platform/QvError.h"
#include "platform/QvIniFile.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvFormFont.h"

#include <utility>

namespace {
const QString kRoundSection = QStringLiteral("fRound");
}

TfRound::TfRound(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    connect(ui.bbOK, &QPushButton::clicked, this, &TfRound::bbOKClick);
    connect(ui.bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, &TfRound::saveState);
}

TfRound::~TfRound() = default;

// The restore runs only at the first show, so an Ini set after construction but before showing is
// still used.
void TfRound::showEvent(QShowEvent* event) {
    if (!restored_)
        restoreState();
    restored_ = true;
    QDialog::showEvent(event);
}

void TfRound::bbOKClick() {
    bool number = false;
    // Spaces around the text are ignored, so " 5 " gives 5. Input such as "-1", "2.5" or an empty
    // field is refused with a beep, and the dialog stays open.
    const int value = ui.leRO->text().trimmed().toInt(&number);
    if (!number || value < 0) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("A positive integer value of 0 or greater is required"));
        return;
    }
    if (Header)
        Header->RoundOffTo = value;
    accept();
}

void TfRound::restoreState() {
    if (!Ini)
        return;
    const int state = Ini->readInteger(kRoundSection, QStringLiteral("WindowState"), 0);
    resize(Ini->readInteger(kRoundSection, QStringLiteral("Width"), width()),
           Ini->readInteger(kRoundSection, QStringLiteral("Height"), height()));
    // A stored 2 means maximized and 1 minimized; any other value gives a normal window. saveState
    // writes the same codes.
    setWindowState(state == 2 ? Qt::WindowMaximized : state == 1 ? Qt::WindowMinimized : Qt::WindowNoState);
}

void TfRound::saveState() {
    if (!Ini)
        return;
    const Qt::WindowStates s = windowState();
    const int state = s & Qt::WindowMaximized ? 2 : s & Qt::WindowMinimized ? 1 : 0;
    const std::pair<const char*, int> keys[] = {{"WindowState", state}, {"Width", width()}, {"Height", height()}};
    // The three writes are grouped in one update. An I/O error is only shown, so the dialog still
    // closes.
    try {
        Ini->beginUpdate();
        for (const auto& [key, value] : keys)
            Ini->writeInteger(kRoundSection, QLatin1String(key), value);
        Ini->endUpdate();
    } catch (const QvIoError& e) {
        QvPrompter::current().showMessage(e.message());
    }
}
