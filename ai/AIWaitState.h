#pragma once

#include <cstdint>

// One wait of an AI character (its movement, a door use, its speech): idle, running, waiting for
// a completion notice of its Char, stopped, or waiting until a time of the AI clock.
struct AIWaitState {
    enum : uint8_t {
        kState_Idle = 0,
        kState_Running = 1,
        kState_WaitingForNotice = 2,
        kState_Stopped = 3,
        kState_WaitingUntil = 4,
    };

    // State 0, all else 0.
    void Reset();
    // Running since now: notice id 0, until 0.
    void Start(float now);
    // Waiting for the notice of that id since now; until 0.
    void WaitForNotice(float now, uint32_t id);
    // Waiting until t; the other fields as they were.
    void WaitUntil(float t);
    // A timed wait whose end lies before now starts running again: true. Anything else: false.
    bool ResumeIfDue(float now);
    // False while waiting for a notice; a timed wait runs once due (ResumeIfDue); any other
    // state runs.
    bool IsRunning(float now);
    // Waiting for a notice longer than DelayedTime, plus 0.2 s while the director's alarm is
    // down (no director counts as down).
    bool IsOverdue(float now) const;

    uint8_t mState = kState_Idle;
    uint32_t mNoticeId = 0;
    float mUntil = 0.0f;
    float mSince = 0.0f;
};

// The speech gate of an AI character: state 4 speaks until `mUntil`, state 2 is held while a
// notice is awaited.
struct AISpeechTimer : AIWaitState {
    // Frequencies of MaySpeak: the tuning keys VeryRareSpeach to VeryOftenSpeach.
    enum : int {
        kFrequency_VeryRare = 0,
        kFrequency_Rare = 1,
        kFrequency_Average = 2,
        kFrequency_Often = 3,
        kFrequency_VeryOften = 4,
    };

    // Whether the character may start a line of its own now. False while held or speaking, at
    // most one granted check a second (a second check at the same instant passes), false for a
    // frequency outside 0..4; then true once the whole seconds since the last line reach the
    // frequency's value T, else with chance 1 in (T - those seconds), one draw of the generator.
    bool MaySpeak(float now, int frequency);
    // A free timer, or one whose timed wait is due, is held for the notice of that id (true); a
    // held one, or one still speaking, is left alone (false).
    bool HoldIfFree(float now, uint32_t noticeId);

    float mLastCheck = -999.0f;
    uint8_t mInterruptLine = 0;
};
