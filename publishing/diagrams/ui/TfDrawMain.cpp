/*
 * Runs the diagram bench: a tool window that keeps the canvas windows (TfDraw), one diagram store,
 * the vocabulary lists and their windows, and the menus built from the store's index. On its first
 * show it loads the vocabularies, opens the configured store and loads every diagram listed in the
 * index. After that, each command works on `current_`. Saving writes a window into the store's
 * working copy through `writeDiagram` and sets `changed_`, and committing copies the working store
 * to its target file. `kept_` remembers, for each loaded window, what the store held, so pictures
 * that are unchanged go back with their stored bytes. Dialogs run through the replaceable
 * `askFile`, `askName`, `askPrint`, `chooseFont` and `chooseColor` members.
 */
#include "publishing/diagrams/ui/TfDrawMain.h"

#include "model/element/TMsgStats.h"
#include "model/store/StorageLayer.h"
#include "platform/QvError.h"
#include "platform/QvPrompter.h"
#include "publishing/diagrams/ui/QvDiagramPaint.h"
#include "publishing/diagrams/ui/TfBMPLib.h"
#include "publishing/diagrams/ui/TfDraw.h"
#include "publishing/diagrams/ui/TfLineOpts.h"
#include "publishing/diagrams/ui/TfSDgOS.h"
#include "publishing/diagrams/ui/TfTE.h"
#include "publishing/diagrams/ui/TfVocab.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>

using namespace QvDiagramStore;

namespace {

// Filters are written as "text|patterns" pairs; `qtFilter` turns them into Qt's ";;"-joined form
// before a dialog sees them.
const QString kImportFilter = QStringLiteral(
    "Diagram Files (*.qvn,*.qvd,*.BMP,*.JPG)|*.qvd;*.qvn;*.BMP;*.JPG|QVN Diagram File (*.qvd)|*.qvd|QVN Profile File "
    "(*.qvn)|*.qvn|Bitmap File (*.BMP)|*.bmp|JPEG File (*.JPG)|*.jpg");
const QString kTemplateOpenFilter = QStringLiteral("QVN Diagram Template (*.mdt)|*.mdt");
const QString kTemplateSaveFilter = QStringLiteral("QVN Diagram Template|*.mdt");
const QString kImageFilter = QStringLiteral("JPEG (*.jpg)|*.jpg|Bitmap (*.bmp)|*.bmp");
const QString kExportFilter =
    QStringLiteral("QVN Diagram File (*.qvd)|*.qvd|JPG File (*.jpg)|*.jpg|BMP File (*.bmp)|*.bmp");
const QString kNeedDiagram = QStringLiteral("Open or Create a diagram document first");
const QString kCaptionPrefix = QStringLiteral("QVN Diagram - ");
// `OpenDiagramFile` compares these against the text after a path's last dot, upper-cased, so
// "a.Jpg" and "a.JPG" both count as pictures.
const QStringList kStoreExtensions{"QVN", "QVD", "MDT"};
const QStringList kPictureExtensions{"BMP", "JPG"};

// The tool box's items and their tool codes.
const struct {
    // `text` is what the combo box shows, and `code` is stored as the item's data; `toolCode_`
    // takes the code only when the user picks an item.
    const char* text;
    int code;
} kTools[] = {{"Round Rect", 4}, {"Diamond", 7}, {"Line", 10}, {"Text", 9},   {"Ellipse", 2},
              {"Rectangle", 3},  {"Image", 8},   {"Circle", 1}, {"Square", 6}, {"Round Square", 5}};

// The "text|patterns|..." filter as Qt writes it.
QString qtFilter(const QString& filter) {
    // Pairs are read two at a time, and a trailing text with no patterns is dropped. Example:
    // "JPEG (*.jpg)|*.jpg|Bitmap (*.bmp)|*.bmp" gives "JPEG (*.jpg);;Bitmap (*.bmp)". For the
    // import filter, "Diagram Files (...)" is cut before "(" and its ";"-separated patterns become
    // space-separated.
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i].section(u'(', 0, 0).trimmed() + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') +
                       u')';
    return filters.join(QStringLiteral(";;"));
}

// A null image gives an empty stored picture. Any other image is encoded as BMP bytes and tagged
// "TBitmap".
QvStoredPicture bitmapOf(const QImage& image) {
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return {QStringLiteral("TBitmap"), bytes};
}

// Index lines have the form "name=title". The name is everything before the first "=", and the
// title is everything after it, so a title may itself hold "=": "Dgm3=Flow=A" gives name "Dgm3"
// and title "Flow=A".
QString titleOf(const QString& line) { return line.section(u'=', 1); }
QString nameOf(const QString& line) { return line.section(u'=', 0, 0); }

}  // namespace

// What a loaded window's store kept, with the pictures as they were decoded: a picture still the
// same image is written back with its stored bytes.
struct TfDrawMain::Kept {
    // `keys` maps each picture object's tag to the cache key of the image decoded at load.
    // `image0Key` does the same for the template picture, and `window` is the loaded window record
    // as it came from the store.
    QvDiagramWindow window;
    QHash<qint32, qint64> keys;
    qint64 image0Key = 0;
};

