/*
 * Builds the ER7 and XML example text for one element or for a whole profile. elementNote loads
 * delimiters from the element's tree. It then passes fields and lower kinds to fieldNote and
 * segments and groups to structureNote. Each of those runs an ER7 and a TRuleXMLHL7 production on
 * the element's node and cuts the relevant lines from their output. headerNote runs both
 * productions over the whole message tree under mgTest, and install registers the two builders.
 */
#include "engine/generation/MessageNoteBuilder.h"

#include "engine/generation/TRuleXML.h"
#include "model/element/QvMessageNotes.h"
#include "model/element/TMsgStats.h"
#include "model/text/QvDelimiterSet.h"
#include "platform/QvTree.h"

namespace {

// The 14-dash rule underlines headings in field notes, the 13-dash rule those in segment and group
// notes.
const QString kDashes14 = QStringLiteral("--------------");
const QString kDashes13 = QStringLiteral("-------------");

// The lines from the first, when it opens tag, through the one that closes it.
QStringList elementLines(const QStringList& output, qsizetype from, const QString& tag) {
    QStringList lines;
    // Leading and trailing blanks are ignored. For example, "  <PID.3>", "    <CX.1>1</CX.1>" and
    // "  </PID.3>" give all three lines, while "<PID.3>x</PID.3>" gives just one. Without a
    // closing line, the rest of the output is taken.
    if (from >= output.size() || !output.at(from).trimmed().startsWith(u'<' + tag + u'>'))
        return lines;
    const QString closing = QStringLiteral("</") + tag + u'>';
    for (qsizetype i = from; i < output.size(); ++i) {
        lines << output.at(i);
        if (output.at(i).trimmed().endsWith(closing))
            break;
    }
    return lines;
}

// The XML tag TRuleXMLHL7 gives a field, component or subcomponent.
QString childTag(const TMsgElement& e, const QvTreeNode* node) {
    const TMsgElement* parent = e.TreeParent();
    // A field is tagged by its segment name and Sequence, for example PID.3. A component is tagged
    // by its parent's data type and its 1-based position among its siblings, for example CX.1.
    if (e.Kind() == meFld)
        return (parent ? parent->Name() : QString()) + u'.' + QString::number(e.Sequence());
    return (parent ? parent->DataType() : QString()) + u'.' + QString::number(node->index() + 1);
}

bool isFirstHeaderField(const TMsgElement& e, const QvTreeNode* node) {
    const QvTreeNode* parent = node->parent();
    return e.Kind() == meFld && parent && QvProduction::isHeaderSegmentText(parent->text()) && node->index() == 0;
}

QStringList fieldNote(TMsgElement& e, QvTreeNode* node, const TMsgStats* header) {
    const int level = int(e.Kind()) - int(meSeg);  // 1 field, 2 component, 3 subcomponent
    const QvDelimiterSet& d = CurrentDelimiters();
    QStringList lines{QStringLiteral("ER7 Encoding:"), kDashes14};
    if (isFirstHeaderField(e, node)) {
        // The first header field is the field separator itself, so the note shows only that
        // separator.
        lines << u'\t' + d.fieldSep;
    } else {
        TRuleER7 er7;
        er7.Header = header;
        QString text;
        if (node->hasChildren())
            er7.ProduceFieldText(node->firstChild(), level + 1, text);
        else
            text = er7.LeafText(node);
        // The empty-separator guard matters because indexOf of an empty string returns 0, which
        // would truncate the whole text. Otherwise only the first repetition is kept.
        const qsizetype repeat = d.repetitionSep.isEmpty() ? -1 : text.indexOf(d.repetitionSep);
        if (repeat >= 0)
            text.truncate(repeat);
        // A repeating field occurrence is framed by the repetition separator, anything else by its
        // level's delimiter. For example, a component with "^" shows as a tab followed by
        // "^text^".
        const QString delimiter = e.Kind() == meFld && e.IsRep() ? d.repetitionSep : d.at(level);
        lines << u'\t' + delimiter + text + delimiter;
    }
    lines << QString() << QStringLiteral("XML Encoding:") << kDashes14;
    // A not-supported branch keeps its XML heading but gets no XML lines.
    if (!e.BranchIsNS()) {
        TRuleXMLHL7 xml;
        xml.Header = header;
        QString texts;
        xml.ProduceChildren(node, level, texts);
        lines << elementLines(xml.Output, 0, childTag(e, node));
    }
    return lines;
}

QStringList structureNote(TMsgElement& e, QvTreeNode* node, const TMsgStats* header) {
    if (e.Optionality() == meNotUsed)
        return {QStringLiteral("\tNo instance encoding: ") + e.GetKindText() + u' ' + e.Name() +
                QStringLiteral(" Not Supported in profile")};
    TRuleER7 er7;
    er7.Header = header;
    QStringList lines{QStringLiteral("ER7 Encoding:"), kDashes13};
    if (e.Kind() == meSeg) {
        // For a segment only the first ER7 line is kept; a group contributes every line produced
        // from its first child.
        er7.ProduceNode(node);
        if (!er7.Output.isEmpty())
            lines << er7.Output.first();
    } else {
        er7.ProduceNode(node->firstChild());
        lines << er7.Output;
    }
    lines << QString() << QStringLiteral("XML Encoding:") << kDashes13;
    TRuleXMLHL7 xml;
    xml.Header = header;
    xml.ProduceNode(node);
    if (!xml.Output.isEmpty()) {
        // The tag comes from the first output line: "<PID>" is trimmed, its first and last
        // characters are cut, and "PID" remains.
        const QString tag = xml.Output.first().trimmed().mid(1).chopped(1);
        lines << elementLines(xml.Output, 0, tag);
    }
    return lines;
}

}  // namespace

QStringList QvMessageNoteBuilder::elementNote(TMsgElement& e, const TMsgStats* header) {
    QvTreeNode* node = e.TreeNode();
    // An element not placed in a tree gets an empty note.
    if (!node || !node->tree())
        return {};
    // Delimiters must be loaded before the productions run, because fieldNote reads
    // CurrentDelimiters.
    LoadDelimitersFromProfile(*node->tree());
    if (e.Kind() >= meFld)
        return fieldNote(e, node, header);
    return structureNote(e, node, header);
}

QStringList QvMessageNoteBuilder::headerNote(TMsgStats& header) {
    if (!header.MsgTree)
        return {};
    TRuleER7 er7;
    er7.Header = &header;
    QString result;
    er7.ProduceWithCondition(*header.MsgTree, mgTest, result);
    QStringList lines{QStringLiteral("ER7 Encoding:")};
    lines << er7.Output << QString() << QStringLiteral("XML Encoding:");
    TRuleXMLHL7 xml;
    xml.Header = &header;
    // Only Output is used: result is shared with the ER7 run and ignored.
    xml.ProduceWithCondition(*header.MsgTree, mgTest, result);
    lines << xml.Output;
    return lines;
}

void QvMessageNoteBuilder::install() { QvMessageNotes::install(&elementNote, &headerNote); }
