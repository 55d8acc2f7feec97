/*
 * Writes a profile tree as XML lines into Output in three styles. In each style, ProduceNode
 * writes groups and segments and hands a segment's first child to ProduceChildren, which recurses
 * one level per nesting and indents by level. A child's opening line is appended first and its
 * position remembered. If nothing below it yields text, that line is removed again, so elements
 * without values leave no trace. The result of ProduceChildren concatenates the leaf texts found,
 * which is how a parent learns whether anything was written.
 */
#include "engine/generation/TRuleXML.h"

#include "engine/generation/QvSchemaText.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/text/TextRoutines.h"
#include "platform/QvTree.h"

namespace {

using QvSchemaText::kQuote;

bool excluded(const TMsgElement& e) { return QvUsage::isNotSupported(e.Optionality()); }

// Level 3 and any other value, including 0 or deeper levels, read as "Sub-component".
QString kindWord(int level) {
    switch (level) {
    case 1: return QStringLiteral("Field");
    case 2: return QStringLiteral("Component");
    default: return QStringLiteral("Sub-component");
    }
}

// An attribute value in quotes. Element names and paths are escaped so that an odd name cannot
// break the document.
QString quoted(const QString& value) { return kQuote + EscapeXmlText(value) + kQuote; }

}  // namespace

// Version 1.0 and encoding UTF-8, each value between kQuote characters.
QString XmlDeclarationLine() {
    return QStringLiteral("<?xml version=") + kQuote + QStringLiteral("1.0") + kQuote + QStringLiteral(" encoding=") +
           kQuote + QStringLiteral("UTF-8") + kQuote + QStringLiteral("?>");
}

QString QvXmlProduction::indent(int level) {
    if (level <= 0)
        return QStringLiteral(" ");
    // E.g. level 2 gives two tabs; level 7 is capped at four.
    return QString(qMin(level, 4), u'\t');
}

// ---- TRuleXML ----------------------------------------------------------------------------------

QString TRuleXML::elementName(const TMsgElement& e) const {
    return MakeXmlName(VerbosePath ? e.Name() : e.GetPathRep(QStringLiteral(".")));
}

QString TRuleXML::leafText(const TMsgElement* e) {
    const auto* field = dynamic_cast<const TMEField*>(e);
    return field ? field->ValueSource().GetEffectiveExample() : QString();
}

void TRuleXML::Generate(const QvTree& tree, const QString& rootName, QString& result, TMgCondition condition) {
    MsgGenerateCondition = condition;
    ProduceDocument(tree, rootName, result);
}

void TRuleXML::ProduceDocument(const QvTree& tree, const QString& rootName, QString& result) {
    // "MSG" goes in as it is; a given name is passed through MakeXmlName first.
    const QString root = rootName.isEmpty() ? QStringLiteral("MSG") : MakeXmlName(rootName);
    result = XmlDeclarationLine();
    // The declaration is both the first Output line and what result receives; Output is not
    // cleared before.
    Output.append(result);
    if (!DTD.isEmpty())
        Output.append(QStringLiteral("<!DOCTYPE ") + root + QStringLiteral(" SYSTEM ") + kQuote + DTD + kQuote + u'>');
    Output.append(u'<' + root + u'>');
    ProduceNode(tree.first());
    Output.append(QStringLiteral("</") + root + u'>');
}

void TRuleXML::ProduceNode(QvTreeNode* node) {
    for (; node; node = node->nextSibling()) {
        const TMsgElement* e = TMsgElement::Of(node);
        if (!e)
            continue;
        const QString name = elementName(*e);
        // Groups are unindented and recurse into their members; segments get one tab, and their
        // two lines are written even when no text is found below, since texts is not looked at.
        if (e->Kind() == meGrp) {
            Output.append(u'<' + name + u'>');
            ProduceNode(node->firstChild());
            Output.append(QStringLiteral("</") + name + u'>');
        } else {
            QString texts;
            Output.append(QStringLiteral("\t<") + name + u'>');
            ProduceChildren(node->firstChild(), 1, texts);
            Output.append(QStringLiteral("\t</") + name + u'>');
        }
    }
}