// The bench is a stay-on-top tool window, and it deletes itself when a close is accepted (see
// `closeEvent`).
TfDrawMain::TfDrawMain(QvBenchSetup setup, QWidget* parent)
    : QMainWindow(parent, Qt::Tool | Qt::WindowStaysOnTopHint), setup_(std::move(setup)) {
    ui.setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    makeToolControls();
    connectCommands();
    // Save mode accepts names that do not exist yet, and the default suffix is added when a name
    // has none. A cancelled dialog yields an empty string, which every caller treats as "do
    // nothing".
    askFile = [this](const QString& filter, const QString& ext, const QString& proposed, bool save) {
        QFileDialog dialog(this, QString(), proposed, qtFilter(filter));
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(ext);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    askName = [this](const QString& name) -> std::optional<QString> {
        TfSDgOS prompt(name, this);
        return prompt.exec() == QDialog::Accepted ? std::optional<QString>(prompt.name()) : std::nullopt;
    };
    askPrint = [this](QPrinter& printer) { return QPrintDialog(&printer, this).exec() == QDialog::Accepted; };
    chooseFont = [this](const QFont& initial) -> std::optional<QFont> {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, initial, this);
        return ok ? std::optional<QFont>(font) : std::nullopt;
    };
    chooseColor = [this](const QColor& initial) -> std::optional<QColor> {
        const QColor color = QColorDialog::getColor(initial, this);
        return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
    };
    // No store is open yet, so the items that need an open window start disabled.
    updateMenus();
}

// The canvas windows go with the bench, after its menus: they no longer report to it.
TfDrawMain::~TfDrawMain() {
    // The windows are children and are deleted by the base class destructor, after this class's
    // members are gone. Disconnecting here keeps their `destroyed` handler from reaching `kept_`
    // and `open_` at that point.
    for (TfDraw* window : openWindows())
        disconnect(window, nullptr, this, nullptr);
    store_.close();
}

void TfDrawMain::makeToolControls() {
    CBETool = new QComboBox(this);
    CBETool->setObjectName(QStringLiteral("CBETool"));
    CBETool->setToolTip(QStringLiteral("Shape controls"));
    for (const auto& tool : kTools)
        CBETool->addItem(QString::fromLatin1(tool.text), tool.code);
    // No tool is shown at first. `activated` fires only on user choice, so this does not set
    // `toolCode_`.
    CBETool->setCurrentIndex(-1);
    ui.tbTools->insertWidget(ui.tbPin, CBETool);
    cbSTColor = new QComboBox(this);
    cbSTColor->setObjectName(QStringLiteral("cbSTColor"));
    cbSTColor->setToolTip(QStringLiteral("Select shape color"));
    for (const char* name : {"White", "Yellow", "Aqua", "Lime", "Silver", "Fuchsia", "Red", "Blue", "Gray", "Black"})
        cbSTColor->addItem(QString::fromLatin1(name), QColor::fromString(QString::fromLatin1(name).toLower()));
    ui.tbTools->addWidget(cbSTColor);
    // "Open Draw Form" offers the diagrams of "Open...".
    auto* open = qobject_cast<QToolButton*>(ui.tbTools->widgetForAction(ui.tbOpen));
    open->setMenu(ui.muOpen);
    open->setPopupMode(QToolButton::InstantPopup);
}

void TfDrawMain::connectCommands() {
    // Each action is paired with the member it triggers. `tbForm` and `miNew` both create a new
    // diagram.
    const std::pair<QAction*, void (TfDrawMain::*)()> commands[] = {
        {ui.miNew, &TfDrawMain::NewExecute},          {ui.tbForm, &TfDrawMain::NewExecute},
        {ui.miSaveAs, &TfDrawMain::SaveAsExecute},    {ui.miSaveAll, &TfDrawMain::SaveAllExecute},
        {ui.miClose, &TfDrawMain::CloseExecute},      {ui.miCloseAll, &TfDrawMain::CloseAllExecute},
        {ui.miRemove, &TfDrawMain::RemoveExecute},    {ui.miCommit, &TfDrawMain::CommitExecute},
        {ui.miCommitExit, &TfDrawMain::CommitExitExecute}, {ui.miImport, &TfDrawMain::ImportExecute},
        {ui.miReconcile, &TfDrawMain::ReconcileExecute}, {ui.miExport, &TfDrawMain::ExportExecute},
        {ui.miLoadTemplate, &TfDrawMain::LoadTemplateExecute}, {ui.miSaveAsTemplate, &TfDrawMain::SaveAsTemplateExecute},
        {ui.miSaveAsImage, &TfDrawMain::SaveAsImageExecute}, {ui.miPrint, &TfDrawMain::PrintExecute},
        {ui.miLineOptions, &TfDrawMain::LineOptionsExecute}, {ui.miCascade, &TfDrawMain::CascadeExecute},
        {ui.miDelete, &TfDrawMain::DeleteExecute},    {ui.miColor, &TfDrawMain::ColorExecute},
        {ui.miSendToBack, &TfDrawMain::SendToBackExecute}, {ui.miRefresh, &TfDrawMain::RefreshExecute},
        {ui.tbFont, &TfDrawMain::tbFontClick},
    };
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, handler);
    // The lambda drops `SaveExecute`'s result, which other callers use.
    for (QAction* save : {ui.miSave, ui.tbSave})
        connect(save, &QAction::triggered, this, [this] { SaveExecute(); });
    connect(ui.miExit, &QAction::triggered, this, &QWidget::close);
    // This array is indexed by vocabulary kind up to `kCount`, so its order must follow the kinds'
    // numbering. The Table kind gets no handler here.
    const QAction* vocab[] = {ui.miVProfile, ui.miVMsh,   ui.miVAllTables, ui.miVCustom, ui.miVLocal, ui.miVAnnotation,
                              ui.miVActors,  ui.miVFlow, ui.miVPre,       ui.miVPost,   ui.miVDerived};
    for (int kind = 0; kind < QvVocabularies::kCount; ++kind)
        if (kind != QvVocabularies::Table)
            connect(vocab[kind], &QAction::triggered, this, [this, kind] { ShowVocabulary(kind); });
    connect(CBETool, &QComboBox::activated, this, [this](int i) { toolCode_ = CBETool->itemData(i).toInt(); });
    connect(ui.tbPin, &QAction::toggled, this, &TfDrawMain::tbPinClick);
    connect(ui.tbPaint, &QAction::toggled, this, &TfDrawMain::tbPaintClick);
    connect(cbSTColor, &QComboBox::activated, this, &TfDrawMain::cbSTColorChange);
}

