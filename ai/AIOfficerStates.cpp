// The officer's command states: their names, the entry rule, the movement setters, the handler
// of every state.

#include <cmath>
#include <cstdio>

#include "ai/AIOfficer.h"
#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/TeamElement.h"
#include "characters/Char.h"
#include "characters/CharItem.h"
#include "entities/Door.h"
#include "objects/EntityHandle.h"

namespace {

// With point set, text is a printf format that must take exactly three ints; otherwise it is
// copied as plain text. Rows are indexed by state value, so their order must follow the state
// constants.
struct StateName {
    const char* text;
    bool point;
};

// By state; null: no name of its own.
constexpr StateName kStateNames[AIOfficer::kStateCount] = {
    {"None", false},
    {"Wait", false},
    {"Move To", false},
    {"Covering %d,%d,%d", true},
    {"Clear", false},
    {"In Position", false},
    {"Move/Cover %d,%d,%d", true},
    {"Opening Door", false},
    {"Moving To Open", false},
    {"Moving To Position", false},
    {"Moving To Cover", false},
    {"Use Flashbang at %d,%d,%d", true},
    {"Pie Room Stage 1", false},
    {"Move To Cover", false},
    {"Following", false},
    {"Pie Room Stage 2", false},
    {"Pie Room Stage 3", false},
    {"Bang Room at %d,%d,%d", true},
    {"Gas at %d,%d,%d", true},
    {"C2 at %d,%d,%d", true},
    {"Chemlite at %d,%d,%d", true},
    {"Ready To Blow", false},
    {"Handcuffing at %d,%d,%d", true},
    {"Picking at %d,%d,%d", true},
    {"Breach at %d,%d,%d", true},
    {"Optiwand at %d,%d,%d", true},
    {nullptr, false},
    {"Wait and Cover", false},
};

// Spots closer than this to home count as reached.
constexpr int32_t kInPositionRange = 24;
constexpr int kHomeListCapacity = 20;
// A stack point this near (12 world units) is reached already.
constexpr int32_t kNearUnits = 8;

// The position list of the moves home: the standing characters to keep clear of. One list,
// reused, so a think allocates nothing.
AIPositionList& HomeList()
{
    // Built on the first call and shared by all officers, so a caller has to reset mCount before
    // filling it and must not expect the contents to survive another officer's use.
    static AIPositionList list(kHomeListCapacity);
    return list;
}

// Floor of the square root for v of zero or more: 8 gives 2 and 9 gives 3.
int64_t Isqrt(int64_t v)
{
    // A double carries 53 significant bits, so the estimate for a large v can land beside the true
    // root; the two loops below move it down or up to the exact floor.
    int64_t r = int64_t(std::sqrt(double(v)));
    while (r * r > v)
        --r;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return r;
}

}  // namespace

// Entering one of these states through SetCommandState makes the officer's current position its
// home.
bool AIOfficer::IsRestState(uint8_t state)
{
    return state == kOfficerCmd_None || state == kOfficerCmd_Wait || state == kOfficerCmd_InPosition ||
           state == kOfficerCmd_WaitAndCover;
}

// A repeat of the same state and team returns early and leaves mHome as it was, so an officer
// already at rest does not have its home dragged along. Callers that want another home must assign
// it after this call, as the movement setters do.
void AIOfficer::SetCommandState(uint8_t state, int team)
{
    const int8_t newTeam = team == kKeepTeam ? mTeam : int8_t(team);
    if (state == mCommandState && newTeam == mTeam)
        return;
    mCommandState = state;
    mTeam = newTeam;
    if (IsRestState(state))
        mHome.AssignClear(mPosition);
}

// Leaves a null or zero-sized buffer untouched. A state past the table and the row without text
// both print as a number, for example Unknown 26.
void AIOfficer::GetCommandStateName(char* buffer, size_t size) const
{
    if (!buffer || size == 0)
        return;
    const StateName* name = mCommandState < kStateCount ? &kStateNames[mCommandState] : nullptr;
    if (!name || !name->text) {
        std::snprintf(buffer, size, "Unknown %d", int(mCommandState));
        return;
    }
    if (!name->point) {
        std::snprintf(buffer, size, "%s", name->text);
        return;
    }
    const AIPoint& p = mItemAction.mPoint;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(buffer, size, name->text, int(p.x), int(p.y), int(p.z));
#pragma GCC diagnostic pop
}

