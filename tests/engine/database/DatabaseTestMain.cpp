// The database tests share one PostgreSQL cluster, started before the first test and removed after
// the last (ctest runs this executable as one test for that reason).
#include "QvTestPostgres.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    ::testing::AddGlobalTestEnvironment(new QvTestPostgres);
    return RUN_ALL_TESTS();
}