// ---- start ----

void TfDrawMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (started_)
        return;
    started_ = true;
    loadVocabularies();
    if (setup_.diagramStore.isEmpty()) {
        for (QAction* item : {ui.miVProfile, ui.miVMsh, ui.muTables->menuAction()})
            item->setEnabled(false);
    } else if (store_.open(setup_.diagramStore, setup_.projectsFolder, setup_.recordTemp)) {
        openAll();
    }
    rebuildMenus();
}

void TfDrawMain::openAll() {
    // The index is loaded last line first, so `open_` ends in reverse index order and the first
    // listed diagram is shown last and becomes current. `CascadeExecute` then walks `open_`
    // backwards, which gives that first diagram the smallest offset.
    const QStringList index = store_.index;
    for (auto it = index.crbegin(); it != index.crend(); ++it)
        loadDiagram(nameOf(*it), titleOf(*it));
    CascadeExecute();
}

// The header comes from the store's "MsgStats", which the main window writes before the bench opens.
void TfDrawMain::loadVocabularies() {
    // `header` stays empty when there is no store, when the storage or "MsgStats" stream cannot be
    // opened, or when loading throws; in the last case the error is shown. The vocabularies then
    // load from `setup_.messageHeader` alone.
    QStringList header;
    QvStorageRef root;
    TOleStreamPtr stream;
    if (!setup_.diagramStore.isEmpty() && OpenStorageFileQuiet(setup_.diagramStore, root) &&
        OpenStreamQuiet(root, QStringLiteral("MsgStats"), stream)) {
        TMsgStats stats;
        try {
            stats.LoadFromStream(*stream);
            stats.SaveToList(header);
        } catch (const QvError& e) {
            QvPrompter::current().showMessage(e.message());
        }
    }
    vocab_.load(header, setup_.messageHeader);
    const QAction* items[] = {ui.miVProfile, ui.miVMsh,   ui.miVAllTables, ui.miVCustom, ui.miVLocal, ui.miVAnnotation,
                              ui.miVActors,  ui.miVFlow, ui.miVPre,       ui.miVPost,   ui.miVDerived};
    // The Table and Local items keep their current state. Every other kind is enabled only while
    // its list has entries.
    for (int kind = 0; kind < QvVocabularies::kCount; ++kind)
        if (kind != QvVocabularies::Table && kind != QvVocabularies::Local)
            const_cast<QAction*>(items[kind])->setEnabled(!vocab_.lists[kind].isEmpty());
}

// ---- windows ----

QList<TfDraw*> TfDrawMain::openWindows() const {
    // Entries nulled by a deleted window are skipped, and the rest keep `open_`'s order.
    QList<TfDraw*> windows;
    for (const QPointer<TfDraw>& w : open_)
        if (w)
            windows << w;
    return windows;
}

TfDraw* TfDrawMain::currentWindow() const { return current_; }

TfVocab* TfDrawMain::vocabularyWindow(int kind) const { return vocabWindows_[kind]; }

// Titles are compared exactly, and the first match wins.
TfDraw* TfDrawMain::findWindow(const QString& title) const {
    for (TfDraw* w : openWindows())
        if (w->canvas().Title == title)
            return w;
    return nullptr;
}

// The new window reports to the bench through `QvBenchContext` and is neither shown nor made
// current here. When it is destroyed, its `Kept` entry and its nulled pointer are dropped and the
// menus are refreshed.
TfDraw* TfDrawMain::makeWindow(const QString& title, const QString& storageName) {
    auto* window = new TfDraw(*this, this);
    window->canvas().Title = title;
    window->canvas().StorageName = storageName;
    window->setWindowTitle(kCaptionPrefix + title);
    open_.append(window);
    connect(window, &QObject::destroyed, this, [this, window] {
        kept_.remove(window);
        open_.removeAll(nullptr);
        updateMenus();
    });
    return window;
}

void TfDrawMain::showWindow(TfDraw* window) {
    window->show();
    window->raise();
    current_ = window;
    updateMenus();
}

