#pragma once
// "QVN Registration Notice": one per registry upload, not modal, on top, freed when closed;
// each new one stands 10 pixels below and right of the one before, from the main window.

#include "editor/QvRegistrationNotice.h"
#include "ui_fRegNote.h"

#include <QDialog>

class TfRegNote : public QDialog, public QvRegistrationNotice {
    Q_OBJECT
public:
    // mainWindow: where the cascade starts (may be null).
    explicit TfRegNote(QWidget* mainWindow);

    void setRegistration(const QString& registry, const QString& profile) override;
    void setStatus(Status status) override;
    void showReply(const QString& html) override;

    static constexpr int kCascadeStep = 10;

    Ui::fRegNote ui;

private:
    static int uploads_;
};
