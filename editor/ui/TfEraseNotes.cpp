/*
 * Offers two check lists, note kinds and attributes, and on a confirmed Erase hands the ticked
 * items to QvEraseNotes, which clears them across the tree and the header. Items are read by row
 * position, so the order of the two string lists built in the constructor must match the row
 * indices used in sbEraseClick and reviewChecked.
 */
#include "editor/ui/TfEraseNotes.h"

#include "model/element/QvEraseNotes.h"
#include "platform/QvPrompter.h"

TfEraseNotes::TfEraseNotes(QvTree* tree, TMsgStats* header, QWidget* parent)
    : QDialog(parent), tree_(tree), header_(header) {
    ui.setupUi(this);
    const QStringList notes{"Implementation", "HL7/Local Element Definition", "Usage Predicate", "Review",
                            "Internal Review"};
    const QStringList atts{"Reference", "Example Value", "Regex"};
    for (auto [list, texts] : {std::pair{ui.clbNotes, notes}, std::pair{ui.clbAtts, atts}})
        for (const QString& text : texts) {
            auto* item = new QListWidgetItem(text, list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    connect(ui.sbErase, &QPushButton::clicked, this, &TfEraseNotes::sbEraseClick);
}

bool TfEraseNotes::checked(const QListWidget* list, int row) const {
    // The row must lie within the list.
    return list->item(row)->checkState() == Qt::Checked;
}

// Row 3 of the notes list is "Review".
bool TfEraseNotes::reviewChecked() const { return checked(ui.clbNotes, 3); }

void TfEraseNotes::sbEraseClick() {
    // Answering No leaves the dialog open with its boxes still ticked.
    if (!QvPrompter::current().askYesNo(
            QStringLiteral("This will erase all of the selected notes types from the profile\r Continue?")))
        return;
    QvEraseNotes erase;
    erase.implementation = checked(ui.clbNotes, 0);
    erase.localDefinition = checked(ui.clbNotes, 1);
    erase.predicate = checked(ui.clbNotes, 2);
    erase.review = checked(ui.clbNotes, 3);
    erase.internalReview = checked(ui.clbNotes, 4);
    erase.reference = checked(ui.clbAtts, 0);
    erase.example = checked(ui.clbAtts, 1);
    erase.regex = checked(ui.clbAtts, 2);
    // Without a tree nothing is erased, yet the dialog still accepts.
    if (tree_)
        erase.run(*tree_, header_);
    accept();
}
