// The officer record: construction, binding, the think with its autonomous modes and closing
// upkeep, and the answer to being shot.

#include "ai/AIOfficer.h"

#include <cstdio>

#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/TeamElement.h"
#include "ai/navigation/CubeCell.h"
#include "characters/Char.h"
#include "entities/CellEntity.h"

namespace {

// Binds officer records to their Chars and runs each officer's think. Think ends early for an
// officer still searching for a path, off its feet, stunned or not mobile; otherwise
// RunAutonomousMode gets the first chance, and RunCommandState carries out the element's order
// only when no autonomous mode took the think. ReportAttack records the attacker in mEngaged,
// mEngagedWith and mEngagedTime, which CoverShooter acts on and ForgetAttacker clears. The private
// helpers use gAIEntity without testing it, so they must stay behind the check in Think.
constexpr const char* kRadioNames[] = {"RED_1", "RED_2", "BLUE_1", "BLUE_2"};
// Records 0 to 7 are the players' officers.
constexpr int kLastPlayerOfficer = 7;
constexpr int kBaseExperience = 60;
constexpr int kExperiencePerLevel = 2;

bool PostureIn(const AICharacter& c, std::initializer_list<int> postures)
{
    const int posture = c.Posture();
    for (int p : postures)
        if (p == posture)
            return true;
    return false;
}

// The players' friendly fire has turned the team against the player.
bool FriendlyFireTooHigh(const AI_Entity& ai)
{
    // Both limits must be passed: at a leadership of 100 the quotient is 5 and the sixth count
    // tips it, while below 40 the fixed limit of 2 takes over and the third does.
    return ai.mFriendlyFireCount > ai.mLeadership / 20 && ai.mFriendlyFireCount > 2;
}

int64_t FullDistanceSq(const AIPoint& a, const AIPoint& b)
{
    AIPoint p = a;
    return p.MeasureSq(b);
}

}  // namespace

AIOfficer::AIOfficer()
{
    mItemAction.Clear();
    mAction = kAction_None;
}

bool AIOfficer::IsBusyAtDoor() const
{
    return mCommandState == kOfficerCmd_OpeningDoor || mCommandState == kOfficerCmd_MovingToOpen ||
           mCommandState == kOfficerCmd_BangRoom;
}

void AIOfficer::InitFromCharacter(int index, Char* character, int aiControlled)
{
    InitWeaponState(character, aiControlled ? 1 : 0, kClass_Officer, index);
    mHome.AssignClear(mPosition);
    mStopCheckPoint.AssignClear(mPosition);
    mActionCharacter = nullptr;
    character->mAIFriendly = 1;
    // An mAIExperience of 10 hands over 60 + 2 × 10 = 80.
    mSteadiness.Set(int16_t(kBaseExperience + kExperiencePerLevel * character->mAIExperience.Get()));
    // The director binds record n to the Char whose mCharID is n.
    mRadioName[0] = '\0';
    // Slots 8 to 11 map to entries 0 to 3, so record 10 becomes BLUE_1. Other records keep the
    // empty string set above, which Think tests before using the word.
    if (index >= kFirstTeamSlot && index <= kLastTeamSlot)
        std::snprintf(mRadioName, sizeof mRadioName, "%s", kRadioNames[index - kFirstTeamSlot]);
}

const char* AIOfficer::TeamWord() const
{
    // Goes by the record's fixed slot, so the answer stays the same when an order puts the officer
    // in another team.
    if (mIndex == kFirstTeamSlot || mIndex == kFirstTeamSlot + 1)
        return "RED_TEAM";
    if (mIndex == kLastTeamSlot - 1 || mIndex == kLastTeamSlot)
        return "BLUE_TEAM";
    return "ELEMENT";
}

const char* AIOfficer::TeamWordOfElement() const
{
    // Goes by mTeam, which changes with orders: record 8 under team -1 answers ELEMENT here but
    // RED_TEAM from TeamWord.
    if (mTeam == 0)
        return "RED_TEAM";
    if (mTeam == 1)
        return "BLUE_TEAM";
    return "ELEMENT";
}

