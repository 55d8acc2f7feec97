#include "libraries/ui/QvLibrariesPart.h"

#include "libraries/ui/QvDataTypeCommands.h"
#include "libraries/ui/QvSegmentLibraryCommands.h"
#include "libraries/ui/QvTableCommands.h"

#include "platform/QvPrompter.h"
#include "platform/widgets/QvMainFrame.h"

#include "ui_fDTImportPage.h"
#include "ui_fSegImportPage.h"
#include "ui_fTableConstraintPage.h"
#include "ui_fTableFilePage.h"
#include "ui_fTableImportPage.h"

#include <QWidget>

namespace {

// A page made from its form; the frame's page control takes it over.
template <typename Form>
QWidget* makePage() {
    auto* page = new QWidget;
    Form form;
    form.setupUi(page);
    return page;
}

}  // namespace

QvLibrariesPart::QvLibrariesPart(QvMainFrame& frame, QObject* parent) : QObject(parent), frame_(frame) {
    segmentImport_ = makePage<Ui::fSegImportPage>();
    datatypeImport_ = makePage<Ui::fDTImportPage>();
    tableFile_ = makePage<Ui::fTableFilePage>();
    tableImport_ = makePage<Ui::fTableImportPage>();
    tableConstraint_ = makePage<Ui::fTableConstraintPage>();
    for (QWidget* page : {segmentImport_, datatypeImport_, tableFile_, tableImport_})
        frame.addPage(page, page->windowTitle(), false);
    frame.addPage(tableConstraint_, tableConstraint_->windowTitle(), false, [this] { return mayLeaveTableConstraint(); });
    frame.offer(&tableHooks_);
}

void QvLibrariesPart::makeTableCommands(const QvTableCommandsContext& context) {
    tableCommands_ = new QvTableCommands(frame_, tableHooks_, context, this);
}

bool QvLibrariesPart::mayLeaveTableConstraint() {
    return frame_.prompter().askYesNo(QStringLiteral("Abandon changes from this table constraint session?"));
}

QvSegmentLibraryCommands* QvLibrariesPart::addSegmentLibraryCommands(const QvSegmentLibraryContext& context) {
    return new QvSegmentLibraryCommands(frame_, context, this);
}

QvDataTypeCommands* QvLibrariesPart::addDataTypeCommands(const QvDataTypeContext& context) {
    return new QvDataTypeCommands(frame_, context, this);
}
