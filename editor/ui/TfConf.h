#pragma once
// "QVN Conformance Parameters": the acknowledgement choices, use case, query settings,
// associated profiles and registered OID of the current profile header, with the profile's
// conformance signatures. OK writes the header; Cancel leaves it unchanged.

#include "ui_fConf.h"

#include <QDialog>

#include <functional>

class QTableWidget;
class TMsgStats;
class TQVNSettings;

class TfConf : public QDialog {
    Q_OBJECT
public:
    TfConf(TMsgStats& header, TQVNSettings* settings, QWidget* parent = nullptr);
    // Runs the nested dialogs (exec unless a test replaces it) and the open dialog.
    std::function<int(QDialog*)> ExecDialog;
    std::function<QString(const QString& folder, const QString& filter)> OpenFile;

    Ui::fConf ui;

    void FormActivate();
    void sgActDblClick(QTableWidget* grid, int row, int column);
    void vleamEditButtonClick();
    void bbOKClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TMsgStats& header_;
    TQVNSettings* settings_;
    QString assocFile_;
    bool restoring_ = false;
    QList<QTableWidget*> useCaseGrids() const;
    void cbAccChange();
    void sbAssQClick();
    void resetFirstAssociation();
    void appendAssociation(const QString& oid, const QString& file);
    void vleamStringsChange(int row);
    void showAssociationHint();
};
