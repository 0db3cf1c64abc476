// The officer's handling of suspects, hostages and civilians, cuffing and disarming.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "ai/AIOfficer.h"
#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/TeamElement.h"
#include "ai/navigation/AIDirection.h"
#include "characters/Char.h"
#include "characters/CharItem.h"
#include "characters/GunItem.h"
#include "entities/Door.h"
#include "entities/Trigger.h"
#include "game/GameServices.h"
#include "objects/EntityHandle.h"
#include "objects/NotifyProperty.h"

namespace {

// The hostage-release notice's code and delay.
constexpr uint32_t kReleaseNotice = 1004;
constexpr float kNoticeDelay = 1.0f;
// The gas throw is kept this far inside the throw range.
constexpr int kGasMargin = 50;
// A yell that ended this long ago gives way to the aim.
constexpr float kYellAfterglow = 1.0f;
// The bytes after the bed-hider flag keep whether an officer already spoke the complying report.
uint8_t& CompliedReported(AICharacter& c) { return c.mFlagAfterBedHider; }

int64_t Squared(int64_t n) { return n * n; }

// The fraction is cut off, so distances within the same whole unit compare as equal: 10000 and
// 10100 both give 100.
int64_t Root(int64_t d2) { return int64_t(std::sqrt(double(d2))); }

bool PostureIs(const AICharacter& c, std::initializer_list<int> postures)
{
    const int posture = c.Posture();
    for (int p : postures)
        if (p == posture)
            return true;
    return false;
}

// An inactive character is not neutralised, whatever its posture.
bool IsNeutralised(const AICharacter& c)
{
    return c.mActive &&
           PostureIs(c, {AICharacter::kPosture_Downed, AICharacter::kPosture_Dead, AICharacter::kPosture_Secured});
}

int CharType(const AICharacter& c) { return c.mChar ? int(c.mChar->mCharType.Get()) : 0; }

// False while nobody has claimed the character, so an unclaimed one can still be taken. HandledBy
// is false then too, so the two are not opposites.
bool HandledByAnother(const AICharacter& c, const AIOfficer& o)
{
    return c.mWarnedBy != AICharacter::kNoOfficer && c.mWarnedBy != uint8_t(o.mIndex);
}

bool HandledBy(const AICharacter& c, const AIOfficer& o) { return c.mWarnedBy == uint8_t(o.mIndex); }

bool RunsAlarm() { return gAIEntity && gAIEntity->mAlarm; }

}  // namespace

void AIOfficer::Disarm(const EntityHandle& device, const AIPoint& point, float now, int team)
{
    GameEntity* entity = device.ResolveServer();
    if (!entity) {
        SetCommandState(kOfficerCmd_Wait, team);
        return;
    }
    mActionDevice = device;
    mOfficerActionPoint.AssignClear(point);
    SetCommandState(kOfficerCmd_Disarm, team);
    // The first pass only orders the walk and calls the toolkit with 0; the real use starts on a
    // later pass, when he has stopped.
    if (!mInPosition) {
        AIPoint stand = point;
        if (gAIEntity)
            gAIEntity->mMap.FindStandPoint(mPosition, point, &stand, int(gAIParams.mCharacterClearance), 0, 0);
        SetMoveOrder(stand, now, &point, AIPoint(), AIPoint(), 0, RunsAlarm() ? 1 : 0, nullptr);
        mInPosition = 1;
        UseToolkit(point, 0);
        return;
    }
    if (IsWalkingPath())
        return;
    const trigger* t = AsTrigger(entity);
    const bool disabled = t && t->mState.Get() == trigger::kTriggerState_Disabled;
    // The trigger's own state decides success. The line waits until the toolkit action is over and
    // the speech timer allows it.
    if (disabled && mAction == kAction_None && mSpeech.IsRunning(now)) {
        Say(now, "DISABLE_YES", 0, "ALL", nullptr);
        ReachPosition(now);
        mInPosition = 0;
        return;
    }
    UseToolkit(point, 1);
}

