/*
 * Builds XML Schema text for one repeating group, segment or field of a profile, and registers
 * these branch schemas per element path so that equal schemas share one file. A TRuleXSDValid
 * production walks the profile tree and appends lines to separate sections: types, subcomponents,
 * components, fields, segments, groups and definitions. GroupSchema, SegmentSchema or FieldSchema
 * then join those sections in a fixed order behind the schema header. The sections only grow, so
 * each of the free *BranchSchemaText functions uses a fresh production per schema. RegisterBranch
 * writes a schema to a temporary file unless its branch already holds a byte-equal file, and
 * records the representative node on the element. The builders either walk the profile directly or
 * go through a prebuilt QvBranchNodes list of the repeating nodes.
 */
#include "engine/validation/TRuleXSDValid.h"

#include "engine/generation/QvSchemaText.h"
#include "engine/generation/TRuleDTDHL7.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/validation/ValidationFindings.h"
#include "model/element/ElementPaths.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgElement.h"
#include "model/library/THL7Table.h"
#include "model/program/StartupServices.h"
#include "model/program/TQVNSettings.h"
#include "model/store/TempFiles.h"
#include "model/text/TextRoutines.h"
#include "platform/QvError.h"
#include "platform/QvPaths.h"
#include "platform/QvTree.h"

#include <QDir>
#include <QFile>

