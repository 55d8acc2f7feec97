/*
 * Returns the context a scope installed on the current thread, else one program-wide context;
 * scopes nest, each restoring the previous one when destroyed.
 */
#include "engine/EngineContext.h"

namespace {
thread_local QvEngineContext* t_context = nullptr;
}

QvEngineContext& EngineContext() {
    static QvEngineContext program;
    return t_context ? *t_context : program;
}

QvEngineContextScope::QvEngineContextScope(QvEngineContext& context)
    : previous_(t_context), delimiters_(&context.OwnDelimiters) {
    t_context = &context;
}

QvEngineContextScope::~QvEngineContextScope() { t_context = previous_; }
