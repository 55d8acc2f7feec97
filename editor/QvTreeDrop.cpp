/*
 * Judges a drop by the target's kind first, then by the drop point, then by the moved node's kind.
 */
#include "editor/QvTreeDrop.h"

QvTreeDrop::Outcome QvTreeDrop::decide(const TMsgElement* moved, const TMsgElement* target, bool onIconOrIndent) {
    if (!moved || !target)
        return Outcome::Ignore;
    const TMEType to = target->Kind();
    if (to == meComp || to == meSub)
        return Outcome::Ignore;
    if (to == meMsg || to == meGrp)
        return Outcome::RefuseGroup;
    if (!onIconOrIndent)
        return Outcome::Ignore;
    const TMEType from = moved->Kind();
    // A field target takes only a field; any other remaining target takes a segment or a group.
    const bool sameKind = to == meFld ? from == meFld : from == meSeg || from == meGrp;
    return sameKind ? Outcome::Move : Outcome::RefuseKind;
}
