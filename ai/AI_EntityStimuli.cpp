// What the world tells the director: shots, noises, forced doors, flash-bangs, gas and handcuffs,
// turned into stimuli that characters hear, their immediate reactions and the alarm; and the
// receiver through which the game's facade reaches the director.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/CubeCell.h"
#include "characters/Char.h"
#include "entities/Actor.h"
#include "entities/CellEntity.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/GameEvents.h"

namespace {

// The order of these values matters: IsQuietAmmo tests 7 to 9 as one range and StrengthOfAmmo
// tests 8 to 9. A class outside 6 to 9 counts as regular ammunition.
constexpr int kAmmo_OpenDoor = 6;
constexpr int kAmmo_LessThanLethal = 7;
constexpr int kAmmo_SuppressedFirst = 8;
constexpr int kAmmo_SuppressedLast = 9;
// Officer records 0 to 7 are the players'.
constexpr int kLastPlayerSlot = 7;
// A flash-bang or gas cloud is heard from this far above its point.
constexpr int32_t kBlastHeight = 18;
constexpr int16_t kMaxFriendlyFire = 50;
constexpr int16_t kBadlyHurtHealth = 15;
constexpr int16_t kLeadershipFloor = 30;
constexpr int16_t kLeadershipDrop = 10;
constexpr int16_t kRespectedLeadership = 50;
constexpr int kWoundedHealth = 40;

// Less-lethal and suppressed rounds raise no alarm.
bool IsQuietAmmo(int ammoClass) { return ammoClass >= kAmmo_LessThanLethal && ammoClass <= kAmmo_SuppressedLast; }

bool IsPlayerOfficer(const AICharacter& record) { return record.IsOfficer() && record.mIndex <= kLastPlayerSlot; }

AIPoint FromWorldPoint(const Vector3& world)
{
    AIPoint p;
    p.FromWorld(world.x, world.y, world.z);
    return p;
}

// The Char's command handler with the single word "shot": it staggers.
void SendShot(Char& character)
{
    // HandleCommand takes an array of writable char pointers, so the word is a local array and not
    // a string literal.
    char word[] = "shot";
    char* argv[] = {word};
    character.HandleCommand(argv, 1, nullptr);
}

// The facade's notices reach the director while one exists.
class DirectorReceiver final : public AINoticeReceiver {
public:
    void OnShot(GameEntity* shooter, GameEntity* victim, int hitClass, int healthBefore) override
    {
        if (gAIEntity)
            gAIEntity->OnShot(shooter, victim, hitClass, healthBefore);
    }
    void OnNoise(GameEntity* source, const Vector3& point, int hitClass) override
    {
        if (gAIEntity)
            gAIEntity->OnNoise(source, point, hitClass);
    }
    void OnDoorNoSource(GameEntity* door) override
    {
        if (gAIEntity)
            gAIEntity->OnDoorNoSource(door);
    }
    void OnDoor(GameEntity* door, GameEntity* character) override
    {
        // The final 0 means the door was not blown, so a notice arriving this way is heard with
        // the strength of a door shot open.
        if (gAIEntity)
            gAIEntity->OnDoor(door, character, 0);
    }
    void OnItemAtPoint(const Vector3& point) override
    {
        if (gAIEntity)
            gAIEntity->OnItemAtPoint(point);
    }
    void OnFlashbang(GameEntity* const* characters, int count, const Vector3& point) override
    {
        if (gAIEntity)
            gAIEntity->OnFlashbang(characters, count, point);
    }
    void OnGas(const Vector3& point) override
    {
        if (gAIEntity)
            gAIEntity->OnGas(point);
    }
    void OnRestrain(GameEntity* character) override
    {
        if (gAIEntity)
            gAIEntity->OnRestrain(character);
    }
    int EitherKnowsOther(GameEntity* a, GameEntity* b) override
    {
        // Without a director nobody knows anybody, so the answer is 0.
        return gAIEntity && gAIEntity->EitherKnowsOther(a, b) ? 1 : 0;
    }
};

DirectorReceiver sReceiver;
// The comma expression exists for its side effect: the receiver is registered during static
// initialisation, before the director need exist. sReceiver stands above it so that it is
// constructed first, and it has static lifetime because the facade is given its address.
const bool kReceiverInstalled = (SetAINoticeReceiver(&sReceiver), true);

}  // namespace

