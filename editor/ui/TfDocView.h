#pragma once
// "QVN Document Viewer": a tool window the main window keeps and reuses. The opener sets the
// display mode and an address and shows it; local files open in the browser page (no scripts),
// an http(s) address goes once to the desktop browser and is shown as a link.

#include "editor/QvDialogRules.h"
#include "ui_fDocView.h"

#include <QMainWindow>
#include <QUrl>

#include <functional>

class TfDocView : public QMainWindow {
    Q_OBJECT
public:
    explicit TfDocView(QWidget* parent = nullptr);
    // 0 text page only, 1 browser page only, 2 both with the text page current; other modes
    // change nothing.
    void setMode(int mode);
    void setAddress(const QString& address) { address_ = address; }
    // Opens a web address outside the program; the desktop browser unless replaced.
    std::function<void(const QUrl&)> externalOpener;

    Ui::fDocView ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString address_;
    QvDialogRules::DocNavigation navigation_;
    void activate();
    void navigate();
};