// Works by the character's posture: a complying one is approached and cuffed, a secured one has
// nearby weapons collected, and a standing one is engaged and ordered to comply. Other postures
// leave the officer waiting and covering.
void AIOfficer::Handcuff(AICharacter* character, float now, int team)
{
    // A restrain order for someone without a record names no one: the officer only covers.
    if (!character) {
        SetCommandState(kOfficerCmd_WaitAndCover, team);
        return;
    }
    AICharacter& c = *character;
    const int posture = c.Posture();
    if (c.mActive && posture == kPosture_Complying) {
        if (mAction == kAction_Handcuffs)
            return;
        mActionCharacter = &c;
        const int64_t reach = gAIParams.mCharacterProximity;
        const bool far = AILevelWeightedDistanceSq(mPosition, c.mPosition) > Squared(reach);
        // Cuffing needs the handcuffing state from an earlier pass, so the first call gives a move
        // order even when he is already near.
        if (!far && mCommandState == kOfficerCmd_Handcuffing) {
            StopMoving(now, 0);
            mActionPoint = c.mPosition;
            UseHandcuffs(&c, 1);
            return;
        }
        if (far && mCommandState == kOfficerCmd_Handcuffing && IsWalkingPath())
            return;
        const int clearance = int(gAIParams.mCharacterClearance);
        AIPoint stand = c.mPosition;
        const bool found =
            gAIEntity && gAIEntity->mMap.FindStandPoint(mPosition, c.mPosition, &stand, clearance, 0, 0);
        // A stand point two clearances or more from the character is no use for cuffing, so he
        // goes to the character's own position. With a clearance of 40, a point 80 away (6400) is
        // already refused.
        if (!found || AILevelWeightedDistanceSq(stand, c.mPosition) >= Squared(2 * clearance))
            stand = c.mPosition;
        SetCommandState(kOfficerCmd_Handcuffing, team);
        const AIPoint look = c.mPosition;
        SetMoveOrder(stand, now, &look, AIPoint(), AIPoint(), 0, RunsAlarm() ? 1 : 0, nullptr);
        return;
    }
    if (c.mActive && posture == kPosture_Secured && mAction != kAction_Handcuffs) {
        AIPoint gunPoint;
        EntityHandle gun;
        // A weapon lying within twice the proximity of the secured character is fetched before he
        // goes over to covering.
        if (FindWeaponWithin(int32_t(2 * gAIParams.mCharacterProximity), &gunPoint, &gun, c.mPosition)) {
            FetchWeapon(gunPoint, gun);
            return;
        }
        SetCommandState(kOfficerCmd_WaitAndCover, team);
        return;
    }
    SetCommandState(kOfficerCmd_WaitAndCover, team);
    if (posture != kPosture_Standing)
        return;
    if (TeamElement::GetAction(mTeam) == TeamElement::kAction_Handcuff)
        Say(now, "RESTRAIN_NOT", 0, "ALL", &c);
    Engage(&c, c.mPosition, now, 0, 0);
    OrderCompliance(&c, now);
}

bool AIOfficer::CanUseItemKind(int kind)
{
    if (!mPosition.IsValid() || !mActive || !mChar)
        return false;
    const int posture = Posture();
    if (posture != kPosture_Standing && posture != kPosture_Complying && posture != kPosture_Hiding)
        return false;
    CharInv& inventory = mChar->mInventory;
    // Gives 0 both for an item he does not carry and for one that is used up.
    auto count = [&inventory](const char* name) {
        const int index = inventory.FindItemIndex(name);
        CharItem* item = index >= 0 ? inventory.GetItem(index) : nullptr;
        return item ? int(item->GetCount()) : 0;
    };
    switch (kind) {
    case kItemKind_Semtex: return count("Semtex") > 0;
    case kItemKind_CSGas: return count("CSGas") > 0;
    case kItemKind_Flashbang: return count("Flashbang") > 0;
    case kItemKind_Breaching:
        // Looks through the two ammunition slots of the primary and the secondary gun. Loaded and
        // carried rounds are added, so an empty gun with 4 breaching rounds carried still
        // qualifies.
        for (int index : {int(mChar->mPrimaryItem.Get()), int(mChar->mSecondaryItem.Get())}) {
            CharInv::GunInfo info;
            inventory.GetGunInfo(index, &info);
            for (int k = 0; k < 2; ++k)
                if (info.type[k] == kAmmo_Breaching && info.inGun[k] + info.carried[k] > 0)
                    return true;
        }
        return false;
    case 0:
    case 1:
    case 2:
    case 3:
    case 8: return true;
    default: return false;
    }
}

bool AIOfficer::IsInReach(AICharacter& c)
{
    const uint8_t s = mCommandState;
    const bool covering = s == kOfficerCmd_Covering || s == kOfficerCmd_MoveToCover || s == kOfficerCmd_MoveCover;
    // Sharing a cell is enough unless he is covering; a covering officer must also know of the
    // character.
    if (!covering && c.mCell == mCell)
        return true;
    const TeamElement* element = TeamElement::At(mTeam);
    // The sign is tested before the cast, because a cell of -1 would turn into 65535 and could
    // match a target cell.
    const bool targetCell = element && c.mCell >= 0 && uint16_t(c.mCell) == element->mTargetCell;
    return (targetCell || c.mCell == mCell) && mPerception.Knows(&c, true);
}

