// The drop rule of the profile tree: which drops move the selected node, which are refused, which
// are ignored.
#include "editor/QvTreeDrop.h"

#include "tests/ElementTestProfile.h"

#include <gtest/gtest.h>

namespace {

using O = QvTreeDrop::Outcome;

// Each row drags the node at one path onto the node at another and checks the outcome. onIcon
// tells whether the drop lands on the target's icon or only on its label.
TEST(QvTreeDrop, NodesMoveOnlyAmongTheirOwnKind) {
    ElementTestProfile p;
    struct Case {
        const char* name;
        const char* moved;
        const char* target;
        bool onIcon;
        O outcome;
    };
    // Fields may cross segments but not kinds. PID.3 onto QPD.1 moves, while PID.3 onto QPD is
    // refused because the field would sit among segments.
    const Case cases[] = {
        {"a field before a field", "PID.3", "PID.1", true, O::Move},
        {"a field before a field of another segment", "PID.3", "QPD.1", true, O::Move},
        {"a segment before a segment", "QPD", "PID", true, O::Move},
        {"a group before a segment", "PROCEDURE", "PID", true, O::Move},
        {"on the label only, nothing moves", "PID.3", "PID.1", false, O::Ignore},
        {"a group target refuses with the message", "PID.3", "PROCEDURE", true, O::RefuseGroup},
        {"the message target refuses with the message", "PID", "ADT_A01", true, O::RefuseGroup},
        {"a group target refuses also on the label", "PID.3", "PROCEDURE", false, O::RefuseGroup},
        {"a component target is ignored", "PID.3", "PID.2.1", true, O::Ignore},
        {"a subcomponent target is ignored", "PID.3", "PID.2.2.1", true, O::Ignore},
        // These would leave a node among siblings of another kind.
        {"a field onto a segment", "PID.3", "QPD", true, O::RefuseKind},
        {"a segment onto a field", "QPD", "PID.1", true, O::RefuseKind},
        {"a group onto a field", "PROCEDURE", "PID.1", true, O::RefuseKind},
        {"a component onto a field", "PID.2.1", "PID.1", true, O::RefuseKind},
        {"a subcomponent onto a segment", "PID.2.2.1", "QPD", true, O::RefuseKind},
        {"the message onto a segment", "ADT_A01", "PID", true, O::RefuseKind},
    };
    // SCOPED_TRACE tags any failing expectation with the row's name, so the failing case can be
    // told apart in the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QvTreeDrop::decide(TMsgElement::Of(p.node(c.moved)), TMsgElement::Of(p.node(c.target)), c.onIcon), c.outcome);
    }
    // With no moved element at all, the drop is ignored. This holds even onto a segment, where a
    // segment would move.
    EXPECT_EQ(QvTreeDrop::decide(nullptr, TMsgElement::Of(p.node("PID")), true), O::Ignore);
}

}  // namespace
