#pragma once
// Small profile files for the viewer's tests, written through the storage layer as the main
// program lays a profile out, and the shipped sample profile copied into a test's own folder.

#include "engine/profile/ProfileStore.h"
#include "engine/profile/QvProfileTree.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "platform/QvCompoundFile.h"
#include "platform/QvTree.h"

#include <QFile>
#include <QString>

#include <functional>

namespace ViewerFixture {

// MSH with two fields (MSH.1, MSH.2 with a component and a subcomponent), then PID with PID.1,
// under the message ADT. The required elements are in use; MSH.2 and its parts are optional, PID.1 is not supported.
inline void smallProfile(QvTree& tree) {
    tree.setOwnsData(true);
    auto add = [&tree](QvTreeNode* parent, TMEType kind, const QString& name, TMEOption usage = meRequired) {
        auto* e = new TMEField;
        e->SetKind(kind);
        e->SetName(name);
        e->SetDataType(kind >= meFld ? QStringLiteral("ST") : QString());
        SetOptionalityDirect(*e, usage);
        e->SetInUse(usage == meRequired);
        return tree.addChild(parent, name, e);
    };
    QvTreeNode* msg = add(nullptr, meMsg, QStringLiteral("ADT"));
    QvTreeNode* msh = add(msg, meSeg, QStringLiteral("MSH"));
    add(msh, meFld, QStringLiteral("Field Separator"));
    QvTreeNode* f2 = add(msh, meFld, QStringLiteral("Encoding"), meOptional);
    QvTreeNode* c1 = add(f2, meComp, QStringLiteral("Part"), meOptional);
    add(c1, meSub, QStringLiteral("Sub"), meOptional);
    QvTreeNode* pid = add(msg, meSeg, QStringLiteral("PID"));
    add(pid, meFld, QStringLiteral("Set ID"), meNotUsed);
    NormaliseProfileTree(tree, false);
}

// Writes tree and a header into a new profile file at path; edit runs on the root before the
// commit, to damage or change what was written.
inline void writeProfile(const QString& path, const QvTree& tree,
                         const std::function<void(const QvStorageRef& root)>& edit = {}) {
    QFile::remove(path);
    QvStorageRef root = QvCompoundFile::create(path);
    QvProfileFile::writeTreeParts(root, tree);
    TMsgStats header;
    header.SpecName = QStringLiteral("Small");
    header.MsgType = QStringLiteral("ADT");
    header.EventType = QStringLiteral("A01");
    header.Version = QStringLiteral("2.5");
    header.SpecVersion = QStringLiteral("1.0");
    header.MsgStruct = QStringLiteral("ADT_A01");
    header.SaveToStorage(root);
    if (edit)
        edit(root);
    root->commit();
}

}  // namespace ViewerFixture