namespace {

using QvSchemaText::kQuote;
using QvSchemaText::q;
using QvSchemaText::tabs;
using QvSchemaText::blanks;

// Declares a top-level element whose type is the name plus .CONTENT. For example, PID.3 is given
// type PID.3.CONTENT.
QString elementLine(const QString& indent, const QString& name) {
    return indent + QStringLiteral("<xsd:element name=") + q(name) + QStringLiteral(" type=") +
           q(name + QStringLiteral(".CONTENT")) + QStringLiteral("/>");
}

// occurrence is appended exactly as given, so callers include its leading blank or pass it empty.
QString refLine(const QString& indent, const QString& name, const QString& occurrence) {
    return indent + QStringLiteral("<xsd:element ref=") + q(name) + occurrence + QStringLiteral("/>");
}

// Elements whose usage is not supported get neither a declaration nor a reference in any section.
bool leftOut(const TMsgElement& e) { return QvUsage::isNotSupported(e.Optionality()); }

QString pathOf(const TMsgElement& e) { return e.GetSegmentPath(QStringLiteral("."), false); }

// Lines are joined with CRLF, and one more CRLF ends the text.
QString joined(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

}  // namespace

QString TRuleXSDValid::GetOccurrenceMark(QvTreeNode* node) {
    TMsgElement* e = TMsgElement::Of(node);
    if (!e)
        return {};
    // A Quantity of 0 means no upper limit. For example, an optional repeatable element with
    // Quantity 3 gives minOccurs 0 and maxOccurs 3. A required repeatable one with QuantityMin 1
    // and Quantity 0 gives minOccurs 1 and maxOccurs unbounded. A required element that does not
    // repeat gives an empty string.
    const QString max = e->Quantity() != 0 ? QString::number(e->Quantity()) : QStringLiteral("unbounded");
    if (e->Optionality() != meRequired)
        return QStringLiteral(" minOccurs=") + q(QStringLiteral("0")) +
               (e->Repeatable() ? QStringLiteral(" maxOccurs=") + q(max) : QString());
    if (!e->Repeatable())
        return {};
    return QStringLiteral(" minOccurs=") + q(QString::number(e->QuantityMin())) + QStringLiteral(" maxOccurs=") + q(max);
}

// These lines are the declaration, a blank line, the opening schema element with the xsd and hl7
// namespaces, and a blank line. Each *Schema method closes the schema element itself.
QStringList TRuleXSDValid::header() const {
    return {XmlDeclarationLine(), QString(),
            QStringLiteral("<xsd:schema xmlns:xsd=") + q(QvXmlSchema::xmlSchemaNamespace()) +
                QStringLiteral(" xmlns:hl7=") + q(QStringLiteral("urn:hl7-org:v2xml")) + u'>',
            QString()};
}

void TRuleXSDValid::ProduceSchema(const QvTree& tree, const QString& name, QString& result) {
    ProduceBranchSchema(tree.first(), name, result);
}

// The result is the segment schema of the given node, or an empty string for a null node, such as
// the first node of an empty tree.
void TRuleXSDValid::ProduceBranchSchema(QvTreeNode* node, const QString&, QString& result) {
    result = node ? SegmentSchema(node) : QString();
}

QString TRuleXSDValid::GroupSchema(QvTreeNode* group) {
    TMsgElement* e = TMsgElement::Of(group);
    if (!e)
        return {};
    const QString g = e->Name();
    // Headings go into both the group and segment sections before any member is walked, so they
    // stay first in each.
    GroupSection << QStringLiteral("<!--            SEGMENT GROUP ") + g + QStringLiteral("    -->") << QString();
    SegmentSection << QStringLiteral("<!--            .. segments used in Group ") + g + QStringLiteral("   -->")
                   << QString();
    // The definition section gets the top group's own complexType. groupMembers fills its sequence
    // with the direct members' references, and the group element is declared after it.
    DefinitionSection << blanks(3) + QStringLiteral("<xsd:complexType name=") + q(g + QStringLiteral(".CONTENT")) + u'>'
                      << blanks(7) + QStringLiteral("<xsd:sequence>");
    // top is true only for the group's direct members. Deeper levels are walked with false by
    // groupMembers itself.
    groupMembers(group->firstChild(), true);
    DefinitionSection << blanks(7) + QStringLiteral("</xsd:sequence>") << blanks(3) + QStringLiteral("</xsd:complexType>")
                      << elementLine(QString(), g) << QStringLiteral("</xsd:schema>");
    // Output order is the header, the segment declarations, the group types, and then the top
    // group's definition.
    Output << header() << SegmentSection << QString() << GroupSection << QString() << DefinitionSection;
    return joined(Output);
}

// Walks one level of members. Repetition nodes are skipped. Nested groups are written depth first
// using a stack with one member list per open nested group. Segments are referenced in the
// innermost open list, or in the definition when no nested group is open, and each is declared
// once.
void TRuleXSDValid::groupMembers(QvTreeNode* node, bool top) {
    for (; node; node = node->nextSibling()) {
        TMsgElement* e = TMsgElement::Of(node);
        // At the top level only NS is left out: a B, U or W member still has its place.
        if (!e || e->IsRep() || (top && e->Optionality() == meNotUsed))
            continue;
        const QString name = e->Name();
        if (e->Kind() == meGrp) {
            const QString member = refLine(blanks(10), name, u' ' + GetOccurrenceMark(node));
            // A non-empty stack means an enclosing nested group is open, so its list takes this
            // reference. A group with no open enclosing group has its reference placed in the
            // definition once its own type is written.
            const bool nested = !GroupContentStack.empty();
            if (nested)
                GroupContentStack.back() << member;
            // A fresh list collects this group's members during the recursion. It is popped before
            // the group's complexType is written, so each nested type holds only its direct
            // members.
            GroupContentStack.emplace_back();
            groupMembers(node->firstChild(), false);
            const QStringList members = GroupContentStack.back();
            GroupContentStack.pop_back();
            // Group types are appended after their members have been walked, so an inner group's
            // type comes before its parent's in the group section.
            GroupSection << blanks(1) + QStringLiteral("<xsd:complexType name=") + q(name + QStringLiteral(".CONTENT")) + u'>'
                         << blanks(5) + QStringLiteral("<xsd:sequence>") << members
                         << blanks(5) + QStringLiteral("</xsd:sequence>") << blanks(1) + QStringLiteral("</xsd:complexType>")
                         << elementLine(QString(), name) << QString();
            if (!nested)
                DefinitionSection << blanks(5) + member;
            continue;
        }
        if (e->Kind() != meSeg)
            continue;
        // Below the top, every segment is optional and unbounded whatever its profile occurrence
        // says. At the top, the profile's occurrence mark is used.
        const QString occurrence = top ? GetOccurrenceMark(node)
                                       : QStringLiteral("minOccurs=") + q(QStringLiteral("0")) +
                                             QStringLiteral(" maxOccurs=") + q(QStringLiteral("unbounded"));
        const QString member = refLine(blanks(16), name, u' ' + occurrence);
        if (!GroupContentStack.empty())
            GroupContentStack.back() << member;
        else
            DefinitionSection << member;
        // A segment used several times is declared only once, but its reference still goes into
        // every list that uses it. It is declared as a plain string type, so an empty <ORC/>
        // written by GroupInstanceXml is valid against it.
        if (DeclaredSegments.contains(name))
            continue;
        DeclaredSegments << name;
        SegmentSection << QStringLiteral(" \t<!--   SEGMENT  ") + name + QStringLiteral(" -->") << QString()
                       << tabs(1) + QStringLiteral("<xsd:simpleType name=") + q(name + QStringLiteral(".CONTENT")) + u'>'
                       << tabs(2) + QStringLiteral("<xsd:restriction base=") + q(QStringLiteral("xsd:string")) +
                              QStringLiteral("/>")
                       << tabs(1) + QStringLiteral("</xsd:simpleType>") << elementLine(tabs(1), name) << QString();
    }
}

QString TRuleXSDValid::SegmentSchema(QvTreeNode* segment) {
    const auto heading = [](const char* what) {
        return QStringLiteral("<!--            .. ") + QString::fromLatin1(what) + QStringLiteral(" used in message    -->");
    };
    // The group section also gets a heading here, though SegmentSchema does not join it into the
    // output.
    GroupSection << heading("groups") << QString();
    SegmentSection << heading("segments") << QString();
    FieldSection << heading("fields") << QString();
    TypeSection << heading("data types") << QString();
    ProduceNode(segment);
    // The output runs types, subcomponents, components, fields, and then segments, so every
    // definition a segment needs comes before it.
    Output << header() << TypeSection << SubcomponentSection << ComponentSection << FieldSection << QString()
           << SegmentSection << QString() << QStringLiteral("</xsd:schema>");
    return joined(Output);
}

// Opens the segment's complexType sequence and lets ProduceNodeSchema add one reference per field
// through fieldDeclaration. It then closes the sequence and declares the segment element.
void TRuleXSDValid::ProduceNode(QvTreeNode* node) {
    TMsgElement* e = TMsgElement::Of(node);
    if (!e)
        return;
    const QString s = e->Name();
    SegmentSection << QStringLiteral(" \t<!--   SEGMENT  ") + s + QStringLiteral(" -->") << QString()
                   << tabs(1) + QStringLiteral("<xsd:complexType name=") + q(s + QStringLiteral(".CONTENT")) + u'>'
                   << tabs(2) + QStringLiteral("<xsd:sequence>");
    // ProduceNodeSchema writes into the sections, so this string stays empty.
    QString unused;
    ProduceNodeSchema(node->firstChild(), unused);
    SegmentSection << tabs(2) + QStringLiteral("</xsd:sequence>") << tabs(1) + QStringLiteral("</xsd:complexType>")
                   << elementLine(tabs(1), s) << QString();
}

// Repetition nodes are skipped, so each field is declared once however many repetition nodes the
// profile holds.
void TRuleXSDValid::ProduceNodeSchema(QvTreeNode* node, QString& result) {
    result.clear();
    for (; node; node = node->nextSibling()) {
        TMsgElement* e = TMsgElement::Of(node);
        if (e && !e->IsRep())
            fieldDeclaration(node);
    }
}

QString TRuleXSDValid::FieldSchema(QvTreeNode* field) {
    // These headings start the field and type sections, since only those two, plus the component
    // and subcomponent sections, are output here.
    FieldSection << QStringLiteral("<!--            .. fields used in message    -->") << QString();
    TypeSection << QStringLiteral("<!--            .. data types used in message    -->") << QString();
    fieldDeclaration(field);
    // The reference fieldDeclaration adds to the segment section is not joined in, so the field
    // element is the top of this schema.
    Output << header() << TypeSection << SubcomponentSection << ComponentSection << FieldSection << QString()
           << QStringLiteral("</xsd:schema>");
    return joined(Output);
}

void TRuleXSDValid::fieldDeclaration(QvTreeNode* field) {
    TMsgElement* e = TMsgElement::Of(field);
    if (!e || leftOut(*e))
        return;
    const QString p = pathOf(*e);
    QString occurrence;
    // A repeatable field, or one with repetition nodes, may occur any number of times, including
    // none. Any other field that is not required may occur at most once. A required field that
    // does not repeat gets no occurrence attributes, so it occurs exactly once.
    if (e->Repeatable() || HasRepetitionNodes(*e))
        occurrence = QStringLiteral(" minOccurs=") + q(QStringLiteral("0")) + QStringLiteral(" maxOccurs=") +
                     q(QStringLiteral("unbounded"));
    else if (e->Optionality() != meRequired)
        occurrence = QStringLiteral(" minOccurs=") + q(QStringLiteral("0"));
    // The reference goes into the segment's open sequence, which ProduceNode opened before walking
    // the fields.
    SegmentSection << refLine(tabs(3), p, occurrence);
    FieldSection << blanks(19) + QStringLiteral("<!--     FIELD  ") + p + QStringLiteral("    -->");
    // A field with children gets a sequence of component references. A leaf field gets the .1 and
    // .1.1 wrapper from primitiveWrapper.
    if (field->hasChildren()) {
        FieldSection << tabs(1) + QStringLiteral("<xsd:complexType name=") + q(p + QStringLiteral(".CONTENT")) + u'>'
                     << tabs(2) + QStringLiteral("<xsd:sequence>");
        componentDeclarations(field->firstChild());
        FieldSection << tabs(2) + QStringLiteral("</xsd:sequence>") << tabs(1) + QStringLiteral("</xsd:complexType>");
    } else {
        primitiveWrapper(FieldSection, ComponentSection, p, *e, true);
    }
    FieldSection << elementLine(tabs(1), p) << QString();
}

void TRuleXSDValid::componentDeclarations(QvTreeNode* node) {
    for (; node; node = node->nextSibling()) {
        TMsgElement* e = TMsgElement::Of(node);
        if (!e || leftOut(*e))
            continue;
        const QString c = pathOf(*e);
        // Each component is referenced in the field's sequence with its own profile occurrence,
        // and is declared in the component section.
        FieldSection << refLine(tabs(3), c, u' ' + GetOccurrenceMark(node));
        ComponentSection << QStringLiteral(" \t<!--   COMPONENT  ") + c + QStringLiteral(" -->");
        // A composite component lists its subcomponents. A leaf component is wrapped as
        // subcomponent .1.
        if (node->hasChildren()) {
            ComponentSection << tabs(1) + QStringLiteral("<xsd:complexType name=") + q(c + QStringLiteral(".CONTENT")) + u'>'
                             << tabs(2) + QStringLiteral("<xsd:sequence>");
            subcomponentDeclarations(node->firstChild());
            ComponentSection << tabs(2) + QStringLiteral("</xsd:sequence>") << tabs(1) + QStringLiteral("</xsd:complexType>");
        } else {
            primitiveWrapper(ComponentSection, SubcomponentSection, c, *e, false);
        }
        ComponentSection << elementLine(tabs(1), c) << QString();
    }
}

void TRuleXSDValid::subcomponentDeclarations(QvTreeNode* node) {
    for (; node; node = node->nextSibling()) {
        TMsgElement* e = TMsgElement::Of(node);
        if (!e || leftOut(*e))
            continue;
        const QString d = pathOf(*e);
        // Each subcomponent is referenced in its component's sequence and declared as
        // simpleContent over its value type. Any children a subcomponent has are not walked.
        ComponentSection << refLine(tabs(3), d, u' ' + GetOccurrenceMark(node));
        SubcomponentSection << QStringLiteral(" \t<!--   SUBCOMPONENT  ") + d + QStringLiteral(" -->")
                            << tabs(1) + QStringLiteral("<xsd:complexType name=") + q(d + QStringLiteral(".CONTENT")) + u'>'
                            << tabs(2) + QStringLiteral("<xsd:simpleContent>");
        valueType(SubcomponentSection, *e, d);
        SubcomponentSection << tabs(2) + QStringLiteral("</xsd:simpleContent>") << tabs(1) + QStringLiteral("</xsd:complexType>")
                            << elementLine(tabs(1), d) << QString();
    }
}

// A leaf field is written as component ".1" holding subcomponent ".1.1", a leaf component as
// subcomponent ".1", as the instance fragments write them.
void TRuleXSDValid::primitiveWrapper(QStringList& list, QStringList& inner, const QString& n, TMsgElement& element,
                                     bool field) {
    // The .1 reference is optional exactly when the element is not required. For a leaf field
    // PID.19, the field type references PID.19.1. The call for the field then recurses once with
    // field false: the component section declares PID.19.1 holding PID.19.1.1, and the
    // subcomponent section declares PID.19.1.1 with its value type.
    const QString optional = element.Optionality() != meRequired
                                 ? QStringLiteral(" minOccurs=") + q(QStringLiteral("0"))
                                 : QString();
    const QString n1 = n + QStringLiteral(".1");
    list << tabs(1) + QStringLiteral("<xsd:complexType name=") + q(n + QStringLiteral(".CONTENT")) + u'>'
         << tabs(2) + QStringLiteral("<xsd:sequence>") << refLine(tabs(3), n1, u' ' + optional);
    inner << QStringLiteral(" \t<!--   DUMMY ") + (field ? QStringLiteral("Component") : QStringLiteral("SubComponent")) +
                 QStringLiteral("   ") + n1 + QStringLiteral(" -->");
    if (field) {
        primitiveWrapper(ComponentSection, SubcomponentSection, n1, element, false);
    } else {
        inner << tabs(1) + QStringLiteral("<xsd:complexType name=") + q(n1 + QStringLiteral(".CONTENT")) + u'>'
              << tabs(2) + QStringLiteral("<xsd:simpleContent>");
        // The value type is always applied at the innermost wrapper level, under the name n plus
        // .1.
        valueType(inner, element, n1);
        inner << tabs(2) + QStringLiteral("</xsd:simpleContent>") << tabs(1) + QStringLiteral("</xsd:complexType>");
    }
    inner << elementLine(tabs(1), n1) << QString();
    list << tabs(2) + QStringLiteral("</xsd:sequence>") << tabs(1) + QStringLiteral("</xsd:complexType>");
}

void TRuleXSDValid::valueType(QStringList& list, TMsgElement& element, const QString& n) {
    const auto* field = dynamic_cast<const TMEField*>(&element);
    // Elements that are not TMEField skip the fixed-value case and go on to the table or
    // any-string type.
    if (field && field->ValueSource().VSFixedValue()) {
        const QString base = n + QStringLiteral("_fx");
        list << QStringLiteral("<xsd:extension base=") + q(base) + QStringLiteral("/>");
        // The type is named after the path plus _fx, so each leaf gets its own named type in the
        // type section.
        TypeSection << QStringLiteral("<xsd:simpleType name=") + q(base) + u'>'
                    << blanks(2) + QStringLiteral("<xsd:restriction base=") + q(QStringLiteral("xsd:string")) + u'>';
        // Only a required element is limited to the example value. An optional one gets a
        // restriction without facets, which accepts any string.
        if (element.Optionality() == meRequired)
            TypeSection << blanks(4) + QStringLiteral("<xsd:enumeration value=") +
                               q(EscapeXmlText(field->ValueSource().GetEffectiveExample())) + QStringLiteral("/>");
        TypeSection << blanks(2) + QStringLiteral("</xsd:restriction>") << QStringLiteral("</xsd:simpleType>") << QString();
        return;
    }
    if (tableType(list, element, n))
        return;
    // The fallback is an unrestricted string type per leaf, named for example PID.3.1.1_any.
    const QString base = n + QStringLiteral("_any");
    list << QStringLiteral("<xsd:extension base=") + q(base) + QStringLiteral(" />");
    TypeSection << QStringLiteral("<xsd:simpleType name=") + q(base) + u'>'
                << blanks(2) + QStringLiteral("<xsd:restriction base=") + q(QStringLiteral("xsd:string")) + QStringLiteral("/>")
                << QStringLiteral("</xsd:simpleType>") << QString();
}

// A leaf that takes a code of a table its branch must hold: one enumeration per entry, in the
// table's order. False (nothing written) for a usage that bears no value, a table that cannot be
// loaded or one marked NoLookup.
bool TRuleXSDValid::tableType(QStringList& list, const TMsgElement& element, const QString& n) {
    // Without a table code, a value-bearing usage or a table library, no table type is written.
    // Only the segment and field schema functions set the library.
    if (element.Table().isEmpty() || !QvUsage::isValueBearing(element.Optionality()) || !TableLibrary)
        return false;
    // Tables are looked up through the table cache of the calling thread's engine context.
    const auto loaded = QvEngine::context().TableCodes.table(TableLibrary, element.Table());
    if (!loaded || !loaded->table || loaded->table->NoLookup)
        return false;
    // The type is named as path plus _tbl- plus the table name, so leaves that use the same table
    // still get separate types.
    const QString base = n + QStringLiteral("_tbl-") + element.Table();
    list << QStringLiteral("<xsd:extension base=") + q(base) + QStringLiteral(" />");
    TypeSection << QStringLiteral("<xsd:simpleType name=") + q(base) + u'>'
                << blanks(2) + QStringLiteral("<xsd:restriction base=") + q(QStringLiteral("xsd:string")) + u'>';
    const THL7Table& table = *loaded->table;
    // Each entry line adds the text after its last '='. A line without '=' adds all of its text,
    // because lastIndexOf gives -1 and mid(0) returns the whole line.
    for (int i = 0; i < table.ElementCount(); ++i) {
        const QString& line = table.ElementLine(i);
        TypeSection << blanks(3) + QStringLiteral("<xsd:enumeration value=") +
                           q(EscapeXmlText(line.mid(line.lastIndexOf(u'=') + 1))) + QStringLiteral("/>");
    }
    TypeSection << blanks(2) + QStringLiteral("</xsd:restriction>") << QStringLiteral("</xsd:simpleType>") << QString();
    return true;
}

// No table library is set here, and group schemas declare segments as plain strings, so no table
// types appear.
QString GroupBranchSchemaText(QvTreeNode* group) {
    TRuleXSDValid production;
    production.MsgGenerateCondition = mgTest;
    return production.GroupSchema(group);
}

QString SegmentBranchSchemaText(QvTreeNode* segment, const QvStorageRef& tables) {
    TRuleXSDValid production;
    production.MsgGenerateCondition = mgTest;
    // The table library is used by tableType to turn table-bound leaves into enumerations.
    production.TableLibrary = tables;
    return production.SegmentSchema(segment);
}

QString FieldBranchSchemaText(QvTreeNode* field, const QvStorageRef& tables) {
    TRuleXSDValid production;
    production.MsgGenerateCondition = mgTest;
    production.TableLibrary = tables;
    return production.FieldSchema(field);
}

// ---- the branch list -----------------------------------------------------------------------------

QvBranchFiles QvBranchFiles::fromSettings(TQVNSettings& settings, bool repValidDebug) {
    QvBranchFiles files;
    files.projectDir = settings.ProjectDir;
    // The recorder captures settings by reference, so the settings object must outlive every use
    // of the returned value.
    files.record = [&settings](const QString& path) { settings.RecordTempFile(path); };
    // The debug folder is filled in only while repValidDebug is on. Otherwise it stays empty, and
    // RegisterBranch writes no debug copies.
    if (repValidDebug)
        files.debugFolder = settings.ValDebugFolder;
    return files;
}

QString QvBranchSchemas::safeFileName(const QString& path) {
    QString name = path;
    // Keeps ASCII letters and digits and the characters . _ - ( ), and turns everything else into
    // '_'. For example, "PID.3(2)/x y" gives "PID.3(2)_x_y".
    for (QChar& c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'_' && c != u'-' && c != u'(' && c != u')')
            c = u'_';
    // A name that is empty or made only of dots becomes "_", so it can never name the current or
    // parent folder.
    if (name.isEmpty() || name.count(u'.') == name.size())
        name = QStringLiteral("_");
    return name;
}

namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write or a failed flush is treated as a failure, just like a failed open. The error
    // names the path and Qt's error string.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        throw QvIoError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

void logSkipped(const QString& path, const QString& reason) {
    // Nothing is logged while the debug log is off.
    if (!QvDebugLog::enabled())
        return;
    try {
        DebugLog(QStringLiteral("Branch schema of %1 not built: %2").arg(path, reason));
    } catch (const QvIoError&) {
        // the element stays unbranched either way
    }
}

}  // namespace

