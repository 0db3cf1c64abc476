// A shot in the real program on the demo map, driven by bound keys as a player's console sends
// them: Petrov aims his M4 at guard0's chest and fires, the shot is heard, guard0's UZI lies in
// the world as the gun "gun", and Petrov's empty hands pick it up and fire it. The pictures show
// guard0 upright and unhurt before the shot, a blood-red wound on him just after it, and his body
// lying on the floor once he has fallen.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/Picture.h"
#include "support/BlindAI.h"
#include "support/ScenarioHarness.h"
#include "support/SoundCapture.h"

namespace {

bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The shots of the demo's guns: bursts of noise over a 90 Hz knock that dies within half a second.
int ShotsHeard(const std::vector<int16_t>& heard)
{
    int shots = 0;
    for (const SampleSpan& s : Bursts(heard, 1000))
        shots += ComponentAt(Slice(heard, s.first, s.first + SoundCapture::kRate / 5), 90.0) > 400.0;
    return shots;
}

// The wound's dark red: red well above green and blue (the lobby's walls and floor are salmon and
// brown, guard0's clothes brown).
bool IsBlood(uint32_t c)
{
    const int r = int(c >> 16), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    return r >= 80 && g * 3 < r && b * 3 < r;
}

int BloodIn(const Picture& p, int x0, int x1)
{
    int count = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = x0; x < x1; ++x)
            count += IsBlood(p.At(x, y));
    return count;
}

// Blood in `p` that `earlier` does not show at the same place.
bool IsNewBlood(const Picture& p, const Picture& earlier, int x, int y)
{
    return IsBlood(p.At(x, y)) && !IsBlood(earlier.At(x, y));
}

int NewBloodIn(const Picture& p, const Picture& earlier, int x0, int x1)
{
    int count = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = x0; x < x1; ++x)
            count += IsNewBlood(p, earlier, x, y);
    return count;
}

TEST(GunScenario, AnAimedShotIsHeardAndTheDroppedGunIsPickedUp)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    // The team would order the people it sees to comply, and the alarm would rise with it.
    ASSERT_TRUE(UseBlindAI(game));
    game.CaptureSound("heard.raw");
    // The AI stops once the mission is in play (a walk already begun would go on); the lobby's
    // clock, vent and hum are silenced and the courier, host0 and the team, who walk about the
    // lobby, are taken out first; guard0 comes into the lobby before Petrov with just enough health
    // to stand, so the round downs him wherever the spread puts it; both draw, Petrov turns by the
    // mouse to guard0's chest (from his eye at 120 57 120 along +z to 300 50 200) and fires once;
    // guard0 drops his gun, Petrov puts his away, picks it up with his empty hands and fires it.
    KeyRun run = game.RunScriptWithKeys(
        "mapkey +F2 \"ent AI stop\"\n"
        "mapkey +F1 \"ent office_clock_timer delete; ent lobby_vent delete; ent office_hum delete; "
        "ent civilian delete; ent host0 delete; "
        "ent Sato delete; ent Grimaldi delete; ent Voss delete; ent Mbeki delete; "
        "ent guard0 set Pos 300 36 200; ent guard0 set Health 16; ent guard0 transitem UZI; ent Petrov transitem M4\"\n"
        "mapkey +F3 \"ent Petrov useitem 0\"\n"
        "mapkey +F4 \"ent guard0 drop\"\n"
        "mapkey +F5 \"listents; savecon dropped.txt; ent Petrov transitem None\"\n"
        "mapkey +F6 \"ent Petrov usegeneric gun\"\n"
        "mapkey +F7 \"ent Petrov useitem 0\"\n"
        "mapkey +F8 \"screenshot before.bmp\"\n"
        "mapkey +F9 \"screenshot hit.bmp\"\n"
        "mapkey +F10 \"screenshot fallen.bmp\"\n"
        "mapkey +F11 \"ent guard0 delete\"\n"
        "mapkey +F12 \"screenshot empty.bmp\"\n"
        "mapkey +J \"screenshot hit2.bmp\"\n"
        "mapkey +K \"screenshot hit3.bmp\"\n",
        {{200, "F2"}, {3000, "F1"}, LookBy(3500, 1.1526, 0.0355), {4750, "F8"}, {5000, "F3"}, {5100, "F9"},
         {5300, "J"}, {5600, "K"}, {8500, "F10"}, {8600, "F4"},
         {10000, "F5"}, {11500, "F6"}, {14000, "F7"}, {15000, "F11"}, {15500, "F12"}},
        ScenarioHarness::kKeySettleMs, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const std::vector<std::string> dropped = game.ReadLines("dropped.txt");
    ASSERT_FALSE(dropped.empty()) << "no console saved";
    EXPECT_TRUE(HasLine(dropped, "  Gun: 'gun'"));

    const std::vector<int16_t> heard = SoundCapture::Read(game.Path("heard.raw")).left;
    ASSERT_FALSE(heard.empty());
    // The M4's shot, then the picked-up UZI's in Petrov's hands (empty hands would fire nothing).
    EXPECT_EQ(ShotsHeard(heard), 2) << "in " << heard.size() << " samples";

    const Picture before = ReadPicture(game.Path("before.bmp"));
    const Picture fallen = ReadPicture(game.Path("fallen.bmp"));
    const Picture empty = ReadPicture(game.Path("empty.bmp"));
    ASSERT_GT(empty.width, 0) << "no screenshot";
    for (const Picture* p : {&before, &fallen})
        ASSERT_EQ(p->width, empty.width);
    // guard0 stands in the middle of the view, left of the hall's door.
    const int x0 = empty.width * 3 / 8, x1 = empty.width * 3 / 5;

    const PictureChange upright = ChangeIn(before, empty, x0, x1);
    ASSERT_GE(upright.x1, 0) << "guard0 is not in the view";
    const int height = upright.y1 - upright.y0;
    EXPECT_GT(height, upright.x1 - upright.x0);
    // The room itself shows no blood.
    EXPECT_EQ(BloodIn(empty, 0, empty.width), 0) << "blood-coloured room";

    // guard0 starts wounded, so his old stain shows when he faces Petrov; the round's wound is
    // the blood that was not there before, on his chest in the upper half of the upright figure.
    // A loaded machine can take the first picture before the shot's frame: the first of three
    // pictures that shows the wound is the one looked at.
    Picture hit;
    for (const char* name : {"hit.bmp", "hit2.bmp", "hit3.bmp"}) {
        hit = ReadPicture(game.Path(name));
        ASSERT_EQ(hit.width, empty.width) << name;
        if (NewBloodIn(hit, before, x0, x1) >= 12)
            break;
    }
    EXPECT_GE(NewBloodIn(hit, before, x0, x1), 12) << "no wound on guard0";
    int woundTop = hit.height;
    for (int y = 0; y < hit.height && woundTop == hit.height; ++y)
        for (int x = x0; x < x1; ++x)
            if (IsNewBlood(hit, before, x, y))
                woundTop = y;
    EXPECT_GT(woundTop, upright.y0);
    EXPECT_LT(woundTop, upright.y0 + height / 2);

    // Downed, he lies on the floor: lower and flatter, where his feet stood.
    const PictureChange lying = ChangeIn(fallen, empty, x0, x1);
    ASSERT_GE(lying.x1, 0) << "guard0's body is gone";
    EXPECT_LT(lying.y1 - lying.y0, height / 2);
    EXPECT_GT(lying.y0, upright.y0 + height / 2);
    EXPECT_NEAR(lying.y1, upright.y1, height / 4);
}

}  // namespace
