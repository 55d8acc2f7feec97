/*
 * Builds the libraries' five pages and registers them with the main frame when the part is made,
 * then builds each group of commands later, when the program calls the matching make or add method
 * with its context. The pages come first, so every command made afterwards can be handed the page
 * it drives. The table value hooks and table library items are offered to the frame from the
 * constructor, and makeTableCommands fills in the items' compile message switch. The commands get
 * this part as their QObject parent, and the import source, held by a unique pointer, is shared by
 * the three import command sets.
 */
#include "libraries/ui/QvLibrariesPart.h"

#include "libraries/ui/QvLibrarySetCommands.h"
#include "libraries/ui/QvDataTypeCommands.h"
#include "libraries/ui/QvDataTypeImportCommands.h"
#include "libraries/ui/QvDTImportPage.h"
#include "libraries/ui/QvSegImportCommands.h"
#include "libraries/ui/QvSegImportPage.h"
#include "libraries/ui/QvSegmentLibraryCommands.h"
#include "libraries/ui/QvTableCommands.h"
#include "libraries/ui/QvTableConstraintCommands.h"
#include "libraries/ui/QvTableFileCommands.h"
#include "libraries/ui/QvTableImportCommands.h"

#include "engine/validation/TQVNDB.h"
#include "libraries/QvImportSource.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvMainFrame.h"

#include <QWidget>

QvLibrariesPart::QvLibrariesPart(QvMainFrame& frame, QObject* parent) : QObject(parent), frame_(frame) {
    segmentImport_ = new QvSegImportPage;
    datatypeImport_ = new QvDTImportPage;
    tableFile_ = new QvTableFilePage;
    tableImport_ = new QvTableImportPage;
    tableConstraint_ = new QvTableConstraintPage;
    // Each of these four pages is registered under its own window title and gets no leave check.
    for (QWidget* page : std::initializer_list<QWidget*>{segmentImport_, datatypeImport_, tableFile_, tableImport_})
        frame.addPage(page, page->windowTitle(), false);
    // Only the table constraint page gets a leave check; a false result from
    // mayLeaveTableConstraint keeps the page.
    frame.addPage(tableConstraint_, tableConstraint_->windowTitle(), false, [this] { return mayLeaveTableConstraint(); });
    // Both are offered here, before any commands exist, and both are members, so their addresses
    // stay the same for the part's life.
    frame.offer(&tableHooks_);
    frame.offer(&tableLibraryItems_);
}

QvLibrariesPart::~QvLibrariesPart() = default;

QWidget* QvLibrariesPart::segmentImportPage() const { return segmentImport_; }

QWidget* QvLibrariesPart::datatypeImportPage() const { return datatypeImport_; }

QWidget* QvLibrariesPart::tableFilePage() const { return tableFile_; }

QWidget* QvLibrariesPart::tableImportPage() const { return tableImport_; }

QWidget* QvLibrariesPart::tableConstraintPage() const { return tableConstraint_; }

void QvLibrariesPart::makeTableCommands(const QvTableCommandsContext& context) {
    tableCommands_ = new QvTableCommands(frame_, tableHooks_, context, this);
    constraintCommands_ = new QvTableConstraintCommands(frame_, context, *tableConstraint_, this);
    tableFileCommands_ = new QvTableFileCommands(frame_, context, *tableFile_, this);
    // Set only here, once constraintCommands_ exists, so the lambda never forwards to a null
    // pointer.
    tableLibraryItems_.SetCompileMessageEnabled = [this](bool enabled) {
        constraintCommands_->SetCompileMessageEnabled(enabled);
    };
}

// When the constraint commands are closing the page themselves, it may go without a question.
// Otherwise No keeps the page, and Yes abandons the session and lets it go. Before
// makeTableCommands has run, constraintCommands_ is null: the question is still asked, but there
// is nothing to abandon.
bool QvLibrariesPart::mayLeaveTableConstraint() {
    if (constraintCommands_ && constraintCommands_->closing())
        return true;
    if (!frame_.prompter().askYesNo(QStringLiteral("Abandon changes from this table constraint session?")))
        return false;
    if (constraintCommands_)
        constraintCommands_->abandon();
    return true;
}

// Unlike the table and import commands, these three kinds are not kept by the part. The caller
// keeps the returned pointer, and this part stays their QObject parent.
QvSegmentLibraryCommands* QvLibrariesPart::addSegmentLibraryCommands(const QvSegmentLibraryContext& context) {
    return new QvSegmentLibraryCommands(frame_, context, this);
}

QvLibrarySetCommands* QvLibrariesPart::addLibrarySetCommands(const QvLibrarySetContext& context) {
    return new QvLibrarySetCommands(frame_, context, this);
}

QvDataTypeCommands* QvLibrariesPart::addDataTypeCommands(const QvDataTypeContext& context) {
    return new QvDataTypeCommands(frame_, context, this);
}

void QvLibrariesPart::makeImports(const QvImportContext& context) {
    // Made first because each of the three command sets below is given a reference to it.
    importSource_ = std::make_unique<QvImportSource>(QVNDB(), context.ini, context.programDir, frame_.prompter());
    datatypeImportCommands_ = new QvDataTypeImportCommands(frame_, context, *importSource_, *datatypeImport_, this);
    tableImportCommands_ = new QvTableImportCommands(frame_, context, *importSource_, *tableImport_, this);
    segImportCommands_ = new QvSegImportCommands(frame_, context, *importSource_, *segmentImport_, this);
}
