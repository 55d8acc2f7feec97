// Tests of services that run an event loop (sockets, timers) need a QCoreApplication before the
// first test runs, so their executables share this main.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