// `loaded` stays empty when the store does not run the callback or the load fails. In that case
// the window is unlisted and deleted, nothing is shown, and the result is null. `refresh` lets
// bound captions be re-read from the vocabularies during the load.
TfDraw* TfDrawMain::loadDiagram(const QString& storageName, const QString& title) {
    TfDraw* window = makeWindow(title, storageName);
    std::optional<QvDiagramWindow> loaded;
    const auto refresh = [this](QvDiagramCanvas& canvas, qint32 tag) { refreshCaption(canvas, tag); };
    store_.withDiagram(storageName, [&](const QvStorageRef& sub) {
        loaded = LoadDiagramFromStorage(sub, storageName, title, window->canvas(), refresh);
    });
    if (!loaded) {
        open_.removeAll(window);
        delete window;
        return nullptr;
    }
    Kept& kept = kept_[window];
    kept.window = *loaded;
    // Each decoded picture's cache key is taken from the copy the window holds. A later
    // `writeDiagram` can then tell whether the object still shows that same image.
    for (auto it = loaded->pictures.cbegin(); it != loaded->pictures.cend(); ++it) {
        window->setPicture(it.key(), QImage::fromData(it->bytes));
        kept.keys.insert(it.key(), window->picture(it.key()).cacheKey());
    }
    // The template picture goes through the same path, and its key is kept in `image0Key`.
    window->setImage0(QImage::fromData(loaded->templatePicture.bytes));
    kept.image0Key = window->image0().cacheKey();
    showWindow(window);
    return window;
}

// Unknown tags are ignored. A caption is replaced only when the vocabularies, together with the
// diagram's local vocabulary, hold one bound to the object's `HelpKeyword`, and it is set without
// refitting.
void TfDrawMain::refreshCaption(QvDiagramCanvas& canvas, qint32 tag) {
    const QvCanvasObject* object = canvas.object(tag);
    if (!object)
        return;
    if (const auto caption = vocab_.boundCaption(object->HelpKeyword, canvas.LocalVocabulary))
        canvas.SetObjectText(tag, *caption, false);
}

// Same as `refreshCaption`, then the window's controls are brought in step with the canvas.
void TfDrawMain::RefreshBoundCaption(TfDraw& window, qint32 tag) {
    refreshCaption(window.canvas(), tag);
    window.sync();
}

// ---- commands ----

void TfDrawMain::NewExecute() {
    // Each new diagram gets the next number after `highestNew`: with `highestNew` at 2, the title
    // ends in "3". Its index line is added at once, so it appears in the menus before anything is
    // written. `changed_` marks the bench as changed.
    changed_ = true;
    const QString title = kNewTitle + QString::number(++store_.highestNew);
    const QString name = store_.freeStorageName();
    store_.index.append(name + u'=' + title);
    TfDraw* window = makeWindow(title, name);
    rebuildMenus();
    showWindow(window);
}

// `position` indexes the store's index, and an out-of-range position gives an empty line. A window
// already showing that title is only brought forward. Otherwise the diagram is loaded only when
// the store is open.
void TfDrawMain::OpenDiagram(int position) {
    const QString line = store_.index.value(position);
    if (TfDraw* open = findWindow(titleOf(line))) {
        showWindow(open);
        return;
    }
    if (store_.isOpen() && !line.isEmpty())
        loadDiagram(nameOf(line), titleOf(line));
}

// Returns false when no window is current.
bool TfDrawMain::SaveExecute() { return current_ && saveWindow(*current_); }

// An untitled window, or one with no storage name, is named first; `nameWindow` then calls back
// here. `Modified` is cleared before the write is attempted. `current_` is set because
// `SaveAsTemplateExecute` works on the current window, and the template offer is made only after
// the vocabulary has been used.
bool TfDrawMain::saveWindow(TfDraw& window) {
    QvDiagramCanvas& canvas = window.canvas();
    if (canvas.Title.startsWith(kNewTitle) || canvas.StorageName.isEmpty())
        return nameWindow(window);
    if (!ensureStore())
        return false;
    canvas.Modified = false;
    if (!store_.writeDiagram(canvas.StorageName,
                             [&](const QvStorageRef& sub) { writeDiagram(window, sub, Mode::Diagram); }))
        return false;
    changed_ = true;  // saved in the working copy, not yet committed
    if (canvas.VocabularyUsed && QvPrompter::current().askYesNo(QStringLiteral("Save diagram as template?"))) {
        current_ = &window;
        SaveAsTemplateExecute();
        canvas.VocabularyUsed = false;
    }
    return true;
}

// Starts from what the store held at load, or from an empty record for windows that were never
// loaded, then takes the live geometry and caption. Only Picture objects get a stored picture. An
// image with an unchanged cache key reuses the stored bytes; a changed or new one is re-encoded as
// BMP, and a null one gives an empty entry. The template picture is re-encoded only when its key
// differs.
void TfDrawMain::writeDiagram(TfDraw& window, const QvStorageRef& sub, Mode mode) {
    const Kept kept = kept_.value(&window);
    QvDiagramWindow part = kept.window;
    part.formGeometry = window.geometry();
    part.formCaption = window.windowTitle();
    part.pictures.clear();
    for (const QvCanvasObject& o : std::as_const(window.canvas().Objects)) {
        if (o.kind != QvCanvasObject::Picture)
            continue;
        const QImage picture = window.picture(o.Tag);
        const bool same = kept.keys.contains(o.Tag) && kept.keys.value(o.Tag) == picture.cacheKey();
        part.pictures.insert(o.Tag, same ? kept.window.pictures.value(o.Tag) : bitmapOf(picture));
    }
    if (window.image0().cacheKey() != kept.image0Key)
        part.templatePicture = bitmapOf(window.image0());
    SaveDiagramToStorage(sub, window.canvas(), part, window.SnapshotJpeg(), mode);
}

