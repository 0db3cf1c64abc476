// The baked demo map drawn by the running game through OpenGL: the start view in the lobby lit by
// its lightmaps, the lobby's lamp switched off and on by console commands on bound keys, and the
// "flat" shading against the lightmapped one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "support/Picture.h"
#include "support/ScenarioHarness.h"

namespace {

// The rooms' hues: the lobby's textures are red, the hall's green.
bool LobbyHue(uint32_t c) { return int(c >> 16 & 255) > int(c >> 8 & 255) + 20; }
bool HallHue(uint32_t c) { return int(c >> 8 & 255) > int(c >> 16 & 255) + 20; }

int Level(uint32_t c) { return int(c >> 16 & 255) + int(c >> 8 & 255) + int(c & 255); }

// What the pixels that show a room in the reference picture look like in another picture.
struct Comparison {
    int pixels = 0;
    double referenceLevel = 0.0; // mean of the three channels
    double otherLevel = 0.0;
    int changed = 0;             // pixels whose channels' sum changed
};

Comparison Compare(const Picture& reference, const Picture& other, bool (*room)(uint32_t))
{
    Comparison c;
    if (other.width != reference.width || other.height != reference.height)
        return c;
    for (size_t i = 0; i < reference.pixels.size(); ++i) {
        const uint32_t a = reference.pixels[i];
        if (!room(a))
            continue;
        const uint32_t b = other.pixels[i];
        ++c.pixels;
        c.referenceLevel += Level(a);
        c.otherLevel += Level(b);
        c.changed += Level(a) != Level(b) ? 1 : 0;
    }
    if (c.pixels) {
        c.referenceLevel /= 3.0 * c.pixels;
        c.otherLevel /= 3.0 * c.pixels;
    }
    return c;
}

double MeanLevel(const Picture& p)
{
    double sum = 0.0;
    for (uint32_t c : p.pixels)
        sum += Level(c);
    return p.pixels.empty() ? 0.0 : sum / (3.0 * p.pixels.size());
}

TEST(LitViewScenario, TheLobbyLampSwitchesTheLobbysLightAndFlatIsBrighterThanLightmaps)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    // The lobby's door to the hall is locked: the toolkit opens it, so the hall shows through. The
    // hall's camera is switched off, so its light spot holds still. The map's officer goes, so the
    // view stands at the officer start; the AI stops, and the people who would walk on or idle in
    // view go: guard0 on his patrol, the courier and host0, the clerk and the team (whichever of the
    // career's officers it holds).
    KeyRun run = game.RunScriptWithKeys(
        "mapkey +F12 \"ent cam1 Off; ent Petrov delete; ent AI stop; ent guard0 delete; ent civilian delete; "
        "ent host0 delete; ent clerk delete; ent Calloway delete; ent Brandt delete; ent Okafor delete; ent Lindqvist delete; "
        "ent Moreau delete; ent Haddad delete; ent Fairweather delete; ent Nakamura delete; ent Delgado delete; "
        "ent Whitlock delete\"\n"
                                        "mapkey +F2 \"ent front_door UseToolkit\"\n"
                                        "mapkey +F3 \"screenshot lit.bmp\"\n"
                                        "mapkey +F4 \"ent lobby_lamp off\"\n"
                                        "mapkey +F5 \"screenshot off.bmp\"\n"
                                        "mapkey +F6 \"ent lobby_lamp on\"\n"
                                        "mapkey +F7 \"screenshot on.bmp\"\n"
                                        "mapkey +F8 \"flat\"\n"
                                        "mapkey +F9 \"screenshot flat.bmp\"\n"
                                        "mapkey +F10 \"lmaps\"\n"
                                        "mapkey +F11 \"screenshot lmaps.bmp\"\n",
                                        {{2800, "F12"},
                                         {3000, "F2"},
                                         {6000, "F3"},
                                         {6300, "F4"},
                                         {6800, "F5"},
                                         {7100, "F6"},
                                         {7600, "F7"},
                                         {7900, "F8"},
                                         {8400, "F9"},
                                         {8700, "F10"},
                                         {9200, "F11"}},
                                        ScenarioHarness::kKeySettleMs, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    Picture shots[5];
    const char* const names[5] = {"lit.bmp", "off.bmp", "on.bmp", "flat.bmp", "lmaps.bmp"};
    for (int i = 0; i < 5; ++i) {
        shots[i] = ReadPicture(game.Path(names[i]));
        ASSERT_GT(shots[i].width, 0) << "no " << names[i];
    }
    const Picture& lit = shots[0];
    const Picture& off = shots[1];
    const Picture& on = shots[2];
    const Picture& flat = shots[3];
    const Picture& lmaps = shots[4];

    const Comparison lobbyOff = Compare(lit, off, LobbyHue);
    const Comparison hallOff = Compare(lit, off, HallHue);
    ASSERT_GT(lobbyOff.pixels, int(lit.pixels.size() / 3)) << "the lobby fills the view";
    ASSERT_GT(hallOff.pixels, 500) << "the hall shows through the doorway";
    EXPECT_GT(lobbyOff.referenceLevel, 40.0) << "the lobby is lit";
    EXPECT_GT(hallOff.referenceLevel, 40.0) << "the hall is lit";
    EXPECT_LT(lobbyOff.otherLevel, lobbyOff.referenceLevel * 0.7) << "the lobby is darker without its lamp";
    // The hall keeps its light; only its camera, switched off, may still be turning to rest.
    EXPECT_LT(hallOff.changed, hallOff.pixels / 50) << "the hall keeps its light";
    EXPECT_NEAR(hallOff.otherLevel, hallOff.referenceLevel, 0.5);

    // On a busy machine the door may still be swinging to its stop: a few pixels may differ.
    for (const Picture* again : {&on, &lmaps}) {
        const Comparison lobby = Compare(lit, *again, LobbyHue);
        EXPECT_LT(lobby.changed, lobby.pixels / 50) << (again == &on ? "the lamp is back on" : "lightmaps after flat");
        EXPECT_NEAR(lobby.otherLevel, lobby.referenceLevel, 0.5);
    }
    EXPECT_GT(MeanLevel(flat), MeanLevel(lmaps) + 20.0);
}

} // namespace
