#pragma once
// What a drop of the selected node onto another node of the profile tree does. A node moves to
// stand directly before its target, as its previous sibling, and only among siblings of its own
// kind: a field before a field, a segment or group before a segment. Any other move would leave a
// node among siblings of another kind (a field in a segment list, a segment among fields, a
// component anywhere) and the profile could no longer be read as a message structure.

#include "model/element/TMsgElement.h"

namespace QvTreeDrop {

enum class Outcome {
    Ignore,      // nothing happens: no element, a component or subcomponent target, a drop on the
                 // target's label rather than its icon or indent
    RefuseGroup, // the message or a group as target: a beep and kDropOnGroup
    RefuseKind,  // a node that would land among siblings of another kind: a beep, nothing moves
    Move,        // the moved node goes before the target
};

// onIconOrIndent: the drop point lies on the target's image (or state image) or indent.
Outcome decide(const TMsgElement* moved, const TMsgElement* target, bool onIconOrIndent);

}  // namespace QvTreeDrop

inline const QString kDropOnGroup = QStringLiteral("Fields can be moved to Segments, not Seg Groups");
