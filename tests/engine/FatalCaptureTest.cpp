/*
 * Checks that CaptureFatal returns a fatal error's formatted text, or empty without one.
 */
#include <gtest/gtest.h>

#include "engine/FatalError.h"
#include "support/FatalCapture.h"

TEST(FatalCapture, SeesTheFormattedText)
{
    EXPECT_EQ(CaptureFatal([] { FatalErrorf("Section '%s' not found", "Ammo"); }), "Section 'Ammo' not found");
    EXPECT_EQ(CaptureFatal([] {}), "");
}
