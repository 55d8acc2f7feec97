/*
 * Collects text-search result lines in a fixed order: each checked segment library, each checked
 * table library, then the open profile's specification, use case and elements. A Search object
 * holds the lower-cased search text and the growing list of lines. run drives it and takes the
 * lines out at the end. Library positions are counted in the order the streams are enumerated. A
 * library that cannot be opened skips every later step, and a storage error ends the search,
 * keeping what was found.
 */
#include "editor/QvTextSearch.h"

#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/library/THL7Table.h"
#include "model/store/StorageLayer.h"
#include "platform/QvError.h"
#include "platform/QvPrompter.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace QvTextSearch {

namespace {

using Lines = std::vector<QvTextSearchLine>;

class Search {
public:
    // The search text is lower-cased once here and matches lower-cases each tested text, so the
    // comparison ignores case.
    explicit Search(const QvTextSearchParams& params) : p_(params), needle_(params.text.toLower()) {}

    bool matches(const QString& text) const { return text.toLower().contains(needle_); }
    void add(const QString& text, QvTreeNode* node = nullptr) { lines_.push_back({text, QvNodeRef(node)}); }
    // A heading is a blank line, the title and a blank line; library headings get one more blank
    // line before them, to part them from the previous library's lines.
    void heading(const QString& title, bool twoBlanks) {
        if (twoBlanks)
            add(QString());
        add(QString());
        add(title);
        add(QString());
    }

    // The library's snapshot after its status and heading; null (its message shown) when it cannot be opened.
    QvStorageRef openLibrary(const QString& status, const QString& title, const QString& fileName);
    bool segmentLibrary(const QString& fileName);
    bool tableLibrary(const QString& fileName);
    void profileHeader();
    void profileElements();
    Lines take() { return std::move(lines_); }

private:
    const QvTextSearchParams& p_;
    QString needle_;
    Lines lines_;
};

// The position text of a library element as deep as it lies: "PID", "PID.5", "PID.5.1", "PID.5.1.2".
struct Counters {
    // Set by the caller from each segment record before step is called for it; step itself never
    // changes it.
    QString segment;
    int field = 0, component = 0, sub = 0;
    // Each kind resets the counter one level deeper: a segment resets fields, a field resets
    // components, a component resets subcomponents, and any other kind counts as a subcomponent.
    // Example: PID, field, field, component, component, sub gives PID, PID.1, PID.2, PID.2.1,
    // PID.2.2, PID.2.2.1.
    QString step(TMEType kind) {
        switch (kind) {
        case meSeg:
            field = 0;
            return segment;
        case meFld:
            ++field;
            component = 0;
            return segment + u'.' + QString::number(field);
        case meComp:
            ++component;
            sub = 0;
            return segment + u'.' + QString::number(field) + u'.' + QString::number(component);
        default:
            ++sub;
            return segment + u'.' + QString::number(field) + u'.' + QString::number(component) + u'.' +
                   QString::number(sub);
        }
    }
};

QvStorageRef Search::openLibrary(const QString& status, const QString& title, const QString& fileName) {
    // The status is set before the open, so it names the file while it opens; the heading is added
    // only for a library that opened.
    QvPrompter::current().setStatus(status + fileName);
    QvStorageRef root = QvStorageLayer::openSnapshot(p_.libraryFolder + fileName);
    if (root)
        heading(title + fileName + QStringLiteral(" --"), true);
    return root;
}

bool Search::segmentLibrary(const QString& fileName) {
    const QvStorageRef root =
        openLibrary(QStringLiteral("Searching Seg Lib - "), QStringLiteral(" -- Segment Library -- "), fileName);
    if (!root)
        return false;
    for (const QvElementStat& stat : EnumStorageElements(root)) {
        QvStorageRef segment;
        if (!QvStorageLayer::isSubStorage(stat) || !OpenSubStorageQuiet(root, stat.name, segment))
            continue;  // the identity and data type streams
        // Fresh counters for each segment storage, so field numbers restart at 1 in every segment.
        Counters counters;
        for (const QvElementStat& item : EnumStorageElements(segment)) {
            TOleStreamPtr stream;
            if (QvStorageLayer::isSubStorage(item) || !OpenStreamQuiet(segment, item.name, stream))
                continue;
            TMEField e;
            e.LoadFromStream(*stream);
            if (e.Kind() == meSeg)
                counters.segment = e.Name();
            const QString position = counters.step(e.Kind());
            // The texts are joined with line breaks, so a search text without one cannot match
            // across two of them.
            const QString searchable = e.Kind() == meSeg
                                           ? e.Description() + u'\n' + e.Name()
                                           : QStringList{e.Name(), e.Table(), e.DataType(), e.Description()}.join(u'\n');
            // A segment's line shows its description, any other element its name, after the
            // position.
            if (matches(searchable))
                add(position + QStringLiteral(" - ") + (e.Kind() == meSeg ? e.Description() : e.Name()));
        }
    }
    return true;
}

bool Search::tableLibrary(const QString& fileName) {
    const QvStorageRef root =
        openLibrary(QStringLiteral("Searching Table Lib - "), QStringLiteral(" -- Table Library: -- "), fileName);
    if (!root)
        return false;
    for (const QvElementStat& stat : EnumStorageElements(root)) {
        if (!QvStorageLayer::isSubStorage(stat))
            continue;
        THL7Table table;
        table.LoadFromStorage(root, stat.name, false);
        const QString headingText = table.TID + QStringLiteral(" - ") + table.Name;
        // The table's heading line is a result itself when it matches, and it also prefixes each
        // matching entry.
        if (matches(headingText))
            add(headingText);
        QStringList entries = table.ElementLines();
        // Entries are ordered by the text between their first and second "="; the stable sort
        // keeps entries with equal text in the order ElementLines gave.
        std::stable_sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
            return a.section(u'=', 1) < b.section(u'=', 1);
        });
        for (const QString& entry : std::as_const(entries))
            if (matches(entry))
                add(headingText + QStringLiteral(" - ") + entry);
    }
    return true;
}