void RegisterBranch(QvTreeNode* node, QvRepBranchList& branches, const std::function<QString(QvTreeNode*)>& schema,
                    const QString& prefix, const QvBranchFiles& files) {
    TMsgElement* e = TMsgElement::Of(node);
    // Only elements that are repetition nodes, or that have repetition nodes, take part. Any other
    // element is left untouched, including its representative and use count.
    if (!e || !(e->IsRep() || HasRepetitionNodes(*e)))
        return;
    // Branches are keyed by the element's dotted path, so every node sharing a path shares one
    // branch entry.
    const QString key = e->GetPath(QStringLiteral("."), false);
    // The representative is cleared before anything can fail, so an element whose schema cannot be
    // built ends up with none.
    e->BranchRepresentative = QvNodeRef();
    try {
        QvRepBranch* branch = branches.find(key);
        // The use count is reset here only for a path that has no branch yet. A node that matches
        // an existing file below keeps its count.
        if (!branch)
            e->BranchUseCount = 0;
        const QByteArray text = schema(node).toUtf8();
        if (branch) {
            // The branch's existing files are read back and compared byte for byte, and the first
            // equal one's node becomes the representative. For example, two repetitions with equal
            // schema text share one file. A third with other text adds a second file under the
            // same key.
            for (int i = 0; i < branch->schemaFiles.size(); ++i)
                if (fileBytes(branch->schemaFiles.at(i)) == text) {
                    // the branch of an equal schema represents this one
                    e->BranchRepresentative = branch->branchNodes.at(size_t(i));
                    return;
                }
        }
        // The temporary file is recorded before it is written, so a partly written file is still
        // known to the recorder.
        const QString path = UniqueTempFileName(files.projectDir, prefix);
        if (files.record)
            files.record(path);
        writeFile(path, text);
        // The debug copy is named after the element's path with repetitions, made file-safe by
        // safeFileName. A failure to write it is ignored, unlike a failure on the main file.
        if (!files.debugFolder.isEmpty()) {
            QDir().mkpath(files.debugFolder);
            const QString copy = QvPaths::withTrailingSlash(files.debugFolder) +
                                 QvBranchSchemas::safeFileName(e->GetPathRep(QStringLiteral("."))) + QStringLiteral(".xsd");
            try {
                writeFile(copy, text);
            } catch (const QvIoError&) {
                // a debug copy that cannot be written changes nothing
            }
        }
        // The branch entry is created only after the file has been written, so a failed write
        // leaves no empty branch behind.
        if (!branch) {
            branches.add({key, {}, {}});
            branch = branches.find(key);
        }
        // schemaFiles and branchNodes grow together, so entry i of one matches entry i of the
        // other, as the comparison above relies on.
        branch->schemaFiles << path;
        branch->branchNodes.emplace_back(node);
        e->BranchRepresentative = QvNodeRef(node);
        e->BranchUseCount = 0;
    } catch (const std::exception& ex) {
        logSkipped(key, QString::fromUtf8(ex.what()));
    }
}

