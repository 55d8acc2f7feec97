/*
 * Makes table identifiers and new upper-case GUID texts; FormatTableId trims first, then pads with
 * NormaliseTableId.
 */
#include "model/text/ModelHelpers.h"

#include "platform/QvText.h"

#include <QUuid>

QString FormatTableId(const QString& id) { return NormaliseTableId(QvText::trim(id)); }

QString NormaliseTableId(const QString& id) {
    QString out = id;
    // "76" gets 4 - 2 = 2 zeros and becomes "0076"; "HL7" (no leading digit) and "12345" (long
    // enough) stay unchanged.
    if (!out.isEmpty() && out.at(0) >= u'0' && out.at(0) <= u'9' && out.size() < 4)
        out = QString(4 - out.size(), u'0') + out;
    return out;
}

QString QvIds::newBracedGuidText() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

QString NewGuidText() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }
