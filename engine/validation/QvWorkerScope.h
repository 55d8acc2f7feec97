#pragma once
// What a worker thread installs before it runs engine code, all at once and for the calling thread
// only while the scope lives: an engine context of its own (findings, switches, schema cache), that
// context's delimiter set, and a prompter that shows nothing, silent or recording what would have
// been shown. So a worker never reaches the program's default context, delimiters or prompter (the
// program's default prompter opens message boxes). Settings are not among them: engine entry
// points take theirs as values or references (QvWalkOptions, a TQVNSettings&), and a profile tree
// carries those its elements follow (QvTreeSettings); no code below the program reads its
// program-wide objects, so two workers may validate with different settings at once.
//
// Make the scope on the worker thread itself, before any engine call, and let it end there.

#include "engine/validation/QvEngineContext.h"
#include "platform/QvPrompter.h"

#include <memory>

class QvWorkerScope {
public:
    enum class Prompts { Silent, Recorded };

    // delimiters starts the context's set; the empty set is the program's before a profile was
    // loaded.
    explicit QvWorkerScope(Prompts prompts = Prompts::Silent, const QvDelimiterSet& delimiters = {});
    ~QvWorkerScope();
    QvWorkerScope(const QvWorkerScope&) = delete;
    QvWorkerScope& operator=(const QvWorkerScope&) = delete;

    QvEngineContext& context() { return context_; }
    QvPrompter& prompter() { return *prompter_; }
    // The recording prompter; null when the scope is silent.
    QvRecordingPrompter* recorder() { return recorder_; }

private:
    QvEngineContext context_;
    std::unique_ptr<QvPrompter> prompter_;
    QvRecordingPrompter* recorder_ = nullptr;
    QvEngineContextScope contextScope_;
    QvPrompterScope prompterScope_;
};
