#include <QApplication>
#include <gtest/gtest.h>

#include "engine/library/imaging.h"

int main(int argc, char** argv)
{
    // Set here rather than per test, so every window test runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    quillmere::init_imaging(argv[0]);
    return RUN_ALL_TESTS();
}
