#pragma once
// A compact profile as older files hold one: a header, its libraries by file name with the
// separators of another installation, and no "CNodes". Loading it rebuilds the tree from the
// structure with the libraries of the library folder.

#include "engine/profile/ProfileStore.h"
#include "model/element/TMsgStats.h"
#include "model/store/StorageLayer.h"

#include <QString>
#include <QStringList>

inline void writeOldCompactProfile(const QString& path, const QString& structure,
                                   const QString& libraryLine = QStringLiteral("C:\\QVN\\Lib\\HL7 2-5.mcf=")) {
    TMsgStats header;
    header.SpecName = QStringLiteral("Compact Admit");
    header.MsgType = QStringLiteral("ADT");
    header.EventType = QStringLiteral("A01");
    header.MsgStruct = structure;
    header.EncodeList = QStringLiteral("ER7");
    header.SetCondensedSpec(true);
    QvStorageRef root = CreateStorageFile(path);
    header.SaveToStorage(root);
    QStringList libraries{libraryLine};
    SaveListToStream(root, QvProfilePart::ConformanceFiles, libraries);
}