bool AIOfficer::IsIdle() const
{
    return !(mMovement.mNavigator.mGoal.IsValid() && mMovement.mState.mState != AIMovement::kMove_Idle);
}

void AIOfficer::CancelItemAction()
{
    // Depends on the order of the action values: those ranked below kAction_FetchWeapon survive a
    // change of mode.
    if (mAction >= kAction_FetchWeapon)
        ClearAction();
}

void AIOfficer::Think(float now)
{
    mEngageFlag = 0;
    // An item ordered last think runs its steps from this one on, as a suspect's does.
    mOrdered = 0;
    const bool onFeet = PostureIn(*this, {kPosture_Standing, kPosture_Complying});
    // A path search that is still running takes the whole think for one step; movement, modes and
    // upkeep wait until it ends. Hiding is accepted here although onFeet leaves it out.
    if (mMovement.IsSearching() && mPosition.IsValid() && mActive &&
        PostureIn(*this, {kPosture_Standing, kPosture_Complying, kPosture_Hiding})) {
        mMovement.mNavigator.Step();
        return;
    }
    if (!mActive || !onFeet) {
        if (mActive && Posture() == kPosture_Downed && mSpeech.MaySpeak(now, AISpeechTimer::kFrequency_Often))
            Say(now, "DOWN", 1, mRadioName[0] ? mRadioName : nullptr, nullptr);
        UpdateEvacuation(now);
        return;
    }
    if (now < mStunnedUntil || !gAIEntity)
        return;
    UpdateMovement(now, GetLookPoint()->IsValid() ? 1 : 0);
    // A record that is not mobile never reaches the modes, the command state or the closing
    // upkeep, so its flashlight is not switched from here.
    if (!mMobile) {
        StressSeenPeople(now);
        return;
    }
    // The modes come before the item action, so an action they cancel does not run another step in
    // this think.
    const bool autonomous = RunAutonomousMode(now);
    UpdateItemAction(now);
    if (autonomous) {
        if (!FriendlyFireTooHigh(*gAIEntity))
            TeamElement::OnMemberMoved(mTeam, now, mActionPoint);
    } else {
        // On false the status text keeps its old value and the flashlight, attacker and sound
        // upkeep is skipped too.
        if (!RunCommandState(now))
            return;
        char name[kStateNameSize];
        GetCommandStateName(name, sizeof name);
        SetText(mStatus, name);
    }
    UpdateFlashlight(now);
    ForgetAttacker(now);
    DecaySoundMemory(now);
}

void AIOfficer::StressSeenPeople(float now)
{
    if (mPerception.CountOfClass(kClass_Suspect, true) > 0) {
        // The counts may report a sighting whose record the search no longer finds.
        if (AICharacter* enemy = FindNearestEnemy())
            enemy->AddStressFromShot(FullDistanceSq(mPosition, enemy->mPosition), now);
    }
    if (mPerception.CountOfClass(kClass_Hostage, true) > 0) {
        AIPoint from = mPosition;
        if (AICharacter* other = mPerception.FindVisible(*this, from, kClass_Hostage))
            other->AddStressFromShot(FullDistanceSq(mPosition, other->mPosition), now);
    }
}

