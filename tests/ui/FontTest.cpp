// Bitmap fonts written by the font writer, read back by Font through the engine's sprites on the
// fake display; drawing is checked on the pixels of a destination sprite.

#include "ui/Font.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/BitmapSurface.h"
#include "engine/FileManager.h"
#include "engine/Sprite.h"
#include "support/DirectorySource.h"
#include "support/DisplayFixture.h"
#include "support/TempDir.h"
#include "tools/lib/FontWriter.h"

namespace {

constexpr int kGlyphHeight = 10;
constexpr int kBaseline = 8;
constexpr int kWidth = 6; // every glyph; 'D' gives the spacing (6 / 5 rounds to 1)
constexpr int kSpacing = 1;
constexpr int kStep = kWidth + kSpacing;
constexpr int kLineStep = kGlyphHeight + 1; // the sprite's height; line gap 0

class FontTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        ASSERT_TRUE(Start(GEngine::kRasterizer_Primary, 0));
        auto* files = new FileManagerList;
        files->Add(new DirectorySource(dir.Path()));
        engine->SetFileSystem(files);
        target = engine->CreateSprite("target", 400, 200);
        Clear();
    }

    // Glyphs from code 32 to last, each a block of kWidth but the blank space.
    static FontImage Blocks(int last = 126)
    {
        FontImage font;
        font.glyphHeight = kGlyphHeight;
        font.baseline = kBaseline;
        for (int code = 32; code <= last; ++code)
            font.AddGlyph(kWidth, code != ' ');
        return font;
    }

    std::unique_ptr<Font> Write(const std::string& name, const FontImage& image)
    {
        dir.Write(name + ".bmp", EncodeBmp24(image.Paint()));
        return std::make_unique<Font>(name.c_str());
    }

    DDSurface* Target() { return engine->GetSprite(target)->GetSurface(); }
    void Clear() { Target()->FillRect(0, nullptr, 1.0f); }
    bool Inked(int x, int y) { return Target()->GetPixel(x, y) != 0; }
    // The inked columns of row y, as text: '#' ink, '.' none, from column 0 to width.
    std::string Row(int y, int width)
    {
        std::string row;
        for (int x = 0; x < width; ++x)
            row += Inked(x, y) ? '#' : '.';
        return row;
    }
    // Runs of ink on row y.
    int Runs(int y)
    {
        int runs = 0;
        for (int x = 0; x < 400; ++x)
            runs += Inked(x, y) && !Inked(x - 1, y) ? 1 : 0;
        return runs;
    }
    int LastInkedColumn(int y)
    {
        for (int x = 399; x >= 0; --x)
            if (Inked(x, y))
                return x;
        return -1;
    }

    TempDir dir;
    ResourceHandle target = 0;
};

TEST_F(FontTest, MarkersGiveTheLineGapAdjustmentsAndSpacing)
{
    // Baseline reds after 16-bit quantisation, and the line gap they give.
    const struct {
        uint8_t red;
        int gap;
    } gaps[] = {{16, -4}, {32, -3}, {64, -2}, {96, -1}, {120, 0}, {128, 0}, {144, 1}, {192, 2}, {224, 3}, {240, 4}};
    for (const auto& c : gaps) {
        FontImage image = Blocks();
        image.baselineRed = c.red;
        auto font = Write("gap" + std::to_string(c.red), image);
        EXPECT_EQ(font->GetLineGap(), c.gap) << int(c.red);
        EXPECT_EQ(font->GetHeight(), kBaseline);
        EXPECT_EQ(font->GetGlyphCount(), 126 - 32 + 2);
    }
    // Marker channels and the adjustment they give, as lead (red) of 'b' and trail (green) of 'a'.
    const struct {
        uint8_t value;
        int adjustment;
    } adjustments[] = {{40, -2}, {48, -2}, {56, -1}, {96, -1}, {104, 0}, {144, 0}, {152, 1}, {192, 1}, {200, 2}, {248, 2}};
    for (const auto& c : adjustments) {
        FontImage image = Blocks();
        image.glyphs['a' - 32].markerGreen = c.value;
        image.glyphs['b' - 32].markerRed = c.value;
        auto font = Write("adjust" + std::to_string(c.value), image);
        EXPECT_EQ(font->GetPairSpacing('a', 'x'), kSpacing + c.adjustment) << int(c.value);
        EXPECT_EQ(font->GetPairSpacing('x', 'b'), kSpacing + c.adjustment) << int(c.value);
        EXPECT_EQ(font->GetPairSpacing('a', 'b'), kSpacing + 2 * c.adjustment) << int(c.value);
        EXPECT_EQ(font->GetPairSpacing('\t', 'b'), kSpacing + c.adjustment);
        EXPECT_EQ(font->GetPairSpacing('a', '\n'), kSpacing + c.adjustment);
        EXPECT_EQ(font->GetPairSpacing('a', 0), kSpacing + c.adjustment);
    }
    // The width of 'D' over 5, a remainder of 3 or 4 rounding up.
    const struct {
        int width;
        int spacing;
    } spacings[] = {{2, 0}, {3, 1}, {5, 1}, {7, 1}, {8, 2}, {12, 2}, {13, 3}};
    for (const auto& c : spacings) {
        FontImage image = Blocks();
        image.glyphs['D' - 32].width = c.width;
        image.glyphs['D' - 32].coverage.assign(static_cast<size_t>(c.width) * kGlyphHeight, 255);
        auto font = Write("spacing" + std::to_string(c.width), image);
        EXPECT_EQ(font->GetSpacing(), c.spacing) << c.width;
    }
}

