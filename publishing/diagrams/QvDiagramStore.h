#pragma once
// The diagram store: storage "Diagrams" of a compound file (a profile's diagram store, a ".qvd"
// diagram file or a ".mdt" template), holding the stream "Index" (storage name=title lines) and one
// sub-storage "Dgm" + n per diagram with the streams "Diagram", "Lines" and "Jpeg". The bench
// works on a temporary copy of a store, the working store, and commits it back.
// Failures are shown through the prompter (the storage layer's own and the messages below).

#include "platform/QvCompoundFile.h"
#include "publishing/diagrams/QvDiagramStream.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace QvDiagramStore {

inline const QString kDiagrams = QStringLiteral("Diagrams");
inline const QString kIndex = QStringLiteral("Index");
inline const QString kNewTitle = QStringLiteral("New Dgm");

enum class Mode { Diagram, Template };

// What a canvas window adds to its canvas in the store: its form, templates and pictures
// (objects are taken from the canvas).
using QvDiagramWindow = QvDiagramContent;

// Writes "Diagram", "Lines" and "Jpeg" (the snapshot's bytes) into sub. Diagram mode stores the
// captions of bound objects without their bindings, template mode the bindings without captions.
void SaveDiagramToStorage(const QvStorageRef& sub, const QvDiagramCanvas& canvas, QvDiagramWindow window,
                          const QByteArray& jpeg, Mode mode);

// Refreshes the caption of one bound object from the vocabularies.
using RefreshCaption = std::function<void(QvDiagramCanvas& canvas, qint32 tag)>;

// Reads sub's diagram into canvas (objects get Tags from kFirstTag in stream order; a connector is
// kept only when both its ends are free or both attached) and returns the window's part; none
// after "Corrupted file: unable to load diagram" (with the reason), the canvas then untouched.
std::optional<QvDiagramWindow> LoadDiagramFromStorage(const QvStorageRef& sub, const QString& storageName,
                                                      const QString& title, QvDiagramCanvas& canvas,
                                                      const RefreshCaption& refresh);

// The titles of an index with repeats made unique by "copy of " prefixes.
QStringList uniqueTitles(const QStringList& index);
// The highest k of the titles "New Dgm" + k; 0 when none.
int highestNewNumber(const QStringList& index);
// "Dgm" + the first n used neither in index nor as an element of diagrams (which may be null).
QString freeStorageName(const QStringList& index, const QvStorageRef& diagrams);

// The index of a file's store; empty when the file, "Diagrams" or "Index" is missing.
QStringList readIndex(const QString& path);

// Writes one diagram into a store file: "Index" := index, sub-storage storageName replaced.
// "Cannot open diagram storage file " + path when the file cannot be opened.
using WriteDiagram = std::function<void(const QvStorageRef& sub)>;
bool WriteDiagramFile(const QString& path, const QStringList& index, const QString& storageName,
                      const WriteDiagram& write);
// Writes one diagram into an existing store file keeping its diagrams: the one of the same title
// is replaced, else it takes a free storage name and adds its index line.
bool ExportDiagramFile(const QString& path, const QString& title, const WriteDiagram& write);
// A new template file (replacing any file of the name) of one diagram in template mode.
bool WriteTemplateFile(const QString& path, const QString& storageName, const QString& title,
                       const WriteDiagram& write);

// Copies the whole of "Diagrams" of the working store into target, replacing what was there;
// false when target cannot be opened.
bool CommitDiagrams(const QString& workingStore, const QString& target);

// The working store: a temporary copy of a store file.
class QvWorkingStore {
public:
    // Makes folder + "Dgm" + n + ".tmp" (the system temporary folder when folder is empty), hands its
    // path to recordTemp and copies source into it when given ("Unable to open/create diagram
    // store"). The index is read with repeated titles made unique, and written back so corrected.
    bool open(const QString& source, const QString& folder, const std::function<void(const QString&)>& recordTemp);
    const QString& path() const { return path_; }
    bool isOpen() const { return !path_.isEmpty(); }
    // Deletes the temporary file.
    void close();

    QStringList index;  // storage name=title, in menu order
    int highestNew = 0;  // the highest k of the titles "New Dgm" + k seen

    // A storage name no diagram of the index or the store has.
    QString freeStorageName() const;
    // Merges another store file: each indexed diagram whose sub-storage exists is copied under a
    // free storage name and its line appended; the new lines are returned (empty when the other
    // store has no "Index", leaving this one unchanged).
    QStringList ImportDiagrams(const QString& otherPath);
    // Deletes a diagram's sub-storage and index line; "Diagrams" goes only when the index is empty.
    bool Remove(const QString& storageName);
    // The diagram's sub-storage for reading, through fn; false when the store or it cannot be opened.
    bool withDiagram(const QString& storageName, const std::function<void(const QvStorageRef& sub)>& fn) const;
    bool writeDiagram(const QString& storageName, const WriteDiagram& write);

private:
    bool save();  // writes the index

    QString path_;
};

}  // namespace QvDiagramStore
