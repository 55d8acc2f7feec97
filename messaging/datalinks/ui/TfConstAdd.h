#pragma once
// The constant dialog a key typed in the element's link editor opens: the typed text becomes the
// name of a new constant, the example its value, and OK links the element to it. What it adds
// and links is the main window's (the hooks), over QvDataLinks.

#include "ui_fConstAdd.h"

#include <QDialog>

#include <functional>

inline const QString kEmptyConstantName = QStringLiteral("An empty name value here will remove the link .  Continue?");

class TfConstAdd : public QDialog {
    Q_OBJECT
public:
    explicit TfConstAdd(QWidget* parent = nullptr);

    Ui::fConstAdd ui;

    // ---- hooks of the main window ----
    std::function<bool()> UnlinkElement;  // unlinks the selected element: true when it was linked
    std::function<void(const QString& name, const QString& value, int kind)> AddAndLink;
    std::function<void()> Relink;         // links the element again to the selected data node

    // The steps on show: the name is the link editor's text and the typed text, the caret at its
    // end; the value the example; a linked element is unlinked (and linked again on Cancel).
    void Prepare(const QString& linkText, const QString& typed, const QString& example);
    // 0 constant, 1 executable, 2 info only.
    int Kind() const;
    bool WasLinked() const { return wasLinked_; }

    void bbOKClick();
    void bbCanClick();

protected:
    void reject() override;

private:
    bool wasLinked_ = false;
};