AIOfficer* AIOfficer::Partner()
{
    if (!gAIEntity || mIndex < kFirstTeamSlot || mIndex > kLastTeamSlot)
        return nullptr;
    // Flipping the lowest bit pairs each even index with the odd one after it: 2 gives 3, and 3
    // gives 2.
    AIOfficer& p = gAIEntity->mOfficers[mIndex ^ 1];
    return p.mMobile ? &p : nullptr;
}

bool AIOfficer::IsReadyToFire()
{
    GunItem* gun = GunInHand();
    if (!gun)
        return false;
    const int rounds = gun->GetRoundsInGun();
    if (rounds <= 0)
        return false;
    // An officer below the steadiness limit is content with any round in the gun, while a steadier
    // one wants a full load. With a limit of 50 and a load of 30, steadiness 40 is ready with 1
    // round, but steadiness 60 is not ready with 29.
    return mSteadiness.Get() < gAIParams.mMinReloadExperience || rounds >= gun->GetRoundsPerLoad(gun->GetKindInUse());
}

void AIOfficer::Approach(AICharacter& c, bool inReach, float now)
{
    CancelItemAction();
    Engage(&c, c.mPosition, now, 0, inReach ? 1 : 0);
}

// Returns true when he has taken cover, either because his stress exceeds his steadiness or
// because his gun is not ready. Callers must then skip the attack, which would replace the cover
// order.
bool AIOfficer::CoverIfShaken(AICharacter& c, float now)
{
    if (mStress.Get() <= mSteadiness.Get() && IsReadyToFire())
        return false;
    TakeCover(c.mPosition, now, 0);
    return true;
}

void AIOfficer::HandleComplying(AICharacter& c, bool inReach, const char* compliedKey, float now)
{
    // The flag is set only when the line was really spoken, so a refused line is tried again on a
    // later pass.
    if (!CompliedReported(c) && Say(now, compliedKey, 0, "ALL", &c))
        CompliedReported(c) = 1;
    // Once cuffing has begun it goes on regardless of deadline and reach; otherwise he would break
    // off when the character leaves his cell.
    if ((now > c.mDeadline && inReach) || mCommandState == kOfficerCmd_Handcuffing) {
        Handcuff(&c, now, mTeam);
        c.mDeadline = now + gAIParams.mRestraintWait;
        if (c.Posture() != kPosture_Complying && c.mChar) {
            c.StopMoving(now, 0);
            c.mChar->PostComply(nullptr);
        }
    } else {
        Approach(c, inReach, now);
    }
    if (!c.mWarned)
        c.RaiseWarning(now, uint8_t(mIndex));
}

bool AIOfficer::GasIfStubborn(AICharacter& c, float now)
{
    // With a throw distance of 500 the limit is 450, and a character exactly 450 away is already
    // too far.
    const int64_t range = int64_t(gAIParams.mThrowDistance) - kGasMargin;
    // Gas is the last resort: this officer must be the one handling the character, the warnings
    // must have reached their highest level, and no gas may be acting yet.
    if (!HandledBy(c, *this) || c.mWarningLevel < kMaxWarningLevel || c.mGasLevel.Get() != 0 ||
        AILevelWeightedDistanceSq(mPosition, c.mPosition) >= Squared(range) || !CanUseItemKind(kItemKind_CSGas))
        return false;
    AIPoint at = c.mPosition;
    if (gAIEntity)
        gAIEntity->mMap.FindStandPoint(mPosition, c.mPosition, &at, int(gAIParams.mCharacterClearance), 0, 0);
    UseGas(at, now, mTeam);
    return true;
}

void AIOfficer::FightThreat(AICharacter& c, bool inReach, float now)
{
    if (mEngaged) {
        Advance(c.mPosition, now, &c, 1, inReach ? 1 : 0);
        return;
    }
    Engage(&c, c.mPosition, now, 1, inReach ? 1 : 0);
    // The order's shout gives way once the officer takes aim.
    const bool yellDone = mSpeech.mInterruptLine && now > mSpeech.mUntil + kYellAfterglow;
    if (yellDone && mItemAction.mKind == AIItemAction::kKind_AimAtLookPoint && mChar)
        mChar->PostDialog();
}

// Points the partner at the same character, provided he is active, on his feet and counts no
// suspect of his own.
void AIOfficer::SendPartner(AICharacter& c)
{
    if (c.Posture() == kPosture_Complying)
        return;
    AIOfficer* p = Partner();
    if (!p || !p->mActive || !PostureIs(*p, {kPosture_Standing, kPosture_Complying}) ||
        p->mPerception.CountOfClass(kClass_Suspect, true) > 0)
        return;
    p->mHuntPending = 1;
    p->mActionCharacter = &c;
}

