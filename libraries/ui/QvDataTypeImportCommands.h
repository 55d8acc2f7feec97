#pragma once
// The "DT Import" page and, in "Maint" > "Datatypes", "Import DT File", "Create Data Type Profile"
// and "Save Profile as Data Type File": data type definitions of a database become the profile
// tree "XUS", a library becomes the profile tree "DTLib", and either tree is saved as a data type
// library. The import and the saves are QvDataTypeImport's; this class collects the page's state.
// Made by the libraries' part.
//
// Used on the user-interface thread.

#include "libraries/ui/QvFieldLinkPanel.h"

#include <QObject>
#include <QString>

class QAction;
class QvDTImportPage;
class QvDataSet;
class QvMainFrame;
struct QvImportContext;
class QvProfileDocument;
class TQVNSettings;
struct QvActiveLibraries;

class QvDataTypeImportCommands : public QObject {
    Q_OBJECT
public:
    // page: the part's page, which outlives the commands.
    QvDataTypeImportCommands(QvMainFrame& frame, const QvImportContext& context, QvImportSource& source,
                             QvDTImportPage& page, QObject* parent = nullptr);
    ~QvDataTypeImportCommands() override;

    QvFieldLinkPanel& panel() { return panel_; }
    QAction* muImpDT = nullptr;        // "Import DT File"
    QAction* muCreateDTProf = nullptr;  // "Create Data Type Profile"
    QAction* muSaveDTProf = nullptr;    // "Save Profile as Data Type File"

    void muImpDTClick();
    void cbDBDTChange(const QString& alias);
    void cbTBDTClick(const QString& table);
    void cbSPDTClick(const QString& procedure);
    void sbImpDTClick();
    void sbSaveDTClick();
    void BitBtn1Click();
    void muCreateDTProfClick();
    void muSaveDTProfClick();

private:
    void makeActions();
    void addEdits();
    bool importInto(const QvDataSet& dataSet);
    void showHeader();
    // The save of Save DT File; proposed names the file the dialog offers (empty: none).
    void saveDataTypeFile(const QString& proposed);

    QvMainFrame& frame_;
    QvProfileDocument& document_;
    TQVNSettings& settings_;
    QvActiveLibraries& libraries_;
    QvImportSource& source_;
    QvDTImportPage& page_;
    QvFieldLinkPanel panel_;
    QvImportPageSteps steps_;
};