// The order of the tests is the priority, and the first mode that takes the think ends the search.
// A report that answers 0 lets the later modes have their turn.
bool AIOfficer::RunAutonomousMode(float now)
{
    auto take = [this](const char* status) {
        SetText(mStatus, status);
        return true;
    };
    if (HuntRoguePlayer(now))
        return take("Hunting Player");
    if (CoverShooter(now))
        return take("Covering Shooter");
    const uint8_t s = mCommandState;
    // Under these orders only the two fights above may interrupt. Handcuffing, tested further
    // down, also lets the first suspect check through, but nothing after it.
    if (s == kOfficerCmd_UseFlashbang || s == kOfficerCmd_BangRoom || s == kOfficerCmd_Gas ||
        s == kOfficerCmd_Following)
        return false;
    if (mPerception.CountOfClass(kClass_Suspect, true) > 0 && ReportSuspect(now) == 1)
        return take("Handling Suspect");
    if (s == kOfficerCmd_Handcuffing)
        return false;
    if (mPerception.CountOfClass(kClass_Hostage, true) > 0 && ReportCivilian(now) == 1)
        return take("Handling Civilian");
    if (mPerception.CountOfClass(kClass_Suspect, false) > 0 && ReportSuspect(now) == 1)
        return take("Handling Suspect");
    if (mPerception.CountOfClass(kClass_Hostage, false) > 0 && ReportCivilian(now) == 1)
        return take("Handling Civilian");
    // The flag works once. It is cleared before the engagement, and the think counts as taken even
    // when no character is set.
    if (mHuntPending) {
        mHuntPending = 0;
        if (mActionCharacter)
            Engage(mActionCharacter, mActionCharacter->mPosition, now, 0, 1);
        return take("Hunting");
    }
    if (HuntGunfire(now))
        return take("Hunting Gunfire");
    return false;
}

bool AIOfficer::HuntRoguePlayer(float now)
{
    AI_Entity& ai = *gAIEntity;
    AIOfficer& player = ai.mOfficers[0];
    if (!FriendlyFireTooHigh(ai) || !player.IsAlive())
        return false;
    CancelItemAction();
    // Widening before the multiplication keeps the square from overflowing int.
    const int64_t blind = int64_t(gAIParams.mFiringBlindRange) * gAIParams.mFiringBlindRange;
    AIPoint from = mPosition;
    // A player this officer does not know and who is inside the blind-firing range is engaged by
    // position alone, with no target character.
    if (mPerception.Knows(&player, true) || from.MeasureLevelWeightedSq(player.mPosition) >= blind)
        Engage(&player, player.mPosition, now, 1, 1);
    else
        Engage(nullptr, player.mPosition, now, 1, 1);
    if (mSpeech.MaySpeak(now, AISpeechTimer::kFrequency_Average))
        Say(now, "SHOT_OFFICER", 0, "OFF_HIM", nullptr);
    // Drops the running order so it is not resumed after the hunt. The team byte is kept because
    // CancelAction needs it next.
    if (mCommandState != kOfficerCmd_None)
        SetCommandState(kOfficerCmd_None, kKeepTeam);
    TeamElement::CancelAction(mTeam);
    ai.RaiseAlarm();
    return true;
}

bool AIOfficer::CoverShooter(float now)
{
    AICharacter* attacker = mEngagedWith;
    // Players' officers are excluded here; turning on the player is decided by the friendly fire
    // count in HuntRoguePlayer.
    if (!mEngaged || !attacker || (attacker->IsOfficer() && attacker->mIndex <= kLastPlayerOfficer))
        return false;
    CancelItemAction();
    Advance(attacker->mPosition, now, attacker, mReactNow, 1);
    attacker->RaiseWarning(now, kNoOfficer);
    return true;
}

bool AIOfficer::HuntGunfire(float now)
{
    const int16_t regular = gAIParams.mShootRegularAmmo;
    if (!mHasSound || mSoundKind != regular || !(now - mSoundTime < gAIParams.mStressDelay) || !IsAtRest())
        return false;
    // Loudness fades linearly. With a strength of 400, a decay of 100 a second and 1.5 s gone, 250
    // is left; against a regular value of 300 the floor is 250, so the shot still draws the
    // officer.
    const int32_t remaining = int32_t(float(mSoundStrength) - (now - mSoundTime) * float(gAIParams.mDecayPerSecond));
    if (remaining < regular - 50)
        return false;
    Engage(nullptr, mSoundPoint, now, 0, 1);
    return true;
}