// Expects a rest state; with another one the home would not move to the officer's position.
void AIOfficer::EnterRestHere(uint8_t state) { SetCommandState(state, kKeepTeam); }

void AIOfficer::ReportInPosition() { TeamElement::OnMemberInPosition(mTeam); }

// Issues a fresh walk to mHome that keeps the look point, threats, crouch and run of the current
// movement, so a correction of the route does not change how the officer moves.
void AIOfficer::OrderHome(float now)
{
    AIPositionList& list = HomeList();
    // The list still holds the previous caller's entries; without a director it stays empty and
    // the order has no one to keep clear of.
    list.mCount = 0;
    if (gAIEntity)
        gAIEntity->CollectStandingCharacters(list, this);
    const AINavigator& n = mMovement.mNavigator;
    // A copy, so a change to mHome while the order is being set cannot shift the destination.
    const AIPoint home = mHome;
    SetMoveOrder(home, now, GetLookPoint(), n.mThreat1, n.mThreat2, mMovement.mOrderCrouch, mMovement.mOrderRun,
                 &list);
}

bool AIOfficer::SetMoveTo(const AIPoint& point, float now, int team, const AIPoint* look, const AIPoint& threat1,
                          const AIPoint& threat2, int crouch, int run, const AIPositionList* candidates)
{
    SetCommandState(kOfficerCmd_MoveTo, team);
    // Has to follow the state change, and a refused order undoes it: entering Wait sets home back
    // to the current position.
    mHome.AssignClear(point);
    mStopPointMade = 0;
    if (!SetMoveOrder(point, now, look, threat1, threat2, crouch, run, candidates)) {
        EnterRestHere(kOfficerCmd_Wait);
        return false;
    }
    return true;
}

// Returns false only when the move order is refused; the officer then rests in InPosition where it
// stands, without reporting to the team. A point already within reach gives the same state but
// does report.
bool AIOfficer::SetMovingToPosition(const AIPoint& point, float now, int team, const AIPoint* look,
                                    const AIPoint& threat1, const AIPoint& threat2, int crouch, int run,
                                    const AIPositionList* candidates)
{
    SetCommandState(kOfficerCmd_MovingToPosition, team);
    mHome.AssignClear(point);
    // A null look becomes a default point and still replaces the earlier look point.
    const AIPoint lookPoint = look ? *look : AIPoint();
    SetLookPoint(lookPoint);
    AIPoint here = mPosition;
    // Compared as squares, 8 * 8 = 64: a measure of 63 counts as reached, while 64 still asks for
    // a walk.
    if (here.MeasureSq(point) >= int64_t(kNearUnits) * kNearUnits) {
        // Repeating the order for the current goal keeps the path as it is; new threats, crouch,
        // run or candidates in that call have no effect.
        if (point.IsSame(mMovement.mNavigator.mGoal))
            return true;
        if (!SetMoveOrder(point, now, &lookPoint, threat1, threat2, crouch, run, candidates)) {
            EnterRestHere(kOfficerCmd_InPosition);
            return false;
        }
        return true;
    }
    EnterRestHere(kOfficerCmd_InPosition);
    ReportInPosition();
    return true;
}

void AIOfficer::StartFollowing(const AIPoint& destination, const AIPoint& look, float now, int team, int run)
{
    SetCommandState(kOfficerCmd_Following, team);
    ClearAction();
    AIPoint lookAt = look;
    // With a suspect or hostage in perception the officer keeps its present look point instead of
    // the one passed in.
    if (mPerception.CountOfClass(kClass_Suspect, true) > 0 || mPerception.CountOfClass(kClass_Hostage, true) > 0)
        lookAt = *GetLookPoint();
    SetMoveOrder(destination, now, &lookAt, AIPoint(), AIPoint(), 0, run, nullptr);
}

void AIOfficer::ReachPosition(float now)
{
    // Coming from another state this moves home to where the officer stands, so the order below
    // ends here. If it was already InPosition with the same team, home is unchanged and the order
    // leads back to it.
    SetCommandState(kOfficerCmd_InPosition, kKeepTeam);
    OrderHome(now);
}

