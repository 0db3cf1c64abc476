/*
 * Carries one bullet through the world until its power is spent or nothing more lies ahead. Trace
 * goes from hit to hit along mDirection, while the surface and body handlers share mPoint and
 * mPower with it: between them they move the point past what was pierced or take the power away.
 * Surfaces answer with decals, effects and sounds, characters with lost health and skill and a
 * command. mExit links a pierced body to a later surface, so that blood can land there. Apart from
 * the one for a protected target, AI notices are sent after the loop.
 */
#include "characters/BulletRay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "characters/Char.h"
#include "engine/MathUtils.h"
#include "game/DebugTrace.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "game/tables/WeaponDataTables.h"
#include "objects/EntityHandle.h"

namespace {

constexpr int kFirstBodyLocation = 12;
constexpr int kDownedHealth = 15;
constexpr int kLiquid = 1;
constexpr float kSurfaceLift = 2.0f;
// Wounds show on a body this long after its death.
constexpr float kBloodAfterDeath = 5.0f;
constexpr int kLastPlayerSideId = 7;

// A body region: the hit polygon's colour word, its name in the trace, its row (from Head, 0)
// and whether a hit there can kill.
struct BodyRegion {
    uint32_t colour;
    const char* name;
    int row;
    bool vital;
};

// The order matters: a row added to kFirstBodyLocation is the id looked up in the target's ammo
// table, so Head is 12, Abdomen 15 and LeftFoot 32. Moving a name would give its hits another
// region's damage.
enum BodyRow : int {
    kRow_Head, kRow_Neck, kRow_Chest, kRow_Abdomen, kRow_Pelvis,
    kRow_RightShoulder, kRow_RightElbow, kRow_RightForearm, kRow_RightHand,
    kRow_LeftShoulder, kRow_LeftElbow, kRow_LeftForearm, kRow_LeftHand,
    kRow_RightThigh, kRow_RightKnee, kRow_RightShin, kRow_RightFoot,
    kRow_LeftThigh, kRow_LeftKnee, kRow_LeftShin, kRow_LeftFoot,
};

// Colours are matched exactly, so a value that is not listed falls to kOtherRegion, which uses the
// abdomen's row but is not vital.
constexpr BodyRegion kBodyRegions[] = {
    {0x000000, "abdomen", kRow_Abdomen, true},        {0x000040, "head", kRow_Head, true},
    {0x000080, "neck", kRow_Neck, true},              {0x0000C0, "chest", kRow_Chest, true},
    {0x0000F8, "abdomen", kRow_Abdomen, true},        {0xF80000, "pelvis", kRow_Pelvis, true},
    {0x004040, "r shoulder", kRow_RightShoulder, false}, {0x008080, "r elbow", kRow_RightElbow, false},
    {0x00C0C0, "r forearm", kRow_RightForearm, false}, {0x00F8F8, "r hand", kRow_RightHand, false},
    {0x404000, "l shoulder", kRow_LeftShoulder, false}, {0x808000, "l elbow", kRow_LeftElbow, false},
    {0xC0C000, "l forearm", kRow_LeftForearm, false}, {0xF8F800, "l hand", kRow_LeftHand, false},
    {0x400040, "r thigh", kRow_RightThigh, false},    {0x800080, "r knee", kRow_RightKnee, false},
    {0xC000C0, "r shin", kRow_RightShin, false},      {0xF800F8, "r foot", kRow_RightFoot, false},
    {0x004000, "l thigh", kRow_LeftThigh, false},     {0x008000, "l knee", kRow_LeftKnee, false},
    {0x00C000, "l shin", kRow_LeftShin, false},       {0x00F800, "l foot", kRow_LeftFoot, false},
};
constexpr BodyRegion kOtherRegion = {0, "", kRow_Abdomen, false};

const BodyRegion& RegionOf(uint32_t colour)
{
    for (const BodyRegion& region : kBodyRegions)
        if (region.colour == colour)
            return region;
    return kOtherRegion;
}

// A surface material's impact: its effect, the format of its extra sound and how many variants
// that has, and 1 in how many stopped bullets ricochet (0: never).
struct Impact {
    const char* effect;
    const char* sound;
    int soundVariants;
    int ricochetOdds;
};

// Indexed by material number, so the rows must stay in that order. Material 11, the last, plays
// bullet_metal0 or bullet_metal1 and may also ricochet.
constexpr Impact kImpacts[kMaterialCount] = {
    {"bullet_smoke", nullptr, 0, 0},   {"bullet_spray", nullptr, 0, 0},
    {"bullet_mud", nullptr, 0, 0},     {"bullet_gravel", nullptr, 0, 0},
    {"bullet_plaster", nullptr, 0, 0}, {"bullet_smoke", nullptr, 0, 0},
    {"bullet_glass", "bullet_glass%d", 3, 0}, {"bullet_wood", nullptr, 0, 4},
    {"bullet_wood", nullptr, 0, 4},    {"bullet_brick", nullptr, 0, 3},
    {"bullet_sparks", nullptr, 0, 3},  {"bullet_sparks", "bullet_metal%d", 2, 3},
};
constexpr int kRicochetSounds = 8;

float OfficerScale(int difficulty)
{
    switch (difficulty) {
    case 0: return 0.5f;
    case 1: return 0.8f;
    default: return 1.0f;
    }
}

void SendDecal(const char* sprite, const Vector3& at, const Vector3& facing, bool liquid)
{
    char parameters[128];
    const int n = std::snprintf(parameters, sizeof parameters, "sprite=%s,bank=%d,depth=8", sprite, RandomInt(0, 359));
    // snprintf returns the length it wanted to write, even when it cut the text. The size test
    // keeps the second write from starting beyond the buffer.
    if (liquid && n > 0 && size_t(n) < sizeof parameters)
        std::snprintf(parameters + n, sizeof parameters - size_t(n), ",mat=%d,auto_delete=1", kLiquid);
    SendEffect("decal", &at, &facing, parameters);
}

// A wound stuck on the character's body.
void SendWound(const char* sprite, Char* target, const TraceResult& at)
{
    EntityHandle handle;
    handle.SetFromRecord(target);
    char parameters[128];
    std::snprintf(parameters, sizeof parameters, "sprite=%s, depth=4, target=%s", sprite, handle.ToText());
    const Vector3 point = Plus(at.mPoint, Scaled(at.mNormal, kSurfaceLift));
    const Vector3 facing = Negated(at.mNormal);
    SendEffect("decal", &point, &facing, parameters);
}

bool IsBloodShown() { return gGameApp && gGameApp->IsBloodShown(); }

bool IsOfficer(Char* c) { return c->mCharType.Get() == Char::kCharType_Officer; }

// A child, or with "shootgoodguys" off anyone but a suspect shot by the player's side.
bool IsProtected(Char* target, Char* shooter)
{
    if (target->IsKindOf("KID"))
        return true;
    const bool shootGoodGuys = !gGameApp || gGameApp->GetShootGoodGuys();
    return !shootGoodGuys && target->mCharType.Get() != Char::kCharType_Suspect && shooter &&
           shooter->mCharID.Get() <= kLastPlayerSideId;
}

void RunCommand(Char* target, const char* word) { target->ExecuteCommandString(word, nullptr); }

}  // namespace

// Null means that this ammo has no effect data for the row, either because the row is missing or
// the ammo type is out of range. Callers must allow for it.
const AmmoEffect* BulletRay::RecordOf(const AmmoEntry* row) const
{
    if (!row || mAmmoType < 0 || mAmmoType >= kAmmoTypeCount)
        return nullptr;
    return &row->effects[mAmmoType];
}

void BulletRay::Trace()
{
    Char* shot = nullptr;
    int healthBefore = 0;
    bool impact = false;
    Vector3 impactPoint;
    GameEntity* const* ignore = mTraceEntities;
    const int ignoreCount = mTraceEntities ? std::max<int>(mTraceEntityCount, 0) : 0;
    for (;;) {
        const Vector3 end = Plus(mPoint, Scaled(mDirection, kRange));
        TraceResult hit = WorldTraceNoCount(mPoint, end, ignore, ignoreCount, kTraceMask, kTracePurpose);
        if (!(hit.mDistance < kTraceNoHit) || hit.mInside)
            break;
        mPoint = hit.mPoint;
        // mDistance is a squared distance, hence the root. Each leg costs its share of kRange: a
        // leg of a quarter of the range leaves 75% of the power the bullet had at its start.
        mPower *= 1.0f - std::sqrt(hit.mDistance) / kRange;
        if (IsSpent())
            return;
        GameEntity* entity = hit.mHitEntity;
        if (!entity) {
            HitSurface(&hit);
            if (!impact)
                impactPoint = hit.mPoint;
            impact = true;
        } else if (Char* target = AsChar(entity)) {
            if (IsProtected(target, mShooter)) {
                mPower = 0.0f;
                NotifyAINoise(mShooter, hit.mPoint, mAmmoType);
                // Clearing shot drops the notice for a character pierced earlier; the noise sent
                // here takes its place.
                shot = nullptr;
            } else {
                shot = target;
                // Health is read before OnShot can change it, because the AI notice after the loop
                // reports the value from before the wound.
                healthBefore = target->mHealth.Get();
                target->OnShot(&hit, this);
            }
            if (impact)
                impactPoint = hit.mPoint;
        } else {
            impactPoint = hit.mPoint;
            impact = true;
            if (actor* solid = AsActor(entity))
                solid->OnShot(&hit, this);
        }
        if (IsSpent())
            break;
        // A handler that let the bullet through has already moved mPoint. If the point is still
        // exactly on the entity, it is nudged forward so that the next trace does not start on the
        // same spot and hit it again.
        if (entity && mPoint.x == hit.mPoint.x && mPoint.y == hit.mPoint.y && mPoint.z == hit.mPoint.z)
            mPoint = Plus(mPoint, Scaled(mDirection, kStepPastEntity));
    }
    // A character hit outranks an impact, so one shot that pierces a wall and then wounds someone
    // is reported as a shot and not also as a noise.
    if (shot)
        NotifyAIShot(mShooter, shot, mAmmoType, healthBefore);
    else if (impact)
        NotifyAINoise(mShooter, impactPoint, mAmmoType);
}

