#pragma once
// The comparison mode of the main window: the comparison profile (tvComp) loaded and paired, the
// six status panels, the colouring of the element and header editors, the hover display, the
// difference list, the coded elements window and the Reconcile page with its runs. The rules are
// the comparison core's (QvComparisonPanels, ProfileReconciliation); this object only paints and
// routes. Its part hands in the window's editors and the frame, which hosts the page, the panels and
// the report; the window calls CompareNodeAttributes when it shows an element.

#include "messaging/compare/QvComparisonPanels.h"
#include "messaging/compare/QvComparisonProfile.h"
#include "model/element/TMsgStats.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <array>
#include <functional>

class QAbstractButton;
class QAction;
class QLabel;
class QLineEdit;
class QWidget;
class QvMainFrame;
class QvReconcilePage;

class QvComparisonMode : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        // The element editors by attribute number (0 to 12).
        std::array<QWidget*, kCompareEditorCount> elementEditors{};
        // Every editor with a hover display and the attribute number it shows.
        QList<QPair<QWidget*, int>> hoverEditors;
        // Editors whose entering shows their attribute (cbET, cbOT, cbDT) and its number, and the
        // check boxes (among the hover editors) whose click shows it too (ckRep, ckUse).
        QList<QPair<QWidget*, int>> enterEditors;
        QList<QWidget*> clickEditors;
        // The header editors by name ("ebSpecname" ... "ebSver").
        QList<QPair<QLineEdit*, QString>> headerEditors;
        // The "Query Message" box, whose hover shows the comparison's query status.
        QAbstractButton* ckQryMsg = nullptr;
    };

    // The Reconcile page (tsReconcile) is added to the frame, hidden.
    QvComparisonMode(QvMainFrame& frame, Widgets widgets, QvProfileDocument& open, TQVNSettings& settings,
                     QvProfileLibraries& libraries, QObject* parent = nullptr);
    ~QvComparisonMode() override;

    // The menu items, made here: "&Select Comparison Spec", "Comparison &On", "&Auto Compare",
    // "Reconcile Profile", "Reconcile Profile Batch", "Comparison Node Differences", "Code/ID Search".
    QAction* GetCompSpec = nullptr;
    QAction* pmCompOn = nullptr;
    QAction* pmAutoComp = nullptr;
    QAction* muRec = nullptr;
    QAction* mubtchRecon = nullptr;
    QAction* muCNDiff = nullptr;
    QAction* muCodes = nullptr;
    QvReconcilePage* page() const { return page_; }
    QWidget* tab() const { return tab_; }

    // What the part supplies: the selected node of tvMsg; the open dialog (one file, or several);
    // the data type check of the open tree, adding its lines to report; the installation of the
    // constrained table library of the profile at path.
    std::function<QvTreeNode*()> SelectedNode;
    std::function<QString()> ChooseProfile;
    std::function<QStringList()> ChooseProfiles;
    std::function<void(QStringList& report)> CheckDatatypes;
    std::function<void(const QString& path)> InstallTableLibrary;
    // Passed to each batch rewrite: a seam for tests.
    std::function<void(int entry, int node)> BeforeNodeWrite;

    bool comparisonOn() const { return on_; }
    bool autoCompare() const { return auto_; }
    QvComparisonProfile& comparison() { return comparison_; }
    QStringList& attributeList() { return attributes_; }
    QColor highlightColour() const;
    // Panel i (0 to 5) of the comparison mode.
    QLabel* panel(int i) const { return panels_.at(std::size_t(i)); }

    bool LoadComparisonSpec(const QString& path, bool silent);
    void GetCompSpecExecute();
    void SetComparisonMode(bool on, bool reconciling, bool keepPage);
    void pmCompOnClick();
    void pmAutoCompClick();
    void CompareNodeAttributes(QvTreeNode* node);
    void ShowElementDifference(int attributeNo, QvTreeNode* node);
    void ShowHeaderDifference(QWidget* editor, bool same, const QString& comparisonValue);
    // The header editor's hover and change handlers: its text against the comparison header.
    void headerEditorCompare(QLineEdit* editor, const QString& name);
    // A header choice (rgConf, rgRole, ckPRule, ckQryMsg) in comparison mode: its font in the
    // highlight colour when the comparison header differs, else in the window text colour.
    void colourHeaderChoice(QWidget* control, bool different);
    // ckQryMsg's hover: the box against the comparison header's query status.
    void queryBoxCompare();
    void resetColours();
    void muCNDiffClick();
    void muCodesClick();
    void OpenReconcileTab(bool batch);
    void sbDoRecClick();
    void bbCloseClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeActions();
    void makePage();
    void makePanels();
    void endComparison(bool keepPage);
    void showPanels(const QvDifferencePanels& panels);
    void setVerdict(const QString& text, bool raised);
    void colourEditor(QWidget* editor, bool different);
    QStringList settingsAttributes() const;
    void hoverEditor(QWidget* editor);
    void watch(QObject* editor);

    QvMainFrame& frame_;
    Widgets w_;
    QvProfileDocument& open_;
    TQVNSettings& settings_;
    QvProfileLibraries& libraries_;
    QvComparisonProfile comparison_;
    QStringList attributes_;
    bool on_ = false;
    bool auto_ = false;
    bool reconciling_ = false;
    std::array<QLabel*, 6> panels_{};
    QHash<QWidget*, int> hoverNumbers_;
    QHash<QObject*, QString> headerNames_;
    QSet<QObject*> enterEditors_;
    QList<QPointer<QObject>> filtered_;
    QList<QPointer<QWidget>> coloured_;
    QPointer<QWidget> tab_;  // the frame's page control holds it
    QvReconcilePage* page_ = nullptr;
    QvTree workTree_;  // tvGNorm: a data type change builds its components here
};
