/*
 * The members are built in declaration order: the context first, then the prompter, then the
 * recorder taken from it. Only after that are the context and the prompter installed for the
 * calling thread.
 */
#include "engine/validation/QvWorkerScope.h"

namespace {

std::unique_ptr<QvPrompter> makePrompter(QvWorkerScope::Prompts prompts) {
    if (prompts == QvWorkerScope::Prompts::Recorded)
        return std::make_unique<QvRecordingPrompter>();
    return std::make_unique<QvSilentPrompter>();
}

}  // namespace

QvWorkerScope::QvWorkerScope(Prompts prompts, const QvDelimiterSet& delimiters)
    : prompter_(makePrompter(prompts)),
      recorder_(dynamic_cast<QvRecordingPrompter*>(prompter_.get())),
      contextScope_(context_),
      prompterScope_(prompter_.get()) {
    context_.OwnDelimiters = delimiters;
}

QvWorkerScope::~QvWorkerScope() = default;
