#pragma once
// "QVN Diagam Line Options": which ends of the lines drawn next carry a decoration, and which. Made
// anew each time it opens, so it starts from its design choice: both ends, a dot at the start and
// an arrow at the end. "Set as default" is shown; nothing reads it.

#include "publishing/diagrams/TLineObject.h"

#include "ui_fLineOpts.h"

#include <QDialog>

#include <optional>

class QButtonGroup;

class TfLineOpts : public QDialog {
    Q_OBJECT
public:
    explicit TfLineOpts(QWidget* parent = nullptr);

    // A new orientation empties both style groups and enables those of the chosen ends.
    void rgLineOrientClick();
    // After OK: the orientation's index (0 without one) and each end's style index + 1 (0 without
    // one). None before the dialog closed and after Cancel.
    std::optional<QvLineDefaults> chosen() const;

    Ui::fLineOpts ui;

private:
    QButtonGroup* group(std::initializer_list<QAbstractButton*> buttons);

    QButtonGroup* orient_ = nullptr;
    QButtonGroup* startStyle_ = nullptr;
    QButtonGroup* endStyle_ = nullptr;
};
