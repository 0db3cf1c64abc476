// The menus' movies on the demo's films: a fixed movie loops until Escape or Space stops it, a
// variable movie waits for its film and citation to end before it takes another and reports each
// end, the medal films are heard with their citations, and a voice-over asks for its line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/BitmapSurface.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/ObjectRegistry.h"
#include "engine/SoundManager.h"
#include "engine/Sprite.h"
#include "menus/MenuButton.h"
#include "menus/MenuMessage.h"
#include "menus/MenuMovie.h"
#include "menus/MenuVariables.h"
#include "support/MixerClock.h"
#include "support/SoundCapture.h"
#include "support/TempDir.h"
#include "tests/game/GameAppFixture.h"
#include "tests/menus/PostedLog.h"

namespace {

constexpr WindowPoint kAt{200, 100};
// The demo's films, 128 x 96, each a colour of its own under a white counter along the top.
constexpr uint32_t kFilm1 = 0x3030C0; // MM_ui_anim01 (0xC03030) as a Windows colour value
constexpr uint32_t kFilm2 = 0x30C030; // MM_ui_anim02

class MenuMovieTest : public GameAppFixture {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        EngineGlobals::mClientWidth = 800;
        EngineGlobals::mClientHeight = 600;
        UseDisplay();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", mCapturePath.c_str(), 1);
        app->InitSound();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_NE(app->GetAudioDevice(), nullptr);
        mixer = std::make_unique<MixerClock>(*app->GetAudioDevice());
        log = std::make_unique<PostedLog>();
    }
    void TearDown() override
    {
        mixer.reset();
        GameAppFixture::TearDown();
        EngineGlobals::mClientWidth = 640;
        EngineGlobals::mClientHeight = 480;
    }

    // A film pixel below the counter, as the 16-bit screen holds it.
    uint32_t FilmPixel()
    {
        return app->GetSprite(app->mScreenSprite)->GetSurface()->GetPixel(kAt.x + 64, kAt.y + 60) & 0xF8FCF8;
    }
    static uint32_t Shown(uint32_t colour) { return colour & 0xF8FCF8; }
    void ClearScreen() { app->GetSprite(app->mScreenSprite)->GetSurface()->FillRect(0, nullptr, 1.0f); }
    // Frames of 50 ms of the clock and of what is heard: the widget's update and drawing, then
    // the messages of the frame. The output mixes on meanwhile (a slow set-up leaves it ahead),
    // so the frames count from where it is now.
    void Frames(UIWindow& widget, uint32_t milliseconds)
    {
        played = std::max(played, mixer->GetTime());
        for (uint32_t t = 0; t < milliseconds; t += 50) {
            platform.clock.Advance(50);
            widget.Update();
            widget.Draw();
            app->mSoundManager->Update();
            played += 50;
            ASSERT_TRUE(mixer->WaitUntil(played)) << "the output stalled";
            EngineGlobals::mObjectRegistry->DispatchMessages();
        }
    }
    std::unique_ptr<MenuVariableMovie> MakeVariable(const char* group, const char* variable)
    {
        auto movie = std::make_unique<MenuVariableMovie>(kAt, group, variable);
        movie->AddFinishedEntry(new ButtonEntry(log.get(), 2, MenuMessage("Screen", "None", 13)));
        movie->AddFinishedEntry(new ButtonEntry(log.get(), 2, MenuMessage("Screen", group, 13)));
        return movie;
    }

    TempDir mDir;
    std::string mCapturePath = mDir / "heard.raw";
    std::unique_ptr<MixerClock> mixer;
    uint32_t played = 0;
    std::unique_ptr<PostedLog> log;
};

