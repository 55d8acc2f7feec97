// The main program's tests need its application object (whose notify is the unhandled-exception
// handler) before the first test runs, so this folder has its own main.
#include "app/ui/QvApplication.h"
#include "engine/generation/MessageNoteBuilder.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // ctest sets the offscreen platform for the tests, but not for listing them at discovery.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QvApplication app(argc, argv);
    // As the program does at start-up.
    QvMessageNoteBuilder::install();
    return RUN_ALL_TESTS();
}
