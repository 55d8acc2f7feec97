#pragma once
// "QVN Message Encodings": edits the header's list of supported message encodings. On OK the
// header's EncodeList is written and Caption() holds the encoding button's new text.

#include "editor/QvEncodingList.h"

#include "ui_fEncod.h"

#include <QDialog>

class TMsgStats;

class TfEncod : public QDialog {
    Q_OBJECT
public:
    explicit TfEncod(TMsgStats& header, QWidget* parent = nullptr);
    const QString& Caption() const { return caption_; }

    Ui::fEncod ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TMsgStats& header_;
    QvEncodingList list_;
    QString caption_;
    void fill();
    void takeChecks();
    void sbAddClick();
    void bbOKClick();
};
