#pragma once
// "QVN Captured Message Characteristics": the captured message's header values and separators,
// one name and value per row of sgMC. The dialog takes the program's window font.

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class QTableWidget;

class TfMsgParams : public QDialog {
    Q_OBJECT
public:
    explicit TfMsgParams(QWidget* parent = nullptr);
    void setRows(const QList<QPair<QString, QString>>& rows);

    QTableWidget* sgMC = nullptr;
};
