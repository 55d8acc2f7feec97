#pragma once
// The data module: the database aliases the data links and imports connect through, and the XML
// document and schema cache the branch checks validate with.

#include "engine/validation/QvEngineContext.h"

#include <QString>

class TQVNDB {
public:
    // The two database aliases; the data links and imports give them their database at run time.
    const QString xqvn = QStringLiteral("xqvn");
    const QString fx = QStringLiteral("fx");
    // The document and schema cache of the schema checks (the program's engine context holds the
    // cache, so that checks on the program's thread and the module share it).
    QvXml::Document& dd4() { return document_; }
    QvXml::SchemaCache& sc4() { return QvEngine::programContext().SchemaCache; }

private:
    QvXml::Document document_;
};

// The program's data module.
TQVNDB& QVNDB();