void TRuleXML::ProduceChildren(QvTreeNode* node, int level, QString& result) {
    result.clear();
    for (; node; node = node->nextSibling()) {
        const TMsgElement* e = TMsgElement::Of(node);
        if (!e || excluded(*e))
            continue;
        const QString name = elementName(*e);
        // The index of the opening line, kept so that the line can be removed or completed once
        // the children are written.
        const qsizetype opening = Output.size();
        Output.append(QvXmlProduction::indent(level) + u'<' + name + u'>');
        if (node->hasChildren()) {
            QString texts;
            ProduceChildren(node->firstChild(), level + 1, texts);
            // When texts is empty, every child has already taken its own lines back, so removing
            // the opening leaves Output as it was before this element.
            if (texts.isEmpty())
                Output.removeAt(opening);  // nothing below: the element disappears
            else
                Output.append(QvXmlProduction::indent(level) + QStringLiteral("</") + name + u'>');
            result += texts;
            continue;
        }
        const QString text = leafText(e);
        if (text.isEmpty()) {
            Output.removeAt(opening);
            continue;
        }
        // leafText is non-empty only for a TMEField, so the cast lands on one.
        const auto* field = static_cast<const TMEField*>(e);
        // leafText only decides whether the leaf is written; the value written is the escaped
        // VSExample, closed on the same line as the opening tag.
        Output[opening] += EscapeXmlText(field->ValueSource().VSExample()) + QStringLiteral("</") + name + u'>';
        result += text;
    }
}

// ---- TRuleXMLGen -------------------------------------------------------------------------------

void TRuleXMLGen::ProduceNode(QvTreeNode* node) {
    for (; node; node = node->nextSibling()) {
        const TMsgElement* e = TMsgElement::Of(node);
        if (!e)
            continue;
        if (e->Kind() == meGrp) {
            // Groups and segments carry their Name in the path attribute; their children carry
            // paths.
            Output.append(QStringLiteral("<Group path=") + quoted(e->Name()) + u'>');
            ProduceNode(node->firstChild());
            Output.append(QStringLiteral("</Group>"));
        } else {
            QString texts;
            Output.append(QStringLiteral("\t<Segment path=") + quoted(e->Name()) + u'>');
            ProduceChildren(node->firstChild(), 1, texts);
            Output.append(QStringLiteral("\t</Segment>"));
        }
    }
}

void TRuleXMLGen::ProduceChildren(QvTreeNode* node, int level, QString& result) {
    result.clear();
    for (; node; node = node->nextSibling()) {
        const TMsgElement* e = TMsgElement::Of(node);
        if (!e)
            continue;
        const QString word = kindWord(level);
        const QString path = VerbosePath ? e->GetNamePath() : e->GetPathRep(QStringLiteral("."));
        const QString start = QvXmlProduction::indent(level) + u'<' + word + QStringLiteral(" Path=") + quoted(path);
        const qsizetype opening = Output.size();
        Output.append(start + u'>');
        QString own;
        if (node->hasChildren()) {
            ProduceChildren(node->firstChild(), level + 1, own);
        } else {
            own = leafText(e);
            if (!own.isEmpty()) {
                const QString value = EscapeXmlText(static_cast<const TMEField*>(e)->ValueSource().VSExample());
                // A leaf with text gets its value twice, as a Value attribute on the rewritten
                // opening line and on a line of its own: at level 1 that is the opening, then
                // three tabs and the value, then a one-tab closing.
                Output[opening] = start + QStringLiteral(" Value=") + kQuote + value + kQuote + u'>';
                Output.append(QvXmlProduction::indent(level) + QStringLiteral("\t\t") + value);
            }
        }
        // Every element is written here whatever its usage; an empty own removes the opening just
        // as in TRuleXML.
        if (own.isEmpty())
            Output.removeAt(opening);
        else
            Output.append(QvXmlProduction::indent(level) + QStringLiteral("</") + word + u'>');
        result += own;
    }
}

// ---- TRuleXMLHL7 -------------------------------------------------------------------------------