// The title changes in its own index line: diagrams whose windows are closed keep theirs.
bool TfDrawMain::nameWindow(TfDraw& window) {
    QvDiagramCanvas& canvas = window.canvas();
    const auto name = askName(canvas.Title.startsWith(kNewTitle) ? QString() : canvas.Title);
    if (!name || name->isEmpty())
        return false;
    if (canvas.StorageName.isEmpty())
        canvas.StorageName = store_.freeStorageName();
    canvas.Title = *name;
    window.setWindowTitle(kCaptionPrefix + *name);
    bool listed = false;
    for (QString& line : store_.index) {
        if (nameOf(line).compare(canvas.StorageName, Qt::CaseInsensitive) == 0) {
            line = canvas.StorageName + u'=' + *name;
            listed = true;
        }
    }
    if (!listed)
        store_.index.append(canvas.StorageName + u'=' + *name);
    // Sorts the windows by title. The comparison is false whenever either pointer is null.
    std::sort(open_.begin(), open_.end(), [](const QPointer<TfDraw>& a, const QPointer<TfDraw>& b) {
        return a && b && a->canvas().Title < b->canvas().Title;
    });
    rebuildMenus();
    return saveWindow(window);
}

void TfDrawMain::SaveAsExecute() {
    if (current_)
        nameWindow(*current_);
}

// Each window is made current in turn because `saveWindow` may run `SaveAsTemplateExecute`, which
// acts on `current_`. The window that was current is shown again only if it still exists;
// otherwise the last window saved stays current.
void TfDrawMain::SaveAllExecute() {
    const QPointer<TfDraw> was = current_;
    for (TfDraw* window : openWindows()) {
        current_ = window;
        window->activateWindow();
        saveWindow(*window);
    }
    if (was)
        showWindow(was);
}

// `current_` is cleared only when its window ended up hidden.
void TfDrawMain::closeWindow(TfDraw* window) {
    window->closeFromBench();
    if (current_ == window && !window->isVisible())
        current_ = nullptr;
}

void TfDrawMain::CloseExecute() {
    if (current_)
        closeWindow(current_);
}

// `closingAll_` is true only while the windows are being closed.
void TfDrawMain::CloseAllExecute() {
    closingAll_ = true;
    for (TfDraw* window : openWindows())
        closeWindow(window);
    closingAll_ = false;
}

// Asks before removing. With an open store, the store removes the diagram; otherwise only index
// lines with exactly that storage name are dropped. `Modified` is cleared before the window is
// closed.
void TfDrawMain::RemoveExecute() {
    if (!current_)
        return;
    const QString title = current_->canvas().Title;
    if (!QvPrompter::current().askYesNo(QStringLiteral("Removing \"") + title + QStringLiteral("\"\rOK?")))
        return;
    const QString name = current_->canvas().StorageName;
    if (store_.isOpen())
        store_.Remove(name);
    else
        store_.index.removeIf([&](const QString& line) { return nameOf(line) == name; });
    changed_ = true;
    current_->canvas().Modified = false;
    closeWindow(current_);
    rebuildMenus();
}

void TfDrawMain::CommitExecute() { commit(false); }

void TfDrawMain::CommitExitExecute() { commit(true); }

// A file chosen at import or at the first commit takes precedence over the configured store.
QString TfDrawMain::commitTarget() const { return benchFile_.isEmpty() ? setup_.diagramStore : benchFile_; }

// Saves every window first. With no target, it asks for a new file, creates an empty committed
// storage there and remembers it as the target; a cancel returns false. On exit, the commit is
// left to `closeEvent` through `commitOnClose_`, which also skips the abandon prompt, and true is
// returned whether or not the close goes through.
bool TfDrawMain::commit(bool exiting) {
    SaveAllExecute();
    if (commitTarget().isEmpty()) {
        const QString path = askFile(kExportFilter, QStringLiteral("qvd"), QString(), true);
        const QvStorageRef created = path.isEmpty() ? nullptr : CreateStorageFile(path);
        if (!created)
            return false;
        created->commit();
        benchFile_ = path;
    }
    if (!ensureStore())
        return false;
    changed_ = false;
    if (exiting) {
        commitOnClose_ = true;
        close();
        return true;
    }
    return CommitDiagrams(store_.path(), commitTarget());
}