namespace {

using Schema = QvBranchNodes::Schema;

// The builders' walk: every node RegisterBranch is asked about, with the schema it would take.
// The service validates every message against all of a profile's fields, nearly all of them no
// repetition: those are passed over on their node alone.
template <typename Visit>
void segmentsOf(QvTreeNode* node, const Visit& visit) {
    // Kinds ordered before meSeg are descended into. In each segment, the fields that are or
    // precede a repetition are visited before the segment itself.
    for (; node; node = node->nextSibling()) {
        TMsgElement* e = TMsgElement::Of(node);
        if (!e)
            continue;
        if (e->Kind() == meSeg) {
            for (QvTreeNode* f = node->firstChild(); f; f = f->nextSibling())
                if (IsOrPrecedesRepetition(f))
                    visit(f, Schema::Field);
            visit(node, Schema::Segment);
        } else if (e->Kind() < meSeg) {
            segmentsOf(node->firstChild(), visit);
        }
    }
}

template <typename Visit>
void groupsDepthFirst(QvTreeNode* node, const Visit& visit) {
    // Every group is visited before its subgroups. Any kind ordered after meGrp is neither visited
    // nor descended into.
    for (; node; node = node->nextSibling()) {
        TMsgElement* e = TMsgElement::Of(node);
        if (!e || e->Kind() > meGrp)
            continue;
        if (e->Kind() == meGrp)
            visit(node, Schema::Group);
        groupsDepthFirst(node->firstChild(), visit);
    }
}

// RegisterBranch with the schema and file prefix of each kind of node.
class Registration {
public:
    // The lambdas capture files by reference, so files must outlive the Registration. Each builder
    // keeps it alive for the whole call.
    Registration(QvRepBranchList& branches, const QvBranchFiles& files)
        : branches_(branches), files_(files),
          field_([&files](QvTreeNode* f) { return FieldBranchSchemaText(f, files.tables); }),
          segment_([&files](QvTreeNode* s) { return SegmentBranchSchemaText(s, files.tables); }),
          group_(GroupBranchSchemaText) {}
    // Field schemas go to files prefixed fldxsd. Segment and group schemas go to files prefixed
    // xsd.
    void operator()(QvTreeNode* node, Schema schema) const {
        switch (schema) {
        case Schema::Field:
            RegisterBranch(node, branches_, field_, QStringLiteral("fldxsd"), files_);
            break;
        case Schema::Segment:
            RegisterBranch(node, branches_, segment_, QStringLiteral("xsd"), files_);
            break;
        case Schema::Group:
            RegisterBranch(node, branches_, group_, QStringLiteral("xsd"), files_);
            break;
        }
    }

private:
    QvRepBranchList& branches_;
    const QvBranchFiles& files_;
    const std::function<QString(QvTreeNode*)> field_, segment_, group_;
};

}  // namespace

