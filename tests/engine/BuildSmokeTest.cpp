/*
 * Passes once the test program builds, links and starts; nothing is computed.
 */
#include <gtest/gtest.h>

TEST(Build, LinksTheLibrary) { SUCCEED(); }
