#pragma once

#include <cstdint>

#include "ai/navigation/AIPoint.h"

class GameEntity;

// What the navigation's position searches and the AI characters ask: the sight and shot tests
// between two AI points and the director's officer records. The default answers with the
// perception's tests (eye heights, doors, leaning) and the director's records (none without a
// director); a test may put its own answers in force.
class AISightTests {
public:
    static constexpr int kOfficerRecords = 12;

    // One officer record as the navigation reads it.
    struct Officer {
        // The record is bound to a map character.
        uint8_t mBound = 0;
        // Its character stands, crouches or complies (life state 0 or 1).
        uint8_t mAlive = 0;
        AIPoint mPosition;
    };

    virtual ~AISightTests() = default;

    // Straight sight from the viewer's eye at `from` (in cell fromCell, -1 to find it) to `to`.
    // `hitCharacter` is set to 1 when a character stopped the line.
    virtual bool CanSeePoint(const AIPoint& from, int16_t fromCell, GameEntity* viewer, int crouched,
                             const AIPoint& to, int doorMode, int entityMode, int extraMask,
                             int noIgnore, uint8_t* hitCharacter);
    // The same, leaning out to either side when the straight line is blocked: `lean` -1 or +1 for
    // the side that made the line, 0 for none.
    virtual bool TestShot(const AIPoint& from, int16_t fromCell, GameEntity* viewer, int crouched,
                          const AIPoint& to, int8_t* lean, int doorMode, int entityMode,
                          int extraMask, int noIgnore, uint8_t* hitCharacter);
    // A character's sight from a point to a point of a cell, leaning when needed (mode not 0).
    virtual bool CharacterCanSeePoint(const AIPoint& from, int16_t fromCell, GameEntity* viewer,
                                      int crouched, const AIPoint& to, int16_t toCell, int mode,
                                      GameEntity* target, int entityMode, int noIgnore, int8_t* lean,
                                      uint8_t* hitCharacter);
    // Officer record `index` (0 to kOfficerRecords - 1); false when the director has no such record.
    virtual bool GetOfficer(int index, Officer* out) const;

    // The answers in force; never null.
    static AISightTests& Current();
    // Puts `tests` in force (null: the default) and returns the ones it replaces (null for the
    // default). The caller keeps ownership.
    static AISightTests* Install(AISightTests* tests);
};
