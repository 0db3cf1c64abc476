/*
 * Decides what a record of class kClass_Hostage does, by drawing a behaviour at random from
 * weights built on stress, boldness, sounds and the people it knows of. InitFromCharacter rolls
 * the temperament and picks the first behaviour. From then on Think branches on posture; an
 * alerted, upright record goes to SelectBehaviour, which draws from the weights of ComputeWeights
 * and passes on to RunBehaviour and SayEncounterLines. Events such as OnDown act mostly through
 * shared marks, mEngaged and mReactNow among them, which a later think reads.
 */
#include "ai/AIHostage.h"

#include <algorithm>

#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "characters/Char.h"
#include "engine/MathUtils.h"

AIHostage::AIHostage() = default;

bool AIHostage::IsPoliceSide() { return mFriendly != 0; }
bool AIHostage::HasCaptor() { return mCaptor != nullptr; }
AICharacter* AIHostage::GetCaptor() { return mCaptor; }

void AIHostage::SetCaptor(AICharacter* captor)
{
    mBehaviour = kBehaviour_MoveToCaptor;
    mCaptor = captor;
}

AIPoint* AIHostage::GetLookPoint() { return &mLookPoint; }
void AIHostage::SetLookPoint(const AIPoint& point) { mLookPoint = point; }
bool AIHostage::IsFleeing() { return mBehaviour == kBehaviour_Flee; }

bool AIHostage::IsMovingToCover()
{
    // Having chosen cover is not enough; the path to it must also be under way.
    return mBehaviour == kBehaviour_TakeCover && mMovement.IsWalkingPath();
}

// OnYelledAt asks this, so a yell makes only a hiding-place seeker or a waiting character
// reconsider.
bool AIHostage::IsWaiting() { return mBehaviour == kBehaviour_SeekHidingPlace || mBehaviour == kBehaviour_Wait; }
bool AIHostage::IsHunting() { return mBehaviour == kBehaviour_Hunt; }

namespace {

// The first behaviour of a start mode.
uint8_t BehaviourOfStartMode(int startMode)
{
    switch (startMode) {
    case 1:
    case 5: return AIHostage::kBehaviour_Wait;
    case 2: return AIHostage::kBehaviour_Hunt;
    case 3: return AIHostage::kBehaviour_TakeCover;
    case 4: return AIHostage::kBehaviour_Flee;
    default: return AIHostage::kBehaviour_Wander;
    }
}

// Widened before multiplying, since a distance of 50000 squared would already overflow 32 bits.
int64_t Squared(int32_t d) { return int64_t(d) * d; }

}  // namespace

void AIHostage::InitFromCharacter(int index, Char* character, int mobile)
{
    // The roll is 0 to 20. An aggression of 3 adds 30 - 10, so boldness is set between 20 and 40,
    // then capped at kMaxBoldness.
    const int r = NextRandom() % 21;
    mBoldness.Set(int16_t(r + character->mAIAggression.Get() * 10 - 10));
    mBoldness.mValue = std::min(mBoldness.mValue, kMaxBoldness);
    const int r2 = NextRandom() % 21;
    // Experience 2 is the neutral point: it leaves the roll of 0 to 20 as it is, while 4 moves it
    // to 10 to 30.
    mSteadiness.Set(int16_t(r2 + (character->mAIExperience.Get() - 2) * 5));
    const bool hostage = character->mCharType.Get() == Char::kCharType_Hostage;
    // A hostage counts as friendly whatever its own setting says, and IsPoliceSide then makes
    // suspects its only enemies.
    mFriendly = character->mAIFriendly.Get() || hostage ? 1 : 0;
    mBehaviour = BehaviourOfStartMode(character->mStartMode.Get());
    // A hostage's own start mode is overwritten, so the behaviour picked from it just above gives
    // way to complying. ComputeWeights later reads the held mode as a reason not to wander.
    if (hostage) {
        character->mStartMode = kStartMode_Held;
        character->PostComply(nullptr);
        mBehaviour = kBehaviour_Comply;
    }
    AICharacter::InitFromCharacter(character, mobile, kClass_Hostage, index);
}

// --- What the weights and behaviours read.

uint8_t AIHostage::StartMode() const { return mChar ? mChar->mStartMode.Get() : 0; }

// True only for the regular-ammo kind, heard within mStressDelay and with a strength no more than
// 50 below that kind's value.
bool AIHostage::GunshotHeard(float now) const
{
    return mSoundKind == gAIParams.mShootRegularAmmo && mSoundTime + gAIParams.mStressDelay > now &&
           mSoundStrength >= gAIParams.mShootRegularAmmo - 50;
}