int16_t AI_Entity::StrengthOfAmmo(int ammoClass)
{
    if (ammoClass == kAmmo_OpenDoor)
        return gAIParams.mShootOpenDoor;
    if (ammoClass == kAmmo_LessThanLethal)
        return gAIParams.mShootLessThanLethalAmmo;
    if (ammoClass >= kAmmo_SuppressedFirst && ammoClass <= kAmmo_SuppressedLast)
        return gAIParams.mShootSuppressedAmmo;
    return gAIParams.mShootRegularAmmo;
}

// Offers one sound to a group of listeners. Audiences 1 and 2 reach the officers,
// kAudience_Civilians reaches suspects and hostages, and other values reach nobody. Shots pass the
// shooter's class as the audience. A null source is a sound without an author and counts as police
// side.
void AI_Entity::PostStimulus(const AIPoint& point, AICharacter* source, int audience, int16_t strength, int byOfficer)
{
    AIPoint q;
    // The sound is placed at standing head height over its floor. Without a source the cell is
    // passed as -1, which makes BuildTargetPoint look it up from the point.
    BuildTargetPoint(point, source ? source->mCell : int16_t(-1), 0, &q);
    const bool policeSide = !source || source->IsPoliceSide();
    const float now = mClock;
    // The listener keeps the sound unless it remembers a louder one; answers whether it did.
    auto hear = [&](AICharacter& listener, uint8_t flag) {
        // What counts is the strength left at this listener, worked out anew for each one. Nothing
        // is stored when it has faded to 0 or below, or when a louder sound is still remembered.
        const int16_t heard = HeardStrength(q, source, &listener, strength);
        if (heard <= 0 || listener.RemembersLouder(now, heard))
            return false;
        listener.RememberSound(q, now, heard, strength, flag);
        return true;
    };
    if (audience == 1 || audience == 2) {
        for (AIOfficer& officer : mOfficers) {
            // Only an officer who has just stored the sound gets past this line, and only for a
            // sound posted at full regular-shot strength. The test uses the posted strength, not
            // what was left of it at the officer's ear.
            if (!IsLive(officer) || !hear(officer, 0) || strength != gAIParams.mShootRegularAmmo)
                continue;
            // The nearest team officer calls the event out only while there is no alarm, so this
            // must come before RaiseAlarm.
            if (!mAlarm)
                if (AIOfficer* speaker = FindNearestTeamOfficer(q))
                    speaker->Say(now, "DYNAMIC_EVENT", 0, nullptr, nullptr);
            RaiseAlarm();
        }
        // Suspects who count as police side hear officers' audiences too, but only when the source
        // is not on that side itself.
        if (!policeSide)
            for (AISuspect& suspect : mSuspects)
                if (IsLive(suspect) && suspect.IsPoliceSide())
                    hear(suspect, 0);
    } else if (audience == kAudience_Civilians) {
        const uint8_t flag = byOfficer ? 1 : 0;
        for (AISuspect& suspect : mSuspects)
            if (IsLive(suspect))
                hear(suspect, flag);
        for (AIHostage& hostage : mHostages)
            if (IsLive(hostage))
                hear(hostage, flag);
    }
}

// Starts from the posted strength, halves it for each obstacle and takes off the distance. For
// example, strength 100 between unlinked cells and strangers falls to 50 and then 25; at distance
// 300 with 50 units per decay step it loses 6 more and 19 is left. The point isn't const because
// the distance to the listener is stored in it.
int16_t AI_Entity::HeardStrength(AIPoint& point, AICharacter* source, AICharacter* listener, int16_t strength)
{
    if (!listener)
        return 0;
    // The squared distance is computed in 64 bits and capped, as mDistSq holds only 32.
    if (listener->mPosition.IsValid())
        point.mDistSq = int32_t(std::min<int64_t>(AIDistanceSq(point, listener->mPosition), INT32_MAX));
    const int32_t distance = int32_t(std::sqrt(double(std::max(point.mDistSq, 0))));
    // It is enough that one of the two knows the other. A sound without a source is always halved
    // here.
    const bool known =
        source && (source->mPerception.Knows(listener, true) || listener->mPerception.Knows(source, true));
    int32_t s = strength;
    uint8_t same = 0;
    const bool linked = source ? mMap.AreCellsLinked(source->mCell, listener->mCell, &same)
                               : mMap.ArePointsLinked(point, listener->mPosition, &same);
    if (!linked)
        s /= 2;
    if (!known)
        s /= 2;
    // A decay below one AI unit per step would divide by zero.
    s -= distance / std::max<int32_t>(gAIParams.mUnitsPerSoundDecay, 1);
    // A room noisier than what is left of the sound drowns it completely; a sound just as loud as
    // the room is still heard.
    if (const CubeCell* c = mMap.GetCell(listener->mCell))
        if (c->mRoomCount > 0 && c->mRooms[0]->mNoiseLevel.Get() > s)
            s = 0;
    return int16_t(std::clamp<int32_t>(s, INT16_MIN, INT16_MAX));
}

