#pragma once
// The diagrams' share of the main window: the command "Add/Edit Diagrams" (tool bar and Tools)
// that opens the diagram bench over the open profile's diagram store, and the one bench, which
// belongs to the profile: whatever discards the profile closes the bench first, and a bench that
// stays open (its change question answered No) keeps the profile.

#include <QObject>
#include <QPointer>

class QAction;
class QvMainFrame;
class QvProfileDocument;
class TfDrawMain;
class TQVNSettings;

class QvDiagramsPart : public QObject {
    Q_OBJECT
public:
    // settingsFile: the settings file, which holds the picture library.
    QvDiagramsPart(QvMainFrame& frame, QvProfileDocument& document, TQVNSettings& settings, const QString& settingsFile,
                   QObject* parent = nullptr);

    // "Add/Edit Diagrams".
    void tbDiagClick();

    QAction* tbDiag = nullptr;
    TfDrawMain* bench() const;

private:
    // The header goes into the store's "MsgStats", where the bench reads its vocabularies.
    void writeHeader(const QString& store);
    QStringList messageHeader() const;
    bool closeBench();

    QvMainFrame& frame_;
    QvProfileDocument& document_;
    TQVNSettings& settings_;
    QString settingsFile_;
    QPointer<TfDrawMain> bench_;
};