// Asks only when there are uncommitted changes and no commit is pending. Each window is closed
// from the bench. If any window stays visible, the close is refused and the pending commit is
// dropped, so a later close asks again. The commit runs only with an open store, and the
// vocabulary windows close before the bench accepts.
void TfDrawMain::closeEvent(QCloseEvent* event) {
    if (changed_ && !commitOnClose_ &&
        !QvPrompter::current().askYesNo(QStringLiteral("Abandon changes to diagram file?"))) {
        event->ignore();
        return;
    }
    closingAll_ = true;
    for (TfDraw* window : openWindows())
        window->closeFromBench();
    closingAll_ = false;
    if (!openWindows().isEmpty() && std::any_of(open_.cbegin(), open_.cend(), [](const QPointer<TfDraw>& w) {
            return w && w->isVisible();
        })) {
        commitOnClose_ = false;
        event->ignore();
        return;
    }
    if (commitOnClose_ && store_.isOpen())
        CommitDiagrams(store_.path(), commitTarget());
    commitOnClose_ = false;
    store_.close();
    for (const QPointer<TfVocab>& vocab : vocabWindows_)
        if (vocab)
            vocab->close();
    event->accept();
}

// `changed_` is set even when the dialog is cancelled.
void TfDrawMain::ImportExecute() {
    changed_ = true;
    const QString path = askFile(kImportFilter, QStringLiteral("qvd"), QString(), false);
    if (!path.isEmpty())
        OpenDiagramFile(path);
}

// Only the text after the last dot counts: "a.b.jpg" is a picture, and a path with no dot is
// rejected. With no open store, a store file becomes both the store and the commit target, and all
// of its diagrams are loaded. With an open store, its diagrams are imported and each returned
// index line is loaded. A picture first needs a store.
void TfDrawMain::OpenDiagramFile(const QString& path) {
    const QString extension = path.section(u'.', -1).toUpper();
    const bool isStore = path.contains(u'.') && kStoreExtensions.contains(extension);
    const bool isPicture = path.contains(u'.') && kPictureExtensions.contains(extension);
    if (!isStore && !isPicture) {
        QvPrompter::current().showMessage(QStringLiteral("Unrecognized file extension: .") + extension);
        return;
    }
    if (isStore && !store_.isOpen()) {
        benchFile_ = path;
        if (store_.open(path, setup_.projectsFolder, setup_.recordTemp))
            openAll();
    } else if (isStore) {
        for (const QString& line : store_.ImportDiagrams(path))
            loadDiagram(nameOf(line), titleOf(line));
    } else if (ensureStore()) {
        openPicture(path);
    }
    rebuildMenus();
}

// The title is the file name up to its first dot, so "site.plan.jpg" gives "site". The window has
// no `Kept` entry, so `writeDiagram` starts from an empty record for it.
void TfDrawMain::openPicture(const QString& path) {
    const QString title = QFileInfo(path).fileName().section(u'.', 0, 0);
    const QString name = store_.freeStorageName();
    store_.index.append(name + u'=' + title);
    TfDraw* window = makeWindow(title, name);
    window->canvas().PictureMode = true;
    window->setImage0(QImage(path));
    showWindow(window);
}

// Opens a working store with no file behind it. The index and untitled counter made without a
// store are copied before the open and put back after it, so they survive.
bool TfDrawMain::ensureStore() {
    if (store_.isOpen())
        return true;
    const QStringList index = store_.index;
    const int highest = store_.highestNew;
    if (!store_.open(QString(), setup_.projectsFolder, setup_.recordTemp))
        return false;
    store_.index = index;
    store_.highestNew = highest;
    return true;
}

// Reloads the vocabularies from scratch, then re-reads the bound captions of the current window's
// keyworded objects. It walks a copy of the object list, so changes that `refreshCaption` makes to
// the canvas leave the loop's list untouched.
void TfDrawMain::ReconcileExecute() {
    vocab_ = QvVocabularies();
    loadVocabularies();
    if (!current_)
        return;
    for (const QvCanvasObject& o : QList<QvCanvasObject>(current_->canvas().Objects))
        if (!o.HelpKeyword.isEmpty())
            refreshCaption(current_->canvas(), o.Tag);
    current_->sync();
}

// The diagram is saved first, and a failed or cancelled save stops the export. The proposed name
// is the bench file, if any, else the diagram's title.
void TfDrawMain::ExportExecute() {
    if (!current_ || !SaveExecute())
        return;
    const QString path = askFile(kExportFilter, QStringLiteral("qvd"),
                                 benchFile_.isEmpty() ? current_->canvas().Title : benchFile_, true);
    if (!path.isEmpty())
        exportTo(*current_, path);
}

// The extension decides, compared exactly in lower case: "x.JPG" writes nothing.
void TfDrawMain::exportTo(TfDraw& window, const QString& path) {
    // An existing file that is not a storage file is refused. A successful export clears
    // `changed_`.
    if (path.endsWith(QStringLiteral(".qvd"))) {
        if (QFile::exists(path) && !IsStorageFile(path)) {
            QvPrompter::current().showMessage(path + QStringLiteral(" is not an QVN diagram storage file"));
            return;
        }
        if (ExportDiagramFile(path, window.canvas().Title,
                              [&](const QvStorageRef& sub) { writeDiagram(window, sub, Mode::Diagram); }))
            changed_ = false;
    } else if (path.endsWith(QStringLiteral(".jpg"))) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(window.SnapshotJpeg());
    } else if (path.endsWith(QStringLiteral(".bmp"))) {
        window.RenderToBitmap().save(path, "BMP");
    }
}

