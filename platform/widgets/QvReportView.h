#pragma once
// The report page as other parts see it: the editor they write their results into, the page to
// show them on, and the page's menu, which joins the menu bar while the page is current (other
// parts add their commands on the report editor there). The reports part offers it through the
// frame's registry.

class QMenu;
class QTextEdit;
class QWidget;

struct QvReportView {
    QWidget* page = nullptr;
    QTextEdit* editor = nullptr;
    QMenu* menu = nullptr;
};