void TRuleXMLHL7::ProduceWithCondition(const QvTree& tree, TMgCondition condition, QString& result) {
    MsgGenerateCondition = condition;
    // No delimiters are loaded and Output is not cleared.
    ProduceTree(tree, result);
}

void TRuleXMLHL7::ProduceTree(const QvTree& tree, QString& result) {
    const QString root =
        Header && !Header->MsgStructuretype.isEmpty() ? Header->MsgStructuretype : QStringLiteral("XXX_XXX");
    // No document type line is written here, whatever DTD holds.
    result = XmlDeclarationLine();
    Output.append(result);
    Output.append(u'<' + root + u'>');
    ProduceNode(tree.first());
    Output.append(QStringLiteral("</") + root + u'>');
}

void TRuleXMLHL7::ProduceNode(QvTreeNode* node) {
    for (; node; node = node->nextSibling()) {
        const TMsgElement* e = TMsgElement::Of(node);
        if (!e)
            continue;
        if (e->Kind() == meGrp) {
            // Header MsgType "ADT" and EventType "A01" with group PROCEDURE give
            // ADT_A01.PROCEDURE; without a header the prefix is "_."; a group without a name uses
            // its path through MakeXmlName.
            QString tag = (Header ? Header->MsgType + u'_' + Header->EventType : QStringLiteral("_")) + u'.';
            tag += e->Name().isEmpty() ? MakeXmlName(e->GetPathRep(QStringLiteral("."))) : e->Name();
            Output.append(u'<' + tag + u'>');
            ProduceNode(node->firstChild());
            Output.append(QStringLiteral("</") + tag + u'>');
        } else {
            QString texts;
            Output.append(QStringLiteral("\t<") + e->Name() + u'>');
            ProduceChildren(node->firstChild(), 1, texts);
            Output.append(QStringLiteral("\t</") + e->Name() + u'>');
        }
    }
}

QString TRuleXMLHL7::childTag(const TMsgElement& e, QvTreeNode* node) const {
    const TMsgElement* parent = e.TreeParent();
    if (e.Kind() == meFld)
        return (parent ? parent->Name() : QString()) + u'.' + QString::number(e.Sequence());
    return (parent ? parent->DataType() : QString()) + u'.' + QString::number(node->index() + 1);
}

QString TRuleXMLHL7::leafValue(const TMsgElement* e) const {
    if (MsgGenerateCondition == mgMiGen) {
        const auto* field = dynamic_cast<const TMEField*>(e);
        // Under mgMiGen the repository value is used; the no-value character, or an element that
        // is not a field, gives empty text, and the leaf is then skipped below.
        if (!field || field->RepositoryValue == QChar(kNoValueChar))
            return {};
        return field->RepositoryValue;
    }
    return leafText(e);
}

void TRuleXMLHL7::ProduceChildren(QvTreeNode* node, int level, QString& result) {
    result.clear();
    for (; node; node = node->nextSibling()) {
        const TMsgElement* e = TMsgElement::Of(node);
        if (!e)
            continue;
        const QString tag = childTag(*e, node);
        if (node->hasChildren()) {
            const qsizetype opening = Output.size();
            Output.append(QvXmlProduction::indent(level) + u'<' + tag + u'>');
            QString texts;
            ProduceChildren(node->firstChild(), level + 1, texts);
            // Emptiness is judged by whether any line followed the opening, not by texts.
            if (Output.size() == opening + 1)
                Output.removeAt(opening);
            else
                Output.append(QvXmlProduction::indent(level) + QStringLiteral("</") + tag + u'>');
            result += texts;
            continue;
        }
        const QString text = leafValue(e);
        // Exclusion is tested only on leaves; a composite disappears through the check above when
        // none of its leaves is written.
        if (text.isEmpty() || excluded(*e) || e->BranchIsNS())
            continue;
        // One line per leaf, e.g. at level 2 two tabs, then <CX.1>X</CX.1>.
        Output.append(QvXmlProduction::indent(level) + u'<' + tag + u'>' + EscapeXmlText(text) + QStringLiteral("</") +
                      tag + u'>');
        result += text;
    }
}