TEST_F(MenuMovieTest, AFixedMovieLoopsUntilEscapeOrSpaceAndPlaysAgainWhenShown)
{
    for (int key : {MenuMovie::kKey_Escape, MenuMovie::kKey_Space}) {
        SCOPED_TRACE(key);
        MenuMovie movie(kAt, "MM_ui_anim01.avi");
        ASSERT_NE(movie.GetMovie(), 0u);
        movie.Show();
        Frames(movie, 2500);
        EXPECT_FALSE(app->IsMovieDone(movie.GetMovie())) << "looped past its one second";
        ClearScreen();
        Frames(movie, 100);
        EXPECT_EQ(FilmPixel(), Shown(kFilm1));
        EXPECT_EQ(movie.OnKeyDown('A', 0), 0);
        EXPECT_FALSE(app->IsMovieDone(movie.GetMovie())) << "other keys do nothing";
        EXPECT_EQ(movie.OnKeyDown(key, 0), 0) << "the key is not taken";
        EXPECT_TRUE(movie.IsStopped());
        Frames(movie, 1500);
        EXPECT_TRUE(app->IsMovieDone(movie.GetMovie())) << "stopped until the next Show";
        movie.Show();
        EXPECT_FALSE(app->IsMovieDone(movie.GetMovie()));
    }
}

// A film chosen while another plays waits for its end; the end is reported every frame until a
// new film starts; "None" stops it and reports nothing.
TEST_F(MenuMovieTest, AVariableMovieTakesANewFilmOnlyOnceTheOldOneHasEnded)
{
    auto movie = MakeVariable("Test", "Film");
    movie->Show();
    movie->SetMovie("MM_ui_anim01.avi");
    const ResourceHandle first = movie->GetMovie();
    Frames(*movie, 200);
    EXPECT_EQ(FilmPixel(), Shown(kFilm1));
    movie->SetMovie("MM_ui_anim02.avi");
    EXPECT_EQ(movie->GetMovie(), first) << "the playing film keeps its handle";
    EXPECT_STREQ(movie->GetMovieName(), "MM_ui_anim01.avi");
    EXPECT_TRUE(log->lines.empty());
    Frames(*movie, 1200);
    ASSERT_FALSE(movie->IsPlaying());
    ASSERT_GE(log->lines.size(), 4u) << "reported at every frame once it has ended";
    EXPECT_EQ(log->lines[0], "13:Screen:None@2");
    EXPECT_EQ(log->lines[1], "13:Screen:Test@2");
    movie->SetMovie("MM_ui_anim02.avi");
    EXPECT_STREQ(movie->GetMovieName(), "MM_ui_anim02.avi");
    log->lines.clear();
    ClearScreen();
    Frames(*movie, 200);
    EXPECT_EQ(FilmPixel(), Shown(kFilm2));
    EXPECT_TRUE(log->lines.empty());
    const ResourceHandle second = movie->GetMovie();
    movie->SetMovie("none");
    EXPECT_EQ(movie->GetMovie(), 0u);
    EXPECT_TRUE(app->IsMovieDone(second)) << "stopped before it was dropped";
    Frames(*movie, 300);
    EXPECT_TRUE(log->lines.empty()) << "nothing reported without a film";
}

// The main menu draws a new film at each question; while its film plays a refresh asks nothing,
// so the film plays to its end.
TEST_F(MenuMovieTest, TheMainMenuFilmIsChosenAgainOnlyWhenItHasEnded)
{
    auto movie = MakeVariable("Main", "Film");
    MenuMessage refresh("None", "None", MenuMessage::kType_Refresh);
    movie->HandleMessage(0, &refresh, MenuMessage::kPayloadSize);
    const std::string first = movie->GetMovieName();
    ASSERT_EQ(first.rfind("MM_ui_anim0", 0), 0u) << first;
    const int drawn = MenuVariables::sLastMainMovie;
    for (int i = 0; i < 5; ++i) {
        Frames(*movie, 100);
        movie->HandleMessage(0, &refresh, MenuMessage::kPayloadSize);
        EXPECT_EQ(movie->GetMovieName(), first);
        EXPECT_EQ(MenuVariables::sLastMainMovie, drawn) << "no film drawn meanwhile";
    }
    Frames(*movie, 1000);
    ASSERT_FALSE(movie->IsPlaying());
    MenuMessage finished("Screen", "None", MenuMessage::kType_ChooseMovie);
    movie->HandleMessage(0, &finished, MenuMessage::kPayloadSize);
    EXPECT_NE(movie->GetMovieName(), first) << "another film";
    EXPECT_TRUE(movie->IsPlaying());
}

