#pragma once
// Clears chosen note kinds and attributes on every element of a profile tree and on its header,
// through the setters, so each element's own rules and side effects apply (an emptied example is
// "", never the overflow marker).

class QvTree;
class TMsgStats;

struct QvEraseNotes {
    bool implementation = false;   // UsageNote, header ImplementationNote
    bool localDefinition = false;  // HL7Usage
    bool predicate = false;
    bool review = false;          // ReviewNote, header too
    bool internalReview = false;  // IntRevNote, header too
    bool reference = false;
    bool example = false;  // the value source's example
    bool regex = false;    // the value source's pattern

    // header may be null. Nodes without an element are passed over.
    void run(QvTree& tree, TMsgStats* header) const;
};
