#pragma once
// "QVN Filter Values Repository": the repository's entries that offend the checked filter
// attributes, listed with check boxes; the checked ones can be removed from the repository (their
// index entries go with them, as the repository model keeps its index).
//
// A tool window over the main window's repository; made on first use and freed when closed
// (the main window holds it by QPointer).

#include "engine/profile/QvValueIndex.h"

#include "ui_fMVRFilt.h"

#include <QDialog>

#include <vector>

class QvValueRepository;

class TfMVRFilt : public QDialog {
    Q_OBJECT
public:
    explicit TfMVRFilt(QvValueRepository& repository, QWidget* parent = nullptr);
    ~TfMVRFilt() override;

    Ui::fMVRFilt ui;

    // The filter set of the checked attributes.
    quint32 FilterBits() const { return bits_; }

    void clbFiltClick(QListWidgetItem* item);
    void sbFiltClick();
    void sbInvClick();
    void sbRemClick();
    void clbElementsDblClick(QListWidgetItem* item);

private:
    QvValueRepository& repository_;
    quint32 bits_ = 0;
    std::vector<QvNodeRef> hits_;  // the node of each "Filtered Elements" entry
};
