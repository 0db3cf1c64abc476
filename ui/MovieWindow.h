#pragma once

#include <cstdint>

#include "engine/Resource.h"
#include "ui/PromptScreen.h"

class UIObject;

// A full-screen modal screen that plays one movie into the screen sprite and reports to its
// target: the end code when the movie ends, the skip code when Escape or Space cut it short.
// It closes itself (application event 6) before it reports, and only once. A prompt without
// buttons, picture or fill: it freezes no backdrop.
class MovieWindow : public PromptScreen {
public:
    static constexpr int kKey_Escape = 27;
    static constexpr int kKey_Space = 32;

    // Loads the movie and hides the cursor window twice; the destructor shows it twice again and
    // unloads the movie. A target deleted meanwhile gets no code.
    MovieWindow(const char* movieFile, const UIObject* target, int endCode, int skipCode);
    ~MovieWindow() override;

    // Stops the movie, closes and posts the code to the target.
    int HandleMessage(int code, void* data, int size) override;
    int OnKeyDown(int key, int keyData) override;
    // Starts the movie, which posts the end code to this window when it ends.
    void Show() override;
    void Hide() override;
    // The engine's per-frame movie update: the current frame and the end.
    void Draw() override;

    ResourceHandle GetMovie() const { return mMovie; }

private:
    void StopMovie();

    PromptTarget mTarget;
    int32_t mEndCode;
    int32_t mSkipCode;
    ResourceHandle mMovie = 0;
};