// Both parties need a director record and the victim a Char, otherwise the shot has no effect
// here, not even as a sound.
void AI_Entity::OnShot(GameEntity* shooter, GameEntity* victim, int ammoClass, int healthBefore)
{
    AICharacter* a = FindCharacter(shooter);
    AICharacter* v = FindCharacter(victim);
    if (!a || !v || !v->mChar)
        return;
    const float now = mClock;
    // The sound goes out before the alarm is raised below. The other way round, the officers'
    // call-out in PostStimulus, which needs mAlarm to be unset, could be lost.
    PostStimulus(a->mPosition, a, a->mClass, StrengthOfAmmo(ammoClass), a->IsOfficer() ? 1 : 0);
    if (a->IsOfficer() && !IsQuietAmmo(ammoClass))
        RaiseAlarm();
    Char& c = *v->mChar;
    const int health = c.mHealth.Get();
    // Steadiness is a percentage that shortens the effect: a hostage with 80 is stunned for 1.0 -
    // 0.8 = 0.2 seconds.
    const float steadiness = float(v->mSteadiness.Get()) * 0.01f;
    switch (v->mClass) {
    case AICharacter::kClass_Hostage:
        SendShot(c);
        v->mStunnedUntil = now + 1.0f - steadiness;
        static_cast<AIHostage*>(v)->OnDown(a, now);
        break;
    case AICharacter::kClass_Suspect:
        // A suspect staggers after losing more than 40 health, when 40 or less is left, when hit
        // by a less-lethal round or while complying. Going from 100 to 55 loses 45 and staggers
        // him; going from 90 to 60 loses 30, leaves 60 and only wounds him.
        if (healthBefore - health > kWoundedHealth || ammoClass == kAmmo_LessThanLethal || health <= kWoundedHealth ||
            v->Posture() == AICharacter::kPosture_Complying) {
            SendShot(c);
            v->mStunnedUntil = now + 1.0f;
        } else {
            // Two clocks are in use: mWoundedTime runs on the game's time, mStunnedUntil on the
            // director's mClock. They must not be mixed.
            c.mWoundedTime = GameApp::mGameTime + 1.5f - steadiness;
            v->mStunnedUntil = now + 0.2f;
        }
        static_cast<AISuspect*>(v)->OnHit(a, now);
        break;
    case AICharacter::kClass_Officer: OnOfficerShot(*a, static_cast<AIOfficer&>(*v), healthBefore); break;
    default: break;
    }
}

void AI_Entity::OnOfficerShot(AICharacter& shooter, AIOfficer& victim, int healthBefore)
{
    const float now = mClock;
    Char& c = *victim.mChar;
    if (victim.mIndex >= AIOfficer::kFirstTeamSlot && victim.mIndex <= AIOfficer::kLastTeamSlot)
        PlayDialog(victim.TeamWord(), "SHOT", victim.mRadioName, &c, nullptr);
    if (IsPlayerOfficer(shooter))
        OnFriendlyFire(victim);
    const int health = c.mHealth.Get();
    // An officer takes more than a suspect: the loss must exceed 60 instead of 40. The players'
    // officers are not staggered or stunned here whatever the damage; they only get a wounded
    // time.
    if ((health <= kWoundedHealth || healthBefore - health > 60) && !IsPlayerOfficer(victim)) {
        SendShot(c);
        victim.mStunnedUntil = now + 1.0f;
    } else {
        c.mWoundedTime = GameApp::mGameTime + 1.5f - float(victim.mSteadiness.Get()) * 0.01f;
    }
    victim.ReportAttack(&shooter, now);
}