// `changed_` is set even when the dialog is cancelled. After the open, " (Template)" is added to
// the caption of whichever window is current.
void TfDrawMain::LoadTemplateExecute() {
    changed_ = true;
    const QString path = askFile(kTemplateOpenFilter, QStringLiteral("mdt"), QString(), false);
    if (path.isEmpty())
        return;
    OpenDiagramFile(path);
    if (current_)
        current_->setWindowTitle(current_->windowTitle() + QStringLiteral(" (Template)"));
}

void TfDrawMain::SaveAsTemplateExecute() {
    if (!current_)
        return;
    TfDraw& window = *current_;
    const QString path = askFile(kTemplateSaveFilter, QStringLiteral("mdt"), window.canvas().Title, true);
    if (path.isEmpty())
        return;
    // "Dgm0" names the template's diagram when the window has no storage name.
    const QString name = window.canvas().StorageName.isEmpty() ? QStringLiteral("Dgm0") : window.canvas().StorageName;
    WriteTemplateFile(path, name, window.canvas().Title,
                      [&](const QvStorageRef& sub) { writeDiagram(window, sub, Mode::Template); });
}

void TfDrawMain::SaveAsImageExecute() {
    if (!current_)
        return;
    const QString path = askFile(kImageFilter, QStringLiteral("jpg"), current_->canvas().Title, true);
    if (!path.isEmpty() && !current_->SaveCanvasImage(path))
        QvPrompter::current().showMessage(QStringLiteral("Unable to write ") + path);
}

void TfDrawMain::PrintExecute() {
    if (!current_) {
        QvPrompter::current().showMessage(QStringLiteral("Select a diagram to print"));
        return;
    }
    QPrinter printer;
    if (askPrint(printer))
        current_->PrintCanvas(printer);
}

// A selected tag of zero or below means nothing is selected.
void TfDrawMain::DeleteExecute() {
    if (!current_ || current_->canvas().SelectedObject <= 0)
        return;
    current_->canvas().DeleteObject(current_->canvas().SelectedObject);
    current_->sync();
}

void TfDrawMain::ColorExecute() {
    if (!current_)
        return;
    // The dialog starts at white. A cancel passes an empty choice to `ColorSelected`, and a chosen
    // colour is passed in BGR order.
    const auto color = chooseColor(Qt::white);
    current_->canvas().ColorSelected(color ? std::optional<quint32>(QvDiagramPaint::bgr(*color)) : std::nullopt);
    current_->sync();
}

void TfDrawMain::SendToBackExecute() {
    if (!current_)
        return;
    current_->canvas().SendToBack(current_->canvas().SelectedObject);
    current_->sync();
}

void TfDrawMain::RefreshExecute() {
    if (!current_)
        return;
    current_->sync();
    current_->update();
}

void TfDrawMain::LineOptionsExecute() {
    // The dialog runs even with no window. Its choice becomes the current window's line defaults
    // and, while a tool is active, its line ends.
    TfLineOpts dialog(this);
    dialog.exec();
    const auto chosen = dialog.chosen();
    if (!chosen || !current_)
        return;
    current_->canvas().LineDefaults = *chosen;
    if (current_->canvas().ToolState)
        current_->canvas().ToolState->LineEnds = chosen->Ends;
}

void TfDrawMain::CascadeExecute() {
    const QList<TfDraw*> windows = openWindows();
    // Windows start 5 pixels below the bench's frame, centred around x 512, and each step shifts
    // 20 pixels right and down. A 400-wide window at step 2 lands at x 352 and y top+40.
    const int top = frameGeometry().bottom() + 5;
    for (int i = int(windows.size()) - 1, step = 0; i >= 0; --i, ++step) {
        TfDraw* window = windows[i];
        window->showNormal();
        window->move(512 - window->width() / 2 + 20 * step, top + 20 * step);
        window->show();
        window->update();
    }
}

// ---- tools ----

bool TfDrawMain::toolNeedsDiagram(QAction* button) {
    if (current_)
        return true;
    QvPrompter::current().showMessage(kNeedDiagram);
    if (button) {
        const QSignalBlocker block(button);
        button->setChecked(false);
    }
    return false;
}

void TfDrawMain::tbPinClick(bool down) {
    if (!toolNeedsDiagram(ui.tbPin))
        return;
    // Releasing the pin also releases paint mode and clears the chosen tool.
    if (!down) {
        releasePaint();
        clearTool();
    }
    if (current_->canvas().ToolState)
        current_->canvas().ToolState->Pinned = down;
}

void TfDrawMain::tbPaintClick(bool down) {
    if (toolNeedsDiagram(ui.tbPaint) && current_->canvas().ToolState)
        current_->canvas().ToolState->PaintMode = down;
}

void TfDrawMain::tbFontClick() {
    if (!toolNeedsDiagram(nullptr))
        return;
    // The dialog starts from the canvas's tool font. The chosen font keeps that record's colour.
    const QvFontRecord now = current_->canvas().toolFont();
    if (const auto font = chooseFont(QvDiagramPaint::font(now)); font && current_->canvas().ToolState)
        current_->canvas().ToolState->ToolFont = QvDiagramPaint::fontRecord(*font, now.Color);
}

