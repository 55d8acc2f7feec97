#pragma once
// The "Code Gen" menu's commands, which the export part holds: "Generate HAPI Classes" (every
// segment) and "Generate HAPI Z Seg Classes Only" (segments whose name begins with "Z"). Each
// segment's profile document XML passes through reHAPI, the export part's hidden rich edit; the
// source tree's zip is asked for with a save dialog of the frame.

#include <QObject>

class QAction;
class QTextEdit;
class QvMainFrame;
class QvProfileDocument;
class TQVNSettings;

class QvCodeGenCommands : public QObject {
    Q_OBJECT
public:
    QvCodeGenCommands(QvMainFrame& frame, QvProfileDocument& document, TQVNSettings& settings, QTextEdit& reHAPI,
                      QObject* parent = nullptr);

    // The command of item: after the notice or the question about an earlier run's files, the
    // generation under the hourglass; Z segments only unless item is miHAPIGen.
    void miHAPIGenClick(const QAction* item);

    QAction* miHAPIGen() const { return miHAPIGen_; }
    QAction* miHAPIZOnly() const { return miHAPIZOnly_; }

private:
    QvMainFrame& frame_;
    QvProfileDocument& document_;
    TQVNSettings& settings_;
    QTextEdit& reHAPI_;
    QAction* miHAPIGen_ = nullptr;
    QAction* miHAPIZOnly_ = nullptr;
};
