#pragma once
// The profile tree's add commands in the main window: "Add Seg", "Add Field" and "Add Group" open
// their windows (at most one each, not modal, fed with the element shown in the editors), and
// "Add Repeat Field" repeats the selected field, group or segment. The commands sit on the profile
// tool bar after Save.
//
// Used on the user-interface thread.

#include "editor/ui/QvProfilePageWidgets.h"

#include <QObject>
#include <QPointer>

class QAction;
class QvIniFile;
class QvMainFrame;
class QvProfileDocument;
class QvTreeNode;
class TQVNSettings;
class TfAddElem;
class TfAddFld;
class TfAddGrp;
struct QvActiveLibraries;

class QvAddPart : public QObject {
    Q_OBJECT
public:
    QvAddPart(QvMainFrame& frame, QvProfileDocument& document, const TQVNSettings& settings,
              const QvActiveLibraries& libraries, QvIniFile& ini, const QvProfilePageWidgets& page,
              QObject* parent = nullptr);
    ~QvAddPart() override;

    QAction* AddSeg = nullptr;
    QAction* addFld = nullptr;
    QAction* addGRP = nullptr;
    QAction* addRep = nullptr;
    // The add windows while they are open.
    QPointer<TfAddElem> addElem_;
    QPointer<TfAddFld> addFld_;
    QPointer<TfAddGrp> addGrp_;

    void AddSegExecute();
    void addFldExecute();
    void addGRPExecute();
    // "Add Repeat Field": a replicate of a field, a repetition of the message, a group or a segment.
    void addRepExecute();
    // A compact profile takes no new fields: "Add Field" is disabled while one is open.
    void showCompactState(bool compact);

private:
    void makeActions();
    bool condensedViewRefuses();
    QString askLibraryFile(const QString& folder, const QString& filter, const QString& suffix);
    void onSegmentAdded(QvTreeNode* node, const QString& description, const QString& structureText);
    void applyConformanceRules();
    // The element shown in the editors goes to the open add windows.
    void offerToAddDialogs(QvTreeNode* node);

    QvMainFrame& frame_;
    QvProfileDocument& document_;
    const TQVNSettings& settings_;
    const QvActiveLibraries& libraries_;
    QvIniFile& ini_;
    const QvProfilePageWidgets page_;
};