void TfDrawMain::cbSTColorChange() {
    if (toolNeedsDiagram(nullptr) && current_->canvas().ToolState)
        current_->canvas().ToolState->ShapeColor = shapeColor();
}

// An invalid colour, as when no item is selected, gives 0xFFFFFF.
quint32 TfDrawMain::shapeColor() const {
    const QColor color = cbSTColor->currentData().value<QColor>();
    return color.isValid() ? QvDiagramPaint::bgr(color) : 0xFFFFFF;
}

// ---- vocabularies ----

void TfDrawMain::ShowVocabulary(int kind) {
    // There is one window per kind, and asking again shows and raises it. The Local list also gets
    // the current diagram's local entries that it lacks. A new window opens 30 pixels right of and
    // below the last vocabulary window, or of the bench.
    if (TfVocab* open = vocabWindows_[kind]) {
        open->show();
        open->raise();
        return;
    }
    QStringList entries = vocab_.lists[kind];
    if (kind == QvVocabularies::Local && current_)
        for (const QString& line : std::as_const(current_->canvas().LocalVocabulary))
            if (!entries.contains(line))
                entries.append(line);
    auto* window = new TfVocab(kind, QvVocabularies::titles()[kind], entries, kind == QvVocabularies::Local, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    const QPoint from = lastVocab_ ? lastVocab_->pos() : pos();
    window->move(from + QPoint(30, 30));
    window->onActivated = [this](TfVocab* w) { lastVocab_ = w; };
    // Closing any vocabulary window frees its kind's slot and forgets the last active window.
    window->onClosed = [this, kind](TfVocab*) {
        vocabWindows_[kind] = nullptr;
        lastVocab_ = nullptr;
    };
    vocabWindows_[kind] = window;
    lastVocab_ = window;
    window->show();
}

// Comes from the last activated vocabulary window's current entry, tagged with that window's kind,
// and is empty when either is missing.
std::optional<QvVocabularyEntry> TfDrawMain::vocabularyEntry() const {
    if (!lastVocab_)
        return std::nullopt;
    const auto entry = lastVocab_->currentEntry();
    if (!entry)
        return std::nullopt;
    return QvVocabularyEntry{lastVocab_->kind(), entry->first, entry->second};
}

// ---- QvBenchContext ----

void TfDrawMain::clearTool() {
    toolCode_ = 0;
    CBETool->setCurrentIndex(-1);
}

void TfDrawMain::releasePin() {
    // Signals are blocked so that `tbPinClick` does not run and clear the tool.
    const QSignalBlocker block(ui.tbPin);
    ui.tbPin->setChecked(false);
}

// Until another vocabulary window is activated, `vocabularyEntry` returns nothing.
void TfDrawMain::takeVocabularyWindow() { lastVocab_ = nullptr; }

void TfDrawMain::releasePaint() {
    const QSignalBlocker block(ui.tbPaint);
    ui.tbPaint->setChecked(false);
}

void TfDrawMain::setCurrentCanvas(TfDraw* canvas) {
    current_ = canvas;
    updateMenus();
}

void TfDrawMain::enableNewDrawForm(bool enabled) { ui.tbForm->setEnabled(enabled); }

void TfDrawMain::placeAt(QPoint topLeft) {
    move(topLeft);
    raise();
    activateWindow();
}

std::optional<QvTextEditResult> TfDrawMain::editText(const QString& text, const QvFontRecord& font) {
    // The editor is offered the titles of the Profile vocabulary's lines.
    QStringList strings;
    for (const QString& line : std::as_const(vocab_.lists[QvVocabularies::Profile]))
        strings << titleOf(line);
    TfTE editor(text, font, strings, this);
    return editor.exec() == QDialog::Accepted ? std::optional<QvTextEditResult>(editor.result()) : std::nullopt;
}

std::optional<QImage> TfDrawMain::choosePicture() {
    TfBMPLib library(setup_.settingsFile, this);
    library.exec();
    return library.chosen();
}

// ---- menus ----

void TfDrawMain::rebuildMenus() {
    // Both menus list the index's titles in order, and each action opens position `i` as it was at
    // build time. This is why the paths here that change the index call this.
    ui.muOpen->clear();
    ui.muDiagrams->clear();
    for (int i = 0; i < store_.index.size(); ++i) {
        const QString title = titleOf(store_.index[i]);
        QAction* open = ui.muOpen->addAction(title, this, [this, i] { OpenDiagram(i); });
        open->setObjectName(QStringLiteral("mi") + QString::number(i));
        QAction* view = ui.muDiagrams->addAction(title, this, [this, i] { OpenDiagram(i); });
        view->setObjectName(QStringLiteral("miWin") + QString::number(i));
    }
    updateMenus();
}

void TfDrawMain::updateMenus() {
    // Close, save, remove and image saving need at least one open window, and printing needs a
    // current one.
    ui.muOpen->menuAction()->setEnabled(!ui.muOpen->isEmpty());
    ui.muDiagrams->menuAction()->setEnabled(!ui.muDiagrams->isEmpty());
    const bool any = !openWindows().isEmpty();
    for (QAction* item : {ui.miClose, ui.miCloseAll, ui.miRemove, ui.miSave, ui.miSaveAs, ui.miSaveAsImage})
        item->setEnabled(any);
    ui.miPrint->setEnabled(current_);
}