bool AIHostage::SeenRecently(float now) const
{
    return mPerception.mLastSeenTime + gAIParams.mNotSeenDelay >= now;
}

AICharacter* AIHostage::NearestKnown(int aiClass)
{
    AIPoint from = mPosition;
    return mPerception.FindVisible(*this, from, aiClass);
}

// Measures only the character that NearestKnown returns. One exactly at the range counts as
// outside.
AICharacter* AIHostage::VisibleWithin(int aiClass, int32_t range)
{
    if (mPerception.CountOfClass(aiClass, true) <= 0)
        return nullptr;
    AICharacter* other = NearestKnown(aiClass);
    return other && AIDistanceSq(mPosition, other->mPosition) < Squared(range) ? other : nullptr;
}

bool AIHostage::IsOnTheWay() const { return mMovement.IsWalkingPath() || mMovement.IsSearching(); }

// The engagement lasts while it is recent and its opponent is alive. Otherwise both fields are
// cleared together, so no pointer is left behind without the flag.
void AIHostage::KeepEngagement(float now)
{
    if (mEngagedTime + gAIParams.mStressDelay >= now && mEngagedWith && mEngagedWith->IsAlive())
        return;
    mEngaged = 0;
    mEngagedWith = nullptr;
}

// --- The think.

void AIHostage::Think(float now)
{
    // The civilians' first pass comes before the first perception pass: a record that has not
    // yet looked around would take itself for unseen and alone.
    if (mPerception.mLastUpdateTime <= 0.0f)
        return;
    const int posture = Posture();
    const bool upright = posture == kPosture_Standing || posture == kPosture_Complying;
    // A running path search takes the whole think: one step, then return. It is tested before the
    // stun, so the search goes on while the character is stunned.
    if (mMovement.IsSearching() && mPosition.IsValid() && mActive && (upright || posture == kPosture_Hiding)) {
        mMovement.mNavigator.Step();
        return;
    }
    if (now < mStunnedUntil)
        return;
    if (mActive && upright) {
        // Until alerted, the character neither chooses nor moves here, but its memories below
        // still fade.
        if (IsAlerted()) {
            SelectBehaviour(now);
            UpdateMovement(now, 0);
        }
        KeepEngagement(now);
        DecaySoundMemory(now);
        DecayWarnings(now);
    } else if (mActive && (posture == kPosture_Secured || posture == kPosture_Downed)) {
        // A secured adult stays silent; a downed character or a secured kid may call out.
        const bool securedAdult = posture == kPosture_Secured && !mChar->IsKindOf("Kid");
        if (!securedAdult && mSpeech.MaySpeak(now, AISpeechTimer::kFrequency_Often))
            Say(now, "DOWN", 0);
        UpdateEvacuation(now);
        UpdateMovement(now, 0);
    } else if (mActive && posture == kPosture_Hiding) {
        // Coming out of hiding waits until mWarningTime has passed. A bed hider comes out once
        // warned and keeps its behaviour; otherwise a known warning officer is needed, and the
        // character then complies.
        if (mWarningTime < now) {
            if (mBedHider && mWarned) {
                mChar->PostUnhide(nullptr);
            } else if (mWarnedBy != kNoOfficer) {
                mChar->PostUnhide(nullptr);
                mBehaviour = kBehaviour_Comply;
            }
        }
        KeepEngagement(now);
        DecaySoundMemory(now);
        DecayWarnings(now);
    }
    // Known enemies or a recent gunshot build stress at each think that gets this far, but only
    // while it is below 50. Higher stress has to come from events.
    if ((GetEnemyCount(false) > 0 || GunshotHeard(now)) && mStress.Get() < 50)
        mStress.AddScaled(10);
}

