#pragma once
// "QVN Registration Notice": one per registry post, not modal, on top, freed when closed. The post
// of target n stands 10 × n pixels below the main window's top and right of its middle, so that
// the notices of both registries can be seen.

#include "publishing/export/QvRegistrationNotice.h"
#include "ui_fRegNote.h"

#include <QDialog>

class TfRegNote : public QDialog, public QvRegistrationNotice {
    Q_OBJECT
public:
    // mainWindow: where the notice is placed from (null: the screen's corner); target: 1 or 2.
    TfRegNote(QWidget* mainWindow, int target);

    void setRegistration(const QString& registry, const QString& profile) override;
    void setStatus(Status status, const QString& detail = {}) override;
    QString showReply(const QByteArray& body, const QString& contentType) override;

    // The text of a reply: plain text as it is, anything else read as an HTML page.
    static QString replyText(const QByteArray& body, const QString& contentType);

    static constexpr int kCascadeStep = 10;

    Ui::fRegNote ui;
};
