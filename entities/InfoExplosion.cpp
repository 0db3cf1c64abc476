/*
 * Applies blast damage to characters around a point. Trigger picks those in the radius with a
 * clear line to the centre, and Hurt lowers the health of each and reports the result through
 * commands and game events.
 */
#include "entities/InfoExplosion.h"

#include <cstdio>

#include "entities/Actor.h"
#include "entities/CharacterMembers.h"
#include "game/EntityServices.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "game/tables/GameEvents.h"
#include "game/tables/ParamList.h"

EntityClass info_explosion::kClass = EntityClass::Of<info_explosion>("info_explosion", 1029, {
    ENTITY_MEMBER(mPos, kPropertyMode_Local),
    ENTITY_MEMBER(mRadius, kPropertyMode_Local),
    ENTITY_MEMBER(mDamage, kPropertyMode_Local),
    ENTITY_MEMBER(mFlags, kPropertyMode_Local),
});

namespace {
constexpr uint32_t kDebugFlag_SpareOfficers = 1;
}

info_explosion::info_explosion() = default;

void info_explosion::Spawn(int, int, ParamList& params)
{
    mPos = params.GetVector("origin");
    mRadius = params.GetFloat("radius");
    mDamage = params.GetFloat("damage");
    mFlags = static_cast<uint8_t>(params.GetInt("spawnflags"));
}

void info_explosion::Trigger()
{
    const Vector3 centre = mPos.Get();
    SphereIterator it(centre, mRadius.Get());
    while (actor* a = it.NextActorInRadius()) {
        if (!a->IsKindOf("Char"))
            continue;
        const TraceResult sight = WorldTrace(centre, a->mPos.Get(), nullptr, kSightMask, 0);
        // A trace that stops at the character itself still counts as sight; only a hit on
        // something else shields it.
        if (sight.mDistance < kTraceNoHit && sight.mHitEntity != a)
            continue;
        Vector3 offset;
        a->mPos.Get().Sub(offset, centre);
        Hurt(a, offset.Length());
    }
}

void info_explosion::Hurt(GameEntity* character, float distance)
{
    float damage = mDamage.Get();
    if (!(mFlags.Get() & kFlag_NoFalloff)) {
        // Linear falloff: damage 100 with radius 200 leaves 75 at distance 50 and 0 at the edge.
        // The distance is capped at the radius, so the result is not pushed past zero, and the
        // test on d also avoids dividing by a zero radius.
        const float d = distance < mRadius.Get() ? distance : mRadius.Get();
        if (d > 0.0f)
            damage -= damage * d / mRadius.Get();
    }
    const bool officer = character->IsKindOf("TRV") != 0;
    if (officer && IsDebugFlagSet(kDebugFlag_SpareOfficers))
        return;
    int health = ReadMemberInt(character, "Health");
    // Characters already down are left alone, so they get no second "downed" and cannot be killed
    // here.
    if (health <= kDownHealth)
        return;
    const int n = static_cast<int>(damage);
    // The fraction of the damage is dropped and health stops at 0. From 40, a damage of 30 leaves
    // 10, which is downed; 50 leaves 0, which is killed, or 1 and downed for an officer.
    health = health < n ? 0 : health - n;
    if (health == 0 && officer)
        health = 1;
    char text[16];
    std::snprintf(text, sizeof text, "%d", health);
    SetMemberText(character, "Health", text);
    SendGameEvent(GetGameEventId("ShotNonThreat"), character, nullptr);
    if (health > kDownHealth)
        return;
    // The command takes writable text, so the word is copied; both words need 7 of the 8 bytes.
    char word[8];
    std::snprintf(word, sizeof word, "%s", health == 0 ? "killed" : "downed");
    char* argv[] = {word};
    character->HandleCommand(argv, 1, nullptr);
    SendGameEvent(GetGameEventId(health == 0 ? "KilledNonThreat" : "DownedNonThreat"), character, nullptr);
}
