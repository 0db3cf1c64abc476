#pragma once

#include "ui/PromptScreen.h"

// The menu of a running mission: resume, abort (or quit the metro map), restart, quit, options.
// Abort, restart and quit ask for a yes first (abort not once the objectives are met); a yes
// closes the prompt and posts the choice to the target (the game application: 1 ends the
// mission, 2 quits, 3 restarts). Any other answer, a no or the return from the options, closes
// it with nothing posted. Modal.
class QuitPrompt : public PromptScreen {
public:
    enum {
        kResumeCode = 1000,
        kRestartCode = 1001,
        kAbortCode = 1002,
        kQuitCode = 1003,
        kOptionsCode = 1004,
    };
    enum { kChoice_None = 0, kChoice_Abort = 1, kChoice_Quit = 2, kChoice_Restart = 3 };
    static constexpr const char* kBackground = "Quit_Background";
    // The career's statistic that is 1 when every objective of the mission allows success.
    static constexpr int kQuerySuccess = 21;

    // The first button is "quit_metro_button" when bit 0 of the map flag word is set.
    explicit QuitPrompt(const UIObject* target);

    int HandleMessage(int code, void* data, int size) override;
    // Enter, Space and Escape resume.
    int OnKeyDown(int key, int keyData) override;

    int GetChoice() const { return mChoice; }

private:
    void Confirm(int choice, const char* textKey);

    PromptTarget mTarget;
    int32_t mChoice = kChoice_None;
};