void BuildGroupBranchSchemas(const QvTree& profile, QvRepBranchList& branches, const QvBranchFiles& files) {
    // The calling thread's cache of branch schemas is emptied before new files are registered.
    QvEngine::context().BranchSchemas.clear();
    groupsDepthFirst(profile.first(), Registration(branches, files));
}

void BuildSegmentBranchSchemas(const QvTree& profile, QvRepBranchList& branches, const QvBranchFiles& files) {
    // The same clearing happens before the segment walk, so each builder starts from an empty
    // cache.
    QvEngine::context().BranchSchemas.clear();
    segmentsOf(profile.first(), Registration(branches, files));
}

// ---- the nodes branches are registered for ------------------------------------------------------

void QvBranchNodes::build(const QvTree& profile) {
    entries_.clear();
    // RegisterBranch's own test: any other node it leaves at once, on every message.
    const auto keep = [this](QvTreeNode* node, Schema schema) {
        TMsgElement* e = TMsgElement::Of(node);
        if (e && (e->IsRep() || HasRepetitionNodes(*e)))
            entries_.push_back({QvNodeRef(node), schema});
    };
    // Entries are stored with the segment walk first, fields before their segment, and then the
    // group walk.
    segmentsOf(profile.first(), keep);
    groupsDepthFirst(profile.first(), keep);
    // built_ is set even when no node qualifies, so an empty list still counts as built.
    built_ = true;
}

// True as soon as any stored node reference has expired. An empty list is never expired.
bool QvBranchNodes::expired() const {
    for (const Entry& entry : entries_)
        if (entry.node.expired())
            return true;
    return false;
}

// Registers the stored entries in their stored order with one Registration. Node expiry is not
// checked here.
void BuildBranchSchemas(const QvBranchNodes& nodes, QvRepBranchList& branches, const QvBranchFiles& files) {
    const Registration registration(branches, files);
    QvEngine::context().BranchSchemas.clear();
    for (const QvBranchNodes::Entry& entry : nodes.entries())
        registration(entry.node.get(), entry.schema);
}
