#include "ui/Font.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Widths in multiples of one glyph of the letter used.
TEST(FontTest, LinesBreakAtNewlinesTabsAndTheLastSpaceBeforeTheEdge)
{
    Font font("Hel_11pt_Blue");
    ASSERT_GT(font.GetHeight(), 0);
    const int glyph = [&] {
        for (int w = 1; w < 100; ++w)
            if (font.MeasureString("aa", w) == 1)
                return w / 2;
        return 0;
    }();
    ASSERT_GT(glyph, 0);
    const struct {
        const char* text;
        int glyphs;
        int last;
    } cases[] = {
        {"", 10, -1},           {"aaa", 10, 2},        {"aaa", 1, 0},         {"aaa", 0, -1},
        {"aa\naa", 10, 2},      {"aa\taa", 10, 2},     {"aaa aaa", 5, 3},     {"aaa aaa", 7, 6},
        {"aaaaaaaa", 5, 4},     {"a aaaaaaa", 5, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(font.MeasureString(c.text, c.glyphs * glyph), c.last) << c.text << " in " << c.glyphs;
}

} // namespace
