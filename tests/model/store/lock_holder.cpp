// A second process for the cross-process tests of named locks and unique names.
//   hold <name>                      takes the lock, prints "held", keeps it until its input ends
//   try <name>                       prints "free" or "taken" for TryLockPath(name, 0)
//   tempnames <folder> <prefix> <n>  prints "ready", waits for a line, prints n unique temp names
//   sessions <projects folder> <n>   prints "ready", waits for a line, makes n session folders
// Exit code 2 for bad arguments, 3 when an operation failed (the reason on stderr).

#include "model/store/NamedLocks.h"
#include "model/store/TempFiles.h"

#include <QString>

#include <functional>
#include <iostream>
#include <string>

namespace {

QString arg(char** argv, int i) { return QString::fromLocal8Bit(argv[i]); }

void waitForEnd() {
    std::string line;
    while (std::getline(std::cin, line)) {
    }
}

// Both processes of a race print "ready" and start on the same line of input.
void repeatOnSignal(int count, const std::function<QString()>& make) {
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    for (int i = 0; i < count; ++i)
        std::cout << make().toStdString() << '\n';
    std::cout.flush();
}

int run(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "hold" && argc == 3) {
        LockPath(arg(argv, 2));
        std::cout << "held" << std::endl;
        waitForEnd();
        UnlockPath(arg(argv, 2));
        return 0;
    }
    if (mode == "try" && argc == 3) {
        const bool free = TryLockPath(arg(argv, 2), 0);
        if (free)
            UnlockPath(arg(argv, 2));
        std::cout << (free ? "free" : "taken") << std::endl;
        return 0;
    }
    if (mode == "tempnames" && argc == 5) {
        repeatOnSignal(arg(argv, 4).toInt(), [&] { return UniqueTempFileName(arg(argv, 2), arg(argv, 3)); });
        return 0;
    }
    if (mode == "sessions" && argc == 4) {
        repeatOnSignal(arg(argv, 3).toInt(), [&] { return NewValidationSessionFolder(arg(argv, 2)); });
        return 0;
    }
    std::cerr << "usage: lock_holder hold|try <name> | tempnames <folder> <prefix> <n> | sessions <folder> <n>\n";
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
