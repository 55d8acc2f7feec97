#pragma once
// What a profile package asks of the report tab, offered through the frame's registry by the part
// that owns the tab: its report names and one report run into a package file.

#include <QString>
#include <QStringList>

class QvPackageReports {
public:
    virtual ~QvPackageReports() = default;
    // The names of the report box, in its order.
    virtual QStringList reportNames() const = 0;
    // Selects the named report in the report box without running its selection handler, runs it
    // and writes its output to stem + "." + the transform's kind, or else the editor's text to stem +
    // the report's extension (rich text for a report shown as rich text). The path written; empty
    // when the report is not in the box or nothing could be written.
    virtual QString writeReport(const QString& name, const QString& stem) = 0;
};
