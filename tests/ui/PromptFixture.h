#pragma once

#include <string>
#include <vector>

#include "engine/BitmapSurface.h"
#include "engine/ObjectRegistry.h"
#include "engine/Sprite.h"
#include "game/GameAppFixture.h"
#include "ui/PromptScreen.h"
#include "ui/ScreenStack.h"

// A window that notes each code it is sent and how many screens the stack held when it came.
class AnswerLog : public UIWindow {
public:
    explicit AnswerLog(const ScreenStack& stack) : mStack(stack) {}
    int HandleMessage(int code, void*, int) override
    {
        codes.push_back(code);
        stackCounts.push_back(mStack.GetCount());
        return 0;
    }
    void Clear()
    {
        codes.clear();
        stackCounts.clear();
    }
    std::vector<int> codes;
    std::vector<int> stackCounts;

private:
    const ScreenStack& mStack;
};

// The application on the fake 800 x 600 display with the demo's art, prompts opened through it
// and their answers sent to `target`.
class PromptTest : public GameAppFixture {
protected:
    static constexpr uint32_t kRed = 0x0000F8; // Windows colour order: 0xBBGGRR

    void SetUp() override
    {
        GameAppFixture::SetUp();
        // The screen sprite and the prompts take the client size the display starts with.
        EngineGlobals::mClientWidth = 800;
        EngineGlobals::mClientHeight = 600;
        UseDisplay();
        PromptScreen::mSurfaceNumber = 0; // as at the start of a run
        target = new AnswerLog(*app->mScreenStack);
    }
    void TearDown() override
    {
        delete target;
        GameAppFixture::TearDown();
        EngineGlobals::mClientWidth = 640;
        EngineGlobals::mClientHeight = 480;
    }
    DDSurface* Screen() { return app->GetSprite(app->mScreenSprite)->GetSurface(); }
    // The last drawn frame: the screen filled red, as the view behind the prompt.
    void PaintScreenRed() { Screen()->FillRect(kRed, nullptr, 1.0f); }
    // One frame: update and draw, then the posted messages.
    void Frame()
    {
        TickAfter(16);
        EngineGlobals::mObjectRegistry->DispatchMessages();
    }
    uint32_t SpritePixel(const char* name, int x, int y)
    {
        return app->GetSprite(app->LoadSprite(name, 1))->GetSurface()->GetPixel(x, y);
    }
    // The screen's pixel at a point relative to the prompt's corner.
    uint32_t PromptPixel(const PromptScreen& prompt, int x, int y)
    {
        return Screen()->GetPixel(prompt.GetRect().left + x, prompt.GetRect().top + y);
    }
    std::string SurfaceName(const PromptScreen& prompt)
    {
        char name[64];
        app->GetSpriteName(prompt.GetSurface(), name, sizeof name);
        return name;
    }
    // A click as the application gets it: down and up at the point.
    void Click(WindowPoint at)
    {
        app->OnLButtonDown(at);
        app->OnLButtonUp(at);
    }
    // A click relative to the prompt's corner.
    void ClickOn(const PromptScreen& prompt, int x, int y)
    {
        Click({prompt.GetRect().left + x, prompt.GetRect().top + y});
    }
    // The top screen as the kind, or null.
    template <class Kind>
    Kind* Top()
    {
        return dynamic_cast<Kind*>(app->mScreenStack->GetTop());
    }

    AnswerLog* target = nullptr;
};