TEST(MenuMovieCitation, TheMedalFilmsCitationsByTheMedalKind)
{
    struct Case {
        const char* film;
        int kind;
        const char* noun;
    };
    const Case cases[] = {
        {"medal4_crop_final.avi", 0, "MEDAL_VALOR"},    {"MEDAL2_crop_final.avi", 5, "POLICE_MEDAL"},
        {"medal3_crop_final.avi", 1, "POLICE_STAR"},    {"medal4_crop_final.avi", 3 << 16, ""},
        {"medal1_crop_final.avi", 0, "VALOR_CITATION"}, {"medal1_crop_final.avi", 1, "MEDAL_CITATION"},
        {"medal1_crop_final.avi", 2, "STAR_CITATION"},  {"medal1_crop_final.avi", -1, "UNIT_CITATION"},
        {"medal1_crop_final.avi", 3 << 16, "VALOR_CITATION"}, {"MM_ui_anim01.avi", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(MenuVariableMovie::CitationOf(c.film, c.kind).Text(), c.noun) << c.film << " " << c.kind;
}

// A medal film is heard with its citation (the demo's "MEDAL_VALOR ALL ALIVE", a 605 Hz tone);
// Space stops both, and the next frame reports the film as finished.
TEST_F(MenuMovieTest, AMedalFilmIsHeardWithItsCitationAndSpaceStopsBoth)
{
    auto movie = MakeVariable("Test", "Film");
    movie->Show();
    movie->SetMovie("medal4_crop_final.avi");
    ASSERT_NE(movie->GetCitation(), 0u) << "the citation's line";
    Frames(*movie, 1400);
    EXPECT_TRUE(log->lines.size() >= 2u) << "film and citation have ended";
    log->lines.clear();
    movie->Stop();
    movie->SetMovie("medal4_crop_final.avi");
    Frames(*movie, 200);
    EXPECT_TRUE(movie->IsPlaying());
    EXPECT_EQ(movie->OnKeyDown(MenuMovie::kKey_Space, 0), 0);
    EXPECT_FALSE(movie->IsPlaying());
    EXPECT_NE(movie->GetMovie(), 0u) << "the handles stay";
    Frames(*movie, 50);
    EXPECT_EQ(log->lines.size(), 2u) << "reported at the next frame";
    Frames(*movie, 800);

    const SoundCapture heard = SoundCapture::Read(mCapturePath);
    const std::vector<SampleSpan> bursts = Bursts(heard.left, 2000);
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_NEAR(CrossingFrequency(heard.left, bursts[0]), 605.0, 15.0);
    EXPECT_GT(bursts[0].Seconds(), 0.45) << "the whole line of 0.6 s";
    EXPECT_NEAR(CrossingFrequency(heard.left, bursts[1]), 605.0, 15.0);
    EXPECT_LT(bursts[1].Seconds(), 0.35) << "cut by Space";
}

TEST_F(MenuMovieTest, AVoiceOverAsksItsReceiverForTheLineOfItsWordsAtEveryShow)
{
    MenuVoiceOver voice("MainMenu", "Voice", 1, 300);
    voice.Show();
    EngineGlobals::mObjectRegistry->DispatchMessages();
    EXPECT_TRUE(log->lines.empty()) << "no receiver yet";
    voice.SetReceiver(log.get());
    voice.SetReceiver(nullptr);
    voice.Show();
    voice.Show();
    EngineGlobals::mObjectRegistry->DispatchMessages();
    EXPECT_EQ(log->Joined(), "11:None:None(MENU_MAIN.WELCOME.ALL/1/300) | 11:None:None(MENU_MAIN.WELCOME.ALL/1/300)");
    EXPECT_FALSE(voice.IsVisible()) << "never drawn";
}

} // namespace
