// A second process for the tests of leftover temporary files.
//   hold <path>  creates a held temporary of path as a write does, prints its file name and keeps
//                it until its input ends
//   save <path>  prints "ready", then saves the compound file at path again and again, each save
//                one version further, until it is killed; prints "commit" as each commit begins
//                and the version when it has ended
// Exit code 2 for bad arguments, 3 when an operation failed (the reason on stderr).

#include "tests/platform/WriterProcess.h"

#include "platform/QvCompoundFile.h"
#include "platform/QvFiles.h"

#include <QFileInfo>

#include <cerrno>
#include <iostream>
#include <string>

namespace {

QString arg(char** argv, int i) { return QString::fromLocal8Bit(argv[i]); }

int hold(const QString& path) {
    QString tmp;
    if (QvFiles::createHeldTemporary(path, tmp) < 0) {
        std::cerr << QvFiles::errnoText(errno).toStdString() << '\n';
        return 3;
    }
    std::cout << QFileInfo(tmp).fileName().toStdString() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

// Opens, rewrites every stream and commits, as a save of a profile does.
[[noreturn]] void saveForever(const QString& path) {
    std::cout << "ready" << std::endl;
    for (;;) {
        auto root = QvCompoundFile::open(path, QvStorage::Access::ReadWrite);
        const int version = WriterProcess::versionOf(*root) + 1;
        WriterProcess::writeVersion(*root, version);
        std::cout << "commit" << std::endl;
        root->commit();
        root.reset();
        std::cout << version << std::endl;
    }
}

int run(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "hold" && argc == 3)
        return hold(arg(argv, 2));
    if (mode == "save" && argc == 3)
        saveForever(arg(argv, 2));
    std::cerr << "usage: writer_process hold|save <path>\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const QvError& e) {
        std::cerr << e.what() << '\n';
        return 3;
    }
}
