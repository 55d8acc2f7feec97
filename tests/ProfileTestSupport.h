#pragma once
// Helpers for tests and benchmarks that work with profiles, the shipped structure lists and the
// sample messages beside the repository.

#include "engine/profile/QvValueIndex.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgElement.h"
#include "model/store/Checksums.h"
#include "model/store/StorageLayer.h"
#include "platform/QvTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <stdexcept>

// Node texts with their levels and each element's stream lines: what makes two trees equal.
inline QStringList treeImage(const QvTree& tree) {
    QStringList image;
    tree.forEach([&image](QvTreeNode* node) {
        image << QString(node->level(), u'\t') + node->text();
        if (TMsgElement* e = TMsgElement::Of(node)) {
            QStringList lines;
            e->GetPropertyList(lines);
            image << lines;
        }
    });
    return image;
}

// Writes bytes as the stream name of a saved profile's root the way a save of that content would
// have: the inventory "StreamIDList" carries the new checksum, so a load takes the content for the
// program's own. For fixtures that stand for files written elsewhere or by earlier versions.
inline void writeSavedStream(const QvStorageRef& root, const QString& name, const QByteArray& bytes) {
    CreateStream(root, name)->write(bytes);
    QStringList inventory;
    LoadListFromStream(root, QStringLiteral("StreamIDList"), inventory);
    for (QString& line : inventory)
        if (line.section(u'=', 0, 0) == name)
            line = name + u'=' + QvChecksums::bytesChecksum(bytes);
    SaveListToStream(root, QStringLiteral("StreamIDList"), inventory);
}

// The whole file; empty when it cannot be read.
inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The node at a segment-relative element path with repetition numbers ("PID.3.1", "PID.2(1)");
// throws, failing the test, when there is none.
inline QvTreeNode* nodeAtPath(const QvTree& tree, const QString& path) {
    QvTreeNode* node = FindNodeByElementPath(path, tree);
    if (!node)
        throw std::runtime_error("no node at " + path.toStdString());
    return node;
}

// The field element at an element path of a profile tree; throws, failing the test, when there is none.
inline TMEField& fieldAt(const QvTree& tree, const QString& path) {
    auto* field = dynamic_cast<TMEField*>(TMsgElement::Of(FindNodeByPath(tree, path)));
    if (!field)
        throw std::runtime_error("no field element at " + path.toStdString());
    return *field;
}

// The structure of message in a structure list file (lines "NAME=structure="): the text between
// the line's first two "="; empty when the file or the line is missing.
inline QString structureFromList(const QString& listFile, const QString& message) {
    QFile file(listFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray start = message.toLatin1() + '=';
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(start))
            return QString::fromLatin1(line).section(u'=', 1, 1);
    return {};
}