// Marks the near side, measures the thickness with a trace from beyond back to the entry point,
// and takes power for it. A bullet that gets through is marked on the far side too and goes on
// from there.
void BulletRay::HitSurface(TraceResult* hit)
{
    const AmmoEffect* record = RecordOf(GetSolidAmmoData(hit->mMaterial));
    const Vector3 back = Minus(mPoint, Scaled(mDirection, kSurfaceLift));
    const bool close = Minus(hit->mPoint, mOrigin).LengthSquared() < kCloseRange * kCloseRange;
    const char* decal = !record ? "" : close && !record->thirdName.IsEmpty() ? record->thirdName.Text()
                                                                             : record->firstName.Text();
    if (decal[0] != '\0') {
        if (mExit) {
            // mDistance covers only the leg since the last stop, which for a bullet leaving a body
            // began at its exit wound. Blood therefore lands only on a surface close behind the
            // victim.
            if (IsBloodShown() && hit->mDistance < kCloseRange * kCloseRange)
                SendEffect("decal", &back, &mDirection, "sprite=splatter_sm, depth=24");
            mExit = 0;
        }
        SendDecal(decal, back, mDirection, hit->mMaterial == kLiquid);
    }
    const Vector3 probe = Plus(mPoint, Scaled(mDirection, kProbeDepth));
    const TraceResult far = WorldTraceNoCount(probe, mPoint, nullptr, 0, kProbeMask, kTracePurpose);
    // No far side within kProbeDepth, or a probe that starts inside something, means the surface
    // is too thick and stops the bullet.
    if (!(far.mDistance < kTraceNoHit) || far.mInside)
        mPower = 0.0f;
    else
        mPower *= 1.0f - mPoint.Distance(far.mPoint) * (record ? record->firstFraction : 0.0f);
    // This comes before the spent test so that a stopped bullet still shows its impact and gets
    // its chance to ricochet.
    if (mEffects)
        ImpactEffect(hit, IsSpent() ? 1 : 0);
    if (IsSpent())
        return;
    // The far side may be another material, whose record then supplies the exit decal. The power
    // loss above has already used the entry material's.
    if (far.mMaterial != hit->mMaterial)
        record = RecordOf(GetSolidAmmoData(far.mMaterial));
    mPoint = Plus(far.mPoint, Scaled(mDirection, kSurfaceLift));
    if (record && !record->secondName.IsEmpty())
        SendDecal(record->secondName.Text(), mPoint, Negated(mDirection), false);
    if (mEffects) {
        TraceResult farSide = far;
        ImpactEffect(&farSide, 0);
    }
}

