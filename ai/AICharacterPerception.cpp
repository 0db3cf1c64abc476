// What an AI character sees and shoots from where it stands, and what its perception record
// tells its behaviours.

#include "ai/AICharacter.h"

#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AIDirection.h"
#include "ai/navigation/CubeCell.h"
#include "characters/Char.h"
#include "entities/CellEntity.h"

namespace {

// Records 0 to 7 are the players' officers.
constexpr int kPlayerOfficers = 8;
// Records 8 to 11, both ends included, are the officers whose cells IsAlerted tries after the
// player's own.
constexpr int kFirstTeamOfficer = 8;
constexpr int kLastTeamOfficer = 11;
// In these two start modes a loud sound alone does not alert the character; IsAlerted still lets
// engagement or a near officer do it.
constexpr uint8_t kStartsHiding = 1;
constexpr uint8_t kStartsAsleep = 5;

// The room of the navigation cell has light level 1.
bool RoomIsDark(int16_t cellIndex)
{
    // Only the cell's first room is asked. With no AI entity, no cell or no room the answer is
    // false, so CheckSight treats the place as lit.
    const CubeCell* c = gAIEntity ? gAIEntity->mMap.GetCell(cellIndex) : nullptr;
    return c && c->mRoomCount > 0 && c->mRooms[0]->mLightLevel.Get() == 1;
}

// The eye position at the record's lean side toward `toward`, and its cell.
void LeanedEye(const AICharacter& c, const AIPoint& toward, AIPoint* at, int16_t* cell)
{
    *at = c.mPosition;
    *cell = c.mCell;
    // Without a lean to either side, the eye stays at the record's own position and cell.
    const int side = c.mMovement.mLeanSide;
    if (side != AIMovement::kLean_Left && side != AIMovement::kLean_Right)
        return;
    *at = AILeanedPoint(c.mPosition, toward, side == AIMovement::kLean_Left ? -2 : 2);
    *cell = gAIEntity ? gAIEntity->mMap.CellOfPoint(*at) : int16_t(-1);
}

}  // namespace

// Takes the direction from `from` to `toward`, turns it by `steps` and moves `from` that way by
// kAIDist12. Callers here pass -2 for the left side and 2 for the right.
AIPoint AILeanedPoint(const AIPoint& from, const AIPoint& toward, int steps)
{
    AIDirection side;
    side.FromPoints(from, toward, nullptr, nullptr);
    side.Add(steps);
    AIPoint p = from;
    p.MoveLevel(side, AIUnits::kAIDist12);
    return p;
}

// Tries the unleaned position first, then left, then right, and stops at the first that sees the
// target. `lean` therefore reports a side (-1 or 1) only when standing straight is not enough, and
// stays 0 when all three fail.
bool AICharacter::CanSeeBodyLeaning(const AIPoint& from, int16_t fromCell, GameEntity* viewer, int viewerCrouched,
                                    const AIPoint& target, int16_t targetCell, GameEntity* targetEntity,
                                    int targetCrouched, int8_t* lean, AIPoint* seen, int entityMode, int noIgnore,
                                    uint8_t* hitCharacter)
{
    *lean = 0;
    auto seesFrom = [&](const AIPoint& at, int16_t cell) {
        return AI_Entity::CanSeeCharacterFrom(at, cell, viewer, viewerCrouched, target, targetCell, targetEntity,
                                              targetCrouched, seen, entityMode, noIgnore, hitCharacter);
    };
    if (seesFrom(from, fromCell))
        return true;
    // A leaned point can lie in another cell than fromCell, so -1 is passed in place of that cell.
    if (seesFrom(AILeanedPoint(from, target, -2), -1)) {
        *lean = -1;
        return true;
    }
    if (seesFrom(AILeanedPoint(from, target, 2), -1)) {
        *lean = 1;
        return true;
    }
    return false;
}

bool AICharacter::CanSeeCharacter(AICharacter& other, AIPoint* seen, int entityMode, int noIgnore)
{
    int8_t lean = 0;
    uint8_t hit = 0;
    const bool visible = CanSeeBodyLeaning(mPosition, mCell, mChar, Crouched(), other.mPosition, other.mCell,
                                           other.mChar, other.Crouched(), &lean, seen, entityMode, noIgnore, &hit);
    // The lean is stored only on success, so a failed look keeps the earlier side.
    // CanSeeCharacterLeaning and CanSeeTarget later build their eye from what is stored here.
    if (visible)
        mMovement.SetLeanSide(lean);
    return visible;
}

// Works like CanSeeCharacter, but with a shot at a point: TestShot picks the lean, and it is kept
// only if the line is clear.
bool AICharacter::TestLineOfFire(const AIPoint& target, int doorMode, int entityMode, int extraMask, int noIgnore)
{
    int8_t lean = 0;
    uint8_t hit = 0;
    const bool clear = AI_Entity::TestShot(mPosition, mCell, mChar, Crouched(), target, &lean, doorMode, entityMode,
                                           extraMask, noIgnore, &hit);
    if (clear)
        mMovement.SetLeanSide(lean);
    return clear;
}

// Makes a single trace from the side the record already leans to. Unlike CanSeeCharacter it tries
// no other side and leaves the lean as it is.
bool AICharacter::CanSeeCharacterLeaning(AICharacter& other, AIPoint* seen, int entityMode, int noIgnore)
{
    AIPoint at;
    int16_t cell = -1;
    LeanedEye(*this, other.mPosition, &at, &cell);
    uint8_t hit = 0;
    return AI_Entity::CanSeeCharacterFrom(at, cell, mChar, Crouched(), other.mPosition, other.mCell, other.mChar,
                                          other.Crouched(), seen, entityMode, noIgnore, &hit);
}