// Fills one weight per behaviour; the index is the number SelectBehaviour stores when that entry
// is drawn. A weight left at 0 cannot be drawn.
void AIHostage::ComputeWeights(float now, bool exits, int32_t (&w)[kBehaviourCount])
{
    const int32_t officers = Known(kClass_Officer);
    const int32_t suspects = Known(kClass_Suspect);
    const int32_t enemies = GetEnemyCount(false);
    const bool gunshot = GunshotHeard(now);
    const bool seen = SeenRecently(now);
    const bool police = IsPoliceSide();
    const bool captor = HasCaptor();
    const bool engaged = mEngaged != 0;
    const int32_t stress = mStress.Get();
    const int32_t bold = mBoldness.Get();
    // Lost health, added to several weights below; without a character it counts as the full 100.
    const int32_t hurt = 100 - (mChar ? int32_t(mChar->mHealth.Get()) : 0);
    const uint8_t startMode = StartMode();
    const bool stays = startMode == kStartMode_Hiding || startMode == kStartMode_Held;
    // Calm means no engagement, no enemies, no officers and no gunshot. It is the condition for
    // the two idle weights, 3 and 4.
    const bool calm = !engaged && enemies == 0 && officers == 0 && !gunshot;
    const uint8_t b = mBehaviour;
    std::fill(std::begin(w), std::end(w), 0);

    // Needs someone known, some stress and a warning. As an example, take warning level 1,
    // strengths of 20 and 10, stress 60, boldness 50, one officer, no exits and health 80: 20 + 60
    // + 10, then 50, then 20, makes 160.
    if ((officers > 0 || suspects > 0) && stress >= 1 && mWarned) {
        if (stress >= bold || engaged)
            w[0] = mWarningLevel * gAIParams.mWarningStrength + stress +
                   (officers + suspects) * gAIParams.mOfficerPresenceStrength;
        if (!(exits && !police))
            w[0] += 100 - bold;
        w[0] += hurt;
    }
    // With stress 30, two enemies, a gunshot and full health this gives 30 + 40 + 50 = 120. A room
    // without exits leaves it at 0.
    if (exits && !captor && (enemies > 0 || (officers > 0 && !police) || engaged || gunshot || b == kBehaviour_Flee))
        w[1] = stress + 20 * enemies + (gunshot ? 50 : 0) + hurt;
    const bool quiet = mSoundKind < gAIParams.mShootSuppressedAmmo && b != kBehaviour_SeekHidingPlace;
    const bool watched = seen && !(b == kBehaviour_SeekHidingPlace && !exits);
    // With stress 40, boldness 30, full health and no exits this gives 40 + 20 + 0 + 70 = 130.
    // Exits would take away the 70.
    if (!captor && !quiet && !watched)
        w[2] = (2 * stress > bold ? stress : 0) + (bold < 40 ? 50 - bold : 0) + hurt + (exits ? 0 : 100 - bold);
    // The two idle weights favour the present one, 100 against 10, so a calm character changes
    // between them only now and then.
    if (calm)
        w[3] = b == kBehaviour_Wait ? 100 : 10;
    if (calm && !stays)
        w[4] = b == kBehaviour_Wait ? 10 : b == kBehaviour_Wander ? 100 : 0;
    // Stress adds to this one only where there is no way out; engagement counts most, with 100.
    if (!captor && (engaged || gunshot))
        w[5] = (exits ? 0 : stress) + (gunshot ? 50 : 0) + (engaged ? 100 : 0) + 20 * enemies;
    if (!stays && !gunshot && b != kBehaviour_Flee && police && !captor && ((mHasSound && mNewSound) || officers > 0))
        w[6] = bold;

    // The present behaviour keeps a bonus while it still weighs something.
    if (b < kBehaviourCount && w[b] > 0 && (b != kBehaviour_Comply || seen))
        w[b] += mPersistence * gAIParams.mPreviousActionInfluence;
    if (b == kBehaviour_Comply && seen)
        w[1] = 0;
}

