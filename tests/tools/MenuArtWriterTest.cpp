// The menus' art writer: its list, the strips' frame layout and key corners, the backgrounds and
// the portraits.

#include "tools/lib/MenuArtWriter.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

// Leaves out alpha and packs the rest in the order of the six hex digits in a list line.
uint32_t Rgb(RgbaImage& image, int x, int y)
{
    const uint8_t* p = image.At(x, y);
    return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
}

// The strips' cut corners must hold exactly this colour, and no frame's panel may come out equal
// to it.
constexpr uint32_t kKey = 0xF800F8;

TEST(MenuArtWriterTest, ReadsTheListAndStopsAtTheFirstBadLine)
{
    // The comment line and the blank line give no item, and doubled spaces and lower-case hex
    // digits must be accepted.
    std::istringstream good("// art\n\nbackground bg 800 600 1C3A5C\nstrip  btn_a 200 40 6 2f7fd0 // six\n");
    std::string error = "stale";
    const auto items = menu_art::ReadList(good, &error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, menu_art::Kind::kBackground);
    EXPECT_EQ(items[0].name, "bg");
    EXPECT_EQ(items[0].width, 800);
    EXPECT_EQ(items[0].colour, 0x1C3A5Cu);
    EXPECT_EQ(items[1].kind, menu_art::Kind::kStrip);
    EXPECT_EQ(items[1].width, 1200) << "six frames of 200";
    EXPECT_EQ(items[1].frames, 6);
    EXPECT_EQ(items[1].colour, 0x2F7FD0u);

    // Colours are checked for both digits and length: `12345G` has six characters but a bad digit,
    // while `1122` has good digits but too few. A portrait range must not run backwards, and its
    // frame size must not be 0.
    const char* bad[] = {
        "strip b 200 40 0 112233",   // no frames
        "strip b 200 40 -3 112233",  // negative frames
        "strip b 0 40 4 112233",     // no width
        "background b 800 600",      // no colour
        "background b 800 600 12345G",
        "strip b 200 40 4 1122",     // a short colour
        "picture b 800 600 112233",  // unknown kind
        "portrait f 64 80",          // no colour
        "portraits face_ 5 4 64 80", // the range ends before it starts
        "portraits face_ 1 1000 64 80",
        "portraits face_ 1 2 0 80",
        "portraits face_ 1",
    };
    for (const char* line : bad) {
        std::istringstream in(std::string("background ok 8 8 000000\n") + line + "\nbackground late 8 8 000000\n");
        const auto read = menu_art::ReadList(in, &error);
        EXPECT_EQ(error.rfind("line 2:", 0), 0u) << line << ": " << error;
        EXPECT_EQ(read.size(), 1u) << line;
    }
}

TEST(MenuArtWriterTest, StripFramesSitSideBySideWithKeyedCornersAndColoursOfTheirOwn)
{
    constexpr int kW = 30, kH = 12, kFrames = 6;
    RgbaImage strip = menu_art::DrawStrip(kW, kH, kFrames, 0x2F7FD0);
    ASSERT_EQ(strip.width, kW * kFrames);
    ASSERT_EQ(strip.height, kH);
    std::set<uint32_t> panels;
    for (int k = 0; k < kFrames; ++k) {
        const int left = k * kW;
        EXPECT_EQ(Rgb(strip, left + kW / 2, kH / 2), menu_art::FrameColour(0x2F7FD0, k, kFrames)) << k;
        // The last point, (3, 3), is the innermost pixel of the cut. With it keyed while (4, 0)
        // and (0, 4) are not, the corner takes the full 4 pixels on both axes, which a slanted
        // corner would not.
        for (auto [x, y] : {std::pair{0, 0}, {kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}, {3, 3}})
            EXPECT_EQ(Rgb(strip, left + x, y), kKey) << "frame " << k << " corner " << x << "," << y;
        EXPECT_NE(Rgb(strip, left + 4, 0), kKey) << "the cut is 4 pixels";
        EXPECT_NE(Rgb(strip, left, 4), kKey);
        // The mask keeps 5 bits of red, 6 of green and 5 of blue, as a 16-bit pixel does. Colours
        // that differ only in the lower bits become one entry, and the set would then hold fewer
        // than six. The key colour is unchanged by the mask, so it can be looked up directly.
        panels.insert(menu_art::FrameColour(0x2F7FD0, k, kFrames) & 0xF8FCF8);
    }
    EXPECT_EQ(panels.size(), std::size_t(kFrames)) << "every frame tells itself apart on a 16-bit screen";
    EXPECT_EQ(panels.count(kKey), 0u);
}

TEST(MenuArtWriterTest, BackgroundsShadeDownwardsInsideALightFrame)
{
    RgbaImage bg = menu_art::DrawBackground(800, 600, 0x1C3A5C);
    // The top row keeps the list's colour unshaded. The checks below compare only the blue byte,
    // the largest of the three in 1C3A5C.
    EXPECT_EQ(Rgb(bg, 400, 0), 0x1C3A5Cu);
    EXPECT_LT(Rgb(bg, 400, 590) & 0xFF, Rgb(bg, 400, 100) & 0xFF) << "darker below";
    // Columns 8 and 9 are compared in the same row, so the downward shading cannot account for the
    // difference.
    EXPECT_GT(Rgb(bg, 8, 300) & 0xFF, Rgb(bg, 9, 300) & 0xFF) << "the frame line";
}

TEST(MenuArtWriterTest, PortraitRangesGiveNumberedFacesEachOfItsOwnLook)
{
    // The range includes both ends: 8 to 12 gives five faces, and the single portrait makes six.
    // Numbers are padded to two digits, so 8 becomes 08, while a single portrait keeps its name as
    // written.
    std::istringstream list("portraits face_officer 8 12 64 80\nportrait Face20 64 80 5A5A5A\n");
    std::string error;
    const auto items = menu_art::ReadList(list, &error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].name, "face_officer08");
    EXPECT_EQ(items[4].name, "face_officer12");
    EXPECT_EQ(items[5].name, "Face20");
    // A look is the pair of skin and hair colour, cut to what a 16-bit pixel can hold. Two faces
    // may share one of the two, but a repeat of both would leave the set smaller than the list.
    std::set<std::pair<uint32_t, uint32_t>> looks;
    for (const menu_art::Item& item : items) {
        EXPECT_EQ(item.kind, menu_art::Kind::kPortrait) << item.name;
        RgbaImage face = menu_art::Draw(item);
        ASSERT_EQ(face.width, 64);
        ASSERT_EQ(face.height, 80);
        EXPECT_EQ(Rgb(face, 32, 48), item.skin) << item.name << ": the face below the eyes";
        // For a portrait, `colour` is the hair colour, and the skin has a field of its own.
        EXPECT_EQ(Rgb(face, 32, 14), item.colour) << item.name << ": the hair";
        EXPECT_NE(Rgb(face, 2, 2), item.skin) << item.name << ": the panel around it";
        looks.insert({item.skin & 0xF8FCF8, item.colour & 0xF8FCF8});
    }
    EXPECT_EQ(looks.size(), items.size()) << "no two faces alike on a 16-bit screen";
}

} // namespace
