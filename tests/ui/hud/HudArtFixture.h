#pragma once

#include <cstdint>
#include <vector>

#include "engine/GEngine.h"
#include "engine/Sprite.h"
#include "ui/PromptFixture.h"

// The application on the fake 800 x 600 display, with HUD sprites painted by the test: each
// frame of a strip in its own colour, so the screen shows which frame was drawn where.
class HudArtTest : public PromptTest {
protected:
    static constexpr uint32_t kBlack = 0;

    // Frame i of a test strip: a green level that no other frame has (Windows order 0xBBGGRR,
    // exact in the display's 16-bit format).
    static uint32_t FrameColour(int frame) { return static_cast<uint32_t>((frame + 1) * 12) << 8; }

    // A sprite of `frames` frames side by side, each filled with its colour (or all with `colour`
    // when one is given).
    ResourceHandle PaintStrip(const char* name, int frameWidth, int height, int frames, int64_t colour = -1)
    {
        ResourceHandle sprite = app->CreateSprite(name, frameWidth * frames, height);
        for (int i = 0; i < frames; ++i) {
            const WindowRect frame{i * frameWidth, 0, (i + 1) * frameWidth, height};
            app->FillSprite(sprite, colour >= 0 ? static_cast<uint32_t>(colour) : FrameColour(i), &frame, 1.0f);
        }
        return sprite;
    }
    void ClearScreen() { Screen()->FillRect(kBlack, nullptr, 1.0f); }
    uint32_t At(int x, int y) { return Screen()->GetPixel(x, y); }
    // The points of the row from x0 to x1 (exclusive) whose pixel is the colour.
    int CountInRow(int y, int x0, int x1, uint32_t colour)
    {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            n += At(x, y) == colour;
        return n;
    }
};
