#pragma once
// "QVN Get Data Type Mnemonic": the data type editor's prompt for a new type's mnemonic and, in
// clone mode, the type it is cloned from. OK keeps the prompt open while the mnemonic is taken or,
// cloning, no source is chosen.

#include "ui_fDTMne.h"

#include <QDialog>

class TfDTMne : public QDialog {
    Q_OBJECT
public:
    // existing: the editor's types, offered as clone sources.
    TfDTMne(const QStringList& existing, bool clone, QWidget* parent = nullptr);
    QString mnemonic() const { return ui.eMne->text().trimmed(); }
    // The chosen source; empty when not cloning.
    QString cloneSource() const;

    Ui::fDTMne ui;

private:
    void bbOKClick();

    QStringList existing_;
    bool clone_;
};
