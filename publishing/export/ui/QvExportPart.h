#pragma once
// The export commands' share of the main window: "Send Profile..." and "Change Profile ID" of the
// Tools menu and the "Code Gen" menu, each shown by its switch and disabled with its reason until
// its window comes, and reHAPI, the hidden rich edit the code generation writes one segment's XML
// into and reads back as lines. It contributes the options dialog's registry page.

#include <QObject>

#include <memory>

class QAction;
class QTextEdit;
class QvMainFrame;
class QvProgramSwitches;

class QvExportPart : public QObject {
    Q_OBJECT
public:
    explicit QvExportPart(QvMainFrame& frame, QObject* parent = nullptr);
    ~QvExportPart() override;

    // Shows the commands the switches open: "Send Profile..." for a developer (section "VJQ"),
    // "Change Profile ID" for ALLOWREGIDCHANGE, "Code Gen" for HAPICODEGEN.
    void showSwitchedCommands(const QvProgramSwitches& switches);
    // The options dialog's "Auto Reg" page (the registry form's templates and defaults), which the
    // part contributes through the frame.
    static QWidget* makeOptionsPage();

    QAction* miSendprof() const { return miSendprof_; }
    QAction* miChngReg() const { return miChngReg_; }
    // Never shown: it belongs to no page.
    QTextEdit* reHAPI() const { return reHAPI_.get(); }

private:
    QvMainFrame& frame_;
    QAction* miSendprof_ = nullptr;
    QAction* miChngReg_ = nullptr;
    std::unique_ptr<QTextEdit> reHAPI_;
};
