#pragma once
// Productions: writers that walk a profile tree and collect text as lines. TRuleProduction is the
// shared base (the generation condition, the output lines, the leaf value of a condition and the
// occurrence mark); TRuleER7 writes ER7 message templates with the delimiters of the profile.
//
// Every ER7 text of the engine goes through TRuleER7: element and profile message notes, example
// and test messages, the message text of a parse tree (mgConsistency). A production is created,
// driven once and freed by its creator. Each run resets the calling thread's CurrentDelimiters()
// from the profile's header examples, which every later reader on that thread then sees.
// One thread at a time.

#include <QString>
#include <QStringList>

#include "platform/QvRegex.h"

class QvTree;
class QvTreeNode;
class TMEField;
class TMsgElement;
class TMsgStats;

// A RepositoryValue of this one character is written as no value.
inline constexpr char16_t kNoValueChar = 0x7F;

// Which value a leaf contributes. Stored as a byte: the ordinals are part of the stored form.
enum TMgCondition : quint8 { mgTest = 0, mgVerify = 1, mgRun = 2, mgConsistency = 3, mgMiGen = 4 };

class TRuleProduction {
public:
    TRuleProduction() = default;
    virtual ~TRuleProduction() = default;
    TRuleProduction(const TRuleProduction&) = delete;
    TRuleProduction& operator=(const TRuleProduction&) = delete;

    TMgCondition MsgGenerateCondition = mgTest;
    bool ExpandedMsg = false;  // ER7: every position keeps its separator
    bool VerbosePath = false;  // XML: element names from names instead of paths
    QStringList Output;        // the lines produced
    // The profile header of the tree: review mode, message type, event and structure. Not owned;
    // null reads as a header that is not reviewing and names no message.
    const TMsgStats* Header = nullptr;

    // ---- extension points, in slot order ----
    // "*" repeatable and not required, "?" not required, "+" repeatable and required, else empty.
    virtual QString GetOccurrenceMark(QvTreeNode* node);
    virtual void ProduceTree(const QvTree& tree, QString& result);
    // Output for the node and all its following siblings.
    virtual void ProduceNode(QvTreeNode* node);
    // ER7 text of the node and its following siblings at one level (1 field ... 5 escape).
    virtual void ProduceFieldText(QvTreeNode* node, int level, QString& result);
    // Sets the condition, then: mgTest and mgConsistency the example, mgVerify "(((" data type
    // ")))", mgRun the field's Value, mgMiGen nothing.
    virtual void GetLeafValue(const TMEField& field, TMgCondition condition, QString& result);
    // The normal entry point: condition, preparation, ProduceTree.
    virtual void ProduceWithCondition(const QvTree& tree, TMgCondition condition, QString& result);

    // What this class is called in the error a missing extension point raises.
    virtual QString className() const { return QStringLiteral("TRuleProduction"); }

protected:
    // A production driven through an extension point it does not implement is our own bug: the
    // caller picked the wrong class. Throws QvError naming both.
    [[noreturn]] void notImplemented(const char* operation) const;
    // The header's review mode (false without a header).
    bool reviewing() const;
};

class TRuleER7 : public TRuleProduction {
public:
    // The separators are taken from CurrentDelimiters() (empty until a profile was first loaded).
    TRuleER7();

    QString FieldSep, CompSep, SubCompSep, RepeatSep, SegTerm, EscapeChr;

    // One line per segment in Output, without segment terminators; result stays empty. Callers
    // join the lines themselves, most with the segment terminator.
    void ProduceWithCondition(const QvTree& tree, TMgCondition condition, QString& result) override;
    void ProduceTree(const QvTree& tree, QString& result) override;
    void ProduceNode(QvTreeNode* node) override;
    // The message notes call this directly on one field (1), component (2) or subcomponent (3).
    void ProduceFieldText(QvTreeNode* node, int level, QString& result) override;
    QString className() const override { return QStringLiteral("TRuleER7"); }

    // The text a leaf contributes under the current condition.
    QString LeafText(QvTreeNode* node);
    // The separator written before sibling at level.
    QString SeparatorBefore(QvTreeNode* sibling, int level) const;

private:
    void copyDelimiters();
    // The setting the node's tree follows (QvTreeSettings::allowEmptyRepetitions).
    static bool emptyRepetitionsAllowed(const QvTreeNode* node);

    QvRegex escapedTextRegex_;  // own pattern object: a production never shares match state
};

namespace QvProduction {

// MSH, BHS and FHS: the segments whose fields 1 and 2 are the delimiters themselves.
bool isHeaderSegmentText(const QString& text);

}  // namespace QvProduction
