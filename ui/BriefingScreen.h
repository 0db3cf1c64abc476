#pragma once

#include <cstdint>

#include "objects/SoundProperty.h"
#include "ui/PromptScreen.h"

// The mission-status sheet: the current mission's objectives with their states, the outcomes
// no objective lists, and the elapsed game time. Two variants, both modal:
// - the mission-end variant (a result) plays the result line when opened and offers Continue
//   (the mission goes on) and Debrief (the player's line, then the end of the mission);
// - the status variant, opened from the game, has no buttons and closes with its key, Escape or
//   Space; it hides the mouse cursor while open.
class BriefingScreen : public PromptScreen {
public:
    enum { kContinueCode = 4000, kDebriefCode = 4001 };
    enum { kResult_None = 0, kResult_Success = 1, kResult_Failure = 2 };
    static constexpr const char* kBackground = "briefing_background";
    static constexpr const char* kCloseCommand = "btn +mstatusprompt";
    // The close time once the sheet has closed.
    static constexpr int32_t kClosed = -1;

    static constexpr WindowPoint kObjectivesHeading{14, 45};
    static constexpr WindowPoint kStatusHeading{320, 45};
    static constexpr WindowPoint kLabels{14, 60};
    static constexpr WindowPoint kStates{320, 60};
    static constexpr WindowPoint kElapsedTime{385, 340};
    static constexpr WindowPoint kCancelHint{14, 340};

    static constexpr const char* kHeadingFont = "Arial_15pt_WHITE_Vest";
    static constexpr const char* kLabelFont = "Hel_11pt_Tan_inventory#";
    static constexpr const char* kDoneFont = "Hel_11pt_GREEN_Briefing";
    static constexpr const char* kFailedFont = "Hel_11pt_RED_Briefing";
    static constexpr const char* kOtherFont = "Hel_11pt_blue";

    // The mission-end variant for the result (1 success, 2 failure).
    explicit BriefingScreen(int result);
    // The status variant: its close key is the one bound to "btn +mstatusprompt".
    BriefingScreen();
    // The status variant shows the mouse cursor again.
    ~BriefingScreen() override;

    // The mission-end variant plays "TRIGGER" "COMPLETE" "SUCCESS_2" or "FAILURE_2" by its result.
    int OnOpened() override;
    // Only while idle: Continue stops the line and closes; Debrief stops it, plays the player's
    // "COMPLETE" or "INCOMPLETE" line and closes once that has played.
    int HandleMessage(int code, void* data, int size) override;
    // The close key, Escape and Space: while the debriefing line plays the next update closes;
    // otherwise the line stops and the sheet closes. Other keys are not taken.
    int OnKeyDown(int key, int keyData) override;
    // When the debriefing line has played: closes and ends the mission (application event 1).
    void Update() override;
    void Draw() override { DrawStatus(); }
    void DrawStatus();

    int GetCloseKey() const { return mCloseKey; }
    int GetResult() const { return mResult; }
    int IsMissionEnd() const { return mMissionEnd; }
    int32_t GetCloseTime() const { return mCloseTime; }
    const SoundProperty& GetSound() const { return mSound; }

private:
    // Plays the first sound of the dialog entry; answers its length in milliseconds.
    uint32_t PlayLine(const char* noun, const char* verb, const char* dialogCase);
    void DrawObjectives(WindowPoint& labels, WindowPoint& states) const;
    void DrawUnlisted(WindowPoint labels) const;
    void DrawElapsedTime() const;
    void DrawCancelHint() const;

    int32_t mCloseKey = 0;
    int32_t mResult = kResult_None;
    int32_t mMissionEnd = 0;
    SoundProperty mSound;
    int32_t mCloseTime = 0;
};
