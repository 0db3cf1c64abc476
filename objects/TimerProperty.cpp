/*
 * Keeps an absolute expiry instead of a countdown: Start adds the duration to the global game
 * time, and FrameUpdate compares that sum with the clock, ignoring its elapsed argument. Firing
 * and Stop both return the timer to idle by zeroing the times and the flag. The network and
 * text-parsing overrides do nothing and answer 0.
 */
#include "objects/TimerProperty.h"

#include <cstdio>
#include <cstring>

#include "game/GameApp.h"

TimerProperty::TimerProperty(int mode, int reliable) { Register(mode, reliable); }

void TimerProperty::Start(float duration, const GameEntity* target, uint32_t message,
                          const char* text)
{
    mStartTime = GameApp::mGameTime;
    // Started at game time 10 with duration 2.5, the timer fires in the first FrameUpdate that
    // sees a time of 12.5 or more.
    mExpiryTime = mStartTime + duration;
    mRunning = true;
    mTarget.SetFromRecord(target);
    mEventName = text ? text : "";
    mMessage = message;
}

void TimerProperty::Stop()
{
    mStartTime = 0.0f;
    mExpiryTime = 0.0f;
    mRunning = false;
    mTarget = EntityHandle{};
    mMessage = 0;
}

int TimerProperty::Load(Stream* stream)
{
    uint32_t words[3] = {};
    for (uint32_t& w : words)
        LoadWord(stream, w, 4);
    std::memcpy(&mStartTime, &words[0], 4);
    std::memcpy(&mExpiryTime, &words[1], 4);
    mMessage = words[2];
    // The flag is not in the stream; it is rebuilt from the expiry, which Stop and firing set to
    // 0.
    mRunning = mExpiryTime != 0.0f;
    return mTarget.Load(stream);
}

int TimerProperty::Save(Stream* stream)
{
    uint32_t start = 0;
    uint32_t expiry = 0;
    std::memcpy(&start, &mStartTime, 4);
    std::memcpy(&expiry, &mExpiryTime, 4);
    SaveWord(stream, start, 4);
    SaveWord(stream, expiry, 4);
    SaveWord(stream, mMessage, 4);
    return mTarget.Save(stream);
}

int TimerProperty::NetWrite(uint8_t*) { return 0; }

int TimerProperty::NetRead(const uint8_t*, int) { return 0; }

void TimerProperty::FrameUpdate(float, int onServer)
{
    if (!mRunning || GameApp::mGameTime < mExpiryTime)
        return;
    mStartTime = 0.0f;
    mExpiryTime = 0.0f;
    mRunning = false;
    mFiredName = mEventName;
    const char* text = mFiredName.Text();
    // The length counts the terminator: "go" goes out as 3 bytes, an empty text as 1.
    mTarget.SendMessage(onServer, static_cast<int>(mMessage), const_cast<char*>(text),
                        static_cast<int>(std::strlen(text)) + 1);
}

int TimerProperty::FromString(const char*) { return 0; }

void TimerProperty::ToString(char* buffer, int size)
{
    if (mRunning)
        std::snprintf(buffer, static_cast<size_t>(size), "expires in %f sec",
                      double(mExpiryTime - GameApp::mGameTime));
    else
        std::snprintf(buffer, static_cast<size_t>(size), "idle");
}
