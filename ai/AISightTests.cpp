/*
 * Answers sight and shot questions by turning a character's point into an eye point and tracing
 * from there, and reads officer records from the director. Callers reach the tests through
 * Current, which gives the installed object or, with none installed, the default one. The default
 * keeps no state of its own, so one shared instance serves all callers.
 */
#include "ai/AISightTests.h"

#include "ai/AI_Entity.h"
#include "ai/navigation/AIDirection.h"

namespace {

AISightTests gDefaultTests;
AISightTests* gInstalled = nullptr;

}  // namespace

bool AISightTests::CanSeePoint(const AIPoint& from, int16_t fromCell, GameEntity* viewer, int crouched,
                               const AIPoint& to, int doorMode, int entityMode, int extraMask, int noIgnore,
                               uint8_t* hitCharacter)
{
    AIPoint eye;
    AI_Entity::BuildTargetPoint(from, fromCell, crouched, &eye);
    return AI_Entity::TraceThroughDoors(eye, viewer, to, nullptr, doorMode, entityMode, extraMask, noIgnore,
                                        hitCharacter);
}

bool AISightTests::TestShot(const AIPoint& from, int16_t fromCell, GameEntity* viewer, int crouched,
                            const AIPoint& to, int8_t* lean, int doorMode, int entityMode, int extraMask,
                            int noIgnore, uint8_t* hitCharacter)
{
    *lean = 0;
    auto clearFrom = [&](const AIPoint& at, int16_t cell) {
        AIPoint eye;
        AI_Entity::BuildTargetPoint(at, cell, crouched, &eye);
        return AI_Entity::TraceThroughDoors(eye, viewer, to, nullptr, doorMode, entityMode, extraMask, noIgnore,
                                            hitCharacter);
    };
    if (clearFrom(from, fromCell))
        return true;
    AIDirection side;
    side.FromPoints(from, to, nullptr, nullptr);
    side.Subtract(2);
    // The side starts two direction steps below the line to the target, and Add(4) takes it to two
    // steps above, on the other side. -1 is tried first, so it is the answer when both sides are
    // clear.
    for (int8_t result : {int8_t(-1), int8_t(1)}) {
        AIPoint leaned = from;
        leaned.MoveLevel(side, AIUnits::kAIDist12);
        // The step aside may leave fromCell, so -1 has the cell looked up again.
        if (clearFrom(leaned, -1)) {
            *lean = result;
            return true;
        }
        side.Add(4);
    }
    return false;
}

bool AISightTests::CharacterCanSeePoint(const AIPoint& from, int16_t fromCell, GameEntity* viewer, int crouched,
                                        const AIPoint& to, int16_t toCell, int, GameEntity* target, int entityMode,
                                        int noIgnore, int8_t* lean, uint8_t* hitCharacter)
{
    AIPoint seen;
    return AICharacter::CanSeeBodyLeaning(from, fromCell, viewer, crouched, to, toCell, target, 0, lean, &seen,
                                          entityMode, noIgnore, hitCharacter);
}

bool AISightTests::GetOfficer(int index, Officer* out) const
{
    // The bound is the fixed number of records, not the number of officers in play: an unused
    // record also returns true, and callers must read mBound. On false, out is untouched.
    if (!gAIEntity || index < 0 || index >= kOfficerRecords)
        return false;
    const AIOfficer& record = gAIEntity->mOfficers[index];
    out->mBound = record.mActive && record.mChar ? 1 : 0;
    out->mAlive = record.IsAlive() ? 1 : 0;
    out->mPosition = record.mPosition;
    return true;
}

AISightTests& AISightTests::Current() { return gInstalled ? *gInstalled : gDefaultTests; }

AISightTests* AISightTests::Install(AISightTests* tests)
{
    AISightTests* previous = gInstalled;
    // Passing the returned pointer back restores the earlier tests. The pointer is stored as it
    // is, so the object must live as long as it is installed.
    gInstalled = tests;
    return previous;
}
