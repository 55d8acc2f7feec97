#include "engine/profile/StructureGrammar.h"

#include "engine/profile/QvProfileTree.h"
#include "model/library/LibraryRecords.h"
#include "model/store/StorageLayer.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgElement.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"

#include <QFileInfo>
#include <QSet>

#include <map>

// How the reader settles what the structure text leaves open (our rules):
// - A description is closed by ")" before the next "(" and before the end of the text, and holds
//   no bracket; anything else is reported like unpaired brackets and nothing is built.
// - A typed "+", "-" or "*" directly in front of a segment name means what the reader's own
//   prefixes mean (repeating, optional, both) and is combined with the brackets around the name:
//   [+NTE] is an optional repeating NTE.
// - Brackets around a single segment collapse by meaning, however many there are: {{PID}} is a
//   repeating PID, [[PID]] an optional one, [{[NTE]}] an optional repeating NTE.
// - A group without any element ("{}", "[]") stops the build with a message naming its position,
//   instead of failing later on the missing element.
// - A segment word is a name of A-Z followed by A-Z, 0-9 and "_" (with at most one prefix), so a
//   repetition kept in a library ("NTE_1") is read by its own name; any other word is an
//   unrecognised element.
// - A run of blanks (any white space) separates like one blank; an empty description "()" is none.
// - Only the end of the text ends the reading; a typed "." is an ordinary character. Two commas in
//   a row still end it, silently, as an empty element does.
// - Groups nested deeper than kMaxStructureNesting stop the build with a message.
// - "{[" directly followed by a description opens one optional repeating group, closed by "]}":
//   the text written for such a group (an imported one) reads back as that group. Without a
//   description, and as "[{(" (the libraries' optional group around a described repeating one),
//   they stay two nested groups.

namespace {

const QString kInvalidMessage = QStringLiteral("Invalid Message");
const QString kUnrecognised = QStringLiteral("Unrecognized abstract message element: ");
const QString kMismatch = QStringLiteral("Mismatched expression delimeter detected:");
const QString kNameEnds = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890}]");
const QString kStubFieldName = QStringLiteral("Set ID");

constexpr qint64 kSegmentTag = 1;
constexpr qint64 kGroupTag = 2;

void tell(const QString& text) { QvPrompter::current().showMessage(text); }

bool isAsciiLetter(QChar c) { return c >= u'A' && c <= u'Z'; }
bool isAsciiLetterOrDigit(QChar c) { return isAsciiLetter(c) || (c >= u'0' && c <= u'9'); }
bool isPrefix(QChar c) { return c == u'+' || c == u'-' || c == u'*'; }

// How a segment is marked: optional and repeating, from brackets and prefixes in front of it.
struct QvSegmentMarks {
    bool optional = false;
    bool repeating = false;
};

void addMark(QvSegmentMarks& marks, QChar c) {
    if (c == u'[' || c == u'-' || c == u'*')
        marks.optional = true;
    if (c == u'{' || c == u'+' || c == u'*')
        marks.repeating = true;
}

QString prefixOf(const QvSegmentMarks& marks) {
    if (marks.optional && marks.repeating)
        return QStringLiteral("*");
    if (marks.repeating)
        return QStringLiteral("+");
    return marks.optional ? QStringLiteral("-") : QString();
}

QString bracketsOf(const QvSegmentMarks& marks) {
    if (marks.optional && marks.repeating)
        return QStringLiteral("{[");
    if (marks.repeating)
        return QStringLiteral("{");
    return marks.optional ? QStringLiteral("[") : QString();
}

// A segment word: one optional prefix, then a letter, then letters, digits and "_".
bool isSegmentWord(const QString& word) {
    const qsizetype start = !word.isEmpty() && isPrefix(word.at(0)) ? 1 : 0;
    if (word.size() <= start || !isAsciiLetter(word.at(start)))
        return false;
    for (qsizetype i = start + 1; i < word.size(); ++i)
        if (!isAsciiLetterOrDigit(word.at(i)) && word.at(i) != u'_')
            return false;
    return true;
}

// The closing brackets of a group opener ("{", "[" or either with a description), innermost first.
QString closersOf(const QString& opener) {
    QString out;
    const qsizetype end = opener.indexOf(u'(');
    for (qsizetype i = (end < 0 ? opener.size() : end) - 1; i >= 0; --i) {
        if (opener.at(i) == u'{')
            out += u'}';
        else if (opener.at(i) == u'[')
            out += u']';
    }
    return out;
}

void chopComma(QString& text) {
    if (text.endsWith(u','))
        text.chop(1);
}

