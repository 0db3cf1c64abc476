#pragma once

#include <cstdint>

#include "engine/Resource.h"
#include "ui/hud/HudElement.h"

// The EKG trace of the player's health: the lower the health, the faster the trace. At health
// 15 or less the death sequence starts and runs to its end whatever the health does later: five
// red lines a step apart with a heartbeat, then the flat line growing leftwards under a looped
// tone that fades out. The tutorial map (map flag bit 0) shows none of it.
class HeartMonitor : public HudSpriteStrip {
public:
    static constexpr int kDeathHealth = 15;
    static constexpr float kFirstStepInterval = 0.05f;
    static constexpr float kFadeDelay = 4.0f;
    static constexpr float kFadeInterval = 0.25f;
    static constexpr float kNoMoreSteps = 1e8f;
    static constexpr int kFadeStep = 3;
    static constexpr int kLastRedLine = 5;
    static constexpr int kFlatLineGrowth = 35;
    static constexpr uint32_t kFlatLineColour = 0xff;
    static constexpr const char* kHeartbeat = "HEARTBEAT";
    static constexpr const char* kFlatLine = "FLATLINE";

    // As HudSpriteStrip; the heartbeat and flat line sound data are found by name.
    HeartMonitor(const char* sprite, int offsetX, int offsetY, int anchor, int frameCount, float frameTime);
    // Stops the flat line tone when it plays.
    ~HeartMonitor() override;

    // The strip (held at frame 1 once dying); then, while visible and dying outside the tutorial
    // map, the death step when its time has come, the red line and the flat line.
    void Draw() override;
    // Health 0 to 255, given by the HUD in every frame in which it is below 100: picks the trace
    // "UI_EKG_<10 x (level + 1)>" with level = health / 10 (at most 9; 0 at 15 or less) and a
    // frame time of (level + 1) / 10 seconds; 15 or less starts the death sequence.
    virtual void SetHealth(int health);

    // 0 alive, 1 to 5 the red lines, 6 and above the flat line.
    int GetDeathStage() const { return mDeathStage; }
    int GetFlatLineVolume() const { return mFlatLineVolume; }
    int GetFlatLineLeft() const { return mFlatLineLeft; }
    ResourceHandle GetRedLineSprite() const { return mRedLine; }
    ResourceHandle GetFlatLineSound() const { return mFlatLineSound; }
    float GetNextStepTime() const { return mNextStepTime; }

private:
    void Step();
    void StepRedLine();
    void StepFlatLine();
    void DrawFlatLine();

    int32_t mDeathStage = 0;
    float mNextStepTime = 0.0f;
    float mStepInterval = kFirstStepInterval;
    ResourceHandle mRedLine = 0;
    int32_t mRedLineX = 0;
    int32_t mRedLineY = 0;
    int32_t mRedLineWidth = 0;
    int32_t mRedLineHeight = 0;
    int32_t mFlatLineRightX = 0;
    int32_t mFlatLineRightY = 0;
    int32_t mFlatLineLeft = 0;
    int32_t mFlatLineVolume = 100;
    ResourceHandle mHeartbeatData = 0;
    ResourceHandle mFlatLineData = 0;
    ResourceHandle mFlatLineSound = 0;
};