void AIOfficer::UpdateFlashlight(float now)
{
    const CubeCell* c = mCell >= 0 ? gAIEntity->mMap.GetCell(mCell) : nullptr;
    const cell* room = c && c->mRoomCount > 0 ? c->mRooms[0] : nullptr;
    // Light level 1 asks for the light by itself, while a room marked mUseFlashlight does so only
    // with the alarm up.
    if (room && (room->mLightLevel.Get() == 1 || (room->mUseFlashlight.Get() && gAIEntity->mAlarm))) {
        mFlashlightWanted = 1;
        mFlashlightUntil = now + kFlashlightHold;
    }
    if (!mChar)
        return;
    CharInv& inventory = mChar->mInventory;
    const bool on = inventory.GetFlashlightState() == CharInv::kFlashlight_On;
    // The inventory is only toggled, so its real state is compared first; a blind toggle could
    // switch the light the wrong way. Clear sets the same two fields, and its request is carried
    // out here.
    if (mFlashlightUntil < now) {
        mFlashlightWanted = 0;
        if (on)
            inventory.ToggleFlashlight();
    } else if (mFlashlightWanted && !on) {
        inventory.ToggleFlashlight();
    }
}

void AIOfficer::ForgetAttacker(float now)
{
    // The time counts from the first hit, since ReportAttack does not renew it while an attacker
    // is held. The null test must come before IsAlive.
    if (gAIParams.mStressDelay + mEngagedTime < now || !mEngagedWith || !mEngagedWith->IsAlive()) {
        mEngaged = 0;
        mEngagedWith = nullptr;
    }
}

void AIOfficer::ReportAttack(AICharacter* attacker, float now)
{
    if (!gAIEntity)
        return;
    AI_Entity& ai = *gAIEntity;
    // Read before mEngaged is set below; otherwise the first hit would look like a later one and
    // lose its immediate think.
    const bool wasUnderFire = mEngaged != 0;
    ai.RaiseAlarm();
    const bool down = mActive && PostureIn(*this, {kPosture_Downed, kPosture_Dead});
    if (attacker && attacker->IsOfficer()) {
        if (down)
            TeamElement::OnOfficerDown(mTeam, attacker, nullptr);
    } else if (attacker) {
        // The first attacker is kept until ForgetAttacker drops it; further shooters are still
        // shared and reported, but do not replace it.
        if (!mEngagedWith) {
            mEngaged = 1;
            mEngagedTime = now;
            mEngagedWith = attacker;
            OnShotNearby(FullDistanceSq(mPosition, attacker->mPosition), now);
        }
        ai.ShareSighting(this, attacker);
        if (down) {
            attacker->mBoldness.AddScaled(40);
            attacker->mStress.AddScaled(-40);
            TeamElement::OnOfficerDown(mTeam, attacker, this);
            // The qualified call bypasses virtual dispatch, so the base class's Say runs whatever
            // the attacker's own class overrides.
            attacker->AICharacter::Say(now, "OFFICER_DOWN", 0);
        } else {
            attacker->mBoldness.AddScaled(10);
            attacker->mStress.AddScaled(-20);
            TeamElement::Report(mTeam, attacker);
            if (attacker->mBoldness.Get() > 60)
                attacker->AICharacter::Say(now, "ATTACK", 0);
        }
    }
    // The officer goes back to its slot's own team only after OnOfficerDown has been told the team
    // it fell in.
    if (down) {
        if (mIndex == kFirstTeamSlot || mIndex == kFirstTeamSlot + 1)
            mTeam = 0;
        else if (mIndex == kLastTeamSlot - 1 || mIndex == kLastTeamSlot)
            mTeam = 1;
        const uint8_t self = uint8_t(mIndex);
        // People warned by this officer are released, so none stays tied to one that can no longer
        // handle them.
        auto release = [self](AICharacter& c) {
            if (c.mWarnedBy == self)
                c.mWarnedBy = kNoOfficer;
        };
        for (AISuspect& s : ai.mSuspects)
            release(s);
        for (AIHostage& h : ai.mHostages)
            release(h);
        return;
    }
    // The attacker is already recorded, so this think can answer the fire at once; later hits wait
    // for the regular think.
    if (!wasUnderFire)
        Think(now);
}
