/*
 * Builds the upgrade question from fixed lines and reports the user's choice. The constructor
 * shows the question with "%ms" still in it; setTypeText redraws it with the type text. Yes
 * accepts and No rejects. answer() packs the dialog result with both check box states, so it only
 * means something after the dialog has run.
 */
#include "editor/ui/TfConfTypeUpgrade.h"

#include "platform/widgets/QvFormFont.h"

namespace {

const QStringList kQuestion = {QStringLiteral("Usages encountered in compilation qualify this profile "),
                               QStringLiteral("as  %ms   Conformance Type ."), QString(),
                               QStringLiteral("Change from default - HL7 - Conformance Type?")};

}  // namespace

TfConfTypeUpgrade::TfConfTypeUpgrade(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    ui.Memo1->setPlainText(kQuestion.join(u'\n'));
    connect(ui.chkAsk, &QCheckBox::toggled, this, &TfConfTypeUpgrade::chkAskClick);
    connect(ui.bbYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui.bbNo, &QPushButton::clicked, this, &QDialog::reject);
}

void TfConfTypeUpgrade::setTypeText(const QString& typeText) {
    QStringList lines = kQuestion;
    for (QString& line : lines)
        line.replace(QStringLiteral("%ms"), typeText);
    ui.Memo1->setPlainText(lines.join(u'\n'));
}

// The upgrade box can only be changed while the ask box is checked, but answer() reads its check
// state either way.
void TfConfTypeUpgrade::chkAskClick(bool checked) { ui.chkUpgrade->setEnabled(checked); }

QvConformance::QvUpgradeAnswer TfConfTypeUpgrade::answer() const {
    return {result() == QDialog::Accepted, ui.chkAsk->isChecked(), ui.chkUpgrade->isChecked()};
}
