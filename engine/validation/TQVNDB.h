#pragma once
// The data module: the database aliases the data links and imports connect through, and the XML
// document and schema cache the branch checks validate with.

#include "engine/database/QvDataSet.h"
#include "engine/validation/QvEngineContext.h"

#include <QString>

class TQVNDB {
public:
    // The names of the two connections; each is reopened on the alias the user chooses.
    const QString xqvn = QStringLiteral("xqvn");
    const QString fx = QStringLiteral("fx");
    // The data links' connection with its table, stored procedure and query; ds is the data set
    // being opened, dsf the one the record grid shows (null when none).
    QvDbConnection db{xqvn};
    QvDataSet tbl{QvDataSetKind::Table};
    QvDataSet sp{QvDataSetKind::StoredProc};
    QvDataSet qry{QvDataSetKind::Query};
    QvDataSet* ds = nullptr;
    QvDataSet* dsf = nullptr;
    // The imports' connection with its table and stored procedure.
    QvDbConnection dbf{fx};
    QvDataSet tbf{QvDataSetKind::Table};
    QvDataSet spf{QvDataSetKind::StoredProc};
    // The document and schema cache of the schema checks (the program's engine context holds the
    // cache, so that checks on the program's thread and the module share it).
    QvXml::Document& dd4() { return document_; }
    QvXml::SchemaCache& sc4() { return QvEngine::programContext().SchemaCache; }

private:
    QvXml::Document document_;
};

// The program's data module.
TQVNDB& QVNDB();
