#pragma once
// Data type libraries as profile trees: the import of data type definitions from a database data
// set into a pseudo segment "XUS" (one field per data type, one component per row), the save of
// such a tree (or a "DTLib" tree made from a library) as a data type library file, and that
// "DTLib" tree made from a library.
//
// The import reads the data set's records whole; it sends no SQL. Not thread-safe: one tree is
// built by one thread.

#include "libraries/DataTypeLibrary.h"
#include "libraries/QvImportSource.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QvDataSet;
class QvTree;
class TMsgStats;

// The object names of the linked edits, each naming an attribute of a data type or component.
namespace QvDataTypeLinks {
inline const QString kMnemonic = QStringLiteral("DBEDTMNe");
inline const QString kName = QStringLiteral("DBEDTName");
inline const QString kPrimitive = QStringLiteral("DBEPrimitive");
inline const QString kUsage = QStringLiteral("DBEDTUsage");
inline const QString kVersion = QStringLiteral("DBEDTVer");
inline const QString kHtmlRef = QStringLiteral("DBEHTMLRef");
inline const QString kComponentName = QStringLiteral("DBECName");
inline const QString kComponentUsage = QStringLiteral("DBECOpt");
inline const QString kComponentType = QStringLiteral("DBECDT");
inline const QString kComponentLength = QStringLiteral("DBECLen");
inline const QString kComponentTable = QStringLiteral("DBECTbl");
inline const QString kComponentDescription = QStringLiteral("DBECDesc");
inline const QString kReference = QStringLiteral("DBECRef");
inline const QString kExample = QStringLiteral("DBECVal");
// All fourteen, in the order above.
QStringList all();

// The refusal when mnemonic, name or primitive flag is not linked ("The following attributes
// must be linked before importing:\r\r" and the missing ones); empty when all three are.
QString missingLinksMessage(const QvImportLinks& links);
}  // namespace QvDataTypeLinks

inline const QString kDataTypeSegment = QStringLiteral("XUS");
inline const QString kDataTypeProfileRoot = QStringLiteral("DTLib");
inline const QString kDataTypeProfilePlaceholder = QStringLiteral("DTLibDummy");

// Empties tree (freeing its elements) and builds "XUS" from the data set's records: a field per
// run of equal mnemonics, for a composite run a component per row with a name, numbered by row
// (an unnamed row keeps its number free), the field's length the sum of the run's numeric lengths.
// step is called once per record and once per field. Returns the version text of the last record
// read. Every record is checked first: at a record holding text a library file cannot hold it
// throws QvImportStopped and leaves the tree as it was.
QString ImportDataTypesFromDataset(QvTree& tree, const QvDataSet& dataSet, const QvImportLinks& links,
                                   const std::function<void()>& step = {});
// The header of an import: source + " - " + dataSetName, "ZZZ"/"ZZZ", its description, the
// version, and the tree's first node as structure.
void SetDataTypeImportHeader(TMsgStats& header, const QString& source, const QString& dataSetName,
                             const QString& version, const QvTree& tree);

// The refusal of a save: "Must import data types first" for an empty tree, "HL7 Version Required"
// without a version; empty when the tree may be saved.
QString DataTypeSaveRefusal(const QvTree& tree, const QString& version);
// The data types of a tree of that shape: each named child of the first node (the placeholder
// "DTLibDummy" left out) with its component rows when it has children.
std::vector<QvDataTypeDefinition> DataTypesFromTree(const QvTree& tree);
// Writes the tree's data types as a new library at path with a fresh identity of that version
// (QvDataTypeLibrary::writeFile: a failed save leaves an existing file as it was, a replaced one
// stays as ".mbk"). False when the file could not be written.
bool SaveDataTypeFile(const QvTree& tree, const QString& path, const QString& version);

// Empties tree and builds the data type profile of the library at libraryPath: the root segment
// "DTLib" with, before its placeholder "DTLibDummy", a field per type of types (in that order)
// expanded from the library, of the type's maximum length, named by its mnemonic and described
// by its name. The header gets "DTLib", the library's file name, "DTP"/"DTP" and version.
void BuildDataTypeProfile(QvTree& tree, TMsgStats& header, const QString& libraryPath,
                          const std::vector<const TDataTypes*>& types, const QString& version);
