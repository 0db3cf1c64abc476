#pragma once

#include <functional>
#include <vector>

#include "ai/AISightTests.h"

// The AI characters' sight and shot tests and the officer records as a test scripts them, in
// force while it lives. Every test asked is recorded with its two points.
class ScriptedSight : public AISightTests {
public:
    struct Asked {
        AIPoint from;
        AIPoint to;
        int crouched;
    };
    // The answer of a shot or sight test: clear, the lean and the partial (hit-character) byte.
    struct Answer {
        bool clear = true;
        int8_t lean = 0;
        uint8_t partial = 0;
    };

    ScriptedSight() : mPrevious(Install(this)) {}
    ~ScriptedSight() override { Install(mPrevious); }
    ScriptedSight(const ScriptedSight&) = delete;
    ScriptedSight& operator=(const ScriptedSight&) = delete;

    bool CanSeePoint(const AIPoint& from, int16_t, GameEntity*, int crouched, const AIPoint& to, int, int, int, int,
                     uint8_t*) override
    {
        asked.push_back({from, to, crouched});
        return see(from, to);
    }
    bool TestShot(const AIPoint& from, int16_t, GameEntity*, int crouched, const AIPoint& to, int8_t* lean, int, int,
                  int, int, uint8_t* partial) override
    {
        asked.push_back({from, to, crouched});
        const Answer a = shot(from, to);
        *lean = a.lean;
        *partial = a.partial;
        return a.clear;
    }
    bool CharacterCanSeePoint(const AIPoint& from, int16_t, GameEntity*, int crouched, const AIPoint& to, int16_t,
                              int, GameEntity*, int, int, int8_t* lean, uint8_t* partial) override
    {
        ++characterTests;
        asked.push_back({from, to, crouched});
        const Answer a = shot(from, to);
        *lean = a.lean;
        *partial = a.partial;
        return a.clear;
    }
    bool GetOfficer(int index, Officer* out) const override
    {
        if (index < 0 || index >= int(officers.size()))
            return false;
        *out = officers[size_t(index)];
        return true;
    }

    std::function<bool(const AIPoint&, const AIPoint&)> see = [](const AIPoint&, const AIPoint&) { return true; };
    std::function<Answer(const AIPoint&, const AIPoint&)> shot = [](const AIPoint&, const AIPoint&) { return Answer{}; };
    std::vector<Officer> officers;
    std::vector<Asked> asked;
    int characterTests = 0;

private:
    AISightTests* mPrevious;
};
