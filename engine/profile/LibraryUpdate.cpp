/*
 * Brings one profile element in line with its library definition, or reports the changes that
 * would do so. UpdateFromLibrary reads both elements as "key=value" property lines and lets
 * filteredLibraryLines choose the library lines the mode and the optional property names allow. It
 * compares each chosen line with the element's own value, then either merges it into the element's
 * own list or only reports it. A data type change also goes through rebuildComponents, which
 * builds the new type's components in the caller's work tree and copies them into the element's
 * tree. The element is read back once from the merged list at the end, so its object changes only
 * then.
 */
#include "engine/profile/LibraryUpdate.h"

#include "engine/profile/QvProfileTree.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgElement.h"
#include "model/library/LibraryRecords.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"

namespace {

// A value counts as unset when it is empty or "0". Modes 1 and 2 skip unset library values with
// this, and mode 2 also uses it to find what the element lacks.
bool isUnset(const QString& value) { return value.isEmpty() || value == u"0"; }

// The key is everything before the first '='; a line with no '=' is its own key.
QString keyOf(const QString& line) { return line.section(u'=', 0, 0); }
// Everything after the first '=', so "fName=a=b" gives "a=b". A line with no '=' gives an empty
// value, which isUnset treats as unset.
QString valueOf(const QString& line) {
    const qsizetype at = line.indexOf(u'=');
    return at < 0 ? QString() : line.mid(at + 1);
}

// Strips one leading lowercase "f", so the stream key "fDataType" matches the property name
// "DataType". A key starting with any other letter is compared whole.
QString withoutF(const QString& key) { return key.startsWith(u'f') ? key.mid(1) : key; }

// Case-insensitive, so "datatype" in the property list selects "fDataType".
bool inProperties(const QString& key, const QStringList& properties) {
    return properties.contains(withoutF(key), Qt::CaseInsensitive);
}

// The element read from stream lines; a field element reads its value source from them as well.
void readLines(TMsgElement& element, const QStringList& lines) {
    // LoadFromList is always called; only a TMEField also takes the value-source keys.
    element.LoadFromList(lines);
    if (auto* field = dynamic_cast<TMEField*>(&element))
        field->LoadValueSourceFromList(lines);
}

// Example in mode 2: the library line "fLength=20" is kept when the element's own "fLength" is
// missing, empty or "0", and dropped when it is "15". In modes 1 and 2 a library "fLength=0" is
// dropped whatever the element holds.
QStringList filteredLibraryLines(const TMsgElement& element, const QStringList& library, const QStringList& own, int mode,
                                 const QStringList* properties) {
    const QvText::QvNameValueIndex ownKeys(own);
    // Components and subcomponents keep their own sequence whenever the update is partial (a
    // property list is given, or mode 1 or 2); only mode 0 without a property list takes the
    // library's sequence.
    const bool dropSequence = (element.Kind() == meComp || element.Kind() == meSub) && (properties || mode == 1 || mode == 2);
    QStringList kept;
    for (const QString& line : library) {
        const QString key = keyOf(line);
        if (properties && !inProperties(key, *properties))
            continue;
        if ((mode == 1 || mode == 2) && isUnset(valueOf(line)))
            continue;
        if (mode == 2 && !isUnset(ownKeys.value(key)))
            continue;
        if (dropSequence && key.compare(u"fSequence", Qt::CaseInsensitive) == 0)
            continue;
        kept << line;
    }
    return kept;
}

// Usages are shown as codes and repeatability as Y or N.
QString shownValue(const QString& key, const QString& value) {
    // The stored optionality is an integer, shown through TMEOption as its usage code; any other
    // key is shown as stored.
    if (key.compare(u"fOptionality", Qt::CaseInsensitive) == 0)
        return QvUsage::code(TMEOption(value.toInt()));
    if (key.compare(u"fRepeatable", Qt::CaseInsensitive) == 0)
        return value == u"1" ? QStringLiteral("Y") : QStringLiteral("N");
    return value;
}

// Replaces the value of the line found by name and keeps that line's own key spelling; a key not
// yet present is appended as "key=value".
void setLine(QStringList& lines, const QString& key, const QString& value) {
    const int at = QvText::indexOfName(lines, key);
    if (at >= 0)
        lines[at] = keyOf(lines.at(at)) + u'=' + value;
    else
        lines << key + u'=' + value;
}

// The field's node replaced by one with the components of the new type; false when the data type
// library does not hold the type. The old node is deleted with its component elements only: the
// field element moves to the new node.
bool rebuildComponents(TMsgElement& element, const QString& dataType, const QString& library, QvTree& workTree) {
    // The work tree is emptied and set not to own its data, because the element itself hangs on
    // its start node and the tree is cleared again below.
    workTree.clear();
    workTree.setOwnsData(false);
    QvTreeNode* start = workTree.addChild(nullptr, element.Name(), &element);
    // The result only decides the return value: the copy below runs even when the library lacks
    // the type.
    const bool loaded = LoadDataTypeComponents(library, dataType, workTree, nullptr, start);
    QvTreeNode* old = element.TreeNode();
    // Only an element that sits in a tree has a node to replace; otherwise the work tree is just
    // cleared.
    if (old && old->tree()) {
        QvTree& tree = *old->tree();
        CopySubtreeInto(start, tree, old, false);
        // The element is detached from the old node first, so deleting that node with its elements
        // removes only the old components. The copy of start already carries the element to its
        // new place.
        old->setData(nullptr);
        QvProfileTree::deleteNodeAndElements(tree, old);
    }
    workTree.clear();
    return loaded;
}

}  // namespace

