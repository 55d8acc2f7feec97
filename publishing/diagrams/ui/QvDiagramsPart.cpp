/*
 * Connects the diagram bench to the main frame. The constructor registers the action and hooks
 * closeBench into both a discard guard and the documentDropped signal. tbDiagClick refuses when no
 * message tree is loaded. Otherwise it writes the current header into the diagram store, then
 * either recentres the bench that is already open or creates one from the store path, settings and
 * message header lines. bench_ is a QPointer, so it reads null once the window has been deleted.
 */
#include "publishing/diagrams/ui/QvDiagramsPart.h"

#include "engine/message/THLMessage.h"
#include "engine/profile/QvProfileDocument.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "model/store/StorageLayer.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "platform/widgets/QvMainFrame.h"
#include "publishing/diagrams/ui/TfDrawMain.h"

#include <QAction>
#include <QBuffer>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

QvDiagramsPart::QvDiagramsPart(QvMainFrame& frame, QvProfileDocument& document, TQVNSettings& settings,
                               const QString& settingsFile, QObject* parent)
    : QObject(parent), frame_(frame), document_(document), settings_(settings), settingsFile_(settingsFile) {
    tbDiag = new QAction(QStringLiteral("Add/Edit Diagrams"), this);
    tbDiag->setObjectName(QStringLiteral("tbDiag"));
    connect(tbDiag, &QAction::triggered, this, &QvDiagramsPart::tbDiagClick);
    frame_.addTool(tbDiag, QStringLiteral("tbDiag"));
    frame_.menu(QStringLiteral("Tools"))->addAction(tbDiag);
    // The guard returns false when the bench stays open, and that stops the discard.
    frame_.addDiscardGuard([this] { return closeBench(); });
    // Discards that ask no guard (a script run swapping profiles) close the bench too.
    connect(&frame_, &QvMainFrame::documentDropped, this, &QvDiagramsPart::closeBench);
}

void QvDiagramsPart::tbDiagClick() {
    QvPrompter& prompter = frame_.prompter();
    // An empty message tree is taken as no profile loaded: the user gets a beep and a message, and
    // no bench opens.
    if (document_.MsgTree.isEmpty()) {
        prompter.beep();
        prompter.showMessage(QStringLiteral("A profile must be loaded to use the drawing tool"));
        return;
    }
    const QString store = document_.GetDiagramStorageFile(document_.ProfilePath);
    // The header is written on every click, before the bench is shown or raised, whether the bench
    // is new or already open.
    writeHeader(store);
    if (bench_) {
        const QRect screen = bench_->screen()->availableGeometry();
        // Centres the open bench on the available area of its current screen.
        bench_->move(screen.center() - bench_->rect().center());
        bench_->activateWindow();
        bench_->raise();
    } else {
        // The bench reports temporary files through this callback, and the settings record them.
        const auto record = [this](const QString& path) { settings_.RecordTempFile(path); };
        bench_ = new TfDrawMain({store, settings_.ProjectDir, settingsFile_, record, messageHeader()},
                                frame_.dialogParent());
        bench_->show();
    }
    // Each successful click marks the profile modified and enables Save, whether the bench was new
    // or already open.
    frame_.markModified();
    frame_.setSaveEnabled(true);
}

void QvDiagramsPart::writeHeader(const QString& store) {
    QvStorageRef root;
    // An empty store path, a missing header or a store that fails to open makes this return
    // silently.
    if (store.isEmpty() || !document_.CurrentHeader() || !OpenStorageFileQuiet(store, root))
        return;
    try {
        document_.CurrentHeader()->SaveToStorage(root);
        root->commit();
    } catch (const QvStorageError&) {
        // A storage error rolls the storage back, so a partly written header is never committed.
        root->discardChanges();  // the storage layer has shown why
    }
}

QStringList QvDiagramsPart::messageHeader() const {
    THLMessage message;
    // When no message can be built from the tree, the bench gets an empty list of header lines.
    if (!MessageFromTree(document_.MsgTree, message, document_.CurrentHeader()))
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    message.SaveHeaderToStream(buffer);
    // The header bytes are decoded as Windows-1252 and split into one string per line.
    return QvText::splitLines(QvText::fromWin1252(bytes));
}

TfDrawMain* QvDiagramsPart::bench() const { return bench_; }

// The bench asks about uncommitted changes as it closes; No keeps it, and the profile with it.
bool QvDiagramsPart::closeBench() { return !bench_ || bench_->close(); }
