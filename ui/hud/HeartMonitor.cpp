/*
 * Shows the player's health as a moving trace and plays out the death sequence in pictures and
 * sound. SetHealth chooses the trace and starts the sequence; Draw then carries it forward, at
 * most one step a call, whenever the game time passes mNextStepTime. The red line steps raise
 * mDeathStage until it passes the last red line, after which the same timer drives the flat line's
 * tone. Each step leaves in mStepInterval the wait before the next.
 */
#include "ui/hud/HeartMonitor.h"

#include <algorithm>
#include <cstdio>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "game/GameApp.h"
#include "objects/SoundProperty.h"

namespace {

constexpr int kLevels = 10;
constexpr float kFullVolume = 100.0f;
// The red line stands this far above the trace, the flat line this far below the red line.
constexpr int kRedLineRise = 19;
constexpr int kFlatLineDrop = 41;
constexpr int kNameSize = 32;

GEngine* Engine() { return EngineGlobals::mApplication; }

bool IsTutorialMap() { return gGameApp && gGameApp->GetMapFlagBit0(); }

ResourceHandle FindSoundData(const char* name)
{
    GEngine* engine = Engine();
    return engine ? engine->LoadSoundRes(name, 0) : 0;
}

} // namespace

HeartMonitor::HeartMonitor(const char* sprite, int offsetX, int offsetY, int anchor, int frameCount,
                           float frameTime)
    : HudSpriteStrip(sprite, offsetX, offsetY, anchor, frameCount, frameTime),
      mHeartbeatData(FindSoundData(kHeartbeat)), mFlatLineData(FindSoundData(kFlatLine))
{
}

HeartMonitor::~HeartMonitor()
{
    if (mFlatLineSound)
        StopSound(mFlatLineSound);
}

// Health 57 gives level 5, so "UI_EKG_60" at 0.6 seconds a frame; health 255 is held at level 9,
// "UI_EKG_100" at 1 second.
void HeartMonitor::SetHealth(int health)
{
    int level = 0;
    if (health <= kDeathHealth) {
        // Starts from stage 0 alone, so further calls at low health do not restart the sequence.
        if (mDeathStage == 0)
            mDeathStage = 1;
    } else {
        level = std::min(health / 10, kLevels - 1);
    }
    char name[kNameSize];
    std::snprintf(name, sizeof name, "UI_EKG_%d", 10 * (level + 1));
    SetSprite(name);
    SetFrameTime(static_cast<float>(level + 1) / 10.0f);
}

void HeartMonitor::Draw()
{
    // Set again before each draw, because the base strip may step the frame once it has drawn.
    if (mDeathStage != 0)
        mFrame = 1;
    HudSpriteStrip::Draw();
    if (mVisible && mDeathStage > 0 && !IsTutorialMap() && GameApp::mGameTime > mNextStepTime)
        Step();
    GEngine* engine = Engine();
    if (mRedLine && engine && engine->mScreenSprite) {
        const WindowPoint at{mRedLineX, mRedLineY};
        engine->BlitSprite(engine->mScreenSprite, mRedLine, &at, nullptr);
    }
    if (mDeathStage > kLastRedLine)
        DrawFlatLine();
}

void HeartMonitor::Step()
{
    if (mDeathStage <= kLastRedLine)
        StepRedLine();
    else
        StepFlatLine();
    // Added after the step, so an interval the step has just set already counts for the next wait.
    mNextStepTime = GameApp::mGameTime + mStepInterval;
}

void HeartMonitor::StepRedLine()
{
    char name[kNameSize];
    std::snprintf(name, sizeof name, "UI_REDLINE0%d", mDeathStage);
    GEngine* engine = Engine();
    WindowPoint size{};
    mRedLine = LoadHudSprite(name);
    if (mRedLine)
        engine->GetSpriteSize(mRedLine, &size);
    mRedLineWidth = size.x;
    mRedLineHeight = size.y;
    // The sprite's last column falls on mX: a width of 40 starts it at mX - 39.
    mRedLineX = mX - (mRedLineWidth - 1);
    mRedLineY = mY - kRedLineRise;
    mFlatLineRightX = mRedLineX;
    mFlatLineRightY = mRedLineY + kFlatLineDrop;
    mFlatLineLeft = mFlatLineRightX - 1;
    if (mDeathStage == 1)
        PlaySoundFile(kHeartbeat, mHeartbeatData, nullptr, 0.0f, 0.0f, 0, kFullVolume, 1);
    ++mDeathStage;
}

void HeartMonitor::StepFlatLine()
{
    // The first call starts the tone at full volume and waits 4 seconds; a start that gave 0 is
    // tried again at the next step.
    if (!mFlatLineSound) {
        mFlatLineSound = PlaySoundFile(kFlatLine, mFlatLineData, nullptr, 0.0f, 0.0f, 1, kFullVolume, 1);
        mStepInterval = kFadeDelay;
        return;
    }
    mFlatLineVolume -= kFadeStep;
    if (mFlatLineVolume <= 0) {
        mFlatLineVolume = 0;
        StopSound(mFlatLineSound);
        mFlatLineSound = 0;
        // With the handle back at 0 another step would start the tone anew, so the next one is put
        // out of reach.
        mStepInterval = kNoMoreSteps;
        return;
    }
    SetSoundVolume(mFlatLineSound, mFlatLineVolume);
    mStepInterval = kFadeInterval;
}

void HeartMonitor::DrawFlatLine()
{
    GEngine* engine = Engine();
    if (engine && engine->mScreenSprite) {
        const WindowRect line{mFlatLineLeft, mFlatLineRightY, mFlatLineRightX, mFlatLineRightY + 1};
        engine->FillSprite(engine->mScreenSprite, kFlatLineColour, &line, 1.0f);
    }
    // Growth goes by draws, not game time: 35 further left each time, stopping at the screen's
    // left edge.
    if (mFlatLineLeft > 0)
        mFlatLineLeft = std::max(0, mFlatLineLeft - kFlatLineGrowth);
}
