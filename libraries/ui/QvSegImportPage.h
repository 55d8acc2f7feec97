#pragma once
// The "Seg Import" page: the data source choice, the field list with the twenty linkable edits of
// its field panel pFlds, and the activity, action and method choices of a segment import. The
// commands (QvSegImportCommands) read it and run the import.

#include "ui_QvSegImportPage.h"

#include <QWidget>

class QvFieldLinkPanel;

class QvSegImportPage : public QWidget {
    Q_OBJECT
public:
    explicit QvSegImportPage(QWidget* parent = nullptr);

    QvFieldLinkPanel& panel() const { return *panel_; }

    Ui::tsImport ui;

Q_SIGNALS:
    // Each time the page is shown (tsImportShow).
    void shown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QvFieldLinkPanel* panel_ = nullptr;
};