// Counts the players' hits on officers and turns the victim against them once there are too many.
// The limit comes from the leadership before this shot lowers it.
void AI_Entity::OnFriendlyFire(AIOfficer& victim)
{
    const int16_t limit = int16_t(mLeadership / 20);
    // Reads the live count, so it can be asked before and after the increment. Leadership 60 gives
    // a limit of 3 and anger at the fourth hit; leadership 20 gives a limit of 1, but the second
    // test still requires a third hit.
    auto angry = [&] { return mFriendlyFireCount > limit && mFriendlyFireCount > 2; };
    const bool angryBefore = angry();
    ++mFriendlyFireCount;
    SendGameEvent(GetGameEventId("DumbOrder"), mOfficers[0].mChar, nullptr);
    // A hit that leaves the victim at 15 health or less counts as four. With leadership 60 a
    // single such shot takes the count from 0 to 4 and causes anger at once.
    if (victim.mChar->mHealth.Get() <= kBadlyHurtHealth)
        mFriendlyFireCount = int16_t(mFriendlyFireCount + 3);
    mFriendlyFireCount = std::min(mFriendlyFireCount, kMaxFriendlyFire);
    const char* line = nullptr;
    if (angry()) {
        line = "OFF_HIM";
        victim.mChar->mAIFriendly = 0;
    } else {
        line = mLeadership >= kRespectedLeadership ? "RESPECT" : "NO_RESPECT";
        mRespectSpoken = 1;
    }
    // Silent only if the team was already angry before this hit, so the turn to anger itself is
    // still announced.
    if (!(angry() && angryBefore))
        if (AIOfficer* speaker = FindNearestTeamOfficer(victim.mPosition))
            speaker->Say(mClock, "SHOT_OFFICER", 0, line, nullptr);
    // The drop applies only above 30, so leadership of 31 falls to 21 and then stays there.
    if (mLeadership > kLeadershipFloor)
        mLeadership = int16_t(mLeadership - kLeadershipDrop);
}

void AI_Entity::OnNoise(GameEntity* shooter, const Vector3& impactPoint, int ammoClass)
{
    AICharacter* a = FindCharacter(shooter);
    if (!a)
        return;
    const float now = mClock;
    PostStimulus(a->mPosition, a, a->mClass, StrengthOfAmmo(ammoClass), a->IsOfficer() ? 1 : 0);
    // A shot from anyone but an officer warns the suspects who currently perceive an officer and
    // were not warned yet. Nothing further down applies to such a shooter.
    if (!a->IsOfficer()) {
        for (AISuspect& suspect : mSuspects)
            if (IsLive(suspect) && !suspect.mWarned && suspect.mPerception.CountOfClass(AICharacter::kClass_Officer, false) > 0)
                suspect.RaiseWarning(now, AICharacter::kNoOfficer);
        return;
    }
    if (!IsQuietAmmo(ammoClass))
        RaiseAlarm();
    if (!IsPlayerOfficer(*a))
        return;
    const AIPoint impact = FromWorldPoint(impactPoint);
    AIDirection toImpact;
    toImpact.FromPoints(a->mPosition, impact, nullptr, nullptr);
    // Widened to 64 bits before multiplying so that the square can be compared with AIDistanceSq
    // without overflow.
    const int64_t threat2 = int64_t(gAIParams.mMinThreatRange) * gAIParams.mMinThreatRange;
    for (AISuspect& suspect : mSuspects) {
        if (!IsLive(suspect))
            continue;
        bool nearPrev = false;
        bool nearNext = false;
        AIDirection toSuspect;
        toSuspect.FromPoints(a->mPosition, suspect.mPosition, &nearPrev, &nearNext);
        AIDirection before = toSuspect;
        before.Subtract(1);
        AIDirection after = toSuspect;
        after.Add(1);
        const bool along = toSuspect == toImpact || (before == toImpact && nearNext) || (after == toImpact && nearPrev);
        if (!along)
            continue;
        // A suspect who doesn't know the shooter reacts only when the impact is closer than the
        // minimum threat range; one who knows him reacts at any distance.
        if (!suspect.mPerception.Knows(a, false) && AIDistanceSq(suspect.mPosition, impact) >= threat2)
            continue;
        // The shooter's own position serves as scratch space: its mDistSq is set to the distance
        // to this suspect and handed on in the next call.
        a->mPosition.SetDistanceSq(suspect.mPosition);
        suspect.OnNoise(a->mPosition.mDistSq, now);
    }
}

