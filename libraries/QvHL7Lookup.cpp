/*
 * Finds an element's HTML document, from its own link or from its segment's entry in a segment
 * library. NumberLibraryStreams gives each node the stream number its element has in the library,
 * and documentPath loads the entry by the segment's name and the field's number, after
 * ancestorOfKind has found that field and segment above the element.
 */
#include "libraries/QvHL7Lookup.h"

#include "libraries/QvActiveLibraries.h"
#include "model/program/TQVNSettings.h"
#include "model/element/TMsgElement.h"
#include "platform/QvTree.h"

#include <QDir>

QHash<const QvTreeNode*, int> NumberLibraryStreams(const QvTreeNode* node) {
    QHash<const QvTreeNode*, int> numbers;
    int count = 0, fieldNumber = 0, principalNumber = 0;
    bool inRepetition = false;
    // The walk goes through next() to the end of the tree, past the segment it started at.
    // Example: segment, field A, A's component, repetition field B, B's component, field C get 0,
    // 1, 1, 1, 1, 3; A's component used count 2, B's none.
    for (const QvTreeNode* n = node; n; n = n->next()) {
        const TMsgElement* e = TMsgElement::Of(n);
        if (!e)
            continue;
        switch (e->Kind()) {
        case meSeg:
            count = fieldNumber = 0;
            inRepetition = false;
            numbers.insert(n, 0);
            continue;
        case meFld:
            inRepetition = e->IsRep();
            if (inRepetition) {
                fieldNumber = principalNumber;
            } else {
                fieldNumber = principalNumber = ++count;
            }
            numbers.insert(n, fieldNumber);
            continue;
        default:
            // Components of a repetition have no streams of their own: the library holds the field once.
            if (!inRepetition || e->Kind() < meFld)
                ++count;
            numbers.insert(n, fieldNumber);
        }
    }
    return numbers;
}

namespace QvHL7Lookup {

namespace {

const QvTreeNode* ancestorOfKind(const QvTreeNode* node, TMEType kind) {
    // Starts at node itself and gives nullptr at the first node without an element.
    while (node && TMsgElement::Of(node) && TMsgElement::Of(node)->Kind() != kind)
        node = node->parent();
    return node && TMsgElement::Of(node) ? node : nullptr;
}

QString joined(const QString& folder, const QString& document) {
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder + document;
    return folder + u'/' + document;
}

}  // namespace

QString documentPath(const TMsgElement& element, const QString& lookupLibrary, const QStringList& activeLibraryList,
                     const TQVNSettings& settings, QString& docFolder) {
    if (element.Kind() < meSeg)
        return {};
    QString document = element.DocLink();
    if (document.isEmpty()) {
        const QvTreeNode* node = element.TreeNode();
        const QvTreeNode* field = element.Kind() > meSeg ? ancestorOfKind(node, meFld) : nullptr;
        const QvTreeNode* segment = ancestorOfKind(node, meSeg);
        if (!segment)
            return {};
        const int stream = field ? NumberLibraryStreams(segment).value(field) : 0;
        QString libraryEntry = lookupLibrary;
        if (libraryEntry.isEmpty() && !activeLibraryList.isEmpty())
            libraryEntry = activeLibraryList.first();
        // Only the part before the first '=' names the file, so "segs.lib=x" reads segs.lib.
        QString file = libraryEntry.section(u'=', 0, 0);
        if (file.isEmpty())
            return {};
        if (QDir::isRelativePath(file))
            file = LibraryFolder(settings) + file;
        const auto entry = LoadElementFromStorageFile(file, TMsgElement::Of(segment)->Name(), QString::number(stream));
        // docFolder is set before the entry is checked, so it changes even when no entry is found;
        // when the element has its own DocLink it stays as the caller passed it.
        docFolder = GetLibraryDocPath(libraryEntry, settings);
        if (!entry)
            return {};
        document = entry->DocLink();
    }
    return document.isEmpty() ? QString() : joined(docFolder, document);
}

}  // namespace QvHL7Lookup