void AIHostage::SelectBehaviour(float now)
{
    // Once per mStateChangeDelay persistence drops by one, and at zero a new choice is forced.
    // Flee and SeekHidingPlace do not wear down this way.
    if (mBehaviourTime + gAIParams.mStateChangeDelay < now) {
        mBehaviourTime = now;
        if (mPersistence <= 0)
            mReactNow = 1;
        else if (mBehaviour != kBehaviour_Flee && mBehaviour != kBehaviour_SeekHidingPlace)
            --mPersistence;
    }
    // A close officer overrides the present behaviour and cancels a pending reaction, so this must
    // come before mReactNow is read.
    if (VisibleWithin(kClass_Officer, gAIParams.mCharacterProximity)) {
        mBehaviour = kBehaviour_Comply;
        mReactNow = 0;
    }
    bool draw = now - mDrawTime > kDrawInterval;
    // A reaction skips the draw interval. Zero persistence removes the bonus of the present
    // behaviour, so it competes on its plain weight.
    if (mReactNow) {
        mPersistence = 0;
        mDestination.Clear();
        draw = true;
    }
    bool isNew = false;
    // A behaviour numbered outside Flee to Hunt is not left by a draw; it simply runs on.
    if (draw && mBehaviour >= kBehaviour_Flee && mBehaviour <= kBehaviour_Hunt) {
        mDrawTime = now;
        int32_t w[kBehaviourCount];
        ComputeWeights(now, RoomHasExits(), w);
        int32_t sum = 0;
        for (int32_t weight : w)
            sum += weight;
        // The remainder below needs a sum above zero. If nothing weighs anything, the present
        // behaviour stays.
        if (sum > 0) {
            // With weights 0, 30, 0, 10, 60 the sum is 100. A roll of 35 passes totals 0, 30 and
            // 30 and stops at 40, so entry 3 is drawn.
            const int32_t r = NextRandom() % sum;
            int32_t total = 0;
            uint8_t drawn = mBehaviour;
            for (int i = 0; i < kBehaviourCount; ++i) {
                total += w[i];
                if (total > r) {
                    drawn = uint8_t(i);
                    break;
                }
            }
            // Drawing the same behaviour again keeps its destination and does not refill its
            // persistence.
            if (drawn != mBehaviour) {
                mPersistence = kPersistence;
                mBehaviourTime = now;
                mDestination.Clear();
                mBehaviour = drawn;
                isNew = true;
            }
        }
    }
    mReactNow = 0;
    RunBehaviour(now, isNew);
    SayEncounterLines(now);
}

void AIHostage::RunBehaviour(float now, bool isNew)
{
    // The handlers take `now` and `isNew` in differing order. Both convert silently to each other,
    // so a swapped pair would still compile.
    switch (mBehaviour) {
    case kBehaviour_Comply: Comply(now, isNew); break;
    case kBehaviour_Flee: Flee(now, isNew); break;
    case kBehaviour_SeekHidingPlace: SeekHidingPlace(isNew, now, false); break;
    case kBehaviour_Wait: Wait(isNew, now); break;
    case kBehaviour_Wander: Wander(isNew, now); break;
    case kBehaviour_TakeCover: TakeCover(isNew, now); break;
    case kBehaviour_Hunt: Hunt(now, isNew); break;
    case kBehaviour_MoveToCaptor: MoveToHostageTaker(now); break;
    default: break;
    }
}

void AIHostage::SayEncounterLines(float now)
{
    if (mBehaviour == kBehaviour_Flee)
        return;
    if (VisibleWithin(kClass_Officer, gAIParams.mClearingDistance)) {
        AISpeechTimer& speech = mSpeech;
        // The first encounter line only waits for the line being said to end.
        if (speech.MaySpeak(now, AISpeechTimer::kFrequency_Average) ||
            (!mEncounterSaid && speech.mState != AIWaitState::kState_WaitingForNotice &&
             (speech.mState != AIWaitState::kState_WaitingUntil || speech.ResumeIfDue(now)))) {
            // A hunting character says SEEK each time; others do so for one roll in three.
            const bool seek = mBehaviour == kBehaviour_Hunt || NextRandom() % 3 == 0;
            Say(now, seek ? "SEEK" : "ENCOUNTER", 0);
            mEncounterSaid = 1;
            // Returning here keeps the suspect line from following in the same think.
            return;
        }
    }
    if (VisibleWithin(kClass_Suspect, gAIParams.mClearingDistance) &&
        mSpeech.MaySpeak(now, AISpeechTimer::kFrequency_Often))
        Say(now, "SUSPECT", 0);
}

// Records the attacker as the engagement, which KeepEngagement later lets lapse, and raises stress
// as for a nearby shot. Without an attacker nothing changes.
void AIHostage::OnDown(AICharacter* attacker, float now)
{
    if (!attacker)
        return;
    mEngaged = 1;
    mEngagedTime = now;
    mEngagedWith = attacker;
    OnShotNearby(AIDistanceSq(mPosition, attacker->mPosition), now);
    const int posture = Posture();
    // Only an attacker outside the police side comments, and only if the victim is really downed
    // or dead.
    if (attacker->IsPoliceSide() || (posture != kPosture_Downed && posture != kPosture_Dead))
        return;
    const bool hostage = mChar && mChar->mCharType.Get() == Char::kCharType_Hostage;
    attacker->Say(now, hostage ? "HOST_DOWN" : "CIVI_DOWN", 0, nullptr, nullptr);
}
