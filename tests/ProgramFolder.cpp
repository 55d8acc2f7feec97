/*
 * Sets up a throwaway program folder for one test. The constructor copies the listed library
 * files, every structure list and the tray pictures from the build's program folder into prog/
 * inside a temporary directory, beside an empty start/ folder. startFrom makes start/ current and
 * returns options naming prog/ as the program folder. The destructor restores the folder that was
 * current when the object was made.
 */
#include "tests/ProgramFolder.h"

#include "engine/profile/QvValueIndex.h"
#include "model/element/TMsgElement.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// What a start needs of the shipped data: the 2.5 library and data types, the master tables, the
// structure lists, the registry stylesheet. The other versions' libraries are left out to keep the copy small.
const char* const kLibraryFiles[] = {"HL7 2-5.mcf", "HL7 2-5 Datatypes.mdf", "HL7 Datatypes.mdf", "HL7TableFile25.qvt",
                                     "RegistryTransforms/ImportHL7RegTX.xsl"};

// ASSERT_TRUE returns only from this helper, so a failed copy fails the test while the caller goes
// on to the next file.
void copyFile(const QString& from, const QString& to) {
    ASSERT_TRUE(QFile::copy(from, to)) << "cannot copy " << from.toStdString();
}

}  // namespace

ProgramFolder::ProgramFolder() {
    // Taken before anything changes the current folder, so the destructor restores it even after
    // several startFrom calls.
    previousCurrent_ = QDir::currentPath();
    path_ = QvPaths::withTrailingSlash(dir_.path()) + QStringLiteral("prog/");
    startPath_ = QvPaths::withTrailingSlash(dir_.path()) + QStringLiteral("start/");
    const QString built = QvPaths::programDir() + QStringLiteral("Lib/");
    QDir().mkpath(lib() + QStringLiteral("MsgStructs"));
    QDir().mkpath(lib() + QStringLiteral("RegistryTransforms"));
    QDir().mkpath(startPath_);
    for (const char* name : kLibraryFiles)
        copyFile(built + QString::fromLatin1(name), lib() + QString::fromLatin1(name));
    for (const QString& name : QDir(built + QStringLiteral("MsgStructs")).entryList(QDir::Files))
        copyFile(built + QStringLiteral("MsgStructs/") + name, lib() + QStringLiteral("MsgStructs/") + name);
    // The tray pictures installed beside the program.
    const QString tray = QvPaths::programDir() + QStringLiteral("Tray/");
    QDir().mkpath(path_ + QStringLiteral("Tray"));
    for (const QString& name : QDir(tray).entryList(QDir::Files))
        copyFile(tray + name, path_ + QStringLiteral("Tray/") + name);
}

ProgramFolder::~ProgramFolder() { QDir::setCurrent(previousCurrent_); }

void ProgramFolder::writeIni(const QByteArray& text) const {
    QFile f(iniFile());
    // Truncate makes a later call replace an ini written earlier rather than add to it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

QvStartupOptions ProgramFolder::startFrom(const QStringList& arguments, std::function<void(const QString&)> stepHook) const {
    // The start folder stays current after this returns; only the destructor changes it back.
    QDir::setCurrent(startPath_);
    QvStartupOptions options;
    options.programFolder = path_;
    options.arguments = arguments;
    options.stepHook = std::move(stepHook);
    return options;
}

QvTreeNode* profileNodeAt(const QvTree& tree, const QString& path) {
    QvTreeNode* node = FindNodeByElementPath(path, tree);
    if (!node)
        tree.forEach([&](QvTreeNode* n) {
            const TMsgElement* e = TMsgElement::Of(n);
            if (!node && e && e->Kind() == meGrp && e->Name() == path)
                node = n;
        });
    // A non-fatal failure, so the caller still gets null and must check it.
    EXPECT_TRUE(node) << path.toStdString();
    return node;
}
