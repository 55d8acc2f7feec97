#pragma once
// "QVN Data type View": browses a data type library read-only. Its types (deleted ones too) are
// listed sorted; choosing one shows it as a tree, a root row for the type over its component
// rows, and a click on a row shows the row's attributes.

#include "ui_fDTVu.h"

#include "model/element/UsageList.h"
#include "model/library/LibraryRecords.h"
#include "platform/QvTree.h"

#include <QDialog>

#include <functional>
#include <memory>

class QvTreeViewBinder;

class TfDTVu : public QDialog {
    Q_OBJECT
public:
    explicit TfDTVu(QWidget* parent = nullptr);
    ~TfDTVu() override;

    // The library listed when the window shows (the caller's setting DatatypeFile).
    void setLibraryPath(const QString& path) { path_ = path; }
    const QString& libraryPath() const { return path_; }

    // "Change DT File"'s open dialog (filter): the chosen file, empty when cancelled.
    std::function<QString(const QString& filter)> askFile;
    // A double-click on the table field: the table window on that id.
    std::function<void(const QString& tableId)> showTable;

    const QvTree& tree() const { return tree_; }
    Ui::fDTVu ui;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void listTypes();
    void sbChangeClick();
    void showType(const QString& dataType);
    void showRow(QvTreeNode* node);
    void clearFields();
    const TDataTypes* record(const QString& dataType) const;

    QString path_;
    QvNamedObjects<TDataTypes> types_;
    QvTree tree_;
    std::unique_ptr<QvTreeViewBinder> binder_;
    QvUsageList usages_;
};