void AI_Entity::OnDoor(GameEntity* door, GameEntity* source, int blown)
{
    if (!door)
        return;
    RaiseAlarm();
    const Char* by = AsChar(source);
    // With no character as source, or one whose ID lies below the team slots, an element waiting
    // at this door takes the opening as its cue to go in. A team officer's own work on the door
    // doesn't give that cue.
    if (!by || by->mCharID.Get() < AIOfficer::kFirstTeamSlot) {
        for (TeamElement& element : mElements) {
            const bool waiting = element.mAction == TeamElement::kAction_InPosition ||
                                 element.mAction == TeamElement::kAction_MoveToPosition;
            if (waiting && element.mDoor.ResolveServer() == door && element.mTargetCell != TeamElement::kNoCell) {
                element.StartOpenToClear(element.mTargetCell, element.mTargetPoint, mClock, 1);
                // Only the first matching element goes in.
                break;
            }
        }
    }
    // The alarm and the element's start above don't depend on this; only the sound needs the
    // door's origin.
    const actor* body = AsActor(door);
    if (!body)
        return;
    PostStimulus(FromWorldPoint(body->mOrigin.Get()), nullptr, kAudience_Civilians,
                 blown ? gAIParams.mBlowOpenDoor : gAIParams.mShootOpenDoor, 0);
}

void AI_Entity::OnItemAtPoint(const Vector3& worldPoint)
{
    AIPoint p = FromWorldPoint(worldPoint);
    if (AICharacter* hidden = FindHiddenCharacterAt(p))
        if (hidden->mChar)
            hidden->mChar->PostUnhide(nullptr);
}

void AI_Entity::OnFlashbang(GameEntity* const* characters, int count, const Vector3& worldPoint)
{
    const float now = mClock;
    AIPoint q = FromWorldPoint(worldPoint);
    RaiseAlarm();
    q.y += kBlastHeight;
    PostStimulus(q, nullptr, kAudience_Civilians, gAIParams.mFlashbang, 0);
    // The list ends at count or at the first null entry, whichever comes first, and a null list is
    // allowed. Officers in it are skipped.
    for (int i = 0; characters && i < count && characters[i]; ++i) {
        AICharacter* record = FindCharacter(characters[i]);
        if (record && !record->IsOfficer())
            record->OnFlashbang(now);
    }
    // The element is matched by the cell the blast lies in, not by a door as in OnDoor, so a blast
    // outside the navigation map starts nobody.
    const int16_t cell = q.IsValid() ? mMap.CellOfPoint(q) : int16_t(-1);
    if (cell < 0)
        return;
    for (TeamElement& element : mElements) {
        const bool waiting = element.mAction == TeamElement::kAction_InPosition ||
                             element.mAction == TeamElement::kAction_MoveToPosition;
        if (waiting && element.mTargetPoint.IsValid() && mMap.CellOfPoint(element.mTargetPoint) == cell) {
            element.StartOpenToClear(uint16_t(cell), element.mTargetPoint, now, 0);
            return;
        }
    }
}

void AI_Entity::OnGas(const Vector3& worldPoint)
{
    AIPoint q = FromWorldPoint(worldPoint);
    q.y += kBlastHeight;
    // Gas is only a sound here: unlike a flash-bang it raises no alarm and starts no element.
    PostStimulus(q, nullptr, kAudience_Civilians, gAIParams.mGas, 0);
}

void AI_Entity::OnRestrain(GameEntity* character)
{
    if (AICharacter* record = FindCharacter(character))
        record->Say(mClock, "RESTRAIN", 0);
}

bool AI_Entity::EitherKnowsOther(GameEntity* a, GameEntity* b)
{
    AICharacter* ra = FindCharacter(a);
    AICharacter* rb = FindCharacter(b);
    // Either direction is enough, and an entity without a director record gives false.
    return ra && rb && (ra->mPerception.Knows(rb, false) || rb->mPerception.Knows(ra, false));
}
