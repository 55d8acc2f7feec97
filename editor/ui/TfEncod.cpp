/*
 * Edits a working copy (QvEncodingList) of the header's EncodeList and writes it back only on a
 * successful OK. The list widget mirrors that copy: takeChecks copies the check boxes into it
 * before each change, and fill redraws the widget afterwards. Each show starts again from the
 * header's current text, discarding edits from an earlier run that was cancelled.
 */
#include "editor/ui/TfEncod.h"

#include "model/element/TMsgStats.h"
#include "platform/widgets/QvFormFont.h"

TfEncod::TfEncod(TMsgStats& header, QWidget* parent) : QDialog(parent), header_(header), list_(header.EncodeList) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    connect(ui.sbAdd, &QPushButton::clicked, this, &TfEncod::sbAddClick);
    connect(ui.bbOK, &QPushButton::clicked, this, &TfEncod::bbOKClick);
    connect(ui.bbCan, &QPushButton::clicked, this, &QDialog::reject);
}

void TfEncod::showEvent(QShowEvent* event) {
    list_ = QvEncodingList(header_.EncodeList);
    fill();
    QDialog::showEvent(event);
}

void TfEncod::fill() {
    ui.clbEnc->clear();
    for (const QvEncodingList::Entry& entry : list_.entries()) {
        auto* item = new QListWidgetItem(entry.name, ui.clbEnc);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
    }
}

void TfEncod::takeChecks() {
    for (int i = 0; i < ui.clbEnc->count(); ++i)
        list_.setChecked(i, ui.clbEnc->item(i)->checkState() == Qt::Checked);
}

void TfEncod::sbAddClick() {
    // Check states are taken first, so boxes ticked before Add survive the redraw.
    takeChecks();
    list_.add(ui.eOth->text());
    fill();
}

void TfEncod::bbOKClick() {
    takeChecks();
    QString encodings;
    // accept builds the encodings text and may refuse. The list is redrawn either way; on refusal
    // the dialog stays open and the header is left unchanged.
    const bool accepted = list_.accept(encodings);
    fill();
    if (!accepted)
        return;
    header_.EncodeList = encodings;
    caption_ = QvEncodingList::buttonCaption(encodings);
    accept();
}
