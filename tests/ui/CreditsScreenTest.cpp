/*
 * Runs the credits screen inside the application, with the test's own files and a clock the test
 * sets by hand. The file source answers from the test's files first and then from the demo's, with
 * the demo's own credits files held back, so a test sees just the text and slides it put there. A
 * test puts its files, notes the start time, opens the screen and steps frames at chosen moments.
 * It then reads pixels of the screen sprite, the screen's own counters, or the codes the answer
 * recorder received.
 */
#include <gtest/gtest.h>

#include <string>
#include <memory>
#include <vector>

#include "engine/BitmapSurface.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/ObjectRegistry.h"
#include "engine/Sprite.h"
#include "engine/TextUtils.h"
#include "game/GameAppFixture.h"
#include "support/AnswerRecorder.h"
#include "support/MemorySource.h"
#include "tools/lib/ImageWriter.h"
#include "ui/CreditsScreen.h"

namespace {

constexpr int kAnswer = 44;

// The demo's files without their credits and slides, and files of the test's own.
class CreditsFiles : public FileManager {
public:
    CreditsFiles() { mDemo.AddPathsFrom("vedidadu.ini", "Trov3Demo"); }
    void Put(const std::string& name, const std::string& text) { mOwn.Put(name, std::vector<uint8_t>(text.begin(), text.end())); }
    void PutSlide(int n, uint8_t r, uint8_t g, uint8_t b)
    {
        RgbaImage image(40, 30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                image.Set(x, y, r, g, b);
        // Slides are numbered in the file name itself: slide 0 is credits0.bmp, slide 1
        // credits1.bmp.
        mOwn.Put("credits" + std::to_string(n) + ".bmp", EncodeBmp24(image));
    }
    MemoryStream* Open(const char* name) override
    {
        if (MemoryStream* own = mOwn.Open(name))
            return own;
        // A hidden name that the test has not put gives null, as a missing file would, instead of
        // falling through to the demo.
        return Hidden(name) ? nullptr : mDemo.Open(name);
    }
    Stream* OpenRaw(const char* name, uint32_t* offset, uint32_t* size, bool seek) override
    {
        if (Stream* own = mOwn.OpenRaw(name, offset, size, seek))
            return own;
        return Hidden(name) ? nullptr : mDemo.OpenRaw(name, offset, size, seek);
    }
    bool Exists(const char* name, char* path, int pathSize) override
    {
        return mOwn.Exists(name, path, pathSize) || (!Hidden(name) && mDemo.Exists(name, path, pathSize));
    }

private:
    // True for a name that starts with "credits" in either case, so credits.dat and credits0.bmp
    // are held back. The background picture begins the same way but must still come from the demo,
    // hence the exception.
    static bool Hidden(const char* name)
    {
        return StrEqualNoCaseN(name, "credits", 7) && !StrEqualNoCase(name, "credits_background.bmp");
    }
    FileManagerList mDemo;
    MemorySource mOwn;
};

class Credits : public GameAppFixture {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        target = std::make_unique<AnswerRecorder>();
        UseDisplay();
        files = new CreditsFiles;
        auto* list = new FileManagerList;
        list->Add(files);
        // The fixture's own list goes before the new one takes its place. The plain pointer in
        // files lets a test add files after the list is installed.
        delete EngineGlobals::mFileManagers;
        app->SetFileSystem(list);
    }
    CreditsScreen* Open()
    {
        auto* screen = new CreditsScreen(target.get(), kAnswer);
        app->OpenScreen(screen);
        return screen;
    }
    // Steps to an absolute moment, ms after start, not by an amount. The dispatch after the tick
    // delivers what the tick posted, so an answer is in the recorder when this returns. Tests that
    // depend on timing set start just before they open the screen.
    void FrameAt(uint32_t ms)
    {
        platform.clock.now = start + ms;
        app->Tick(platform.clock.now);
        EngineGlobals::mObjectRegistry->DispatchMessages();
    }
    uint32_t Pixel(int x, int y) const { return app->GetSprite(app->mScreenSprite)->GetSurface()->GetPixel(x, y); }