QString fixApostrophes(QString name) {
    // The typographic apostrophes of 8-bit library texts, decoded or not.
    return name.replace(QChar(0x2019), u'\'').replace(QChar(0x0092), u'\'').replace(QChar(0x00B4), u'\'');
}

enum class QvTokenKind { Segment, Opener, Closer, End, Description, Empty, Unknown };

struct QvToken {
    QvTokenKind kind = QvTokenKind::Empty;
    QString text;
    qsizetype start = 0;  // 0-based position of its first character in the normalised text
};

// The working state of one build: two passes over the text, the first building an outline in a
// scratch tree (collapsing single-segment groups), the second the elements from a rewritten text.
class QvStructureParser {
public:
    QvStructureParser(const QStringList& libraries, QvTree& tree, bool showProgress)
        : libraries_(libraries), tree_(tree), showProgress_(showProgress) {}

    bool build(const QString& text);

private:
    enum class Pass { Outline, Elements };

    bool runPass(Pass pass, const QString& text);
    QvToken nextToken();
    void readSegment(const QString& word, QvTreeNode* parentNode, TMsgElement* group);
    void readGroup(const QvToken& opener, QvTreeNode* parentNode, TMsgElement* parentGroup, int sequence,
                   int depth);
    void collapse(QvTreeNode* groupNode, const QString& bracket);
    void abort(const QString& what, qsizetype position);
    QString rewriteOutline() const;

    void buildSegment(const QString& word, TMsgElement* group);
    bool placeLibrarySegment(const QString& name, const QvSegmentMarks& marks, TMsgElement* group);
    void placeStubSegment(const QString& name, const QvSegmentMarks& marks, TMsgElement* group);
    QvTreeNode* place(TMsgElement* element, TMsgElement*& previous, const QString& text);
    QvStorageRef library(const QString& path);

    const QStringList& libraries_;
    QvTree& tree_;
    bool showProgress_;
    QvTree outline_;  // nodes without data

    Pass pass_ = Pass::Outline;
    QString text_;        // normalised, with "." appended
    qsizetype length_ = 0;  // without the "."
    qsizetype position_ = 0;
    QStringList stack_;
    int groupCount_ = 0;
    int segmentCount_ = 0;
    int topGroupCount_ = 0;
    bool aborted_ = false;
    int progressMax_ = 0;

    std::map<QString, QvStorageRef> openLibraries_;
    QSet<QString> failedLibraries_;
};

bool QvStructureParser::build(const QString& text) {
    if (!runPass(Pass::Outline, text))
        return false;
    const QString elementsText = rewriteOutline();
    progressMax_ = outline_.count();
    if (showProgress_)
        QvPrompter::current().setProgress(0, progressMax_);
    QvProfileTree::clear(tree_);
    runPass(Pass::Elements, elementsText);
    if (showProgress_)
        QvPrompter::current().setProgress(0, 0);
    return true;
}

bool QvStructureParser::runPass(Pass pass, const QString& text) {
    pass_ = pass;
    position_ = 0;
    groupCount_ = segmentCount_ = topGroupCount_ = 0;
    stack_.clear();
    aborted_ = false;
    outline_.clear();
    const QString normalised = NormaliseStructureText(text, false);
    text_ = normalised + u'.';
    length_ = normalised.size();
    if (normalised.isEmpty()) {
        tell(kInvalidMessage);
        return false;
    }
    for (QvToken token = nextToken(); token.kind != QvTokenKind::Empty; token = nextToken()) {
        if (token.kind == QvTokenKind::Segment) {
            readSegment(token.text, nullptr, nullptr);
        } else if (token.kind == QvTokenKind::Opener) {
            readGroup(token, nullptr, nullptr, ++topGroupCount_, 1);
        } else if (token.kind == QvTokenKind::End) {
            break;
        } else {
            tell(kUnrecognised + u'\r' + QStringLiteral("     \"") + token.text + u'"');
            break;
        }
        if (aborted_) {
            QvProfileTree::clear(tree_);
            return false;
        }
    }
    return true;
}

