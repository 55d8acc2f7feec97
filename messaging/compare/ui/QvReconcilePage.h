#pragma once
// The Reconcile page (tsReconcile) of the main window: the attribute check list, the method, the
// switches and, for a batch, the list of profiles. It reads its widgets into the parameters of a
// run; the main window runs it (QvComparisonMode) and closes the page.

#include "messaging/compare/ProfileReconciliation.h"
#include "ui_fReconcile.h"

#include <QWidget>

#include <functional>

class QvReconcilePage : public QWidget {
    Q_OBJECT
public:
    explicit QvReconcilePage(QWidget* parent = nullptr);

    Ui::fReconcile ui;
    // "Reconcile" and "&Close": the main window's parts of the handlers.
    std::function<void()> Run;
    std::function<void()> Close;
    // The open dialog with several files allowed: the chosen paths, none when cancelled.
    std::function<QStringList()> ChooseProfiles;

    // What the page shows when it opens.
    struct Opening {
        bool batch = false;
        QStringList settingsAttributes;  // FieldCompareParams, keys with their "f"
        QString profileFile;             // the open profile's file name
        QString comparisonFile;          // single: the comparison profile's file name; empty without
        bool comparisonHasTables = false;
    };
    void OpenReconcileTab(const Opening& opening);
    // Fills the check list: the settings' keys checked, the other default keys unchecked, sorted.
    static void FillReconcileAttributes(QListWidget* checkList, const QStringList& settingsAttributes);
    void sbDefClick();
    void sbRecTreeClearClick();
    void sbInvertClick();
    void sbAddRecProfClick();
    void sbDelRecProfClick();

    bool isBatch() const { return !ui.pnlBtchRecon->isHidden(); }
    QStringList checkedAttributes() const;
    // 0 unconditional, 1 only valued (the default), 2 only where not valued.
    int method() const;
    // The page's part of the run's options (attributes, method, report only, adding).
    QvReconcileOptions options() const;
    QList<QvBatchEntry> entries() const;
};
