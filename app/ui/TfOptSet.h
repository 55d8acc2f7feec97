#pragma once
// "QVN Options": the nine pages over the settings object. The values and their rules are
// QvOptionsModel's; this window fills its controls from the model when it opens, reads them back
// on OK and runs the model's check and apply step. The "Msg Structs" page is hosted in
// tsMStructLayout by whoever builds it; the "Reports" and "Auto Reg" pages come from the
// publishing parts, the "Fld Comp" page from the comparison part, the "Usage Ext" page from the
// editor's conformance part and the "Constants" page from the data links' part, with the editor's
// regular-expression section below its grid; the dialog binds their controls by name. Used on the
// user-interface thread.

#include "app/QvOptionsModel.h"
#include "publishing/reports/QvReportCatalogue.h"

#include "ui_fOptSet.h"

#include <QDialog>
#include <QFont>
#include <QPointer>

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QNetworkAccessManager;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimer;
class QToolButton;
class TQVNSettings;

class TfOptSet : public QDialog {
    Q_OBJECT
public:
    // settingsFile: the settings file, whose "CustReports" the dialog reads and, on OK, rewrites.
    // pages: the parts' pages, made here; the "Reports", "Auto Reg", "Fld Comp", "Usage Ext" and
    // "Constants" pages must be among them. sections: by page object name, what the parts add
    // below a page's own controls; the regular-expression section of "Constants" must be among them.
    TfOptSet(TQVNSettings& settings, const QvOptionsHost& host, const QString& settingsFile,
             const QList<std::function<QWidget*()>>& pages,
             const QList<QPair<QString, std::function<QWidget*()>>>& sections, QWidget* parent = nullptr);
    ~TfOptSet() override;

    // The program's one options dialog while one exists (the first made); the custom report
    // dialog reads its reports from it. TfMain.DirSetExecute clears it.
    static QPointer<TfOptSet>& Global();

    Ui::fOptSet ui;
    // The controls of the "Reports" page.
    struct ReportControls {
        QLineEdit *ebXSLSpec = nullptr, *ebXSLMsg = nullptr, *ebXSLComp = nullptr, *ebOther = nullptr, *leXMLSub = nullptr;
        QToolButton *sbSpec = nullptr, *sbMsg = nullptr, *sbComp = nullptr;
        QListWidget *cLBRep = nullptr, *lbCR = nullptr;
        QPushButton* sbAddCR = nullptr;
        QRadioButton *rbPeriod = nullptr, *rbUnderscore = nullptr;
        QCheckBox *ckPER7 = nullptr, *ckPXML = nullptr, *ckEEr7 = nullptr, *ckEXML = nullptr;
    } rep;
    // The controls of the "Auto Reg" page.
    struct RegistryControls {
        QLineEdit *ebHL7Tmp = nullptr, *ebLocTmp = nullptr, *ebNam = nullptr, *ebVal = nullptr;
        QToolButton *sbHL7 = nullptr, *sbLOC = nullptr;
        QRadioButton *rbHL7Reg = nullptr, *rbLocReg = nullptr;
        QListWidget* lbFrmFlds = nullptr;
        QPushButton *sbAddF = nullptr, *sbDelf = nullptr, *sbWebInit = nullptr, *sbDefInit = nullptr;
    } reg;
    // The controls of the "Fld Comp" page.
    struct CompareControls {
        QWidget* tsComp = nullptr;
        QListWidget* clComp = nullptr;
        QPushButton *sbClear = nullptr, *sbInvert = nullptr, *sbDef = nullptr;
    } cmp;
    // The controls of the "Usage Ext" page.
    struct UsageControls {
        QTableWidget* sgExtUse = nullptr;
        QPushButton* sbUseDel = nullptr;
    } use;
    // The controls of the "Constants" page and of its regular-expression section.
    struct ConstantControls {
        QTableWidget* sgConst = nullptr;
        QPushButton* sbDel = nullptr;
    } cst;
    struct RegexControls {
        QTableWidget* sgRegex = nullptr;
        QPushButton* sbDelRegex = nullptr;
    } rgx;
    QvOptionsModel Model;

