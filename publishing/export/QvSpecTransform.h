#pragma once
// The profile document of a tree, cleaned for XML parsers and, with a stylesheet, turned into
// another document: the registry XML, the conformance profile, the HTML view. Used on one thread.

#include <QString>
#include <QStringList>

class QvTree;
class TQVNSettings;
struct QvProfileXmlSource;

struct QvSpecTransformResult {
    bool transformed = false;  // the stylesheet's output replaced the lines
    QString kind;              // "xml" or "html", as the transform found
    QString error;             // why the transform gave nothing; empty without a stylesheet
};

// Replaces lines by the profile document of tree (no href, no DOCTYPE, no tables; characters XML
// does not allow replaced by the settings' substitute). With a stylesheet the transform runs
// through a registered temporary "tmp" file in the projects folder, deleted at the end; on success
// lines become its output, re-indented when it is XML, as written when not. A stylesheet that
// cannot be run leaves the document lines and gives its error.
QvSpecTransformResult TransformSpecToRichEdit(QvTree& tree, QStringList& lines, const QString& stylesheet,
                                              bool showErrors, const QvProfileXmlSource& source, TQVNSettings& settings);
