#pragma once
// The comparison's share of the main window: the "&Compare" menu, "Comparison Node Differences" in
// the tree's pop-up, the comparison's status panels and the Reconcile page, over the comparison
// mode. It offers QvComparisonService to the other parts; the window asks it to colour the editors
// of the element and the header choices it shows. Comparison ends when the document view is reset.

#include "profileview/ui/QvElementEditorPanel.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <memory>

class QAbstractButton;
class QLineEdit;
class QMenu;
class QWidget;
class QvComparisonMode;
class QvMainFrame;
class QvMasterTables;
class QvProfileDocument;
class QvTreeNode;
class TQVNSettings;
struct QvComparisonService;

// The window's header editors the comparison colours: each box with its name ("ebSpecname" ...
// "ebSver"), and the query message box.
struct QvHeaderEditors {
    QList<QPair<QLineEdit*, QString>> boxes;
    QAbstractButton* ckQryMsg = nullptr;
};

class QvComparePart : public QObject {
    Q_OBJECT
public:
    // The editors are the window's; they outlive the part.
    QvComparePart(QvMainFrame& frame, QvProfileDocument& document, TQVNSettings& settings, QvMasterTables& masterTables,
                  const QvElementEditorWidgets& elementEditors, const QvHeaderEditors& headerEditors,
                  QObject* parent = nullptr);
    ~QvComparePart() override;

    QvComparisonMode& mode() const { return *mode_; }
    QMenu* menu() const { return menu_; }
    // The Reconcile page (tsReconcile).
    QWidget* page() const;
    bool comparisonOn() const;
    // Colours the element editors by the element's differences from its pair.
    void CompareNodeAttributes(QvTreeNode* node);
    // A header choice (rgConf, rgRole, ckPRule, ckQryMsg) coloured when it differs, in comparison mode.
    void colourHeaderChoice(QWidget* control, bool different);
    // The options dialog's "Fld Comp" page (tsComp): the attributes a comparison compares, whose
    // list and buttons the dialog binds by name.
    static QWidget* makeOptionsPage();

private:
    void hookMode();
    void placeActions();
    void offerAccess();
    QString profileFolder() const;
    void checkDatatypes(QStringList& report);
    void installTableLibrary(const QString& path);

    QvMainFrame& frame_;
    QvProfileDocument& document_;
    TQVNSettings& settings_;
    QvMasterTables& masterTables_;
    QvComparisonMode* mode_ = nullptr;
    QMenu* menu_ = nullptr;
    std::unique_ptr<QvComparisonService> access_;
};
