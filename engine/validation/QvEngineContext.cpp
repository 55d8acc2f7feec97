/*
 * Selects each thread's engine context. A scope saves the thread's current context and installs
 * its own until destruction, so scopes nest; threads without one share the program context.
 */
#include "engine/validation/QvEngineContext.h"

namespace {
thread_local QvEngineContext* t_context = nullptr;
}

QvEngineContext& QvEngine::programContext() {
    static QvEngineContext program;
    return program;
}

QvEngineContext& QvEngine::context() { return t_context ? *t_context : QvEngine::programContext(); }

QvEngineContextScope::QvEngineContextScope(QvEngineContext& context)
    : previous_(t_context), delimiters_(&context.OwnDelimiters) {
    t_context = &context;
}

QvEngineContextScope::~QvEngineContextScope() { t_context = previous_; }
