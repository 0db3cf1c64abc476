#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Resource.h"
#include "ui/PromptScreen.h"

class UIObject;

// The credits: the lines of "credits.dat" scrolling up through the credits rectangle over the
// background, with music and the slides "credits0", "credits1", ... in turn. A key, a click or
// the end of the text answers the target once and closes the screen. A prompt whose picture is
// the background.
class CreditsScreen : public PromptScreen {
public:
    static constexpr const char* kFileName = "credits.dat";
    static constexpr const char* kBackgroundName = "credits_background";
    static constexpr const char* kHeadingFont = "Baz_20pt_Lt_BLUE_Estab";
    static constexpr const char* kLineFont = "Baz_15pt_GOLD_LButtons";
    static constexpr int kMaxLine = 3000;
    static constexpr int kPixelsPerSecond = 30;
    static constexpr double kSlideSeconds = 3.5;
    static constexpr WindowRect kTextRect{50, 0, 600, 570};
    static constexpr WindowPoint kSlidePosition{439, 321};
    static constexpr int kSoundGroup_Music = 1;

    // Reads the lines (the single line "credits.dat not found" without the file) and the slides
    // present, hides the cursor window twice and starts the clock. A target deleted meanwhile
    // gets no answer.
    CreditsScreen(const UIObject* target, int answerCode);
    // Stops the music, shows the cursor window twice again and takes the slides' names out of
    // the sprites' index (the slides go with them).
    ~CreditsScreen() override;

    // Closes and posts the answer code to the target, the first time only.
    int HandleMessage(int code, void* data, int size) override;
    int OnKeyDown(int key, int keyData) override;
    int OnLButtonDown(WindowPoint point) override;
    // Starts the music on the first update; sets the scroll position and the slide by the time.
    void Update() override;
    void Draw() override;

    const std::vector<std::string>& GetLines() const { return mLines; }
    int GetSlideCount() const { return static_cast<int>(mSlides.size()); }
    int GetSlideIndex() const { return mSlideIndex; }
    int GetScroll() const { return mScroll; }

private:
    void ReadLines();
    void DrawLines(ResourceHandle screen);
    // Repaints the band of the screen from the backdrop, so the text passes under the edges.
    void RepaintBand(ResourceHandle screen, int top, int bottom);

    std::vector<std::string> mLines;
    PromptTarget mTarget;
    int32_t mAnswerCode;
    int32_t mScroll = 0;
    int32_t mDone = 0;
    std::vector<ResourceHandle> mSlides;
    int32_t mSlideIndex = -1;
    uint32_t mStartTime = 0;
    ResourceHandle mMusic = 0;
};
