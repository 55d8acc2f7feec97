#pragma once
// The reports' share of the main window: the page "Display/Reports" with its tool bar and its menu
// "&Reports" (joining the menu bar while the page is current), the report tab's commands over
// them, the report view other parts write their results into (offered through the frame), and the
// options dialog's "Reports" page.

#include "platform/widgets/QvReportView.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class QDialog;
class QvMainFrame;
class QvProfileDocument;
class QvRegistryButton;
class QvReportTab;
class TQVNSettings;
struct QvReportEntry;
struct QvReportSources;

namespace Ui {
class fReportPage;
}

class QvReportsPart : public QObject {
    Q_OBJECT
public:
    // settingsFile: the settings file, whose "CustReports" hold the custom reports. Reports run on
    // the document's profile tree and headers.
    QvReportsPart(QvMainFrame& frame, QvProfileDocument& document, TQVNSettings& settings, const QString& settingsFile,
                  QObject* parent = nullptr);
    ~QvReportsPart() override;

    // The options dialog's "Reports" page, which the part contributes through the frame.
    static QWidget* makeOptionsPage();

    // The report box filled again from the catalogue, after the options dialog changed the lists.
    void reloadReports();
    // The options dialog's "Add New/Edit Custom Report...": the custom report dialog over custom
    // with row selected, run by exec. On OK the deleted reports leave the report box and custom
    // takes the dialog's reports; true then.
    bool editCustomReports(QList<QvReportEntry>& custom, int row, QWidget* parent,
                           const std::function<int(QDialog*)>& exec);

    QWidget* page() const { return view_.page; }
    QvReportTab& tab() const { return *tab_; }
    QvRegistryButton& registry() const { return *registry_; }
    const QvReportView& view() const { return view_; }

private:
    // The browser's blank page, a registered temporary file in the projects folder.
    void makeBlankPage();
    void makeMenu();
    QvReportSources reportSources() const;

    QvProfileDocument& document_;
    TQVNSettings& settings_;
    std::unique_ptr<Ui::fReportPage> form_;
    QvReportTab* tab_ = nullptr;
    QvRegistryButton* registry_ = nullptr;
    QvReportView view_;
};
