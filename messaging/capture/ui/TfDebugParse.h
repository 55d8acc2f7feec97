#pragma once
// The parse trace window of the developer switch "ParseDebug": the ER7 parser's step rows in `re`.
// Only `re` receives content; the trees and the route list of the second tab stay empty.

#include "ui_fDebugParse.h"

#include <QDialog>

class TfDebugParse : public QDialog {
    Q_OBJECT
public:
    explicit TfDebugParse(QWidget* parent = nullptr);

    Ui::fDebugParse ui;

    // Appends the text and an empty line to `re`.
    void AddLine(const QString& text);
    // The rows of one parse trace, as one text.
    void showTrace(const QStringList& rows);
    // A node of `tv` shows the lines attached to it (Qt::UserRole) in `re`.
    void tvClick(QTreeWidgetItem* item);
};
