#pragma once
// The constants under a data-source tree's constants root, as name=value lines; none when the root
// is missing.
#include "messaging/datalinks/QvDataLinks.h"
#include "model/library/LibraryRecords.h"
#include "platform/QvTree.h"

#include <QStringList>

inline QStringList constantsOf(const QvTree& tree) {
    QStringList lines;
    if (tree.isEmpty() || tree.topLevel(0)->text() != kConstantsRoot)
        return lines;
    for (const QvTreeNode* c = tree.topLevel(0)->firstChild(); c; c = c->nextSibling())
        lines << c->text() + u'=' + dynamic_cast<const TDataNode*>(c->data())->Value;
    return lines;
}