// Trades places with the nearest officer when that one is already InPosition and the trade pays
// for both. Other neighbours, and officers still under way, are left alone.
void AIOfficer::ResolveCrowding(float now)
{
    AICharacter* near = FindNearestCharacter(gAIParams.mCharacterClearance);
    if (!near || !near->IsOfficer())
        return;
    AIOfficer& other = static_cast<AIOfficer&>(*near);
    if (other.mCommandState != kOfficerCmd_InPosition)
        return;
    // Real distances rather than squares, because they are added up below and a sum of squares
    // would not measure the combined walk.
    const int64_t otherToMyHome = Isqrt(AILevelWeightedDistanceSq(other.mPosition, mHome));
    const int64_t meToMyHome = Isqrt(AILevelWeightedDistanceSq(mPosition, mHome));
    const int64_t meToOtherHome = Isqrt(AILevelWeightedDistanceSq(mPosition, other.mHome));
    const int64_t otherToOtherHome = Isqrt(AILevelWeightedDistanceSq(other.mPosition, other.mHome));
    // Only a swap that shortens the pair's walk: judged from one side alone, the next pass swaps back.
    const bool shorter = otherToMyHome + meToOtherHome < meToMyHome + otherToOtherHome;
    // With 10 from the other to my home, 40 from me to it, 15 from me to the other's home and 5
    // from the other to its own, 25 beats 45 and they swap. With 30, 40, 35 and 5 the total would
    // rise from 45 to 65, so they stay.
    if (otherToMyHome < meToMyHome && meToOtherHome < meToMyHome && shorter)
        TeamElement::SwapSpots(mTeam, this, &other, now);
}

// Ends the walk when the officer is idle, or earlier when it is close enough inside the team's
// origin cell. Until then it corrects a goal that has drifted from home or sorts out crowding.
void AIOfficer::MoveToPositionStep(float now)
{
    if (IsIdle()) {
        EnterRestHere(kOfficerCmd_InPosition);
        ReportInPosition();
        return;
    }
    const int64_t proximity2 = int64_t(gAIParams.mCharacterProximity) * gAIParams.mCharacterProximity;
    // The sign test keeps a negative cell from matching an equally negative origin cell.
    if (mCell >= 0 && mCell == TeamElement::GetOriginCell(mTeam)) {
        // The officer counts as near the second point when it is closer to it than home is. Isqrt
        // rounds down, so a squared distance of 1000 becomes 31 and the limit 961, slightly
        // tighter than the true one.
        const int64_t r2 = Isqrt(AILevelWeightedDistanceSq(mHome, mSecondPoint));
        const bool nearHome = AILevelWeightedDistanceSq(mPosition, mHome) < proximity2;
        const bool nearSecond =
            mSecondPoint.IsValid() && AILevelWeightedDistanceSq(mPosition, mSecondPoint) < r2 * r2;
        if (nearHome || nearSecond) {
            EnterRestHere(kOfficerCmd_InPosition);
            ReportInPosition();
            return;
        }
    }
    // Tests the goal of the walk, not the officer's position: a goal beyond the proximity from
    // home is out of date and gets a new order.
    if (AILevelWeightedDistanceSq(mMovement.mNavigator.mGoal, mHome) > proximity2)
        OrderHome(now);
    else
        ResolveCrowding(now);
}

// Crowding is handled only while walking. Once standing, the officer takes its spot from the team
// on every pass, so home follows a spot that has changed. endThink is only ever set to true here,
// so the caller must start it at false.
void AIOfficer::InPositionStep(float now, bool* endThink)
{
    if (mMovement.IsWalkingPath()) {
        ResolveCrowding(now);
        return;
    }
    mMovement.SetLeanSide(0);
    const AIPoint spot = TeamElement::GetMemberSpot(this, mTeam);
    if (!spot.IsValid()) {
        *endThink = true;
        return;
    }
    mHome.AssignClear(spot);
    // Height is ignored; at exactly 24 units the officer still counts as in position and reports.
    if (AIHorizontalDistanceSq(mPosition, mHome) > int64_t(kInPositionRange) * kInPositionRange)
        OrderHome(now);
    else
        ReportInPosition();
}

