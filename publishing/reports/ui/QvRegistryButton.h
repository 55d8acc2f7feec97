#pragma once
// The report tab's "Generate HL7 registry profile" (tbReg): the report in the editor turned into
// registry XML by the registry export stylesheet, shown, and offered to the registries through the
// QvRegistryPosting the frame offers. Disabled while a post waits for its registry.

#include <QIcon>
#include <QObject>

class QAction;
class QTextEdit;
class QToolBar;
class QvMainFrame;
class QvTextBrowserSink;
class TQVNSettings;

class QvRegistryButton : public QObject {
    Q_OBJECT
public:
    QvRegistryButton(QvMainFrame& frame, TQVNSettings& settings, QTextEdit& editor, QvTextBrowserSink& browser,
                     QToolBar& bar, QObject* parent = nullptr);

    void tbRegClick();
    QAction* tbReg() const { return tbReg_; }
    // The button's images: ready (19) and working (20).
    static QIcon image(int index);

private:
    // The temporary file's text re-indented as an XML document, or as written when it is none.
    void showResult(const QString& path);

    QvMainFrame& frame_;
    TQVNSettings& settings_;
    QTextEdit& editor_;
    QvTextBrowserSink& browser_;
    QAction* tbReg_;
};