// The end is only the appended "."; a typed "." is an ordinary character of a word.
QvToken QvStructureParser::nextToken() {
    QvToken token;
    if (position_ >= length_) {
        token.kind = QvTokenKind::End;
        token.text = QStringLiteral(".");
        token.start = length_;
        return token;
    }
    if (text_.at(position_) == u',')
        ++position_;
    token.start = position_;
    const QChar c = position_ < length_ ? text_.at(position_) : QChar(u'.');
    if (c == u'{' || c == u'[' || c == u'}' || c == u']') {
        token.kind = (c == u'{' || c == u'[') ? QvTokenKind::Opener : QvTokenKind::Closer;
        token.text = c;
        ++position_;
        if (c == u'{' && position_ + 1 < length_ && text_.at(position_) == u'[' && text_.at(position_ + 1) == u'(')
            token.text += text_.at(position_++);
        return token;
    }
    if (c == u'(' && position_ < length_) {
        qsizetype close = text_.indexOf(u')', position_ + 1);
        if (close < 0 || close >= length_)
            close = length_;  // normalisation refuses this; read to the end rather than past it
        token.kind = QvTokenKind::Description;
        token.text = text_.mid(position_, close - position_) + u')';
        position_ = close + 1;
        return token;
    }
    qsizetype end = position_;
    while (end < length_ && !QStringLiteral(",{[]} ").contains(text_.at(end)))
        ++end;
    token.text = text_.mid(position_, end - position_);
    position_ = end;
    if (token.text.isEmpty())
        token.kind = QvTokenKind::Empty;
    else
        token.kind = isSegmentWord(token.text) ? QvTokenKind::Segment : QvTokenKind::Unknown;
    return token;
}

void QvStructureParser::abort(const QString& what, qsizetype position) {
    tell(what + QStringLiteral(" at position ") + QString::number(position + 1) + u':' + u'\r' +
         text_.left(position + 1));
    aborted_ = true;
}

void QvStructureParser::readSegment(const QString& word, QvTreeNode* parentNode, TMsgElement* group) {
    ++segmentCount_;
    if (pass_ == Pass::Outline) {
        outline_.addChild(parentNode, word)->setTag(kSegmentTag);
        return;
    }
    if (showProgress_)
        QvPrompter::current().setProgress(segmentCount_, progressMax_);
    buildSegment(word, group);
}

void QvStructureParser::readGroup(const QvToken& opener, QvTreeNode* parentNode, TMsgElement* parentGroup,
                                  int sequence, int depth) {
    if (depth > kMaxStructureNesting) {
        abort(QStringLiteral("Segment groups nested deeper than ") + QString::number(kMaxStructureNesting) +
                  QStringLiteral(" levels"),
              opener.start);
        return;
    }
    const QString bracket = opener.text;
    ++groupCount_;
    QvTreeNode* node = nullptr;
    TMsgElement* group = nullptr;
    if (pass_ == Pass::Outline) {
        node = outline_.addChild(parentNode, bracket);
        node->setTag(kGroupTag);
    } else {
        group = new TMsgElement;
        group->SetKind(meGrp);
        group->SetIsPrimitive(false);
        const bool optional = bracket.contains(u'[');
        group->SetOptionality(optional ? meOptional : meRequired);
        group->SetRepeatable(bracket.contains(u'{'));
        group->SetInUse(true);
        group->SetName(u'G' + QString::number(groupCount_) + (optional ? u'O' : u'R'));
        group->SetParentKind(quint8(parentGroup ? parentGroup->Kind() : meMsg));
        group->SetParent(parentGroup);
        group->SetSequence(sequence);
        node = tree_.addChild(parentNode, bracket, group);
        group->SetTreeNode(node);
        group->SetDescription(group->GetNamePath());
    }
    stack_.append(bracket);

    QvToken token = nextToken();
    bool described = false;
    if (token.kind == QvTokenKind::Description) {
        const QString description = token.text.mid(1, token.text.size() - 2);
        if (!description.isEmpty()) {
            described = true;
            node->setText(node->text() + token.text);
            if (group) {
                group->SetDescription(description);
                group->SetName(description);
            }
        }
        token = nextToken();
    }
    int count = 0;
    for (;; token = nextToken()) {
        if (token.kind == QvTokenKind::Closer || token.kind == QvTokenKind::End) {
            const QString popped = stack_.isEmpty() ? QStringLiteral("bad") : stack_.takeLast();
            QString closing = token.text;
            if (popped.size() == 2 && token.kind == QvTokenKind::Closer && closing == closersOf(popped).left(1))
                closing += nextToken().text;
            if (popped == u"bad" || closing != closersOf(popped)) {
                tell(kMismatch + u'\r' + text_.left(position_));
                return;
            }
            // Our rule: an empty group stops the build here, naming where it is.
            if (count == 0) {
                abort(QStringLiteral("Segment group without any element"), token.start);
                return;
            }
            if (pass_ == Pass::Outline && !described && count == 1)
                collapse(node, bracket);
            return;
        }
        ++count;
        if (token.kind == QvTokenKind::Segment) {
            readSegment(token.text, node, group);
        } else if (token.kind == QvTokenKind::Opener) {
            readGroup(token, node, group, count, depth + 1);
        } else {
            tell(kUnrecognised + u'\r' + token.text);
            return;
        }
        if (aborted_)
            return;
    }
}

