/*
 * Initialises GoogleTest, then imaging, and returns the test run's result.
 */
#include <gtest/gtest.h>

#include "engine/library/imaging.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    quillmere::init_imaging(argv[0]);
    return RUN_ALL_TESTS();
}
