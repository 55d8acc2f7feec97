#pragma once
// Damaged profile files made from a saved full profile, one row per way a file gets damaged (a
// flipped bit, a copy cut short, a hand edit, the wrong file), each with the messages a load of
// it shows. The document's, the window's and the batch export's tests run the same rows.

#include "engine/profile/ProfileStore.h"
#include "model/store/StorageLayer.h"
#include "platform/QvText.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

struct ProfileDamage {
    const char* fault;
    // Damages the profile saved at path; returns the messages a load of it shows, in order.
    std::function<QStringList(const QString& path)> apply;
    // The last message only begins with the text given: the compound-file reader's own words of
    // where the file breaks follow it.
    bool readerWordsFollow = false;
};

namespace ProfileDamages {

inline QString restoreError(const QString& cause, const QString& where, const QString& path) {
    return QStringLiteral("Error restoring message def: ") + cause + QStringLiteral("\roperating on:") + where +
           QStringLiteral("\rFile: ") + path;
}

inline const QString kNotRestored = QStringLiteral("Unable to restore message definition");

inline int leadingTabs(const QByteArray& line) {
    int n = 0;
    while (n < line.size() && line.at(n) == '\t')
        ++n;
    return n;
}

// One bit of a TAB flipped (0x09 becomes 0x49, "I") on the first line of level 1 that has a
// child: that line drops to level 0, so its child jumps two levels.
inline QStringList flipTreeTab(const QString& path) {
    QvStorageRef root = OpenStorageFile(path);
    TOleStreamPtr tree = OpenStream(root, QvProfilePart::Tree);
    QByteArray bytes = tree->readAll();
    const QList<QByteArray> lines = bytes.split('\n');
    qsizetype offset = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); offset += lines.at(i).size() + 1, ++i) {
        if (leadingTabs(lines.at(i)) != 1 || leadingTabs(lines.at(i + 1)) != 2)
            continue;
        bytes[offset] = char(0x09 ^ 0x40);
        tree->seek(0);
        tree->write(bytes);
        const QString child = QString::fromLatin1(lines.at(i + 1).mid(2).chopped(1));  // without TABs and CR
        return {restoreError(QStringLiteral("Outline line %1: \"%2\" is 2 levels below the line before it "
                                            "(level 2 after level 0; one level deeper at most)")
                                 .arg(i + 2)
                                 .arg(QvText::sample(child)),
                             QvProfilePart::Tree, path),
                kNotRestored};
    }
    ADD_FAILURE() << "no line of level 1 with a child in " << path.toStdString();
    return {};
}

// The first node's stream (the MSH segment) cut in the middle of a line, as a copy cut short is.
inline QStringList cutFirstNodeStream(const QString& path) {
    QvStorageRef root = OpenStorageFile(path);
    QvStorageRef nodes = OpenSubStorage(root, QvProfilePart::Nodes);
    const qsizetype count = nodes->elements().size();
    TOleStreamPtr first = OpenStream(nodes, QStringLiteral("0"));
    const QByteArray bytes = first->readAll();
    qsizetype cut = bytes.size() / 2;
    while (cut > 1 && (bytes.at(cut - 1) == '\n' || bytes.at(cut - 1) == '\r' || bytes.at(cut) == '\r'))
        --cut;
    first->resize(cut);
    const QByteArray kept = bytes.left(cut);
    const QString lastLine = QString::fromLatin1(kept.mid(kept.lastIndexOf('\n') + 1));
    return {restoreError(QStringLiteral("Nodes stream 0 is cut short: its last line \"%1\" has no line end")
                             .arg(QvText::sample(lastLine)),
                         QStringLiteral("MSH Node#: 0 of %1").arg(count), path),
            kNotRestored};
}

// The conformance type of the header written as "1x".
inline QStringList breakHeaderNumber(const QString& path) {
    QvStorageRef root = OpenStorageFile(path);
    QStringList lines;
    LoadListFromStream(root, QvProfilePart::MsgStats, lines);
    for (QString& line : lines)
        if (line.startsWith(QStringLiteral("fConformanceType=")))
            line = QStringLiteral("fConformanceType=1x");
    SaveListToStream(root, QvProfilePart::MsgStats, lines);
    return {restoreError(QStringLiteral("'1x' is not a valid integer value (key fConformanceType)"),
                         QvProfilePart::MsgStats, path)};
}

inline QStringList cutFileInHalf(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.resize(file.size() / 2));
    return {QStringLiteral("File: %1\ris no longer available.\rThe compound file %1 is corrupt. ").arg(path)};
}

inline QStringList overwriteWithText(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("MSH|^~\\&|SENDER|FACILITY\r");
    return {QStringLiteral("File: %1\ris no longer available.\rThe file %1 is not a valid compound file.").arg(path)};
}

}  // namespace ProfileDamages

inline const std::vector<ProfileDamage>& profileDamages() {
    static const std::vector<ProfileDamage> rows{
        {"a flipped TAB in Tree makes a line jump two levels", ProfileDamages::flipTreeTab},
        {"a Nodes stream cut short inside a line", ProfileDamages::cutFirstNodeStream},
        {"a MsgStats number that is no number", ProfileDamages::breakHeaderNumber},
        {"a file cut in half", ProfileDamages::cutFileInHalf, true},
        {"a file that is no compound file", ProfileDamages::overwriteWithText},
    };
    return rows;
}

// The messages shown match those a row gives.
inline void expectDamageMessages(const ProfileDamage& row, const QStringList& expected, const QStringList& shown) {
    if (!row.readerWordsFollow || expected.isEmpty() || shown.size() != expected.size()) {
        EXPECT_EQ(shown, expected);
        return;
    }
    EXPECT_EQ(shown.mid(0, shown.size() - 1), expected.mid(0, expected.size() - 1));
    EXPECT_TRUE(shown.last().startsWith(expected.last()) && shown.last().size() > expected.last().size())
        << shown.last().toStdString();
}