// Returns 1 when a suspect has taken up this pass, and 0 when there is none to deal with, he is
// neutralised, or another officer handles his surrender.
int AIOfficer::ReportSuspect(float now)
{
    AICharacter* found = gAIEntity ? FindNearestEnemy() : nullptr;
    if (!found || found->mClass != kClass_Suspect || !found->mActive || !found->mChar)
        return 0;
    AISuspect& s = static_cast<AISuspect&>(*found);
    AI_Entity& ai = *gAIEntity;
    const bool inReach = IsInReach(s);
    if (IsNeutralised(s)) {
        if (mPerception.Knows(&s, true) && !s.mReported && mSpeech.IsRunning(now)) {
            // Set before speaking and whatever Say returns, so the report is attempted once per
            // suspect.
            s.mReported = 1;
            const int posture = s.Posture();
            const char* key = posture == kPosture_Dead     ? "SUSPECT_NEUT"
                              : posture == kPosture_Downed ? "SUSPECT_DOWN"
                                                           : "SUS_SECURED";
            Say(now, key, 0, posture == kPosture_Secured ? "ALL" : "STEALTH", &s);
        }
        return 0;
    }
    // The suspect's own view of the officers must be fresh, because the next test asks whether he
    // has noticed one.
    s.mPerception.Update(s, kClass_Officer, now);
    const bool armed = s.HasWeapon();
    // Say stands last in the chain, so the line is spoken only when everything else holds, and the
    // alarm is raised only if it was spoken.
    if (s.mPerception.CountOfClass(kClass_Officer, true) > 0 && armed && !(now < s.mStunnedUntil) && !s.mWarned &&
        !ai.mAlarm && Say(now, "COMPROMISED", 0, nullptr, &s))
        ai.RaiseAlarm();
    if (s.mWarnedBy == kNoOfficer)
        TeamElement::Report(mTeam, &s);
    AIDirection aim;
    aim.FromAngle(s.mChar->mAimHeading.Get());
    AIDirection toOfficer;
    toOfficer.FromPoints(s.mPosition, mPosition, nullptr, nullptr);

    if (s.Posture() == kPosture_Complying) {
        if (HandledByAnother(s, *this))
            return 0;
        HandleComplying(s, inReach, "SUS_COMPLIED", now);
        return 1;
    }
    AICharacter* hostage = s.GetHostage();
    const bool threatening = s.mChar->mAimType.Get() == 1;
    // With the hostage nearer than the suspect and no aim to answer, he gives orders and engages
    // without the fire and reach flags.
    if (hostage && Root(AIDistanceSq(mPosition, hostage->mPosition)) < Root(AIDistanceSq(mPosition, s.mPosition)) &&
        !threatening) {
        if (mSpeech.MaySpeak(now, AISpeechTimer::kFrequency_Often))
            OrderCompliance(&s, now);
        Engage(&s, s.mPosition, now, 0, 0);
    } else if (armed && (s.IsBusy() || (threatening && aim != AIDirection::OppositeOf(toOfficer)))) {
        // Reached by an armed suspect who is busy or aims anywhere but directly away. His aim type
        // is set to 1, so one who was merely busy also counts as threatening from here on.
        s.mChar->mAimType = 1;
        CancelItemAction();
        if (!s.mWarned)
            OrderCompliance(&s, now);
        if (!CoverIfShaken(s, now))
            FightThreat(s, inReach, now);
    } else {
        const bool due = !s.mWarned || mSpeech.MaySpeak(now, AISpeechTimer::kFrequency_VeryOften);
        // Gas is tried only on an unarmed suspect when no shouted order is due. If it is thrown,
        // the block is skipped, since engaging would replace the gas order.
        if (due || armed || !GasIfStubborn(s, now)) {
            if (due)
                OrderCompliance(&s, now);
            CancelItemAction();
            if (!armed || !CoverIfShaken(s, now))
                Engage(&s, s.mPosition, now, 0, inReach ? 1 : 0);
        }
    }
    SendPartner(s);
    return 1;
}

