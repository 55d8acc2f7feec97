#pragma once
// The value set tests' profile: segment ZZZ with the fields Colour (ST), Sex (ID, coded) and
// Shade (ST), and the value set's outline as the tests compare it.

#include "engine/generation/MessageValues.h"
#include "tests/engine/QvTestProfile.h"

struct ValueSetProfile {
    ValueSetProfile() {
        QvTreeNode* zzz = p.segment(QStringLiteral("ZZZ"));
        colour = p.child(zzz, QStringLiteral("Colour"));
        sex = p.child(zzz, QStringLiteral("Sex"), QStringLiteral("ID"));
        shade = p.child(zzz, QStringLiteral("Shade"));
        p.finish();
    }

    // The outline of a value set, the no-value text written "<none>".
    static QStringList shape(const QvTree& tree) {
        QStringList lines = tree.outlineLines();
        for (QString& line : lines)
            line.replace(kValueSetNoValue, QStringLiteral("<none>"));
        return lines;
    }

    QvTestProfile p;
    QvTreeNode* colour = nullptr;
    QvTreeNode* sex = nullptr;
    QvTreeNode* shade = nullptr;
};
