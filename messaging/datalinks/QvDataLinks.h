#pragma once
// The data links without their windows: the data-source tree that TfData shows as tvDsel (the
// master, written with the profile), its TDataNode bookkeeping, the named constants and queries,
// linking and unlinking primitive profile elements, and the profile parts "DataTree", "DataNodes"
// and "Queries". Windows show these trees and hand over their selections; every text to the user
// goes through the prompter. A node's TDataNode is freed by whoever removes the node (Clear and
// the unlink steps here). Used on the user-interface thread only.

#include "engine/profile/ProfileStore.h"
#include "model/library/LibraryRecords.h"
#include "model/store/StorageLayer.h"
#include "platform/QvTree.h"

#include <QString>
#include <QStringList>

#include <functional>

class QvTreeNode;

// Node images of the data-source trees (image list ildb) and the state image of an unavailable node.
namespace QvDataImage {
constexpr int Database = 0;
constexpr int Query = 1;
constexpr int StoredProc = 2;
constexpr int Table = 3;
constexpr int Field = 4;
constexpr int LinkedField = 5;
constexpr int ExtraLinkNode = 6;
constexpr int FieldWithExtraLinks = 7;
constexpr int UnavailableField = 9;
constexpr int UnavailableState = 1;
}  // namespace QvDataImage

inline const QString kConstantsRoot = QStringLiteral("Constant/Non-active Links");
inline const QString kDataLinksLoadError = QStringLiteral("Error loading data linkages to message elements");
inline const QString kQueryNameRule =
    QStringLiteral("Query names must be unique, at most 31 characters, without / \\ : !");

// The program constants of the settings file ("Constants"): name=value lines and their upper-cased
// names, with the settings that seed an empty list.
struct QvProgramConstants {
    QStringList* list = nullptr;
    QStringList* names = nullptr;
    QString defaultFldSep;
    QString defEncodeChars;
};

// What the element editor shows after a link: ebDLink's and ebExample's texts.
struct QvLinkShown {
    QString link;
    QString example;
};

// What the element editors take after a code was chosen in the table lookup of "Code System
// Values": ebTable's and ebExample's texts, and the link made when one was (link empty otherwise).
struct QvCodeSystemValue {
    QString table;
    QString example;
    QvLinkShown linked;
};

inline const QString kComplexValueRefused = QStringLiteral(
    "Cannot assign values to complex datatypes.\rMake assignment to one of its components or sub components");

class QvDataLinks : public QvProfilePartHandler {
public:
    QvDataLinks() = default;
    ~QvDataLinks() override { Clear(); }
    QvDataLinks(const QvDataLinks&) = delete;
    QvDataLinks& operator=(const QvDataLinks&) = delete;

    QvTree Dsel;              // TfData.tvDsel
    QStringList Queries;      // named queries: name "=" SQL text, character 127, alias
    QvNodeRef ConstantsRoot;  // the first node of Dsel once it is the constants root
    bool Loading = false;     // set while links are read: linking does not recount the profile tree
    QvProgramConstants Constants;  // what a profile's links are read with
    // Called once a profile's links were read: the data sources they name are opened again.
    std::function<void()> RefreshDataSources;
    // Called before Dsel's data is freed: trees sharing it (the working copy) must let it go.
    std::function<void()> BeforeClear;

    // Empties Dsel, freeing its data; the named queries stay (they live for the run).
    void Clear();

    // Makes sure the tree starts with the constants root and seeds it from the program constants
    // ("Field Separator" and "Encoding Characters" when the list is empty). Nothing when the first
    // node already is the root.
    static void FillConstantNodes(QvTree& tree, QvProgramConstants& constants);
    // Adds a constant (kind 0 constant, 1 executable, 2 info only) under the constants root of Dsel
    // and selects it; a name already there is selected instead, and unless silent the user is told.
    // True when added.
    bool AddNamedConstant(const QString& name, const QString& value, bool silent, int kind);

    // The display name of a new interactive link of the node selected in Dsel; an additional link
    // node is made when the field is linked already.
    QString MakeLinkNode(QvTreeNode* profileNode);
    // Links the element of msg's selected node to Dsel's selected node (restoring: read from a
    // profile). example is the element editor's example text. Returns what the editor shows; the
    // link text stays empty when nothing was linked (no primitive element, no data node).
    QvLinkShown LinkElementToData(QvTree& msg, bool restoring);
    // Removes the link of the element selected in msg; Dsel's selected node must be its link node.
    void UnlinkElementData(QvTree& msg);
    // Unlinks every linked primitive element of msg (the confirmation is the caller's).
    void UnlinkAllData(QvTree& msg);
    // "Code System Values": false for an element that cannot take a value, after telling the user
    // (kComplexValueRefused); true for a primitive one, which the table lookup may then serve.
    static bool CanTakeCodeSystemValue(const QvTreeNode* profileNode);
    // The steps after the lookup's OK for msg's selected element: the table "9999", the code as
    // example; with addConstant (AddTblValtoDT) the description becomes a constant of the code,
    // and with autoLink (AutoLinkTblVals) as well the element is linked to it.
    QvCodeSystemValue ApplyCodeSystemValue(QvTree& msg, const QString& code, const QString& description,
                                           bool addConstant, bool autoLink);
    // Selects Dsel's node at the element's link index: what selecting a linked element does.
    void SelectLinkNodeOf(const QvTreeNode* profileNode);

    // Writes "DataTree" and "DataNodes" (nothing when Dsel is empty) and "Queries" (only with named
    // queries) into the profile's root, removing parts of a previous save that now stay unwritten.
    // Returns part "=" checksum lines for the inventory, in that order, a part not written with an
    // empty checksum. Throws QvStorageError.
    QStringList WriteParts(const QvStorageRef& root) const;
    // Reads a profile's data links into Dsel and links msg's elements (msg's tree must be loaded).
    // False without "DataTree" or "DataNodes", and after an error, which is shown as
    // kDataLinksLoadError (the links read so far stay).
    bool LoadDataLinks(const QvStorageRef& root, QvTree& msg, QvProgramConstants& constants);

    // The links as parts of the program's document: read with Constants, counted whole into sums.
    QStringList partNames() const override;
    void readParts(const QvStorageRef& root, QvTree& msg, QvReadChecksums& sums) override;
    QStringList writeParts(const QvStorageRef& root) const override;

    // A query name becomes a stream name of "Queries": at most 31 characters, none of / \ : !,
    // unique among the named queries without case. False (shown as kQueryNameRule) otherwise.
    static bool IsValidQueryName(const QString& name, const QStringList& queries);
    // A table, procedure or field name the "DataTree" outline can hold: no line break, no leading
    // blank or TAB (either would change the tree when read back).
    static bool IsOutlineSafeName(const QString& name);

private:
    void linkDataNodes(const QvStorageRef& nodes, QvTree& msg);
    void giveDataToBareNodes(const QvProgramConstants& constants);
    void readQueries(const QvStorageRef& root);
};