QvTreeNode* UpdateFromLibrary(TMsgElement& element, int mode, TMsgElement& libraryElement, const QString& dataTypeLibrary,
                              QvTree* workTree, bool proposeOnly, QStringList* report, const QStringList* properties) {
    // Kept because reading the library lines replaces the element's link status code.
    const quint8 linkStatus = element.LinkStatusCode();
    QStringList library;
    libraryElement.GetPropertyList(library);
    // Mode 0 with no report takes every library line unchanged, so there is nothing to compare or
    // to word.
    if (mode == 0 && !report) {
        // The unlinked count is the tree's bookkeeping, which a read leaves alone.
        readLines(element, library);
        element.SetLinkStatusCode(linkStatus);
        return element.TreeNode();
    }
    QStringList own;
    element.GetPropertyList(own);
    const QString path = element.GetPathRep(QStringLiteral("."));
    const QString label = proposeOnly ? QStringLiteral("- proposed change") : QStringLiteral("- changed");
    // Only lines whose value differs from the element's own produce a change and a report line.
    for (const QString& line : filteredLibraryLines(element, library, own, mode, properties)) {
        const QString key = keyOf(line);
        const QString value = valueOf(line);
        // Read from the own list, which setLine updates as the loop goes, so a key repeated in the
        // library compares against the value just set.
        const QString old = QvText::valueOf(own, key);
        if (value == old)
            continue;
        QString text = path + QStringLiteral(" (") + element.GetKindText() + QStringLiteral(") -") + element.Name() +
                       QStringLiteral("- attribute -") + withoutF(key).toUpper() + label + QStringLiteral(" from -") +
                       shownValue(key, old) + QStringLiteral("- to -") + shownValue(key, value) + QStringLiteral("- ");
        // A data type change cannot be made by the line alone: the field's components depend on
        // it.
        const bool dataType = key.compare(u"fDataType", Qt::CaseInsensitive) == 0;
        const QString typeChange = QStringLiteral(" Datatype for field -") + element.Name() + QStringLiteral("- from -") +
                                   element.DataType() + QStringLiteral("- to -") + value;
        // Nothing changes here. The report text is replaced only when a data type change could not
        // be carried out, either for want of a work tree or because the type is not in the data
        // type library.
        if (proposeOnly) {
            if (dataType && !workTree)
                text = label + path + QStringLiteral(" *** Unable to change") + typeChange +
                       QStringLiteral("- Will have to be done manually.");
            else if (dataType && !DataTypeInLibrary(dataTypeLibrary, value))
                text = label + path + QStringLiteral(" *** Unable to change") + typeChange +
                       QStringLiteral("- Unknown datatype. Correct by providing appropriate Data Type library.");
        } else {
            // The new value enters the own list even when the data type rebuild below fails, so
            // the element keeps the new type name.
            setLine(own, key, value);
            if (dataType && workTree) {
                // A failed rebuild replaces the report text with an "Incomplete change" line.
                if (!rebuildComponents(element, value, dataTypeLibrary, *workTree))
                    text = path + QStringLiteral(" *** Incomplete change") + typeChange +
                           QStringLiteral("- Unknown datatype. Must be corrected manually.");
                // The new type decided whether the field is primitive; the read below keeps that.
                setLine(own, QStringLiteral("fIsPrimitive"), element.IsPrimitive() ? QStringLiteral("1") : QStringLiteral("0"));
            } else if (dataType) {
                text = path + QStringLiteral(" *** Unable to change") + typeChange + QStringLiteral("- Must be done manually.");
            }
        }
        if (report)
            *report << text;
    }
    // One read applies every accepted change at once; with proposeOnly the own list is unchanged,
    // so the element reads back what it had.
    readLines(element, own);
    // After a data type rebuild this is the node the element moved to.
    return element.TreeNode();
}
