#include <QCoreApplication>

#include <gtest/gtest.h>

// The core runs without a widget application; a core application lets Qt find its image
// format plugins the way the program does.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
