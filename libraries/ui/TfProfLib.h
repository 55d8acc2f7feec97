#pragma once
// "QVN Profile Seg Lib": saves every segment of the open profile as a new segment library, with an
// HL7 version of table 0104 and the data type library link of the first active library.

#include "platform/QvCompoundFile.h"

#include "ui_fProfLib.h"

#include <QDialog>

#include <functional>
#include <memory>

class QvTree;
class TDTFileID;

class TfProfLib : public QDialog {
    Q_OBJECT
public:
    // tree: the open profile's; tables: the master table storage; active: the active library list.
    TfProfLib(const QvTree& tree, const QvStorageRef& tables, const QStringList& active, const QString& libraryFolder,
              QWidget* parent = nullptr);
    ~TfProfLib() override;

    // The save dialog sd (start folder in, chosen path out, empty when cancelled); tests replace it.
    std::function<QString(const QString& folder)> SaveDialog;
    const TDTFileID& libraryLink() const { return *LibraryLink; }

    Ui::fProfLib ui;

    void sbFileClick();

private:
    const QvTree& tree_;
    QString libraryFolder_;
    std::unique_ptr<TDTFileID> LibraryLink;
};
