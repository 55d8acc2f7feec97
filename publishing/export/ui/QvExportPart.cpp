#include "publishing/export/ui/QvExportPart.h"

#include "model/program/QvProgramSwitches.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvWidgetHelpers.h"

#include "ui_fHAPIScratch.h"
#include "ui_fRegistryOptionsPage.h"

#include <QAction>
#include <QMenu>
#include <QTextEdit>

namespace {

QAction* disabledCommand(const QString& name, const QString& text, QObject* parent) {
    QAction* action = QvWindows::namedAction(name, text, parent);
    action->setToolTip(QStringLiteral("Not available in this version: registry submission"));
    action->setEnabled(false);
    return action;
}

}  // namespace

QvExportPart::QvExportPart(QvMainFrame& frame, QObject* parent)
    : QObject(parent), frame_(frame), reHAPI_(std::make_unique<QTextEdit>()) {
    miSendprof_ = disabledCommand(QStringLiteral("miSendprof"), QStringLiteral("Send &Profile..."), this);
    miChngReg_ = disabledCommand(QStringLiteral("miChngReg"), QStringLiteral("Change Profile ID"), this);
    QMenu* tools = frame.menu(QStringLiteral("Tools"));
    // Before the Tools menu's separator "sepExport", or last where it has none.
    tools->insertActions(QvWindows::findAction(tools, QStringLiteral("sepExport")), {miSendprof_, miChngReg_});
    Ui::fHAPIScratch form;
    form.setupUi(reHAPI_.get());
    frame.addOptionsPage(&QvExportPart::makeOptionsPage);
}

QWidget* QvExportPart::makeOptionsPage() {
    auto* page = new QWidget;
    Ui::fRegistryOptionsPage form;
    form.setupUi(page);
    return page;
}

QvExportPart::~QvExportPart() = default;

void QvExportPart::showSwitchedCommands(const QvProgramSwitches& switches) {
    miSendprof_->setVisible(switches.Developer);
    miChngReg_->setVisible(switches.AllowRegIdChange);
    frame_.menu(QStringLiteral("Code Gen"))->menuAction()->setVisible(switches.HAPICodeGen);
}
