#pragma once
// "QVN Message Instance Profiling": the setup of a profiling run (run type, elements to extract,
// delimiter and extraction options), read back into a TMsgInstProfileList on OK, and the review
// of a saved ".mip" instance profile as an element tree with presence pictures. The rules are
// QvExtractSelection's and QvInstanceProfileTree's; the window shows and collects.
//
// The opener sets the inputs, then calls open() with the mode; the window state and the last
// ".mip" file chosen are kept in the ini file under "fMIProf\".

#include "engine/message/QvExtractSelection.h"
#include "engine/message/TMsgInstProfileList.h"
#include "platform/QvTree.h"

#include "ui_fMIProf.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>

class QvIniFile;
class QvTreeViewBinder;

class TfMIProf : public QDialog {
    Q_OBJECT
public:
    enum class Mode {
        Results,  // "Review Msg Instance Profile": the setup tab hidden
        Setup,    // "Initialize Profiling": the results tab hidden
    };

    explicit TfMIProf(QWidget* parent = nullptr);
    ~TfMIProf() override;

    Ui::fMIProf ui;

    // ---- inputs, set by the opener before open() ----
    QvTree* ProfileTree = nullptr;  // the main window's profile tree; not owned
    QvTree* CaptureTree = nullptr;  // the capture parse tree; not owned
    bool ExtractionEnabled = false;  // "MINSTEXT" is "Y" or the developer switches are present
    QString HomeFolder;              // the settings' home folder
    QString SessionFolder;           // the validation service's session folder while its window exists
    QStringList CarriedIds;          // the previous element list of the validation service
    QvIniFile* Ini = nullptr;
    // File choice: caption, starting folder, filter, save; answers the path, empty when cancelled.
    std::function<QString(const QString&, const QString&, const QString&, bool)> FileDialog;
    // Shows a modal child (the legend); without one it is executed.
    std::function<void(QDialog&)> RunDialog;

    void open(Mode mode);
    // The setup tab's options, and the same read into a session (on OK).
    QvProfilingOptions options() const;
    void readInto(TMsgInstProfileList& list) const;

    // ---- setup handlers ----
    void rgProfTypeClick();
    void rgDelimClick();
    void cbTreeChange();
    void addNodes(const QList<QvTreeNode*>& nodes);
    void tvElemSelDblClick(QvTreeNode* node);
    void sbDelElemsClick();
    void sbAddElemClick();
    void sbClearTreeClick();
    void sbClearListClick();
    void moveSelected(int step);
    void sbSaveListClick();
    void sbLoadListClick();
    void autoSelect(bool inUseOrValued);
    void tvElemSelHover(QvTreeNode* node);
    bool sourceIsParseTree() const;
    QvTree& selectionTree() { return selection_; }
    QStringList listedIds() const;

    // ---- results handlers ----
    void sbOpenProfClick();
    // Shows a ".mip" file; false when it could not be shown (the prompter was told).
    bool loadProfile(const QString& path);
    void showStats(const QString& id);
    void sbLegendClick();
    QvTree& resultsTree() { return results_; }
    const QString& lastProfileFile() const { return lastFile_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void copyTree(const QvTree& source, bool parse);
    void copyBranch(const QvTree& source, QvTreeNode* from, QvTreeNode* to);
    void listId(const QString& id, QvTreeNode* node);
    void restoreState();
    void saveState();

    Mode mode_ = Mode::Results;
    QvTree selection_;
    QvTree results_;
    std::unique_ptr<QvTreeViewBinder> selectionBinder_;
    std::unique_ptr<QvTreeViewBinder> resultsBinder_;
    QHash<const QListWidgetItem*, QvNodeRef> listNodes_;
    std::unique_ptr<TMsgInstanceProfile> profile_;
    QString lastFile_;
};