    // What the main window hands over before the dialog opens.
    QStringList TableVersions;                // the codes of HL7 table "0104"
    QList<QPair<QString, int>> SpellLanguages;  // caption and language number of installed dictionaries
    QWidget* FontTarget = nullptr;            // the main window, whose font "Change QVN font" sets
    // The program's chosen font (name and size), remembered by "Change QVN font".
    QString* ChosenFontName = nullptr;
    int* ChosenFontSize = nullptr;
    // The custom reports of lbCR with their descriptors, in list order.
    QvReportList CustomReports;

    // Dialogs, replaced by tests: each answers empty (or nothing) when cancelled.
    std::function<QString(const QString& start)> AskFolder;
    std::function<QString(const QString& folder, const QString& filter)> AskFile;
    std::function<std::optional<QColor>(const QColor& start)> AskColour;
    // The font dialog; preview is its Apply (currentFontChanged).
    std::function<std::optional<QFont>(const QFont& start, const std::function<void(const QFont&)>& preview)> AskFont;
    std::function<QString()> AskPicture;  // the picture choice dialog (TfPictSel)
    // "Add New/Edit Custom Report...": the custom report dialog over Global(); set by the main
    // window, which owns the report choice list it updates.
    std::function<void()> EditCustomReports;

    // Seconds the registry page waits for a page before "Unable to connect with registry".
    int ConnectLimit = 15;
    int TickCounter = 0;

    // Fills the controls once; showing the dialog calls it.
    void FormActivate();
    // After the custom report dialog's OK: its reports replace lbCR.
    void TakeCustomReports(const QvReportList& reports);

    // ---- handlers, also driven by the tests ----
    void bbOKClick();
    void ebColorClick();
    void seMRUChange(int value);
    void sbConfClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void sbSpecClick();
    void sbMsgClick();
    void sbCompClick();
    void cbTblDTClick();
    void cbAutoCUsageClick();
    void cbAskCupdateClick();
    void ckPER7Click();
    void ckEEr7Click();
    void sbFontClick();
    void chkFdefClick();
    void fdApply(const QFont& font);
    void ebOtherChange(const QString& text);
    void leXMLSubChange(const QString& text);
    void sbAddCRClick();
    void tsCompShow();
    void sbClearClick();
    void sbInvertClick();
    void sbDefClick();
    void sbUseDelClick();
    void sbHL7Click();
    void sbLOCClick();
    void rgHL7LOCClick(bool toLocal);
    void lbFrmFldsClick();
    void ebNamChange(const QString& text);
    void ebValChange(const QString& text);
    void sbAddFClick();
    void sbDelfClick();
    void sbWebInitClick();
    void sbDefInitClick();
    void Timer1Timer();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void VerCBChange(int index);
    void AddRESLClick();
    void sbDelRESLClick();
    void sbRELupClick();
    void sbRELDwnClick();
    void sgConstEnter(QTableWidget* grid);
    void sbDelClick();
    void sbDelRegexClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Puts each page among the dialog's own in the order of the dialog's pages.
    void addPages(const QList<std::function<QWidget*()>>& pages);
    // Puts each section at the foot of its page.
    void addSections(const QList<QPair<QString, std::function<QWidget*()>>>& sections);
    void bindPageControls();
    // A control of a contributed page by its name; a missing one is our own bug.
    template <typename Control>
    Control* pageControl(const char* name) const;
    void connectHandlers();
    void fillControls();
    void readControls();
    void showColour();
    void showFont();
    void fillCompare();
    void fillRegistryList();
    void showVersionLibraries();
    void storeVersionLibraries();
    void moveSelected(QListWidget* list, int step);
    QString browseFile(const QString& folder, const QString& filter);
    QString askFolder(const QString& start);
    void chooseFolder(QString& choice, QLineEdit* box);
    void chooseStylesheet(QLineEdit* box, const QString& subFolder);
    void chooseTemplate(QLineEdit* box);
    QString libraryFolder() const;

    TQVNSettings& settings_;
    QvOptionsHost host_;
    QString settingsFile_;
    bool filled_ = false;
    bool editingRegistry_ = false;  // the registry boxes are being filled, not edited
    QTimer* timer_ = nullptr;
    QNetworkAccessManager* network_ = nullptr;
};
