#pragma once
// "QVN HL7 Table" as the modeless lookup: codes of the master table storage go into the profile
// element selected in the main window. One instance, kept by the libraries part; it is deleted
// when it closes.

#include "libraries/ui/QvTableLookupSource.h"
#include "libraries/ui/QvTableWindow.h"

#include <functional>

class TfTableLk : public QvTableWindow {
    Q_OBJECT
public:
    // The caption is set once, here.
    TfTableLk(QvTableLookupSource source, QWidget* parent = nullptr);

    // Select on a code row: the code, its description and the table id. The receiver decides
    // whether the selected element can take it.
    std::function<void(const QString& code, const QString& description, const QString& tableId)> selected;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void bbSelectClick() override;
    void tableLoaded(const THL7Table& table) override;

private:
    // Every activation: the storage again, and the table of the current id, or the empty index.
    void activate();

    QvTableLookupSource source_;
};
