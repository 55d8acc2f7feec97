#pragma once
// "QVN Diagram Bench": the tool window that manages the open profile's diagrams. It opens the
// profile's diagram store into a working copy, shows each diagram in a canvas window, creates,
// names, saves, removes, imports and exports diagrams and templates, offers the vocabularies,
// holds the drawing tool and its options, and commits the diagrams back. The store's rules live
// in QvDiagramStore; the window keeps the menus, the open windows and the dialogs.

#include "publishing/diagrams/QvDiagramStore.h"
#include "publishing/diagrams/QvVocabularies.h"
#include "publishing/diagrams/ui/QvBenchContext.h"

#include "ui_fDrawMain.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QPrinter;
class TfDraw;
class TfVocab;

// What the bench is given of the program.
struct QvBenchSetup {
    QString diagramStore;  // the open profile's temporary diagram store; empty without one
    QString projectsFolder;  // where working copies go; empty: the system temporary folder
    QString settingsFile;  // the picture library's file
    std::function<void(const QString& path)> recordTemp;
    QStringList messageHeader;  // the profile's message header as name=value lines
};

class TfDrawMain : public QMainWindow, public QvBenchContext {
    Q_OBJECT
public:
    explicit TfDrawMain(QvBenchSetup setup, QWidget* parent = nullptr);
    ~TfDrawMain() override;

    // Dialogs, replaced in tests. askFile: a file name (empty when cancelled) for a filter in the
    // "text|patterns|..." form, proposing proposed; save dialogs append defaultExt to a bare name.
    std::function<QString(const QString& filter, const QString& defaultExt, const QString& proposed, bool save)> askFile;
    std::function<std::optional<QString>(const QString& name)> askName;
    std::function<bool(QPrinter& printer)> askPrint;
    std::function<std::optional<QFont>(const QFont& initial)> chooseFont;
    std::function<std::optional<QColor>(const QColor& initial)> chooseColor;

    // The commands.
    void NewExecute();
    void OpenDiagram(int position);
    bool SaveExecute();
    void SaveAsExecute();
    void SaveAllExecute();
    void CloseExecute();
    void CloseAllExecute();
    void RemoveExecute();
    void CommitExecute();
    void CommitExitExecute();
    void ImportExecute();
    void ReconcileExecute();
    void ExportExecute();
    void LoadTemplateExecute();
    void SaveAsTemplateExecute();
    void SaveAsImageExecute();
    void PrintExecute();
    void DeleteExecute();
    void ColorExecute();
    void SendToBackExecute();
    void RefreshExecute();
    void LineOptionsExecute();
    void CascadeExecute();
    void tbPinClick(bool down);
    void tbPaintClick(bool down);
    void tbFontClick();
    void cbSTColorChange();
    // Opens a store or picture file by its extension.
    void OpenDiagramFile(const QString& path);
    void ShowVocabulary(int kind);
    // The caption of a bound object from the vocabularies.
    void RefreshBoundCaption(TfDraw& window, qint32 tag);

    // State, for tests.
    const QvDiagramStore::QvWorkingStore& store() const { return store_; }
    QList<TfDraw*> openWindows() const;
    TfDraw* currentWindow() const;
    TfVocab* vocabularyWindow(int kind) const;
    bool changed() const { return changed_; }
    QComboBox* CBETool = nullptr;
    QComboBox* cbSTColor = nullptr;
    Ui::fDrawMain ui;

    // QvBenchContext.
    int toolCode() const override { return toolCode_; }
    bool pinDown() const override { return ui.tbPin->isChecked(); }
    bool paintDown() const override { return ui.tbPaint->isChecked(); }
    quint32 shapeColor() const override;
    std::optional<QvVocabularyEntry> vocabularyEntry() const override;
    bool closingAll() const override { return closingAll_; }
    QRect geometry() const override { return frameGeometry(); }
    void clearTool() override;
    void releasePin() override;
    void releasePaint() override;
    void takeVocabularyWindow() override;
    void setCurrentCanvas(TfDraw* canvas) override;
    void enableNewDrawForm(bool enabled) override;
    void placeAt(QPoint topLeft) override;
    std::optional<QvTextEditResult> editText(const QString& text, const QvFontRecord& font) override;
    std::optional<QImage> choosePicture() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Kept;

    void connectCommands();
    void makeToolControls();
    void openAll();
    void loadVocabularies();
    TfDraw* findWindow(const QString& title) const;
    TfDraw* makeWindow(const QString& title, const QString& storageName);
    void showWindow(TfDraw* window);
    TfDraw* loadDiagram(const QString& storageName, const QString& title);
    void refreshCaption(QvDiagramCanvas& canvas, qint32 tag);
    bool saveWindow(TfDraw& window);
    void writeDiagram(TfDraw& window, const QvStorageRef& sub, QvDiagramStore::Mode mode);
    bool nameWindow(TfDraw& window);
    void rebuildMenus();
    void updateMenus();
    bool ensureStore();
    void openPicture(const QString& path);
    void exportTo(TfDraw& window, const QString& path);
    QString commitTarget() const;
    bool commit(bool exiting);
    bool toolNeedsDiagram(QAction* button);
    void closeWindow(TfDraw* window);

    QvBenchSetup setup_;
    QvDiagramStore::QvWorkingStore store_;
    QString benchFile_;  // the store file of the user's the bench was opened from
    QList<QPointer<TfDraw>> open_;  // in title order after a rename
    QPointer<TfDraw> current_;
    QHash<TfDraw*, Kept> kept_;  // what each loaded window's store held
    QvVocabularies vocab_;
    std::array<QPointer<TfVocab>, QvVocabularies::kCount> vocabWindows_;
    QPointer<TfVocab> lastVocab_;
    int toolCode_ = 0;
    bool changed_ = false;
    bool commitOnClose_ = false;
    bool closingAll_ = false;
    bool started_ = false;
};
