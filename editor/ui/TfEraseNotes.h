#pragma once
// "QVN Erase Notes": the note kinds and attributes to clear on every element of the profile (and
// the header's notes of those kinds), after a confirmation. Lives for one modal run.

#include "ui_fEraseNotes.h"

#include <QDialog>

class QvTree;
class TMsgStats;

class TfEraseNotes : public QDialog {
    Q_OBJECT
public:
    TfEraseNotes(QvTree* tree, TMsgStats* header, QWidget* parent = nullptr);
    // The "Review" entry is checked (the findings window offers its review note button again).
    bool reviewChecked() const;
    void sbEraseClick();

    Ui::fEraseNotes ui;

private:
    bool checked(const QListWidget* list, int row) const;
    QvTree* tree_;
    TMsgStats* header_;
};
