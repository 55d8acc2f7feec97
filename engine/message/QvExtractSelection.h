#pragma once
// The element choice of a profiling run without the instance-profile window: the extract id a
// node of the profile tree or of the capture parse tree stands for, the automatic selections, the
// ids a source tree keeps, and the run's options as the validation service takes them.

#include <QString>
#include <QStringList>

#include <vector>

class QvTree;
class QvTreeNode;
class TMsgInstProfileList;

// The setup tab's options as read on OK.
struct QvProfilingOptions {
    int runType = 0;  // "Profile Run Options": 0 profile only, 1 extraction only, 2 both
    QStringList description;
    QStringList ids;  // "Elements selected for Data Extraction", in order
    bool uniqueOnly = false;
    QString extractFileSizeMb = QStringLiteral("1");
    bool recordSeparator = true;
    bool includeMsgIndex = false;
    int delimiter = 0;  // Comma, Tab, Semicolon, Other
    QString otherDelimiter;
};

class QvExtractSelection {
public:
    // The id of a profile tree node: a leaf element's segment path, reduced as NormalisedID;
    // empty for any other node.
    static QString idOfProfileNode(const QvTreeNode* node);
    // The id of a parse tree node: a value node stands for its parent; a node named "0" or with
    // other than one child gives an empty id; else NormalisedID of ElementIdOfNode.
    static QString idOfParseNode(const QvTreeNode* node);

    // "All In Use/Valued" (inUse) or "All 'NS'/un-Valued": from the profile tree the primitive
    // elements in use outside not-supported branches, or those not in use.
    static std::vector<QvTreeNode*> autoSelectProfile(const QvTree& tree, bool inUse);
    // From the parse tree the leaf-level nodes whose value is not empty (valued) or empty.
    static std::vector<QvTreeNode*> autoSelectParse(const QvTree& tree, bool valued);

    // The ids that have a node in the source tree (by element path in a profile tree, by node
    // identifier in a parse tree), in their order.
    static QStringList keptIds(const QStringList& ids, const QvTree& tree, bool parseTree);

    // The options into the session: Flags, Description, ExtractList with FieldIds, UniqueOnly,
    // FlushThreshold (MB x 1000000 rounded; a size that is not a number counts as 1), the separator,
    // the message index and the delimiter.
    static void applyTo(const QvProfilingOptions& options, TMsgInstProfileList& list);
    // ".mel" lists: one id per line (CR LF, Windows-1252). save answers false when the file cannot
    // be written; load gives the non-empty lines, ok false when the file cannot be read.
    static bool saveList(const QString& path, const QStringList& ids);
    static QStringList loadList(const QString& path, bool& ok);
    // The delimiter of the radio group's index ("Other": the typed character, "," when none).
    static QString delimiterOf(int index, const QString& other);
};
