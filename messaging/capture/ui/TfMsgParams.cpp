/*
 * Builds the characteristics dialog in code as a read-only grid of kRows rows and two columns,
 * with no headers and single whole-row selection, then fills it from name/value pairs. setRows
 * rewrites every row on each call, so pairs beyond the grid are dropped and rows beyond the pairs
 * are blanked.
 */
#include "messaging/capture/ui/TfMsgParams.h"

#include "platform/widgets/QvFormFont.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The number of grid rows; setRows writes exactly this many, whatever the length of its input.
constexpr int kRows = 19;
}

TfMsgParams::TfMsgParams(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fMsgParams"));
    setWindowTitle(QStringLiteral("QVN Captured Message Characteristics"));
    sgMC = new QTableWidget(kRows, 2, this);
    sgMC->setObjectName(QStringLiteral("sgMC"));
    sgMC->horizontalHeader()->hide();
    sgMC->verticalHeader()->hide();
    sgMC->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgMC->setSelectionMode(QAbstractItemView::SingleSelection);
    sgMC->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgMC->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    sgMC->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sgMC);
    layout->addWidget(buttons);
    resize(460, 520);
    QvFormFont::apply(this);
}

// With 3 pairs, rows 0 to 2 get them and rows 3 to 18 get empty items, which clears anything an
// earlier call left there; a 20th pair would not be shown.
void TfMsgParams::setRows(const QList<QPair<QString, QString>>& rows) {
    for (int row = 0; row < kRows; ++row) {
        const bool known = row < rows.size();
        sgMC->setItem(row, 0, new QTableWidgetItem(known ? rows.at(row).first : QString()));
        sgMC->setItem(row, 1, new QTableWidgetItem(known ? rows.at(row).second : QString()));
    }
}
