/*
 * Loads an XML message from its trimmed input lines into an in-memory document, copies that
 * document into the message's tree when it has one, then replaces the input lines with the
 * document written back and runs the message parser in mode 1. LoadDomIntoTree works depth first:
 * the document overload adds a "#document" node and walks the top-level nodes, and the node
 * overload adds one tree node per kept node and descends only into elements. Each call returns
 * whether text lies below it, which lets dropEmpty remove elements after their children were
 * tried. The tree is filled before InputLines are replaced.
 */
#include "engine/message/XmlInstance.h"

#include "engine/message/QvDomNodeData.h"
#include "engine/message/THLMessage.h"
#include "model/element/TMsgStats.h"
#include "platform/QvPrompter.h"
#include "platform/QvTree.h"
#include "platform/xml/QvXml.h"

namespace {

// A text node is labelled by its own content, so a tree row shows the text itself.
QString domNodeName(const QvXml::Node& node) {
    switch (node.type()) {
    case QvXml::Node::Type::Text: return node.text();
    case QvXml::Node::Type::Comment: return QStringLiteral("#comment");
    default: return node.name();
    }
}

}  // namespace

bool LoadDomIntoTree(QvTree& tree, const QvXml::Node& node, bool dropEmpty, const QString& path, QvTreeNode* parent) {
    using Type = QvXml::Node::Type;
    const Type type = node.type();
    if (type == Type::ProcessingInstruction || type == Type::DocumentType || node.isNull())
        return false;
    // An entity reference is never substituted: its content would be the declaration's, which a
    // document can nest without end or point at a local file.
    if (type == Type::Other)
        return false;
    // An element with no children at all is skipped before any tree node or data is made.
    if (type == Type::Element && node.firstChild().isNull() && dropEmpty)
        return false;
    auto* data = new QvDomNodeData;
    data->Path = path;
    data->IsText = type == Type::Text;
    // Children and attributes are walked once each: fetched by index, 100,000 siblings took minutes.
    for (const auto& [name, value] : node.attributes())
        data->Attributes << name + u'=' + value;
    QvTreeNode* added = tree.addChild(parent, domNodeName(node), data);
    bool hasText = data->IsText;
    int i = 0;
    // i counts every sibling, dropped ones included, so a path keeps the document's indexes: the
    // third child of a top-level node with path "0," gets "0,2,".
    for (QvXml::Node c = node.firstChild(); type == Type::Element && !c.isNull(); c = c.nextSibling(), ++i) {
        if (LoadDomIntoTree(tree, c, dropEmpty, path + QString::number(i) + u',', added))
            hasText = true;
    }
    // An element with children can still be removed here. With <a><b/></a>, b returns false, so a
    // is removed too.
    if (dropEmpty && type == Type::Element && !hasText) {
        tree.remove(added);
        return false;
    }
    return hasText;
}

bool LoadDomIntoTree(QvTree& tree, const QvXml::Document& document, bool dropEmpty, QvTreeNode* parent) {
    // The flag is set only on an empty tree, so loading below an existing parent leaves the tree's
    // setting as it was.
    if (tree.isEmpty())
        tree.setOwnsData(true);
    auto* data = new QvDomNodeData;
    QvTreeNode* top = tree.addChild(parent, QStringLiteral("#document"), data);
    bool hasText = false;
    int i = 0;
    for (QvXml::Node c = document.firstChild(); !c.isNull(); c = c.nextSibling(), ++i)
        if (LoadDomIntoTree(tree, c, dropEmpty, QString::number(i) + u',', top))
            hasText = true;
    return hasText;
}

QString QvXmlInstance::refusalText(const QvXml::ParseError& error) {
    QString text = QStringLiteral("XML message refused: ") + error.reason;
    // The place is appended only when the line is positive.
    if (error.line > 0)
        text += QStringLiteral(" (line %1, column %2)").arg(error.line).arg(error.column);
    return text;
}

bool LoadXmlInstance(bool ignoreReplicates, THLMessage& msg, TMsgStats* header, const QvWalkOptions& options) {
    QStringList lines;
    // Indentation is lost and whitespace-only lines vanish before the text is joined again with
    // newlines.
    for (const QString& line : msg.InputLines) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    if (lines.isEmpty())
        return false;
    QvXml::Document document;
    document.setValidateOnParse(!msg.Quiet && !(header && header->NoValidateXMLSpec));
    // Parsed from memory: a message that fails leaves no copy of its (patient) data on disk.
    if (!document.loadXml(lines.join(u'\n'))) {
        if (msg.Quiet) {
            msg.reportUnusableHeader(QvXmlInstance::refusalText(document.parseError()));
            return false;
        }
        ShowXmlParseError(document.parseError());
        // With a null header a Yes answer changes nothing, and the result is false either way, so
        // the caller must load again.
        if (QvPrompter::current().askYesNo(kTurnOffXmlValidation) && header)
            header->NoValidateXMLSpec = true;
        return false;
    }
    if (msg.DomTree) {
        msg.DomTree->clear();
        // dropEmpty is false, so empty elements still show in the message's tree.
        LoadDomIntoTree(*msg.DomTree, document, false);
    }
    QString written = document.toString();
    // The serializer's own declaration is dropped up to its first newline and replaced below by a
    // fixed UTF-8 declaration.
    if (written.startsWith(QLatin1String("<?xml")))
        written = written.mid(written.indexOf(u'\n') + 1);
    msg.InputLines = QStringList{QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")} +
                     written.split(u'\n', Qt::SkipEmptyParts);
    return msg.Parse(1, ignoreReplicates, options);
}