    CreditsFiles* files = nullptr;
    // Made once the registry exists, so that messages reach it.
    std::unique_ptr<AnswerRecorder> target;
    uint32_t start = 0;
};

TEST_F(Credits, WithoutItsFileTheOnlyLineSaysSo)
{
    CreditsScreen* screen = Open();
    EXPECT_EQ(screen->GetLines(), std::vector<std::string>{"credits.dat not found"});
}

TEST_F(Credits, WithoutASlideNumberedZeroNoSlideShows)
{
    files->Put("credits.dat", "[Heading\nline\n");
    // Slide 1 exists but slide 0 does not: the count stays 0 and the index -1, so a gap at the
    // front hides the slides after it.
    files->PutSlide(1, 128, 128, 128);
    start = platform.clock.now;
    CreditsScreen* screen = Open();
    FrameAt(100);
    EXPECT_EQ(screen->GetSlideCount(), 0);
    EXPECT_EQ(screen->GetSlideIndex(), -1);
    EXPECT_NE(Pixel(CreditsScreen::kSlidePosition.x + 5, CreditsScreen::kSlidePosition.y + 5), 0x808080u);
}

TEST_F(Credits, ThreeSlidesShowInTurnForThreeAndAHalfSecondsEach)
{
    files->Put("credits.dat", "[Heading\nline\n");
    files->PutSlide(0, 128, 128, 128);
    files->PutSlide(1, 0, 255, 0);
    files->PutSlide(2, 255, 255, 255);
    start = platform.clock.now;
    CreditsScreen* screen = Open();
    ASSERT_EQ(screen->GetSlideCount(), 3);
    const WindowPoint at{CreditsScreen::kSlidePosition.x + 5, CreditsScreen::kSlidePosition.y + 5};
    // At 3500 ms a slide, 3400 is still slide 0, 3600 is slide 1, 7100 is slide 2 (7000 to 10500),
    // and 10600 is back at slide 0. The 16-bit surface keeps 5, 6 and 5 bits of a colour, so full
    // green reads 0xFC and white 0xF8FCF8, while 128 survives unchanged.
    const struct {
        uint32_t ms;
        uint32_t colour;
    } expected[] = {{100, 0x808080}, {3400, 0x808080}, {3600, 0x00FC00}, {7100, 0xF8FCF8}, {10600, 0x808080}};
    for (const auto& step : expected) {
        FrameAt(step.ms);
        EXPECT_EQ(Pixel(at.x, at.y), step.colour) << step.ms;
    }
}

TEST_F(Credits, TheSlidesLeaveTheSpritesIndexWithTheScreen)
{
    files->Put("credits.dat", "line\n");
    files->PutSlide(0, 128, 128, 128);
    files->PutSlide(1, 0, 255, 0);
    start = platform.clock.now;
    Open();
    FrameAt(100);
    for (const char* name : {"credits0", "credits1"})
        EXPECT_NE(app->mSprites.FindByName(name), nullptr) << name;
    app->OnKeyDown('X', 0);
    EngineGlobals::mObjectRegistry->DispatchMessages();
    ASSERT_EQ(app->mScreenStack->GetCount(), 0);
    for (const char* name : {"credits0", "credits1"})
        EXPECT_EQ(app->mSprites.FindByName(name), nullptr) << name;
    EXPECT_NE(app->mSprites.FindByName(CreditsScreen::kBackgroundName), nullptr) << "the background stays";
}

TEST_F(Credits, TheTextScrollsUpAndClosesByItselfOnce)
{
    files->Put("credits.dat", "[Heading\nfirst line\nsecond line\n");
    start = platform.clock.now;
    CreditsScreen* screen = Open();
    FrameAt(1000);
    EXPECT_EQ(screen->GetScroll(), 30);
    // 570 pixels of rectangle and three lines scroll away at 30 pixels a second.
    for (uint32_t ms = 2000; ms < 60000 && target->codes.empty(); ms += 500)
        FrameAt(ms);
    // The rectangle alone takes 570 / 30 = 19 seconds, so the 60-second limit is only a stop for a
    // screen that fails to close; the list would then still be empty.
    EXPECT_EQ(target->codes, std::vector<int>{kAnswer});
    EXPECT_EQ(app->mScreenStack->GetCount(), 0);
    FrameAt(61000);
    EXPECT_EQ(target->codes, std::vector<int>{kAnswer}) << "answered once";
}

TEST_F(Credits, AKeyAnswersAndCloses)
{
    files->Put("credits.dat", "line\n");
    Open();
    FrameAt(100);
    app->OnKeyDown('X', 0);
    // The second key comes before any message is delivered, and must not produce a second answer.
    app->OnKeyDown('Y', 0);
    EngineGlobals::mObjectRegistry->DispatchMessages();
    EXPECT_EQ(target->codes, std::vector<int>{kAnswer});
    EXPECT_EQ(app->mScreenStack->GetCount(), 0);
}

} // namespace