void Search::profileHeader() {
    // Without a header nothing is added, not even a heading.
    if (!p_.header)
        return;
    const TMsgStats& h = *p_.header;
    QvPrompter::current().setStatus(QStringLiteral("Searching Profile Attributes"));
    heading(QStringLiteral(" -- Specification --"), false);
    const std::pair<const char*, const QString*> spec[] = {
        {"[Spec Name] - ", &h.SpecName},           {"[Event Desc] - ", &h.EventDesc},
        {"[Organization] - ", &h.OrgName},         {"[Imp Note] - ", &h.ImplementationNote},
        {"[Review Note] - ", &h.ReviewNote},
    };
    for (const auto& [label, text] : spec)
        if (matches(*text))
            add(QString::fromLatin1(label) + *text);
    QvPrompter::current().setStatus(QStringLiteral("Searching Conformance Attributes"));
    heading(QStringLiteral(" -- Use Case --"), false);
    const std::pair<const char*, const QString*> useCase[] = {
        {"[Actors] - ", &h.Actors},
        {"[Pre Conditions] - ", &h.PreConditions},
        {"[Post Conditions] - ", &h.PostConditions},
        {"[Derivative Events] - ", &h.DerivativeEvents},
        {"[Flow of Events] - ", &h.Flows},
    };
    for (const auto& [label, text] : useCase)
        if (matches(*text))
            add(QString::fromLatin1(label) + *text);
}

