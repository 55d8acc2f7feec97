#pragma once
// "QVN Diagram Vocabulary - <kind>": one vocabulary's entries as a name/value list that stays on
// top. A press on a row starts a drag of the entry once the mouse has moved 50 pixels; the canvas
// and the text editor take it. The Local kind's list is editable and has an "Add" row.

#include "ui_fVocab.h"

#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>

class TfVocab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDragDistance = 50;

    TfVocab(int kind, const QString& title, const QStringList& entries, bool editable, QWidget* parent = nullptr);

    int kind() const { return kind_; }
    // The entries as name=value lines, in list order.
    QStringList entries() const;
    // The current row's key and value; none without one.
    std::optional<std::pair<QString, QString>> currentEntry() const;
    // "Add": name + "=" joins the list and the field is cleared.
    void btnAddClick();

    std::function<void(TfVocab*)> onActivated;
    std::function<void(TfVocab*)> onClosed;

    Ui::fVocab ui;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void addRow(const QString& key, const QString& value);
    void startDrag();

    int kind_;
    std::optional<QPoint> pressAt_;
};