// Runs one step of the current state. Handlers get kKeepTeam and the stored points, device or
// character, so they pick up where the last pass stopped. Returns false only when an InPosition
// officer has no valid spot, which tells the caller to end the think.
bool AIOfficer::RunCommandState(float now)
{
    bool endThink = false;
    switch (mCommandState) {
    case kOfficerCmd_None:
    case kOfficerCmd_Wait: ClearAction(); break;
    case kOfficerCmd_MoveTo:
        ClearAction();
        if (IsIdle())
            EnterRestHere(kOfficerCmd_Wait);
        break;
    case kOfficerCmd_Covering:
        ClearAction();
        Cover(now);
        break;
    case kOfficerCmd_Clear:
        ClearAction();
        Clear(now);
        break;
    case kOfficerCmd_InPosition:
        ClearAction();
        InPositionStep(now, &endThink);
        break;
    case kOfficerCmd_MoveCover:
        ClearAction();
        if (IsIdle())
            MoveCover(mClearCandidate.mPoint, gAIParams.mCoverDistance, now);
        break;
    case kOfficerCmd_OpeningDoor: {
        ClearAction();
        const door* d = AsDoor(mDoor.ResolveServer());
        // Waits while the door is closed. A handle that no longer yields a door counts as done, so
        // the officer does not wait forever.
        if (d && d->mState.Get() == door::kDoorState_Closed)
            break;
        TeamElement::ContinueOpening(mTeam);
        EnterRestHere(kOfficerCmd_InPosition);
        OrderHome(now);
        break;
    }
    case kOfficerCmd_MovingToOpen: MoveToOpen(now); break;
    case kOfficerCmd_MovingToPosition:
        ClearAction();
        MoveToPositionStep(now);
        break;
    case kOfficerCmd_MovingToCover: break;
    case kOfficerCmd_UseFlashbang: UseFlashbang(mOfficerActionPoint, now, kKeepTeam); break;
    case kOfficerCmd_PieRoom1:
    case kOfficerCmd_PieRoom2:
        ClearAction();
        // Stages 1 and 2 both call PieRoom again once the officer is idle; stage 3 closes the
        // sequence with its report.
        if (IsIdle())
            PieRoom(mOfficerActionPoint, mSecondPoint, mPieSide, now);
        break;
    case kOfficerCmd_MoveToCover:
        ClearAction();
        // Cover first runs on the next pass, since this switch has already chosen its case.
        if (IsIdle())
            SetCommandState(kOfficerCmd_Covering, kKeepTeam);
        break;
    case kOfficerCmd_Following: Follow(now); break;
    case kOfficerCmd_PieRoom3:
        ClearAction();
        if (IsIdle()) {
            EnterRestHere(kOfficerCmd_InPosition);
            // The state has already changed, so a line refused by the speech timer is not tried
            // again.
            Say(now, "PIE_CLEAR", 0, nullptr, nullptr);
            mMovement.SetLeanSide(0);
        }
        break;
    case kOfficerCmd_BangRoom: BangRoom(mOfficerActionPoint, now, kKeepTeam); break;
    case kOfficerCmd_Gas: UseGas(mOfficerActionPoint, now, kKeepTeam); break;
    case kOfficerCmd_C2:
    case kOfficerCmd_ReadyToBlow: PlaceC2(mActionDevice, now, kKeepTeam); break;
    case kOfficerCmd_Chemlite: Chemlite(mOfficerActionPoint, now, kKeepTeam); break;
    case kOfficerCmd_Handcuffing: Handcuff(mActionCharacter, now, kKeepTeam); break;
    case kOfficerCmd_Picking: PickLock(mActionDevice, now, kKeepTeam); break;
    case kOfficerCmd_Breach: Breach(mActionDevice, now, kKeepTeam); break;
    case kOfficerCmd_Optiwand: UseOptiwand(mOfficerActionPoint, mSecondPoint, now, kKeepTeam); break;
    case kOfficerCmd_Disarm: Disarm(mActionDevice, mOfficerActionPoint, now, kKeepTeam); break;
    case kOfficerCmd_WaitAndCover:
        ClearAction();
        WaitAndCover(mPosition, now, kKeepTeam);
        break;
    default: break;
    }
    return !endThink;
}
