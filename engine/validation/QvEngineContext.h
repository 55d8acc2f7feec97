#pragma once
// The engine's working state: the delimiter set, the discrepancy list, the schema cache of branch
// checks, the walk's code tables and its switches. The windowed program and its command-line modes
// share the program's default context; work on another thread installs a context of its own (QvWorkerScope
// installs it with a prompter), so two validations on two threads never touch each other's state.

#include "engine/validation/QvFindingList.h"
#include "engine/validation/QvTableCodeCache.h"
#include "model/text/QvDelimiterSet.h"
#include "platform/QvTree.h"
#include "platform/xml/QvXml.h"

#include <QStringList>

#include <map>
#include <memory>

class QvEngineContext {
public:
    // The findings of the current parse, validation or received message; cleared by the callers.
    QvFindingList DiscrepancyList;
    // The schema cache and document used to check repetitions against branch schemas.
    QvXml::SchemaCache SchemaCache;
    // The branch schemas compiled by the checks of the current message, by file: each is compiled
    // once, however many repetitions it checks. Emptied when branch schemas are built again.
    struct CompiledSchema {
        std::unique_ptr<QvXml::SchemaCache> schema;  // null when it did not compile
        QString error;
    };
    std::map<QString, CompiledSchema> BranchSchemas;
    // The code tables validations read, kept from walk to walk until their file changes.
    QvTableCodeCache TableCodes;
    // The segment-walk trace ("NavSegTree" developer switch).
    bool TraceSegmentWalk = false;
    // Saves the XML renderings of checked repetitions ("REPVALIDDEBUG" switch).
    bool RepValidDebug = false;

    // The QPD user parameters (description "=" data type "=" length) while "Derive Specification"
    // runs; null otherwise. A derive walk builds its QPD columns from them.
    std::unique_ptr<QStringList> QpdParameterList;

    // Working tree of the group branch check (GroupInstanceXml); empty between uses.
    QvTree ScratchTree;
    // The delimiter set a scope installs for its thread; the program's default context uses the
    // program-wide set of CurrentDelimiters() instead.
    QvDelimiterSet OwnDelimiters;
};

namespace QvEngine {

// The calling thread's context: the one a scope installed, else the program's default.
QvEngineContext& context();
// The program's default context, whatever the calling thread has installed.
QvEngineContext& programContext();

}  // namespace QvEngine

// Installs a context, with its own delimiter set, for the calling thread while it lives.
class QvEngineContextScope {
public:
    explicit QvEngineContextScope(QvEngineContext& context);
    ~QvEngineContextScope();
    QvEngineContextScope(const QvEngineContextScope&) = delete;
    QvEngineContextScope& operator=(const QvEngineContextScope&) = delete;

private:
    QvEngineContext* previous_;
    QvDelimiterScope delimiters_;
};
