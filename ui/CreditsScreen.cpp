/*
 * Scrolls the credits text over a background while cycling through pictures, with music. The
 * constructor loads text and slides, Update turns the time since opening into a scroll offset and
 * a slide index, and Draw paints from those two. A key, a click and the end of the text all go
 * through HandleMessage, which closes the screen and sends the answer to the target.
 */
#include "ui/CreditsScreen.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/Sprite.h"
#include "engine/Stream.h"
#include "game/GameApp.h"
#include "platform/Clock.h"
#include "ui/Font.h"
#include "ui/MouseCursor.h"

namespace {

// Takes two steps either way, so the destructor's Show calls match the constructor's Hide calls.
void StepCursor(int show)
{
    if (!gGameApp || !gGameApp->mCursor)
        return;
    for (int i = 0; i < 2; ++i) {
        if (show)
            gGameApp->mCursor->Show();
        else
            gGameApp->mCursor->Hide();
    }
}

// The credits fill the screen when their background is missing.
constexpr WindowPoint kScreenSize{800, 600};

} // namespace

CreditsScreen::CreditsScreen(const UIObject* target, int answerCode)
    : PromptScreen(nullptr, 0, kBackgroundName, kScreenSize, 0, 1), mTarget(target), mAnswerCode(answerCode)
{
    ReadLines();
    FileManagerList* files = EngineGlobals::mFileManagers;
    char name[32];
    // Stops at the first gap in the numbering: with credits0, credits1 and credits3 present, two
    // slides are loaded.
    for (int n = 0; files && gGameApp; ++n) {
        std::snprintf(name, sizeof name, "%s%d.bmp", "credits", n);
        if (!files->Exists(name, nullptr, 0))
            break;
        std::snprintf(name, sizeof name, "%s%d", "credits", n);
        mSlides.push_back(gGameApp->LoadSprite(name, 1));
    }
    StepCursor(0);
    // Taken after loading, so load time does not eat into the scroll.
    mStartTime = GetClock().GetTime();
}

CreditsScreen::~CreditsScreen()
{
    if (gGameApp && mMusic)
        gGameApp->StopSound(mMusic, 0);
    StepCursor(1);
    for (ResourceHandle slide : mSlides)
        if (Sprite* sprite = gGameApp ? gGameApp->GetSprite(slide) : nullptr)
            gGameApp->mSprites.Delete(sprite);
}

void CreditsScreen::ReadLines()
{
    FileManagerList* files = EngineGlobals::mFileManagers;
    std::unique_ptr<MemoryStream> stream(files ? files->Open(kFileName) : nullptr);
    if (!stream) {
        // The notice becomes a credits line and scrolls like one, so the screen still ends by
        // itself.
        mLines.push_back(std::string(kFileName) + " not found");
        return;
    }
    std::vector<char> line(kMaxLine + 1);
    while (stream->ReadTextLine(line.data(), kMaxLine)) {
        std::string text = line.data();
        // Only line ends are stripped; a blank line stays as an empty row.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        mLines.push_back(text);
    }
}

int CreditsScreen::HandleMessage(int code, void*, int)
{
    // The target gets the code only if Close reports success.
    if (Close())
        mTarget.Post(code);
    return 0;
}

int CreditsScreen::OnKeyDown(int, int)
{
    if (!mVisible)
        return 0;
    HandleMessage(mAnswerCode, nullptr, 0);
    return 1;
}

int CreditsScreen::OnLButtonDown(WindowPoint)
{
    if (!mVisible)
        return 0;
    HandleMessage(mAnswerCode, nullptr, 0);
    return 1;
}

void CreditsScreen::Update()
{
    GameApp* app = gGameApp;
    // Starts on the first update; the handle then keeps it from starting again.
    if (app && !mMusic) {
        mMusic = app->LoadSound(app->LoadSoundRes("medalmusic", 0), "credits_music");
        app->SetSoundGroup(mMusic, kSoundGroup_Music);
        app->PlaySound(mMusic, 1, nullptr);
    }
    // Both values come from elapsed time, not from counting frames, so speed does not depend on
    // the frame rate. After four slide periods with three slides, the index is 1; without slides
    // it is -1 and Draw skips the picture.
    double seconds = (GetClock().GetTime() - mStartTime) / 1000.0;
    mSlideIndex = mSlides.empty() ? -1 : static_cast<int>(seconds / kSlideSeconds) % GetSlideCount();
    mScroll = static_cast<int>(seconds * kPixelsPerSecond);
}

void CreditsScreen::Draw()
{
    GameApp* app = gGameApp;
    if (!mVisible || !app || !app->mScreenSprite)
        return;
    ResourceHandle screen = app->mScreenSprite;
    PromptScreen::Draw();
    DrawLines(screen);
    if (mSlideIndex >= 0) {
        WindowPoint at = kSlidePosition;
        app->BlitSprite(screen, mSlides[static_cast<size_t>(mSlideIndex)], &at, nullptr);
    }
}

void CreditsScreen::DrawLines(ResourceHandle screen)
{
    Font* heading = gGameApp->GetFont(kHeadingFont);
    Font* body = gGameApp->GetFont(kLineFont);
    if (!heading || !body || heading->GetHeight() <= 0)
        return;
    const int h = heading->GetHeight();
    const int height = kTextRect.bottom - kTextRect.top;
    const int count = static_cast<int>(mLines.size());
    const int first = mScroll / h;
    int y = h - mScroll % h;
    for (int i = first; i < count && y < height - h; ++i, y += h) {
        const std::string& line = mLines[static_cast<size_t>(i)];
        // A leading '[' selects the heading font and is not drawn itself.
        bool isHeading = !line.empty() && line[0] == '[';
        (isHeading ? heading : body)->DrawText(line.c_str() + (isHeading ? 1 : 0), screen, WindowPoint{0, y}, kTextRect, 0, 0);
    }
    // Covers the rows at both edges with background again, so lines seem to slide in and out
    // instead of popping. Must follow the text.
    RepaintBand(screen, kTextRect.top, kTextRect.top + 2 * h);
    RepaintBand(screen, kTextRect.bottom - h, kTextRect.bottom + h);
    // Waits until the text and a further rectangle's height of rows have passed: 50 lines in 400
    // pixels at 20 each end at row 71. mDone makes this answer happen once.
    if (!mDone && first >= height / h + count + 1) {
        mDone = 1;
        HandleMessage(mAnswerCode, nullptr, 0);
    }
}

// Copies a strip of the background to the same coordinates on the screen, clipped to the picture's
// height. Without a background nothing is covered.
void CreditsScreen::RepaintBand(ResourceHandle screen, int top, int bottom)
{
    WindowPoint size{0, 0};
    if (!mSurface || !gGameApp->GetSpriteSize(mSurface, &size))
        return;
    int from = std::max(top, 0);
    int to = std::min(bottom, size.y);
    if (from >= to)
        return;
    WindowRect band{0, from, size.x, to};
    WindowPoint point{0, from};
    gGameApp->BlitSprite(screen, mSurface, &point, &band);
}
