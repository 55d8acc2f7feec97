/*
 * Collects a mnemonic and, when cloning, a source type. The mnemonic field is uppercased as the
 * user types. The clone list is enabled only in clone mode and starts with no current row. OK
 * accepts only when the trimmed mnemonic is not among the existing names, ignoring case, and, when
 * cloning, a listed type is selected.
 */
#include "libraries/ui/TfDTMne.h"

#include "platform/QvPrompter.h"
#include "platform/widgets/QvFormFont.h"

TfDTMne::TfDTMne(const QStringList& existing, bool clone, QWidget* parent)
    : QDialog(parent), existing_(existing), clone_(clone) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    ui.lbClone->addItems(existing);
    // With no current row at the start, cloneSource stays empty until the user picks a type.
    ui.lbClone->setCurrentRow(-1);
    ui.lbClone->setEnabled(clone);
    connect(ui.eMne, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int cursor = ui.eMne->cursorPosition();
        // The cursor is restored because setText would move it to the end.
        ui.eMne->setText(text.toUpper());
        ui.eMne->setCursorPosition(cursor);
    });
    connect(ui.bbOK, &QPushButton::clicked, this, &TfDTMne::bbOKClick);
    connect(ui.bbCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfDTMne::cloneSource() const {
    const QListWidgetItem* item = ui.lbClone->currentItem();
    // The current item must also be selected; a current item that is not selected gives an empty
    // source.
    return clone_ && item && item->isSelected() ? item->text() : QString();
}

void TfDTMne::bbOKClick() {
    // The check ignores case, so "st" is refused when "ST" exists.
    if (existing_.contains(mnemonic(), Qt::CaseInsensitive)) {
        QvPrompter::current().showMessage(mnemonic() + QStringLiteral(" is an exisiting data type mnemonic"));
        return;
    }
    if (clone_ && cloneSource().isEmpty()) {
        QvPrompter::current().showMessage(QStringLiteral("Select a data type to clone."));
        return;
    }
    accept();
}