bool AICharacter::CanSeeTarget(const AIPoint& target, int doorMode, int entityMode, int extraMask, int noIgnore)
{
    AIPoint at;
    int16_t cell = -1;
    LeanedEye(*this, target, &at, &cell);
    AIPoint eye;
    // The eye is built from the leaned point and the crouch state, so the trace starts where the
    // character would look from in its present stance.
    AI_Entity::BuildTargetPoint(at, cell, Crouched(), &eye);
    uint8_t hit = 0;
    return AI_Entity::TraceThroughDoors(eye, mChar, target, nullptr, doorMode, entityMode, extraMask, noIgnore, &hit);
}

// Rejects cheaply first, by cell, range, darkness and facing, and traces a line only for what is
// left.
bool AICharacter::CheckSight(AICharacter& other)
{
    // A character outside the cells cannot be seen, and this call also makes its record inactive.
    // The players' officers, records 0 to 7, are spared.
    if (other.mCell < 0) {
        if (!(other.IsOfficer() && other.mIndex < kPlayerOfficers))
            other.mActive = 0;
        return false;
    }
    // Squares are compared in 64 bits, which needs no root and keeps large ranges from overflowing
    // an int.
    const int64_t d2 = other.mPosition.MeasureLevelWeightedSq(mPosition);
    const int64_t range = gAIParams.mMaxViewRange;
    if (d2 > range * range)
        return false;
    // Darkness and facing count only beyond twice mCharacterProximity. If that were 300, a
    // character 500 away behind this one's back (250000 against 360000) would go straight to the
    // trace.
    const int64_t near = 2 * int64_t(gAIParams.mCharacterProximity);
    if (d2 > near * near && mChar) {
        AIDirection toward;
        toward.FromPoints(mPosition, other.mPosition, nullptr, nullptr);
        AIDirection facing;
        facing.FromAngle(mChar->mAimHeading.Get());
        // Darkness hides `other` only if it is neither busy nor carrying a light. This character's
        // own light cancels that only when it points at `other` or at an adjacent direction.
        if (RoomIsDark(other.mCell) && !other.IsBusy() && !other.HasLightOn() &&
            !(HasLightOn() && toward.IsSameOrAdjacent(facing)))
            return false;
        // Whatever lies straight behind, or in a direction next to it, goes unseen at this
        // distance.
        if (toward.IsSameOrAdjacent(AIDirection::OppositeOf(facing)))
            return false;
        // An officer who already knows this character is seen without a trace. It comes after the
        // darkness and facing tests, so it cannot override them.
        if (other.IsOfficer() && !IsOfficer() && other.mPerception.Knows(this, true))
            return true;
    }
    AIPoint seen;
    return CanSeeCharacterLeaning(other, &seen, 0, 1);
}

AICharacter* AICharacter::FindNearestEnemy()
{
    if (IsPoliceSide())
        return mPerception.FindVisible(*this, mPosition, kClass_Suspect);
    // For those not on the police side an officer goes before any suspect; suspects are looked for
    // only if no officer is found.
    if (AICharacter* officer = mPerception.FindVisible(*this, mPosition, kClass_Officer))
        return officer;
    return mPerception.FindVisible(*this, mPosition, kClass_Suspect);
}

int32_t AICharacter::GetEnemyCount(bool seenNowOnly)
{
    const int32_t suspects = mPerception.CountOfClass(kClass_Suspect, seenNowOnly);
    return IsPoliceSide() ? suspects : suspects + mPerception.CountOfClass(kClass_Officer, seenNowOnly);
}

// Being alerted is latched: once mAlerted is set, later calls return true without testing
// anything.
bool AICharacter::IsAlerted()
{
    if (mAlerted)
        return true;
    if (!gAIEntity)
        return false;
    const AI_Entity& ai = *gAIEntity;
    const uint8_t startMode = mChar ? mChar->mStartMode.Get() : 0;
    // Sound kinds are compared by order, so each kind from mShootSuppressedAmmo upwards counts
    // here.
    bool alerted = mEngaged != 0 ||
                   (mSoundKind >= gAIParams.mShootSuppressedAmmo && startMode != kStartsHiding && startMode != kStartsAsleep);
    // With record 0 unbound the player's officer has no point and no cell, and links nowhere.
    const AIOfficer& player = ai.mOfficers[0];
    const int16_t playerCell = ai.FirstOfficerCell();
    const AIPoint playerPoint = player.mActive ? player.mPosition : AIPoint{};
    const int64_t half = gAIParams.mMaxViewRange / 2;
    // Near means less than half the view range. With mMaxViewRange at 4000, the squared distance
    // must be below 4000000.
    auto nearPlayer = [&] {
        return playerPoint.IsValid() && mPosition.IsValid() && AILevelWeightedDistanceSq(mPosition, playerPoint) < half * half;
    };
    uint8_t same = 0;
    // A link between the cells is required first; then sharing the cell or being near is enough.
    if (!alerted && playerCell >= 0 && ai.mMap.AreCellsLinked(mCell, playerCell, &same))
        alerted = mCell == playerCell || nearPlayer();
    for (int i = kFirstTeamOfficer; !alerted && i <= kLastTeamOfficer; ++i) {
        const AIOfficer& officer = ai.mOfficers[i];
        // An officer in the player's cell would only repeat the test above, so he is skipped.
        if (!officer.IsAlive() || officer.mCell == playerCell || !ai.mMap.AreCellsLinked(mCell, officer.mCell, &same))
            continue;
        alerted = mCell == officer.mCell || nearPlayer();
    }
    if (alerted)
        mAlerted = 1;
    return alerted;
}
