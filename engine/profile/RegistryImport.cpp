/*
 * Imports a profile from a registry XML file into a header and an element tree. ImportRegistryXml
 * clears both trees and transforms the file through the library stylesheet into a temporary file.
 * It loads that file into the work tree, and importFromWorkTree walks it. The walk first reads the
 * Specification node's attributes and its optional children into the header, then the Message
 * node's attributes. It then builds, recursively, one TMEField per registry element below Message.
 * QvRegistryBuild carries the element added last, so that a following ImpNote or DataValues node
 * is applied to it. Each failure shows a message through the current prompter and returns false.
 */
#include "engine/profile/RegistryImport.h"

#include "engine/generation/XslTransform.h"
#include "engine/message/QvDomNodeData.h"
#include "engine/message/XmlInstance.h"
#include "engine/profile/QvProfileTree.h"
#include "model/element/RegistryWords.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "model/store/TempFiles.h"
#include "platform/QvError.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "platform/xml/QvXml.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <initializer_list>
#include <optional>

namespace {

// The attribute's value from the node's DOM data. A node without DOM data gives an empty text, the
// same as a missing attribute.
QString attribute(const QvTreeNode* node, const QString& name) {
    const QvDomNodeData* data = QvDomNodeData::Of(node);
    return data ? QvText::valueOf(data->Attributes, name) : QString();
}

// Unlike attribute, this separates a present but empty attribute from a missing one.
bool hasAttribute(const QvTreeNode* node, const QString& name) {
    const QvDomNodeData* data = QvDomNodeData::Of(node);
    return data && QvText::hasName(data->Attributes, name);
}

// The text of each child's first child: the paragraphs of a note, the items of a list.
QStringList childTexts(const QvTreeNode* node) {
    // A child without a child of its own adds an empty line, so the list keeps one entry per
    // child.
    QStringList lines;
    for (const QvTreeNode* c = node->firstChild(); c; c = c->nextSibling())
        lines << (c->firstChild() ? c->firstChild()->text() : QString());
    return lines;
}

// Surrounding blanks are dropped; a text that is not a whole integer, such as "*" or "", gives 0.
int numberOr0(const QString& text) { return text.trimmed().toInt(); }

// hint: a line after the message, saying what the import takes.
bool refuseNode(const QvTreeNode* node, const QString& expected, const QString& hint = QString()) {
    // It beeps and then shows the message; it returns false every time, so callers return its
    // result directly. A null node gives "Found" followed by nothing.
    QvPrompter::current().beep();
    QvPrompter::current().showMessage(QStringLiteral("Invalid XML Specification format\rFound ") + (node ? node->text() : QString()) +
                           QStringLiteral(" Expected <") + expected + QStringLiteral("> node") + hint);
    return false;
}

// The transform gives Specification only for the v2 registry format: any other root (the newer
// profile format among them) is named with the one format the import reads.
const QString kOnlyV2Profiles =
    QStringLiteral("\rOnly HL7 v2 conformance profiles (root HL7v2xConformanceProfile) can be imported.");

// The registry file as text: a byte-order mark or the declared encoding decides, UTF-8 otherwise.
QStringList readRegistryLines(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw QvIoError(QStringLiteral("Cannot read %1: %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    // A byte-order mark wins. Without one, the first 200 bytes are read as Latin-1 to find an
    // encoding="..." declaration. An unknown name gives nullopt, so UTF-8 is used. For example, a
    // file declaring ISO-8859-1 without a mark is decoded as Latin-1.
    std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes);
    if (!encoding) {
        static const QRegularExpression declared(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
        const QRegularExpressionMatch match = declared.match(QString::fromLatin1(bytes.left(200)));
        encoding = match.hasMatch() ? QStringConverter::encodingForName(match.captured(1).toLatin1().constData()) : std::nullopt;
    }
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    return QvText::splitLines(decoder.decode(bytes));
}

// A file that declares or refers to an external entity is refused, naming the file and the entity.
bool refuseExternalEntities(const QString& fileName, const QStringList& lines) {
    QvXml::Document document;
    // The lines are joined back with newlines and parsed only to list their external entities.
    if (!document.loadXml(lines.join(u'\n')))
        return false;  // the transform reports what is wrong with it
    const QStringList entities = document.externalEntities();
    if (entities.isEmpty())
        return false;
    // Only the first external entity is named, even when the file has several.
    QvPrompter::current().beep();
    QvPrompter::current().showMessage(QStringLiteral("The registry profile %1 refers to the external entity \"%2\"; it is not imported.")
                               .arg(fileName, entities.first()));
    return true;
}

// header supplies IgnoreCardinalityRules to each element. last and lastSource stay null until the
// first element is built, so an ImpNote before it is skipped and a DataValues finds no field.
struct QvRegistryBuild {
    TMsgStats& header;
    QvTree& tree;
    TMsgElement* last = nullptr;
    const QvTreeNode* lastSource = nullptr;  // the registry node of the element added last
};

// Any name not listed becomes a subcomponent, including names the transform may use for other
// nodes.
TMEType kindOfNode(const QString& name) {
    if (name == u"Segment")
        return meSeg;
    if (name == u"SegGroup")
        return meGrp;
    if (name == u"Field")
        return meFld;
    if (name == u"Component")
        return meComp;
    return meSub;
}

// Example: max "3" gives 3 > 1, so "true"; max "0" counts as unbounded, like "*". A text that is
// not a number gives 0, so "false". A not-supported usage gives "false" whatever the max.
QString derivedRepeatable(TMEOption usage, const QString& max) {
    if (QvUsage::isNotSupported(usage) || max == u"1")
        return QStringLiteral("false");
    if (max == u"*" || max == u"0")
        return QStringLiteral("true");
    return numberOr0(max) > 1 ? QStringLiteral("true") : QStringLiteral("false");
}

// A required single group has no brackets: it is shown as library groups are, "{(" description ")",
// so that its node text is never empty (an empty line of the stored outline is not a node).
QString groupTextWithoutBrackets(const TMsgElement& e) {
    // The name stands in for an empty description, and line breaks become blanks so the text stays
    // on one line. For example, "Order\r\nGroup" becomes "{(Order  Group)".
    const QString description = e.Description().isEmpty() ? e.Name() : e.Description();
    return QStringLiteral("{(") + QString(description).replace(u'\r', u' ').replace(u'\n', u' ') + u')';
}

QString displayText(const TMsgElement& e) {
    const bool optional = e.Optionality() != meRequired;
    // Optional gives "[", and repeatable prepends "{". So an optional repeatable segment PID shows
    // "{[PID", and a required single one shows "PID". Fields and their parts show only their name.
    QString brackets = optional ? QStringLiteral("[") : QString();
    if (e.Repeatable())
        brackets.prepend(u'{');
    if (e.Kind() == meGrp)
        return brackets.isEmpty() ? groupTextWithoutBrackets(e) : brackets;
    if (e.Kind() == meSeg)
        return brackets + e.Name();
    return e.Name();
}

// Applied to the element built last, which is the element owning this DataValues node.
// ConstantValue is looked up on that element's registry node, not on the DataValues node. The
// value becomes a constant only when the example value is not empty.
void applyDataValues(QvRegistryBuild& build, const QvTreeNode* node) {
    auto* field = dynamic_cast<TMEField*>(build.last);
    if (!field)
        return;
    field->SetIsPrimitive(true);
    TValueSource& vs = field->ValueSource();
    vs.VSType = ValueSourceTypeFromText(attribute(node, QStringLiteral("valuesourcetype")));
    vs.VSDBName = attribute(node, QStringLiteral("dbname"));
    vs.VSValued = false;
    const QString example = attribute(node, QStringLiteral("exvalue"));
    vs.SetVSExample(example);
    if (!example.isEmpty() && hasAttribute(build.lastSource, QStringLiteral("ConstantValue"))) {
        vs.VSDataSetType = vsDSTConstant;
        vs.VSConstantValue = example;
    }
}

// An explicit repeatable attribute wins over the one derived from usage and max. Only "true", in
// any case, sets it. The optionality must be set first because derivedRepeatable reads it. A max
// or min such as "*" gives 0. The element is released to the caller; it belongs to the tree node
// it is added to.
TMEField* newElement(QvRegistryBuild& build, const QvTreeNode* node) {
    auto element = std::make_unique<TMEField>();
    TMEField& e = *element;
    const auto text = [node](const char* name) { return attribute(node, QString::fromLatin1(name)); };
    e.SetOptionality(UsageFromCode(text("optionality")));
    const QString repeatable = hasAttribute(node, QStringLiteral("repeatable")) ? text("repeatable")
                                                                                : derivedRepeatable(e.Optionality(), text("max"));
    if (repeatable.compare(u"TRUE", Qt::CaseInsensitive) == 0)
        e.SetRepeatable(true);
    e.SetKind(kindOfNode(node->text()));
    e.SetName(text("name"));
    // Only fields are marked in use, and only when their usage is not "not supported".
    if (e.Kind() == meFld && !QvUsage::isNotSupported(e.Optionality()))
        e.SetInUse(true);
    e.SetDescription(text("description"));
    e.SetDataType(text("datatype"));
    e.SetLength(numberOr0(text("length")));
    e.SetTable(text("table"));
    e.SetQuantity(numberOr0(text("max")));
    e.SetQuantityMin(numberOr0(text("min")));
    e.SetReference(text("reference"));
    e.SetItemNo(text("itemno"));
    e.SetIgnoreCardinalityRules(build.header.IgnoreCardinalityRules());
    e.SetPredicate(QvText::commaText(QvText::splitLines(text("predicate"))));
    return element.release();
}

// Walks the siblings in a loop and the children by recursion. Because last is set before
// recursing, an ImpNote or DataValues among an element's children refers to that element.
void buildElements(QvRegistryBuild& build, const QvTreeNode* node, QvTreeNode* parent) {
    for (; node; node = node->nextSibling()) {
        const QString name = node->text();
        if (name == u"ImpNote") {
            if (build.last)
                build.last->SetUsageNote(QvText::commaText(childTexts(node)));
            continue;
        }
        if (name == u"DataValues") {
            applyDataValues(build, node);
            // A DataValues node ends the walk of its sibling list: siblings after it are not
            // built.
            return;
        }
        TMEField* e = newElement(build, node);
        // parent is null for the elements directly below Message, the first call's level.
        QvTreeNode* added = build.tree.addChild(parent, displayText(*e), e);
        e->SetTreeNode(added);
        build.last = e;
        build.lastSource = node;
        buildElements(build, node->firstChild(), added);
    }
}

// Each child becomes "name=value" in the list of its kind, and children of other kinds are
// skipped. All five header members are overwritten, with an empty text when no child of that kind
// exists.
void readUseCase(TMsgStats& h, const QvTreeNode* node) {
    QStringList actors, pre, post, flows, derived;
    for (const QvTreeNode* c = node->firstChild(); c; c = c->nextSibling()) {
        const QString line = attribute(c, QStringLiteral("name")) + u'=' + attribute(c, QStringLiteral("value"));
        const QString kind = c->text();
        if (kind == u"Actor")
            actors << line;
        else if (kind == u"PreCondition")
            pre << line;
        else if (kind == u"PostCondition")
            post << line;
        else if (kind == u"EventFlow")
            flows << line;
        else if (kind == u"DerivativeEvent")
            derived << line;
    }
    h.Actors = QvText::commaText(actors);
    h.PreConditions = QvText::commaText(pre);
    h.PostConditions = QvText::commaText(post);
    h.Flows = QvText::commaText(flows);
    h.DerivativeEvents = QvText::commaText(derived);
}

// Pairs a QString member of TMsgStats with the name of the attribute it is read from.
struct QvHeaderText {
    QString TMsgStats::*field;
    const char* attribute;
};

// Each member is assigned, so a missing attribute empties a value that was set before.
void readTexts(TMsgStats& h, const QvTreeNode* node, std::initializer_list<QvHeaderText> texts) {
    for (const QvHeaderText& t : texts)
        h.*(t.field) = attribute(node, QString::fromLatin1(t.attribute));
}

// The Specification node's attributes and its children up to Message; returns the node after them.
const QvTreeNode* readHeaderNode(TMsgStats& h, const QvTreeNode* top) {
    readTexts(h, top, {{&TMsgStats::SpecName, "specname"},
                        {&TMsgStats::OrgName, "orgname"},
                        {&TMsgStats::Version, "HL7Version"},
                        {&TMsgStats::SpecVersion, "specversion"},
                        {&TMsgStats::Status, "status"},
                        {&TMsgStats::HL7OID, "hl7oid"}});
    h.SetConformanceType(ParseConformanceType(attribute(top, QStringLiteral("conformancetype"))));
    h.Role = ParseRole(attribute(top, QStringLiteral("Role")));
    // The optional children are read only in this order: ImpNote, UseCase, Conformance, Encodings.
    // A child out of order stops the reading and is returned. For example, Encodings before
    // Conformance makes the caller report "Expected <Message>".
    const QvTreeNode* node = top->firstChild();
    if (node && node->text() == u"ImpNote") {
        h.ImplementationNote = QvText::commaText(childTexts(node));
        node = node->nextSibling();
    }
    if (node && node->text() == u"UseCase") {
        readUseCase(h, node);
        node = node->nextSibling();
    }
    if (node && node->text() == u"Conformance") {
        h.AcceptAck = ParseAckType(attribute(node, QStringLiteral("accack")));
        h.ApplicationAck = ParseAckType(attribute(node, QStringLiteral("appack")));
        h.AckMode = ParseAckMode(attribute(node, QStringLiteral("msgackmode")));
        // readMessage runs later and sets MsgStructuretype again, from the Message node's
        // MsgStructID, with an empty text when that is absent.
        h.MsgStructuretype = attribute(node, QStringLiteral("msgstructID"));
        h.QueryStatus = ParseQueryStatus(attribute(node, QStringLiteral("QueryStatus")));
        h.QueryMode = ParseQueryMode(attribute(node, QStringLiteral("QueryMode")));
        node = node->nextSibling();
    }
    if (node && node->text() == u"Encodings") {
        h.EncodeList = QvText::commaText(childTexts(node));
        node = node->nextSibling();
    }
    return node;
}

void readMessage(TMsgStats& h, const QvTreeNode* message) {
    readTexts(h, message, {{&TMsgStats::MsgType, "msgtype"},
                           {&TMsgStats::EventType, "eventtype"},
                           {&TMsgStats::OrderControl, "ordercontrol"},
                           {&TMsgStats::MsgStruct, "structure"},
                           {&TMsgStats::EventDesc, "eventdesc"},
                           {&TMsgStats::MsgStructuretype, "MsgStructID"}});
    h.ProcRule = ParseProcRule(attribute(message, QStringLiteral("ProcRule")));
}

// Steps 1 and 2: the registry file transformed into the temporary file; false after a message.
bool transformRegistryFile(const QString& fileName, const QString& stylesheet, const QString& output) {
    QStringList lines;
    try {
        lines = readRegistryLines(fileName);
    } catch (const QvError& error) {
        QvPrompter::current().showMessage(error.message());
        return false;
    }
    if (refuseExternalEntities(fileName, lines))
        return false;
    QString kind, errorText;
    try {
        return XslTransformText(lines, stylesheet, output, kind, errorText, true);
    } catch (const QvError& error) {
        QvPrompter::current().showMessage(error.message());
        return false;
    }
}

bool importFromWorkTree(TMsgStats& header, QvTree& tree, QvTree& workTree) {
    // The first node of the work tree stands for the document, so the scan starts at its children.
    // Leading comment nodes are skipped.
    const QvTreeNode* node = workTree.first() ? workTree.first()->firstChild() : nullptr;
    while (node && node->text() == u"#comment")
        node = node->nextSibling();
    if (!node || node->text() != u"Specification")
        return refuseNode(node, QStringLiteral("Specification"), kOnlyV2Profiles);
    const QvTreeNode* message = readHeaderNode(header, node);
    if (!message || message->text() != u"Message")
        return refuseNode(message, QStringLiteral("Message"));
    readMessage(header, message);
    const QvTreeNode* first = message->firstChild();
    if (!first || first->text() != u"Segment")
        return refuseNode(first, QStringLiteral("Segment"));
    // Building starts at the first Segment and continues along its siblings below Message.
    QvRegistryBuild build{header, tree};
    buildElements(build, first, nullptr);
    return true;
}

}  // namespace

bool ImportRegistryXml(TMsgStats& header, QvTree& tree, QvTree& workTree, const QString& fileName,
                       TQVNSettings& settings) {
    // Both trees are emptied first, so a failed import leaves them only as far as they were
    // filled.
    QvProfileTree::clear(tree);
    workTree.clear();
    const QString stylesheet = QvPaths::withTrailingSlash(settings.LibDir) + kRegistryStylesheet;
    const QString output = UniqueTempFileNameExt(QString(), QStringLiteral("tmp"), QStringLiteral("xml"));
    // The temporary file is recorded with the settings before it exists. Remove deletes it on
    // every way out of this function, including exceptions from loading.
    settings.RecordTempFile(output);
    // The temporary file holds the transformed profile only while the import reads it.
    struct Remove {
        QString path;
        ~Remove() { QFile::remove(path); }
    } removeOutput{output};
    if (!transformRegistryFile(fileName, stylesheet, output))
        return false;
    QvXml::Document document;
    // Validation stays on unless the header turned it off. After a parse error the user may turn
    // it off for later imports, but this import still fails.
    document.setValidateOnParse(!header.NoValidateXMLSpec);
    if (!document.load(output)) {
        ShowXmlParseError(document.parseError());
        if (QvPrompter::current().askYesNo(kTurnOffXmlValidation))
            header.NoValidateXMLSpec = true;
        return false;
    }
    LoadDomIntoTree(workTree, document, false);
    return importFromWorkTree(header, tree, workTree);
}