// A group holding nothing but one segment (or one collapsed group) becomes that segment with
// the brackets in front: [{NTE}] gives one node [{NTE.
void QvStructureParser::collapse(QvTreeNode* groupNode, const QString& bracket) {
    QvTreeNode* child = groupNode->firstChild();
    if (groupNode->childCount() != 1 || child->tag() != kSegmentTag)
        return;
    groupNode->setText(bracket + child->text());
    groupNode->setTag(kSegmentTag);
    outline_.remove(child);
}

// The text of the second pass: collapsed segments carry their marks as one prefix, groups keep
// their brackets and descriptions. An outline group left without children (its reading ended at
// an unrecognised element) is left out, so the second pass never meets an empty group.
QString QvStructureParser::rewriteOutline() const {
    QString out;
    QStringList stack;
    int previousLevel = 0;
    for (QvTreeNode* node = outline_.first(); node; node = node->next()) {
        const int level = node->level();
        for (int left = level; left < previousLevel; ++left) {
            chopComma(out);
            if (!stack.isEmpty())
                out += closersOf(stack.takeLast());
        }
        previousLevel = level;
        const QString& text = node->text();
        if (node->tag() == kSegmentTag) {
            QvSegmentMarks marks;
            qsizetype i = 0;
            while (i < text.size() && (text.at(i) == u'{' || text.at(i) == u'[' || isPrefix(text.at(i))))
                addMark(marks, text.at(i++));
            out += prefixOf(marks) + text.mid(i) + u',';
        } else if (node->hasChildren()) {
            out += text;
            stack.append(text);
        }
    }
    chopComma(out);
    while (!stack.isEmpty())
        out += closersOf(stack.takeLast());
    return out;
}

// ---- segments of the second pass ----------------------------------------------------------------

// Segments are placed against the enclosing group's element, which carries the group's node.
void QvStructureParser::buildSegment(const QString& word, TMsgElement* group) {
    QvSegmentMarks marks;
    QString name = word;
    if (!name.isEmpty() && isPrefix(name.at(0))) {
        addMark(marks, name.at(0));
        name.remove(0, 1);
    }
    if (!placeLibrarySegment(name, marks, group))
        placeStubSegment(name, marks, group);
}

// Each library is opened once per build; one that cannot be opened has shown the storage layer's
// message and is passed over for the rest of the build.
QvStorageRef QvStructureParser::library(const QString& path) {
    if (const auto it = openLibraries_.find(path); it != openLibraries_.end())
        return it->second;
    if (failedLibraries_.contains(path))
        return nullptr;
    QvStorageRef root = QvStorageLayer::openSnapshot(path);
    if (!root) {
        failedLibraries_.insert(path);
        return nullptr;
    }
    openLibraries_.emplace(path, root);
    return root;
}

bool QvStructureParser::placeLibrarySegment(const QString& name, const QvSegmentMarks& marks, TMsgElement* group) {
    for (const QString& line : libraries_) {
        const QString path = QvLibraryFiles::libraryLinePath(line);
        if (QvText::trim(path).isEmpty())
            continue;
        QvStorageRef root = library(path);
        QvStorageRef segment;
        if (!root || !TryOpenSubStorage(root, name, segment))
            continue;
        std::vector<std::unique_ptr<TMEField>> elements;
        for (const QvElementStat& stat : segment->elements()) {
            TOleStreamPtr stream;
            if (stat.type != QvElementType::Stream || !OpenStreamQuiet(segment, stat.name, stream))
                continue;
            auto element = std::make_unique<TMEField>();
            element->LoadFromStream(*stream);
            element->SetName(fixApostrophes(element->Name()));
            elements.push_back(std::move(element));
        }
        if (elements.empty())
            continue;  // a sub-storage without streams holds no segment
        TMsgElement* previous = group;
        TMEField* seg = elements.front().get();
        seg->SetOptionality(marks.optional ? meOptional : meRequired);
        for (auto& element : elements) {
            TMEField* e = element.release();
            place(e, previous, e->Name());
        }
        seg->SetRepeatable(marks.repeating);
        seg->SetSequence(segmentCount_);
        seg->SetSegLib(QFileInfo(path).fileName());
        seg->TreeNode()->setText(bracketsOf(marks) + name);
        return true;
    }
    return false;
}