void Search::profileElements() {
    if (!p_.tree)
        return;
    QvPrompter::current().setStatus(QStringLiteral("Searching Msg Elements ") + p_.specNameBox);
    heading(QStringLiteral(" -- Msg Elements (clickable) --"), false);
    // Lines come in tree order; nodes without an element are skipped.
    for (QvTreeNode* node = p_.tree->first(); node; node = node->next()) {
        const TMsgElement* e = TMsgElement::Of(node);
        if (!e)
            continue;
        const auto* field = dynamic_cast<const TMEField*>(e);
        // Elements that are not fields give an empty text for the three value-source entries; run
        // refuses an empty search text, so these never match.
        const QString none;
        const std::pair<const char*, QString> texts[] = {
            {" [Name] - ", e->Name()},
            {" [Description] - ", e->Description()},
            {" [Table] - ", e->Table()},
            {" [Data Link] - ", field ? field->ValueSource().VSFieldName : none},
            {" [Ex Value] - ", field ? field->ValueSource().VSExample() : none},
            {" [Reference] - ", e->Reference()},
            {" [Imp Note] - ", e->UsageNote()},
            {" [Predicate] - ", e->Predicate()},
            {" [HL7/Loc Def ] - ", e->HL7Usage()},
            {" [Regex] - ", field ? field->ValueSource().VSRegExp() : none},
            {" [Review Note] - ", e->ReviewNote()},
            {" [Design Note] - ", e->DesignNote()},
            {" [Other Note] - ", e->OtherNote()},
        };
        QString path;
        for (const auto& [label, text] : texts) {
            if (!matches(text))
                continue;
            // The path is built once per element, and only when one of its texts matches.
            if (path.isEmpty())
                path = e->GetPathRep(QStringLiteral("."));
            // Each matching text gets its own line carrying the node.
            add(path + QString::fromLatin1(label) + text, node);
        }
    }
}

}  // namespace

// QDir sorts by name ignoring case; the filter below keeps only names that end with the extension.
QStringList libraryFiles(const QString& folder, const QString& extension) {
    QStringList files =
        QDir(folder).entryList({QStringLiteral("*") + extension}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    // Only the extension itself: "*.mcf" must not pass a backup ".~mcf" or "x.mcf.bak".
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const QString& f) { return !f.endsWith(extension, Qt::CaseInsensitive); }),
                files.end());
    return files;
}

QStringList defaultChecked(const QStringList& files, const QStringList& defaults) {
    QStringList names;
    // Each default is cut at its first "=", so a library line "path=identity" gives its path, and
    // then reduced to its file name; empty entries are skipped.
    for (const QString& entry : defaults)
        if (!entry.isEmpty())
            names << QFileInfo(entry.section(u'=', 0, 0)).fileName();
    QStringList checked;
    for (const QString& file : files)
        if (names.contains(file, Qt::CaseInsensitive))
            checked << file;
    return checked;
}

std::vector<QvTextSearchLine> run(const QvTextSearchParams& params) {
    QvPrompter& prompter = QvPrompter::current();
    // An empty text is refused before the busy state is set, so nothing needs undoing.
    if (params.text.isEmpty()) {
        prompter.beep();
        prompter.showMessage(QStringLiteral("Enter text to search on"));
        return {};
    }
    prompter.setBusy(true);
    Search search(params);
    try {
        // Once a library fails to open, opened stays false: later libraries and the profile are
        // skipped, and the lines found so far are kept.
        bool opened = true;
        for (const QString& file : params.segmentLibraries)
            if (opened)
                opened = search.segmentLibrary(file);
        for (const QString& file : params.tableLibraries)
            if (opened)
                opened = search.tableLibrary(file);
        // The profile is searched only when every checked library opened, its header before its
        // elements.
        if (opened && params.searchProfile) {
            search.profileHeader();
            search.profileElements();
        }
    } catch (const QvStorageError&) {
        // The storage layer has shown its message; the search stops with what it found.
    }
    // Also reached after a storage error, so the status and the busy state are reset either way.
    prompter.setStatus(QStringLiteral("Search ended"));
    prompter.setBusy(false);
    return search.take();
}

}  // namespace QvTextSearch
