#pragma once

#include <cstdint>

#include "engine/String.h"
#include "platform/WindowMessages.h"
#include "ui/hud/HudElement.h"

class Font;
class HUD;

// A timed caption near the bottom of the screen for a tutorial message of the player: a half-dark
// box as high as the text's lines and two more, ending at the given bottom, with the text centred
// in it, kept for "TutorialTextDuration" seconds (read once a run).
class TutorialText : public HudElement {
public:
    static constexpr float kDefaultDuration = 8.0f;
    static constexpr uint32_t kBoxColour = 0x4A4A4A;
    // Pixels added to the font's height for each line of the box.
    static constexpr int kLineGap = 5;

    TutorialText(HUD* hud, const char* text, const WindowRect& box, const char* fontName);

    void OnWindowResize() override {}
    void Draw() override;
    void Update() override;

    // The game time has passed the expiry; the HUD then deletes it.
    int IsExpired() const { return mExpired; }
    const char* GetText() const { return mText.Text(); }
    const WindowRect& GetBox() const { return mBox; }
    const WindowRect& GetTextRect() const { return mTextRect; }
    float GetExpiry() const { return mExpiry; }

private:
    HUD* mHud = nullptr;
    String mText;
    Font* mFont = nullptr;
    WindowRect mBox{};
    WindowRect mTextRect{};
    float mExpiry = 0.0f;
    int32_t mExpired = 0;
};
