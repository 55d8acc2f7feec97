/*
 * Walks the tree node by node and clears, on each node's element, every note kind whose flag is
 * set by calling its setter with an empty string. For field elements it also clears the value
 * source's example and pattern. It then empties the three matching header notes when a header is
 * given.
 */
#include "model/element/QvEraseNotes.h"

#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "platform/QvTree.h"

void QvEraseNotes::run(QvTree& tree, TMsgStats* header) const {
    for (QvTreeNode* node = tree.first(); node; node = node->next()) {
        TMsgElement* e = TMsgElement::Of(node);
        if (!e)
            continue;
        if (implementation)
            e->SetUsageNote(QString());
        if (localDefinition)
            e->SetHL7Usage(QString());
        if (predicate)
            e->SetPredicate(QString());
        if (review)
            e->SetReviewNote(QString());
        if (internalReview)
            e->SetIntRevNote(QString());
        if (reference)
            e->SetReference(QString());
        // Example and pattern live only in a field's value source, so other element kinds ignore
        // these two flags.
        if (auto* field = dynamic_cast<TMEField*>(e)) {
            if (example)
                field->ValueSource().SetVSExample(QString());
            if (regex)
                field->ValueSource().SetVSRegExp(QString());
        }
    }
    // The header carries only three of the note kinds; the other flags touch elements alone.
    if (!header)
        return;
    if (implementation)
        header->ImplementationNote.clear();
    if (review)
        header->ReviewNote.clear();
    if (internalReview)
        header->IntRevNote.clear();
}
