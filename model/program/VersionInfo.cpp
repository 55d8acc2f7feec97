/*
 * Fills list with the four version macros from QvVersion.h and returns the file version.
 */
#include "model/program/VersionInfo.h"

#include "QvVersion.h"

QString GetVersionInfoStrings(QStringList& list) {
    list = {QStringLiteral(QV_FILE_VERSION), QStringLiteral(QV_LEGAL_COPYRIGHT), QStringLiteral(QV_PRODUCT_NAME),
            QStringLiteral(QV_PRODUCT_VERSION)};
    return list.first();
}
