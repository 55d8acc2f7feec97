#pragma once
// The segment import from a database: one record per field, read from the import data set (a
// table or stored procedure of QvImportSource), either builds a profile tree (Import) or is
// compared with the open profile and may update it (Reconcile). The import page collects its
// controls into QvSegmentImportOptions and QvImportLinks and calls here.
//
// Messages, questions, beeps, status and progress go through the calling thread's prompter; the
// window's own steps (closing the open profile, the data type library prompt, showing pages) stay
// with the page. Every record is converted and checked before the tree is touched, so an import
// stopped for a value a library file cannot hold changes nothing. Used on the user-interface
// thread only, like the trees.

#include "libraries/QvImportSource.h"

#include <QString>
#include <QStringList>

#include <functional>

class QvDataSet;
class QvTree;
class QvTreeNode;
class TMsgStats;

// The object names of the linkable edits of the import page, the keys of QvImportLinks.
namespace QvSegmentImportEdits {
inline const QString Version = QStringLiteral("DBEVer");
inline const QString Segment = QStringLiteral("DBESeg");
inline const QString SegmentDescription = QStringLiteral("DBESegDesc");
inline const QString SegmentChapter = QStringLiteral("DBESegChap");
inline const QString SegmentDoc = QStringLiteral("dbeSegDoc");
inline const QString Name = QStringLiteral("DBEName");
inline const QString Item = QStringLiteral("DBEItem");
inline const QString Sequence = QStringLiteral("DBESeq");
inline const QString Length = QStringLiteral("DBELen");
inline const QString DataType = QStringLiteral("DBEDT");
inline const QString Optionality = QStringLiteral("DBEOpt");
inline const QString Repeatable = QStringLiteral("DBErep");
inline const QString Table = QStringLiteral("DBETbl");
inline const QString Max = QStringLiteral("DBEMax");
inline const QString Min = QStringLiteral("DBEMin");
inline const QString Reference = QStringLiteral("DBERef");
inline const QString Example = QStringLiteral("DBEVal");
inline const QString FieldDoc = QStringLiteral("DBEHtml");
inline const QString InUse = QStringLiteral("DBEUse");
inline const QString Note = QStringLiteral("DBMemImp");
// All twenty, in the order of the page's field panel.
QStringList all();
}  // namespace QvSegmentImportEdits

// The page's controls as the run reads them.
struct QvSegmentImportOptions {
    bool updateSpec = false;          // "Action": "Update Spec", else "Report Only"
    // "Reconcilliation Method": 0 "Unconditional Replacement", 1 "Only if DB attribute has value",
    // 2 "Only if object spec has no value"
    int method = 1;
    bool addSegments = false;         // "Add new segment to specification" (reconcile only)
    bool addFields = false;           // "Add new fields to existing segment" (reconcile only)
    QString repeatableTrueValue = QStringLiteral("Y");  // ebTV
    QString inUseTrueValue = QStringLiteral("Y");       // ebUse
    QString fixedVersion;             // eFixedVer
    QString alias;                    // cbDBI: the header's specification name
    bool caselessRegex = true;        // chkcaseregex, for Save As Seg Lib
};

// What the link check found: the missing links as the messages list them, and whether an import
// may run at all.
struct QvMissingLinks {
    QString list;                  // "HL7 Version,Segment ID,..." without a trailing comma
    bool importAllowed = false;    // "Segment ID", "Name/Description", "Data Type" and "Length" linked
};

// The page's hooks into the window while a run goes on; each may be left empty.
struct QvSegmentImportHooks {
    std::function<void()> processEvents;   // once per segment group
    std::function<void()> unlinkAllData;   // a reconcile removes every data link of the profile
};

// What a run did, for the page to show.
struct QvSegmentImportResult {
    bool ran = false;              // false: refused, declined or stopped (the message was shown)
    bool modified = false;         // the profile tree was changed
    QStringList report;            // the lines for the report editor, in order
    QString structureText;         // for the structure edit, when the tree has nodes
    QvTreeNode* selected = nullptr;  // the element to show, when the tree has nodes
    bool showFirstPage = false;    // a reconcile refused for want of a profile
};

class QvSegmentImport {
public:
    // tree: the open profile's tree; header: its header (the import fills it).
    QvSegmentImport(QvTree& tree, TMsgStats& header);

    // The missing links of the first record (an edit "shows text" when its column's value there is
    // not empty).
    static QvMissingLinks CheckLinks(const QvDataSet& data, const QvImportLinks& links, const QString& fixedVersion);
    // The link check with its messages: for an import lacking a required link, a beep and the
    // refusal with the list; otherwise the "Continue anyway?" question, asked also with no list.
    // True when the run may go on. The page asks this before it closes the open profile.
    static bool ConfirmLinks(const QvDataSet& data, const QvImportLinks& links, const QString& fixedVersion,
                             bool import);

    // The import into the (emptied) tree with the data type library the prompt gave; an empty
    // path is refused with "Designation of data type file required for importing". The library is
    // opened once first: when it does not open, the storage layer's message names it and nothing
    // is imported. Fills the header and ImportVersion / ImportDocFolder; with "Update Spec" also
    // ImportDatatypeFile, and Save As Seg Lib becomes possible.
    QvSegmentImportResult Import(const QvDataSet& data, const QvImportLinks& links, const QvSegmentImportOptions& options,
                                 const QString& datatypeFile, const QvSegmentImportHooks& hooks = {});
    // The reconcile of the open profile with the records, with the active data type library: an
    // empty tree is refused ("Select a specification to reconcile"; the page shows its first page),
    // then the link check, then the data-links question. On Yes the links are removed through the
    // hook once every record has been read and checked, so a stopped run keeps them.
    QvSegmentImportResult Reconcile(const QvDataSet& data, const QvImportLinks& links,
                                    const QvSegmentImportOptions& options, const QString& datatypeFile,
                                    const QvSegmentImportHooks& hooks = {});

    // The tree written as a segment library to path (the page's save dialog gives it), with a new
    // LibID and a data type link to ImportDatatypeFile; a failed write leaves an existing file as
    // it was. False, with the message shown, on failure.
    bool SaveAsSegLib(const QString& path, bool caselessRegex) const;

    // Kept from the last import for Save As Seg Lib.
    QString ImportDatatypeFile;
    QString ImportVersion;
    QString ImportDocFolder;

private:
    QvSegmentImportResult run(const QvDataSet& data, const QvImportLinks& links, const QvSegmentImportOptions& options,
                              bool import, const QString& datatypeFile, const QvSegmentImportHooks& hooks);
    void finish(QvSegmentImportResult& result);
    void fillHeader(const QvDataSet& data, const QvImportLinks& links, const QvSegmentImportOptions& options);

    QvTree& tree_;
    TMsgStats& header_;
};