void QvStructureParser::placeStubSegment(const QString& name, const QvSegmentMarks& marks, TMsgElement* group) {
    auto* seg = new TMEField;
    seg->SetKind(meSeg);
    seg->SetName(name);
    seg->SetStubSeg(true);
    seg->SetInUse(true);
    seg->SetOptionality(marks.optional ? meOptional : meRequired);
    TMsgElement* previous = group;
    QvTreeNode* node = place(seg, previous, bracketsOf(marks) + name);
    seg->SetRepeatable(marks.repeating);
    seg->SetSequence(segmentCount_);

    auto* field = new TMEField;
    field->SetKind(meFld);
    field->SetParentKind(quint8(meSeg));
    field->SetName(kStubFieldName);
    field->SetDataType(QStringLiteral("SI"));
    field->SetOptionality(meOptional);
    field->SetLength(4);
    field->SetSequence(1);
    field->SetIsPrimitive(true);
    field->SetRepeatable(false);
    field->SetInUse(false);
    field->SetTreeNode(tree_.addChild(node, kStubFieldName, field));
}

// Places an element relative to the one placed before it: the same kind as its last sibling, a
// deeper kind as its last child, a shallower kind against that one's parent, and so on; with
// nothing to place against, as the last root node.
QvTreeNode* QvStructureParser::place(TMsgElement* element, TMsgElement*& previous, const QString& text) {
    QvTreeNode* node = nullptr;
    for (TMsgElement* anchor = previous; anchor && anchor->TreeNode() && !node;
         anchor = TMsgElement::Of(anchor->TreeNode()->parent())) {
        if (element->Kind() == anchor->Kind())
            node = tree_.add(anchor->TreeNode(), text, element);
        else if (element->Kind() > anchor->Kind())
            node = tree_.addChild(anchor->TreeNode(), text, element);
    }
    if (!node)
        node = tree_.addChild(nullptr, text, element);
    element->SetTreeNode(node);
    previous = element;
    return node;
}

}  // namespace

bool BuildTreeFromStructure(const QStringList& libraries, const QString& text, QvTree& tree, bool showProgress) {
    QvProfileTree::clear(tree);
    QvStructureParser parser(libraries, tree, showProgress);
    return parser.build(text);
}

QString NormaliseStructureText(const QString& text, bool quiet) {
    QString out;
    QStringList stack;
    bool inDescription = false;
    const auto refuse = [&](const QString& shown) {
        if (!quiet)
            tell(kMismatch + u'\r' + shown);
        return QString();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            qsizetype next = i;
            while (next < text.size() && text.at(next).isSpace())
                ++next;
            const bool between = i > 0 && next < text.size() && kNameEnds.contains(text.at(i - 1).toUpper()) &&
                                 kNameEnds.contains(text.at(next).toUpper());
            if (between)
                out += u',';
            i = next - 1;
            continue;
        }
        if (c == u'(' || c == u')') {
            if (inDescription == (c == u'('))
                return refuse(text.left(i + 1));
            inDescription = c == u'(';
        } else if (c == u'{' || c == u'[') {
            if (inDescription)
                return refuse(text.left(i + 1));
            stack.append(c);
        } else if (c == u'}' || c == u']') {
            const QString popped = stack.isEmpty() ? QStringLiteral("bad") : stack.takeLast();
            if (inDescription || !QStringLiteral("-{}-[]-").contains(u'-' + popped + c + u'-'))
                return refuse(text.left(i + 1));
        }
        out += c;
    }
    if (!stack.isEmpty() || inDescription)
        return refuse(text);
    return out.toUpper();
}

QString StructureTextFromTree(QvTreeNode* node) {
    QString out;
    for (QvTreeNode* n = node; n; n = n->nextSibling()) {
        TMsgElement* e = TMsgElement::Of(n);
        if (!e)
            continue;
        const bool optional = e->Optionality() != meRequired;
        QString open;
        if (e->Repeatable())
            open += u'{';
        if (optional)
            open += u'[';
        if (e->Kind() == meGrp) {
            // Repetition nodes of a group give the one comma after it: a second comma in a row
            // would end the reading there.
            if (e->IsRep()) {
                if (!out.endsWith(u','))
                    out += u',';
                continue;
            }
            if (open.isEmpty())
                open = QStringLiteral("{");
            if (e->Description().isEmpty())
                e->SetDescription(e->GetPath(QStringLiteral("."), true));
            QString children = StructureTextFromTree(n->firstChild());
            chopComma(children);
            out += open + u'(' + e->Description() + u')' + children;
            if (optional)
                out += u']';
            if (e->Repeatable() || !optional)
                out += u'}';
            continue;
        }
        if (e->IsRep())
            continue;
        out += open + e->Name();
        if (optional)
            out += u']';
        if (e->Repeatable())
            out += u'}';
        out += u',';
    }
    chopComma(out);
    return out;
}