// The effect sits just off the surface at the hit, but sounds play at mPoint, so HitSurface must
// move the point before its second call. A material outside the table gives no effect or sound.
void BulletRay::ImpactEffect(TraceResult* hit, int stopped)
{
    if (hit->mMaterial < 0 || hit->mMaterial >= kMaterialCount)
        return;
    const Impact& impact = kImpacts[hit->mMaterial];
    const Vector3 at = Plus(hit->mPoint, Scaled(hit->mNormal, kSurfaceLift));
    SendEffect(impact.effect, &at, &hit->mNormal, nullptr);
    char sound[32];
    if (impact.sound) {
        std::snprintf(sound, sizeof sound, impact.sound, RandomInt(0, impact.soundVariants - 1));
        SendSound(sound, &mPoint);
    }
    if (stopped && impact.ricochetOdds && RandomInt(0, impact.ricochetOdds - 1) == 0) {
        std::snprintf(sound, sizeof sound, "ric%d", RandomInt(0, kRicochetSounds - 1));
        SendSound(sound, &mPoint);
    }
}

// Turns a hit into lost health and skill, decides between killed, downed and still standing, then
// shows the wound and settles whether the bullet goes on. Damage follows the distance from
// mOrigin, not the power left.
void BulletRay::ApplyShot(TraceResult* hit, Char* target)
{
    mExit = 0;
    const BodyRegion& region = RegionOf(uint32_t(hit->mSkinValue));
    bool vital = region.vital;
    static const AmmoEffect kNone;
    const AmmoEffect* found = target->mAmmoTable
                                  ? RecordOf(target->mAmmoTable->LookupId(kFirstBodyLocation + region.row))
                                  : nullptr;
    const AmmoEffect& record = found ? *found : kNone;

    const float d = mOrigin.Distance(hit->mPoint);
    const bool close = d < kCloseRange;
    const float closeMultiplier = close ? record.factor : 1.0f;
    float falloff = 1.0f - d / kRange;
    // Hits nearer than kNoFalloffRange keep full strength; beyond it the loss counts from the
    // muzzle, so strength drops in a small step there.
    if (falloff > 1.0f - kNoFalloffRange / kRange)
        falloff = 1.0f;
    float strength = falloff * closeMultiplier * 100.0f;
    if (IsOfficer(target))
        strength *= OfficerScale(gGameApp ? gGameApp->GetDifficulty() : 2);
    // Strength is a percentage. At falloff 0.5 with no close multiplier it is 50, so a
    // firstFraction of 0.4 costs 20 health, or 10 for an officer at difficulty 0.
    const int healthLoss = int(strength * record.firstFraction);
    const int skillLoss = int(strength * record.secondFraction);
    // The members are bytes, so the result is clamped before it is narrowed: 10 less 20 becomes 0
    // instead of wrapping to 246.
    const auto lower = [](ByteProperty& member, int by) { member = uint8_t(std::clamp(member.Get() - by, 0, 255)); };
    lower(target->mHealth, healthLoss);
    lower(target->mSkill, skillLoss);
    lower(target->mMaxSkill, skillLoss);

    const bool armed = target->mInventory.GetCurrentGun() != nullptr;
    const bool lethal = mAmmoType != kAmmo_LessThanLethal;
    // Only a client-controlled shooter gets these lucky rolls: one can make any hit on a
    // non-officer vital, the other empties an unarmed target's health outright.
    if (mShooter && mShooter->mIsClientControlled.Get() && lethal) {
        if (RandomInt(0, 7) == 1 && !IsOfficer(target))
            vital = true;
        if (!armed && RandomInt(0, 4) == 1) {
            target->mHealth = 0;
            target->mSkill = 0;
            target->mMaxSkill = 0;
            vital = true;
        }
    }
    // An unarmed body hit where it matters gives up: at most downed, never healed by it.
    if (target->mHealth.Get() > 0 && vital && !armed && lethal) {
        // Health 80 becomes 15 and so meets the downed test below, while health 10 stays at 10.
        target->mHealth = uint8_t(std::min<int>(target->mHealth.Get(), kDownedHealth));
        target->mSkill = 0;
        target->mMaxSkill = 0;
    }
    // Death needs a vital hit on someone other than an officer. A forearm hit that empties health
    // leaves the target downed with 1 instead, as does any such hit on an officer.
    if (target->mHealth.Get() == 0 && vital && !IsOfficer(target)) {
        RunCommand(target, "killed");
    } else if (target->mHealth.Get() <= kDownedHealth) {
        if (target->mHealth.Get() == 0)
            target->mHealth = 1;
        RunCommand(target, "downed");
    }

    const bool alive = target->mHealth.Get() > 0 || GameApp::mGameTime - target->mDeadTime.Get() < kBloodAfterDeath;
    const bool blood = !target->IsKindOf("KID") && IsBloodShown() && alive;
    const String& wound = close && !record.thirdName.IsEmpty() ? record.thirdName : record.firstName;
    if (blood && !wound.IsEmpty())
        SendWound(wound.Text(), target, *hit);
    DebugTrace("Shot in %s, health=-%d, skill=-%d, new health=%d, new skill=%d, new max skill=%d", region.name,
               healthLoss, skillLoss, target->mHealth.Get(), target->mSkill.Get(), target->mMaxSkill.Get());

    // Only a close hit whose record has a factor above 1 can pass through a body. In every other
    // case the bullet stops here.
    const bool exits = closeMultiplier > 1.0f && lethal && !IsOfficer(target) && !target->IsKindOf("TAC");
    if (!exits || !LeaveBody(target, record, blood))
        mPower = 0.0f;
}

// Traces the target alone, backwards from beyond the body, to find where the bullet comes out.
// Success moves mPoint past that spot and sets mExit for HitSurface; on false both are unchanged
// and the caller takes the power.
bool BulletRay::LeaveBody(Char* target, const AmmoEffect& record, bool blood)
{
    TraceResult exit;
    target->TraceRay(Plus(mPoint, Scaled(mDirection, kProbeDepth)), mPoint, kBodyMask, exit, kTracePurpose);
    if (!(exit.mDistance < kTraceNoHit))
        return false;
    mPoint = Plus(exit.mPoint, Scaled(mDirection, kSurfaceLift));
    if (blood && !record.secondName.IsEmpty())
        SendWound(record.secondName.Text(), target, exit);
    mExit = 1;
    return true;
}