int AIOfficer::ReportCivilian(float now)
{
    AIPoint from = mPosition;
    AICharacter* found = gAIEntity ? mPerception.FindVisible(*this, from, kClass_Hostage) : nullptr;
    if (!found || !found->mActive || !found->mChar)
        return 0;
    AICharacter& h = *found;
    const bool hostage = CharType(h) == Char::kCharType_Hostage;
    const bool inReach = IsInReach(h);
    if (IsNeutralised(h)) {
        if (mPerception.Knows(&h, true) && !h.mReported && mSpeech.IsRunning(now)) {
            h.mReported = 1;
            const int posture = h.Posture();
            const bool down = posture == kPosture_Downed || posture == kPosture_Dead;
            // From three on, one line covers them all and the whole class is marked as reported;
            // with two or fewer each gets a line of its own.
            if (down && mPerception.CountOfClass(kClass_Hostage, false) > 2) {
                Say(now, "MULTI_DOWN", 0, "ALL", nullptr);
                mPerception.MarkAllReported(kClass_Hostage);
            } else {
                const char* key = posture == kPosture_Dead     ? (hostage ? "HOST_NEUT" : "CIVI_NEUT")
                                  : posture == kPosture_Downed ? (hostage ? "HOST_DOWN" : "CIVI_DOWN")
                                                               : (hostage ? "HOST_SECURED" : "CIVI_SECURED");
                Say(now, key, 0, "ALL", hostage ? &h : nullptr);
            }
        }
        return 0;
    }
    if (h.mWarnedBy == kNoOfficer)
        TeamElement::Report(mTeam, &h);
    // The contact line belongs to the first meeting; the flag is set even if the line was refused.
    if (!h.mContact) {
        Say(now, hostage ? "HOST_CONTACT" : "CIVI_CONTACT", 0, nullptr, hostage ? &h : nullptr);
        h.mContact = 1;
    }
    if (h.Posture() == kPosture_Complying) {
        if (HandledByAnother(h, *this) || !mPerception.Knows(&h, true))
            return 0;
        HandleComplying(h, inReach, hostage ? "HOST_COMPLIED" : "CIVI_COMPLIED", now);
        return 1;
    }
    if (!h.mWarned || mSpeech.MaySpeak(now, AISpeechTimer::kFrequency_VeryOften)) {
        OrderCompliance(&h, now);
        Approach(h, inReach, now);
    } else if (h.mChar->mImmuneToCSGas.Get() != 0 || !GasIfStubborn(h, now)) {
        // He closes in when gas was not thrown, and an immune character is approached without
        // trying it.
        Approach(h, inReach, now);
    }
    SendPartner(h);
    return 1;
}

void AIOfficer::OrderCompliance(AICharacter* character, float now)
{
    if (!character || !character->mChar || !gAIEntity)
        return;
    AICharacter& c = *character;
    const int64_t cover = gAIParams.mCoverDistance;
    if (AIDistanceSq(mPosition, c.mPosition) > Squared(cover))
        return;
    // Two warnings raise the wording by about one step through integer division: warning level 0
    // gives 1, levels 1 and 2 give 2, and level 3 or more gives 3.
    int level = std::min(c.mWarningLevel + 1, 5) / 2 + 1;
    // One time in three the strongest wording drops back to the second, which varies the repeated
    // shouts.
    if (level == 3 && std::rand() % 3 == 0)
        level = 2;
    const int type = CharType(c);
    const char* noun = type == Char::kCharType_Suspect ? "SUS" : type == Char::kCharType_Hostage ? "HOST" : "CIVI";
    char key[32];
    std::snprintf(key, sizeof key, "%s_COMPLY_%d", noun, level);
    // Shouting gives the team away, so the alarm is raised before the line is tried and even if it
    // is refused.
    gAIEntity->RaiseAlarm();
    AICharacter* held = c.GetHostage();
    if (level == 3 && held) {
        if (!Say(now, "HOST_RELEASE", 1, "ALL", &c))
            return;
        // After the release demand, the officer or the held hostage is chosen evenly as the
        // notice's speaker. This path returns before the warning calls below.
        AICharacter& speaker = std::rand() % 2 == 0 ? static_cast<AICharacter&>(*this) : *held;
        NotifyProperty notice(gAIEntity, speaker.mChar);
        speaker.mSpeech.HoldIfFree(now, notice.mSerial);
        AddTimedEntityPair(&notice, int(kReleaseNotice), kNoticeDelay);
        return;
    }
    const bool armed = mChar && mChar->mInventory.GetCurrentGun();
    // A refused line ends the order here, so the warnings build up only from orders that were
    // spoken.
    if (!Say(now, key, 1, armed ? "ARMED" : "UNARMED", &c))
        return;
    gAIEntity->WarnCharacters(this, false);
    // Passes this officer's index along with the warning; GasIfStubborn later checks that the
    // character is handled by him.
    c.RaiseWarning(now, uint8_t(mIndex));
    c.OnYelledAt(AIDistanceSq(c.mPosition, mPosition), now);
}
