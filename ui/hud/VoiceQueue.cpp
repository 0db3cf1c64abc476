/*
 * Plays dialog lines one after another in the order they were queued. Enqueue only stores a line;
 * Update must be called regularly, since it alone starts the next one when the current one is
 * over. The queue holds plain pointers and frees none, so lines must stay alive while queued.
 */
#include "ui/hud/VoiceQueue.h"

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/DialogDataTable.h"

VoiceQueue::VoiceQueue() = default;

VoiceQueue::~VoiceQueue() = default;

int VoiceQueue::IsPlaying() const
{
    // Busy until both the sound and its computed length have ended, so a line without a playing
    // sound still holds its time.
    return mCurrent && (mPlayer.IsPlaying() || GameApp::mGameTime < mEndTime);
}

void VoiceQueue::Update()
{
    if (IsPlaying() || mQueue.GetCount() == 0)
        return;
    const auto* line = static_cast<const DialogLine*>(mQueue.GetAt(0));
    mQueue.RemoveAt(0);
    mCurrent = line;
    mPlayer.PlayLocal(line->soundData, nullptr, 0.0f, 0.0f, 0, kVolume, 1, kDialogGroup);
    mEndTime = GameApp::mGameTime + DialogLineLength(line);
}

void VoiceQueue::Stop()
{
    if (mPlayer.IsPlaying())
        mPlayer.Stop();
    // Ends the wait at once. Queued lines remain, and the next Update starts the first of them.
    mEndTime = GameApp::mGameTime;
}

int VoiceQueue::Enqueue(const DialogLine* line)
{
    if (!line || mQueue.GetCount() >= kMaxQueued)
        return 0;
    mQueue.Add(const_cast<DialogLine*>(line));
    return 1;
}

int VoiceQueue::EnqueueDialog(const char* noun, const char* verb, const char* dialogCase)
{
    return Enqueue(FindDialogLine(noun, verb, dialogCase));
}

const DialogLine* VoiceQueue::GetQueued(int index) const
{
    return index >= 0 && index < mQueue.GetCount() ? static_cast<const DialogLine*>(mQueue.GetAt(index))
                                                   : nullptr;
}

const DialogLine* FindDialogLine(const char* noun, const char* verb, const char* dialogCase)
{
    const DialogMessage* entry = GetDialogLine(noun, verb, dialogCase);
    return entry && !entry->lines.empty() ? entry->lines.front().get() : nullptr;
}

// A length of 0 leaves only the player's state to hold back the next line.
float DialogLineLength(const DialogLine* line)
{
    GEngine* engine = EngineGlobals::mApplication;
    return line && engine && line->soundData ? static_cast<float>(engine->GetSoundResLength(line->soundData)) : 0.0f;
}
