/*
 * Lets the user pick a profile file and shows the OID read from that file's header. OpenFile can
 * be replaced, and the OK and Cancel buttons only accept or reject, so the caller reads leFile and
 * leOID afterwards.
 */
#include "editor/ui/TfAssocProf.h"

#include "engine/profile/ProfileStore.h"
#include "model/element/TMsgStats.h"
#include "platform/widgets/QvFormFont.h"

#include <QFileDialog>

TfAssocProf::TfAssocProf(const QString& projectFolder, QWidget* parent)
    : QDialog(parent), projectFolder_(projectFolder) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    OpenFile = [this](const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(this, QString(), folder, filter);
    };
    connect(ui.sbOpen, &QPushButton::clicked, this, &TfAssocProf::sbOpenClick);
    connect(ui.bbOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui.bbCan, &QPushButton::clicked, this, &QDialog::reject);
}

void TfAssocProf::sbOpenClick() {
    const QString file = OpenFile(projectFolder_, QStringLiteral("Quorvane file (*.qvn)"));
    if (file.isEmpty())
        return;
    ui.leFile->setText(file);
    // An unreadable file has shown its message; its OID stays empty.
    const std::unique_ptr<TMsgStats> header = ReadProfileStats(file, ProfileRegistry);
    ui.leOID->setText(header ? header->HL7OID : QString());
}
