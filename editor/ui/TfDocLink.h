#pragma once
// "QVN DocLink ": the DocLink text of the selected element, written through as it is typed. The
// main window keeps one and feeds it every selection.

#include "ui_fDocLink.h"

#include <QDialog>

#include <functional>

class TMsgElement;

class TfDocLink : public QDialog {
    Q_OBJECT
public:
    // selected gives the element of the selected profile node, null when none.
    explicit TfDocLink(std::function<TMsgElement*()> selected, QWidget* parent = nullptr);
    // Shows the selected element's link and name (the main window calls it on every selection).
    void leDocLinkClick();

    Ui::fDocLink ui;

protected:
    void changeEvent(QEvent* event) override;

private:
    void FormActivate();
    void leDocLinkChange(const QString& text);
    std::function<TMsgElement*()> selected_;
    bool filling_ = false;
};
