// The HUD's art writer: its list (quoted names, the four kinds, bad lines), the brackets' open
// side, and the traces whose frames differ and whose baseline is where the list puts it.

#include "tools/lib/HudArtWriter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>

namespace {

// Packs red, green and blue as a list writes them, so a pixel compares directly with a list's
// colour; alpha is left out.
uint32_t Rgb(RgbaImage& image, int x, int y)
{
    const uint8_t* p = image.At(x, y);
    return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
}

// Keyed pixels must hold exactly this value: the open part of a bracket, the space above a flat
// keyed trace and the gaps of a reticle.
constexpr uint32_t kKey = 0xF800F8;

TEST(HudArtWriterTest, ReadsEveryKindAndQuotedNamesAndStopsAtTheFirstBadLine)
{
    std::istringstream good("// art\n"
                            "panel \"UI_Stealth Dynamic Modes\" 40 40 4 40A0E0 // four\n"
                            "background sheet 470 370 22384E\n"
                            "bracket UI_BRACKET_RIGHT 14 48 right 80E080\n"
                            "trace UI_REDLINE05 40 60 1 F01010 41 0 keyed\n");
    // Starts non-empty, so the check after the read proves that a good list clears an old error.
    std::string error = "stale";
    const auto items = hud_art::ReadList(good, &error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].name, "UI_Stealth Dynamic Modes");
    EXPECT_EQ(items[0].width, 160) << "four frames of 40";
    EXPECT_EQ(items[1].kind, hud_art::Kind::kBackground);
    EXPECT_EQ(items[1].width, 470);
    EXPECT_TRUE(items[2].right);
    EXPECT_EQ(items[3].kind, hud_art::Kind::kTrace);
    EXPECT_EQ(items[3].baseline, 41);
    EXPECT_TRUE(items[3].keyed);

    // Rows count from 0, so in a picture 48 high the baseline may be at most 47; 48 and -1 lie
    // just outside on either side.
    const char* bad[] = {
        "panel p 16 16 0 D0C030",                 // no frames
        "panel p 0 16 19 D0C030",                 // no width
        "bracket b 14 48 up 80E080",              // neither side
        "bracket b 14 48 left",                   // no colour
        "trace t 48 48 2 E03020 48 18 panel",     // the baseline below the picture
        "trace t 48 48 2 E03020 -1 18 panel",
        "trace t 48 48 2 E03020 22 18 striped",
        "trace t 48 48 2 E03020 22",
        "panel \"unclosed 16 16 1 D0C030",
        "reticle r 0 32 FFFFFF",                  // no width
        "reticle r 32 32 white",
        "sprite s 8 8 1 000000",                  // unknown kind
    };
    for (const char* line : bad) {
        // The bad line stands between two good ones. The read must keep the item before it and
        // never reach `late`, which leaves exactly one item.
        std::istringstream in(std::string("panel ok 8 8 1 000000\n") + line + "\npanel late 8 8 1 000000\n");
        const auto read = hud_art::ReadList(in, &error);
        // Searching backwards from position 0 can match only at the very start, so this tests the
        // prefix and leaves the rest of the message free.
        EXPECT_EQ(error.rfind("line 2:", 0), 0u) << line << ": " << error;
        EXPECT_EQ(read.size(), 1u) << line;
    }
}

TEST(HudArtWriterTest, BracketsKeepTheirBarOnTheirOwnSideAndAreKeyedInside)
{
    struct Case {
        bool right;
        int barX, openX;
    };
    // A bracket 14 wide has columns 0 to 13, so the bar and the open side are checked at the
    // outermost columns. Row 24 is half way down, clear of the arms at rows 0 and 47.
    for (const Case& c : {Case{false, 0, 13}, Case{true, 13, 0}}) {
        RgbaImage bracket = hud_art::DrawBracket(14, 48, c.right, 0x80E080);
        EXPECT_EQ(Rgb(bracket, c.barX, 24), 0x80E080u) << c.right;
        EXPECT_EQ(Rgb(bracket, c.openX, 24), kKey) << c.right << ": open towards the middle";
        EXPECT_EQ(Rgb(bracket, 7, 24), kKey) << c.right;
        EXPECT_EQ(Rgb(bracket, 7, 0), 0x80E080u) << c.right << ": the top arm";
        EXPECT_EQ(Rgb(bracket, 7, 47), 0x80E080u) << c.right << ": the bottom arm";
    }
}

