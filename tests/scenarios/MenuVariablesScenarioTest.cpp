// The real program's menus in a virtual display showing the career: the click on "single" opens
// the "Mission" screen with the mission's name, its entry and mode and the leader's portrait, and
// the click on the element button shows the five roles' portraits with the frames of their
// primary weapons.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "support/MenuArtPixels.h"
#include "support/Picture.h"
#include "support/ScenarioHarness.h"

namespace {

// Pixels of the rectangle that differ from the background picture: the ink of a text.
int InkPixels(const Picture& picture, const menu_art::Item& background, int left, int top, int right, int bottom)
{
    RgbaImage image = menu_art::Draw(background);
    int ink = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint8_t* p = image.At(x, y);
            const uint32_t under = (static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]) & kMenuPixelMask;
            ink += (picture.At(x, y) & kMenuPixelMask) != under ? 1 : 0;
        }
    return ink;
}

// Points of a portrait on the face's skin, below the eyes, and on the hair: each officer has his
// own pair of colours.
constexpr int kSkinX = 32, kSkinY = 48, kHairY = 14;

TEST(MenuVariablesScenario, TheMissionScreenShowsTheMissionAndTheElementItsFacesAndWeapons)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
    const auto art = DemoMenuArt();
    ASSERT_EQ(art.count("face_officer07"), 1u);

    ScenarioHarness game;
    KeyRun run = game.RunScriptWithKeys("", {{3000, "700 580", KeyAction::MouseMove},
                                             {3300, "400 240", KeyAction::MouseMove},
                                             {3800, "1", KeyAction::Click},
                                             {4800, "mission.bmp", KeyAction::Capture},
                                             {5000, "140 536", KeyAction::MouseMove},
                                             {5400, "1", KeyAction::Click},
                                             {6400, "element.bmp", KeyAction::Capture}});
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const Picture mission = ReadPicture(game.Path("mission.bmp"));
    ASSERT_GE(mission.width, 800) << game.LastErrors();
    ASSERT_GE(mission.height, 600);
    const menu_art::Item& background = art.at("menu_mission_bg");
    EXPECT_EQ(mission.At(780, 300) & kMenuPixelMask, MenuArtPixel(background, 780, 300)) << "the mission screen";
    EXPECT_GT(InkPixels(mission, background, 80, 180, 560, 220), 50) << "the mission's name";
    EXPECT_GT(InkPixels(mission, background, 80, 225, 560, 245), 20) << "its entry point";
    EXPECT_GT(InkPixels(mission, background, 80, 250, 560, 270), 20) << "its mode";
    // The leader's role holds officer 7.
    EXPECT_EQ(mission.At(640 + kSkinX, 120 + kSkinY) & kMenuPixelMask, MenuArtPixel(art.at("face_officer07"), kSkinX, kSkinY))
        << "the leader's face";
    EXPECT_EQ(mission.At(640 + kSkinX, 120 + kHairY) & kMenuPixelMask, MenuArtPixel(art.at("face_officer07"), kSkinX, kHairY));

    const Picture element = ReadPicture(game.Path("element.bmp"));
    ASSERT_GE(element.width, 800);
    // The roles and their officers: leader 7, red 19 and 20, blue 21 and 22; their primary
    // weapons MP5, M4, Benelli, MP5, MP5S.
    const struct {
        const char* face;
        int weapon;
    } roles[] = {{"face_officer07", 1}, {"face_officer19", 0}, {"face_officer20", 2},
                 {"face_officer21", 1}, {"face_officer22", 3}};
    const menu_art::Item& guns = art.at("weapon_primary");
    const int gunWidth = guns.width / guns.frames;
    for (int i = 0; i < 5; ++i) {
        const int faceX = 96 + 130 * i, gunX = 80 + 130 * i;
        EXPECT_EQ(element.At(faceX + kSkinX, 392 + kSkinY) & kMenuPixelMask, MenuArtPixel(art.at(roles[i].face), kSkinX, kSkinY))
            << roles[i].face;
        EXPECT_EQ(element.At(faceX + kSkinX, 392 + kHairY) & kMenuPixelMask, MenuArtPixel(art.at(roles[i].face), kSkinX, kHairY))
            << roles[i].face;
        EXPECT_EQ(element.At(gunX + gunWidth / 2, 476 + 16) & kMenuPixelMask,
                  MenuArtPixel(guns, roles[i].weapon * gunWidth + gunWidth / 2, 16))
            << "role " << i << " weapon frame " << roles[i].weapon;
    }
    EXPECT_EQ(element.At(640 + kSkinX, 120 + kSkinY) & kMenuPixelMask, MenuArtPixel(art.at("face_officer07"), kSkinX, kSkinY))
        << "the briefing page stays under the element page";
}

} // namespace
