#pragma once
// "QVN Msg Stucture Select": picks a message structure of the current structure store; the
// opener reads Structure, MsgType, Event, Description and Version on OK.

#include "engine/profile/TMStruct.h"
#include "ui_fStSel.h"

#include <QDialog>

class TQVNSettings;

class TfStSel : public QDialog {
    Q_OBJECT
public:
    // storeLines: the store as TQVNSettings::LoadMsgStructures read it (which also set the
    // settings' ActiveSegmentLibs); tables: the master table working copy, tableFile its name.
    TfStSel(TQVNSettings* settings, const QStringList& storeLines, QvStorageRef tables, const QString& tableFile,
            QWidget* parent = nullptr);

    QString Structure;
    QString MsgType;
    QString Event;
    QString Description;
    QString Version;

    Ui::fStSel ui;

    // The window's width while nothing is hovered.
    static constexpr int kNarrowWidth = 295;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TQVNSettings* settings_;
    QStringList lines_;
    QvStorageRef tables_;
    QString tableFile_;

    bool structOnly() const { return ui.rbStructOnly->isChecked(); }
    void buildTree();
    void rgSOClick();
    void tvStSelHover(QTreeWidgetItem* item);
    void hideHover();
    void bbOKClick();
};