TEST(HudArtWriterTest, TracesRunAlongTheirBaselineWithASpikeThatMovesFromFrameToFrame)
{
    std::istringstream list("trace ekg 48 48 2 20F040 22 18 panel\ntrace red 40 60 1 F01010 41 0 keyed\n");
    std::string error;
    const auto items = hud_art::ReadList(list, &error);
    ASSERT_EQ(items.size(), 2u) << error;

    RgbaImage ekg = hud_art::Draw(items[0]);
    ASSERT_EQ(ekg.width, 96);
    // Two frames of 48 stand side by side, so 47 and 48 are the columns on either side of the
    // seam: the baseline must fill each frame from edge to edge.
    for (int x : {0, 47, 48, 95})
        EXPECT_EQ(Rgb(ekg, x, 22), 0x20F040u) << "the baseline at " << x;
    EXPECT_NE(Rgb(ekg, 0, 5), kKey) << "a panel behind the trace";
    // -1 means that no spike was found. Row 22 - 17 = 5 is far above the baseline, so only a tall
    // spike reaches it; the list gives 18 after the baseline. The column is kept relative to its
    // own frame, so strip column 60 counts as 12 and the two frames can be compared.
    int spikes[2] = {-1, -1};
    for (int k = 0; k < 2; ++k)
        for (int x = 0; x < 48; ++x)
            if (Rgb(ekg, k * 48 + x, 22 - 17) == 0x20F040u)
                spikes[k] = x;
    EXPECT_GE(spikes[0], 0);
    EXPECT_GE(spikes[1], 0);
    EXPECT_NE(spikes[0], spikes[1]) << "the two frames differ";

    // The 0 after the baseline makes this trace flat and `keyed` leaves out the panel, so even row
    // 40, directly above the line, must be key colour.
    RgbaImage flat = hud_art::Draw(items[1]);
    for (int x = 0; x < 40; ++x) {
        EXPECT_EQ(Rgb(flat, x, 41), 0xF01010u) << x;
        EXPECT_EQ(Rgb(flat, x, 40), kKey) << x << ": a flat line has nothing above it";
    }
}

TEST(HudArtWriterTest, ReticlesAreACrossOpenInTheMiddleAndKeyedAround)
{
    std::istringstream list("reticle \"UI_1911 REDICAL\" 33 33 40F040\n");
    std::string error;
    const auto items = hud_art::ReadList(list, &error);
    ASSERT_EQ(items.size(), 1u) << error;
    EXPECT_EQ(items[0].name, "UI_1911 REDICAL");
    RgbaImage reticle = hud_art::Draw(items[0]);
    ASSERT_EQ(reticle.width, 33);
    // In a picture of 33 by 33 the middle row and column are both 16, so these four points are the
    // outer ends of the arms.
    for (const auto& [x, y] : {std::pair{0, 16}, std::pair{32, 16}, std::pair{16, 0}, std::pair{16, 32}})
        EXPECT_EQ(Rgb(reticle, x, y), 0x40F040u) << "an arm at " << x << ", " << y;
    EXPECT_EQ(Rgb(reticle, 16, 16), kKey) << "the middle stays open";
    // This point lies on neither the middle row nor the middle column, so no arm crosses it.
    EXPECT_EQ(Rgb(reticle, 3, 3), kKey) << "keyed between the arms";
}

} // namespace