TEST_F(FontTest, LinesBreakAtNewlinesTabsAndTheLastSpaceBeforeTheEdge)
{
    auto font = Write("lines", Blocks());
    // Widths in steps of one glyph and its spacing.
    const struct {
        const char* text;
        int glyphs;
        int last;
        int width;
    } cases[] = {
        {"", 10, -1, 0},           {"aaa", 10, 2, 3},       {"aaa", 1, 0, 1},       {"aaa", 0, -1, 0},
        {"aa\naa", 10, 2, 2},      {"aa\taa", 10, 2, 2},    {"aaa aaa", 5, 3, 4},   {"aaa aaa", 7, 6, 7},
        {"aaaaaaaa", 5, 4, 5},     {"a aaaaaaa", 5, 1, 2},  {"\naa", 5, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(font->MeasureString(c.text, c.glyphs * kStep), c.last) << c.text << " in " << c.glyphs;
        EXPECT_EQ(font->GetLastWidth(), c.width * kStep) << c.text << " in " << c.glyphs;
    }
}

TEST_F(FontTest, DrawTextLaysOutLabelsWrapsSkipsAndStopsAtTheBottom)
{
    auto font = Write("layout", Blocks());
    const int top = 20;
    const int row0 = top + 1; // a row inside the first line's glyphs
    // A label, a tab and a value in 300 pixels: one row, the value against the right edge.
    {
        const WindowRect box{10, top, 310, top + 100};
        EXPECT_EQ(font->DrawText("ab\tcd", Target(), {}, box, Font::kAlign_Left, 0), 1);
        EXPECT_EQ(Runs(row0), 4);
        EXPECT_TRUE(Inked(10 + kSpacing, row0));
        EXPECT_TRUE(Inked(10 + kSpacing + kStep, row0));
        EXPECT_EQ(LastInkedColumn(row0), 310 - kSpacing - 1);
        EXPECT_EQ(Runs(row0 + kLineStep), 0);
        EXPECT_EQ(font->MeasureBlock("ab\tcd", box, {}), 1);
        Clear();
    }
    // A word longer than the box breaks before the first character that overflows.
    {
        const WindowRect box{0, top, 4 * kStep + kSpacing, top + 100};
        EXPECT_EQ(font->DrawText("abcdefgh", Target(), {}, box, Font::kAlign_Left, 0), 1);
        EXPECT_EQ(Row(row0, 30), std::string(".######.######.######.######.."));
        EXPECT_EQ(Row(row0 + kLineStep, 30), std::string(".######.######.######.######.."));
        EXPECT_EQ(Runs(row0 + 2 * kLineStep), 0);
        EXPECT_EQ(font->MeasureBlock("abcdefgh", box, {}), 2);
        Clear();
    }
    // Skip 2 of 5 lines: lines 3 to 5 from the box's top (line n has n glyphs).
    const char* five = "a\nbb\nccc\ndddd\neeeee";
    {
        const WindowRect box{0, top, 300, top + 100};
        EXPECT_EQ(font->DrawText(five, Target(), {}, box, Font::kAlign_Left, 2), 1);
        EXPECT_EQ(Runs(row0), 3);
        EXPECT_EQ(LastInkedColumn(row0), kSpacing + 3 * kStep - kSpacing - 1);
        EXPECT_EQ(LastInkedColumn(row0 + kLineStep), kSpacing + 4 * kStep - kSpacing - 1);
        EXPECT_EQ(LastInkedColumn(row0 + 2 * kLineStep), kSpacing + 5 * kStep - kSpacing - 1);
        EXPECT_EQ(Runs(row0 + 3 * kLineStep), 0);
        Clear();
    }
    // A box of two and a half lines: two lines drawn, the third would end below the bottom.
    {
        const WindowRect box{0, top, 300, top + 2 * kLineStep + kLineStep / 2};
        EXPECT_EQ(font->DrawText(five, Target(), {}, box, Font::kAlign_Left, 0), 0);
        EXPECT_EQ(LastInkedColumn(row0 + kLineStep), kSpacing + 2 * kStep - kSpacing - 1);
        EXPECT_EQ(Runs(row0 + 2 * kLineStep), 0);
        EXPECT_EQ(font->MeasureBlockLines(five, box, {}), 2);
        EXPECT_EQ(font->MeasureBlock(five, box, {}), 5);
        Clear();
        // Two lines that fit exactly end inside.
        EXPECT_EQ(font->DrawText("a\nbb", Target(), {}, box, Font::kAlign_Left, 0), 1);
        EXPECT_EQ(font->DrawText("", Target(), {}, box, Font::kAlign_Left, 0), 0);
        Clear();
    }
    // Right and centred alignment, and the offset of the first line.
    {
        const WindowRect box{100, top, 200, top + 100};
        font->DrawText("aa", Target(), {}, box, Font::kAlign_Right, 0);
        EXPECT_EQ(LastInkedColumn(row0), 200 - kSpacing - 1);
        Clear();
        font->DrawText("aa", Target(), {}, box, Font::kAlign_Centre, 0);
        const int width = 2 * kStep;
        EXPECT_TRUE(Inked(100 + (100 - width) / 2, row0));
        EXPECT_FALSE(Inked(100 + (100 - width) / 2 - 1, row0));
        Clear();
        font->DrawText("a", Target(), WindowPoint{5, 3}, box, Font::kAlign_Left, 0);
        EXPECT_TRUE(Inked(100 + 5 + kSpacing, top + 3));
        EXPECT_FALSE(Inked(100 + 5 + kSpacing - 1, top + 3));
        EXPECT_FALSE(Inked(100 + 5 + kSpacing, top + 2));
    }
}

TEST_F(FontTest, DrawStringStopsAtTheEdgeAndDrawsLowCodesAsTheSpace)
{
    auto font = Write("single", Blocks());
    const int y = 50, row = y - kBaseline + 1;
    // From x = 381 in a 400-pixel sprite: two glyphs fit whole (381..386, 388..393), the third not.
    EXPECT_EQ(font->DrawString("aaaa", Target(), WindowPoint{381, y}), 0);
    EXPECT_EQ(Row(row, 400).substr(380), std::string(".######.######......"));
    Clear();
    EXPECT_EQ(font->DrawString("aaa", Target(), WindowPoint{380, y}), 1);
    EXPECT_EQ(LastInkedColumn(row), 399);
    Clear();
    EXPECT_EQ(font->DrawString("a\x07" "a", Target(), WindowPoint{0, y}), 1);
    const std::string bell = Row(row, 60);
    Clear();
    EXPECT_EQ(font->DrawString("a a", Target(), WindowPoint{0, y}), 1);
    EXPECT_EQ(Row(row, 60), bell);
    EXPECT_EQ(bell.substr(0, 21), std::string("######........######."));
    EXPECT_EQ(font->DrawString("", Target(), WindowPoint{0, y}), 0);
    // The glyph's top lies baseline rows above the point.
    EXPECT_FALSE(Inked(0, y - kBaseline - 1));
    EXPECT_TRUE(Inked(0, y - kBaseline));
}

TEST_F(FontTest, CharactersPastTheLastCompleteGlyphDrawNothingAndTakeNoRoom)
{
    auto font = Write("short", Blocks('0'));
    const int y = 50, row = y - kBaseline + 1;
    font->DrawString("!z!", Target(), WindowPoint{0, y});
    const std::string skipped = Row(row, 40);
    Clear();
    font->DrawString("!!", Target(), WindowPoint{0, y});
    EXPECT_EQ(Row(row, 40), skipped);
    EXPECT_EQ(font->MeasureString("!z!", 1000), 2);
    EXPECT_EQ(font->GetLastWidth(), 2 * kWidth); // and no 'D' for a spacing
}

TEST_F(FontTest, ABoxNarrowerThanAGlyphStillEnds)
{
    auto font = Write("narrow", Blocks());
    const WindowRect box{0, 0, 1, 100};
    EXPECT_EQ(font->MeasureString("abc", 1), -1);
    EXPECT_EQ(font->MeasureBlock("abc", box, {}), 3);
    EXPECT_EQ(font->MeasureBlock("ab\ncd", box, {}), 5); // the newline ends a line of its own
    EXPECT_EQ(font->MeasureBlockLines("abcdefghijklmnop", box, {}), 100 / kLineStep);
    // Skipped lines take a character each; the drawn ones find nothing fits and stop at the bottom.
    EXPECT_EQ(font->DrawText("abcdef", Target(), {}, box, Font::kAlign_Left, 3), 0);
    EXPECT_EQ(Runs(1), 0);
}

// Malformed font sprites: each scans and serves every call without reading outside the sprite.
TEST_F(FontTest, MalformedFontSpritesNeitherCrashNorReadOutside)
{
    auto magenta = [](int w, int h) {
        RgbaImage image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.Set(x, y, 248, 0, 248);
        return image;
    };
    struct Case {
        const char* name;
        RgbaImage image;
        int glyphs;
    };
    std::vector<Case> cases;
    cases.push_back({"nomarkers", magenta(40, 12), 0});
    cases.push_back({"tiny", magenta(1, 1), 0});
    RgbaImage all(300, 12);
    cases.push_back({"allmarkers", all, 298});
    RgbaImage column1 = magenta(40, 12);
    column1.Set(1, 0, 120, 120, 0);
    column1.Set(0, 11, 255, 0, 0);
    cases.push_back({"column1", column1, 0});
    RgbaImage many = magenta(2003, 4);
    for (int x = 2; x < 2002; ++x)
        many.Set(x, 0, 120, 120, 0);
    cases.push_back({"many", many, 2000});
    cases.push_back({"onerow", magenta(50, 1), 0});
    std::string every;
    for (int c = 1; c < 256; ++c)
        every += char(c);
    for (const Case& c : cases) {
        dir.Write(std::string(c.name) + ".bmp", EncodeBmp24(c.image));
        Font font(c.name);
        EXPECT_EQ(font.GetGlyphCount(), c.glyphs) << c.name;
        const WindowRect box{0, 0, 400, 200};
        font.DrawText(every.c_str(), Target(), {}, box, Font::kAlign_Centre, 1);
        font.DrawText(every.c_str(), Target(), WindowPoint{-50, -50}, WindowRect{-10, -10, 2, 2}, Font::kAlign_Right, 0);
        font.DrawString(every.c_str(), Target(), WindowPoint{-5, 2});
        font.DrawString(every.c_str(), Target(), WindowPoint{390, 199});
        EXPECT_GE(font.MeasureBlock(every.c_str(), box, {}), 0);
        EXPECT_GE(font.MeasureBlockLines(every.c_str(), WindowRect{0, 0, 0, 0}, {}), 0);
        font.MeasureString(every.c_str(), 5);
    }
}

// Every font of the demo's list, as makefonts drew it, reads as a full font: the printable
// characters, rasterised glyphs of their own widths and '@' a block down to the baseline.
TEST_F(FontTest, EveryListedDemoFontReadsAsAFullFont)
{
    EngineGlobals::mFileManagers->Add(new DirectorySource(TROV_DEMO_DIR "/data"));
    std::ifstream list(TROV_SOURCE_DIR "/content/demo/fonts.txt");
    ASSERT_TRUE(list);
    int fonts = 0;
    for (std::string name; std::getline(list, name);) {
        if (name.empty() || name.rfind("//", 0) == 0)
            continue;
        ++fonts;
        Font font(name.c_str());
        EXPECT_EQ(font.GetGlyphCount(), 126 - 32 + 2) << name;
        EXPECT_GT(font.GetSpacing(), 0) << name;
        EXPECT_EQ(font.GetLineGap(), 0) << name;
        ASSERT_GT(font.GetHeight(), 5) << name;
        font.MeasureString("i", 1000);
        const int narrow = font.GetLastWidth();
        font.MeasureString("W", 1000);
        EXPECT_LT(narrow, font.GetLastWidth()) << name;
        Clear();
        const int y = 100;
        EXPECT_EQ(font.DrawString("@", Target(), WindowPoint{10, y}), 1);
        for (int row = y - font.GetHeight(); row < y; ++row)
            EXPECT_TRUE(Inked(12, row)) << name << " row " << row;
    }
    EXPECT_GE(fonts, 14);
}

} // namespace
