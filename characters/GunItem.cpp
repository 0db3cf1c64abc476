/*
 * Fires, shows and drops a gun carried by a character. Use checks the owner, the rounds and the
 * fire delay, then Fire traces the bullets with random spread. The shot flag and dry-fire latch
 * carry the result to RenderUpdate, which turns them into sound, flash, light, smoke, shell and
 * recoil. Both Init and CreateSceneObjects call FindRowAndPoints, which finds the table row and
 * model points the rest relies on; without a row the getters fall back to defaults. Dropping makes
 * a world entity from a template and empties the item.
 */
#include "characters/GunItem.h"

#include <cmath>
#include <cstdio>

#include "characters/BulletRay.h"
#include "characters/Char.h"
#include "characters/HandItems.h"
#include "effects/Effect.h"
#include "effects/ThrownSkin.h"
#include "engine/Geometry.h"
#include "engine/MathUtils.h"
#include "engine/TextUtils.h"
#include "entities/Gun.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "game/tables/TableResources.h"
#include "game/tables/WeaponDataTables.h"

namespace {

enum { kGameEvent_FiredShot = 10, kGameEvent_DroppedWeapon = 15 };

constexpr float kDegrees = 0.017453292f;
constexpr int kFlashSprites = 3;
constexpr float kFlashAngleLimit = 45.0f;
const Vector3 kFlashLightColour{1.0f, 1.0f, 0.35f};
// Ids of the officers, whose lowering trace also meets characters.
constexpr int kOfficerIdLimit = 12;

constexpr float kAmmoPower[] = {14700, 14700, 10560, 10560, 38880, 15480, 17280, 3600, 14700, 14700};

constexpr const char* kFireDelayKeys[] = {"FireDelayMult_Easy", "FireDelayMult_Med", "FireDelayMult_Hard"};

float Now() { return GameApp::mGameTime; }

Vector3 RotateX(const Vector3& v, float a)
{
    const float c = std::cos(a), s = std::sin(a);
    return Vector3{v.x, v.y * c - v.z * s, v.y * s + v.z * c};
}

Vector3 RotateZ(const Vector3& v, float a)
{
    const float c = std::cos(a), s = std::sin(a);
    return Vector3{v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

Vector3 RotateY(const Vector3& v, float a)
{
    const float c = std::cos(a), s = std::sin(a);
    return Vector3{v.x * c + v.z * s, v.y, v.z * c - v.x * s};
}

// (0, 0, 1) about x by the deviation, about z by the roll, about x by the pitch, about y by the
// heading.
Vector3 ShotDirection(float deviation, float roll, float heading, float pitch)
{
    // With no deviation the roll has no effect and the result is (cos p sin h, -sin p, cos p cos
    // h) for pitch p and heading h, the same direction GetAnimName builds for its trace.
    return RotateY(RotateX(RotateZ(RotateX(Vector3{0, 0, 1}, deviation), roll), pitch), heading);
}


}  // namespace

// Shared by all guns: the last Init with a known difficulty sets it, and GetFireDelay applies it
// to suspects only.
float GunItem::sFireDelayMult = 1.0f;

GunItem::GunItem()
    : mAmmoInUse(kPropertyMode_ServerToClient, 1),
      mReloadAmmo(kPropertyMode_ServerToClient, 1),
      mAmmoRequest(kPropertyMode_ClientToServer, 1),
      mShotFlag(kPropertyMode_ServerToClient, 0),
      mDryFireLatch(kPropertyMode_ServerToClient, 1),
      mSound(kPropertyMode_Local, 0)
{
    for (SpriteProperty& sprite : mFlash)
        sprite.Register(kPropertyMode_Local, 0);
    // In these properties 1 is the primary ammunition, while the kind passed to GetAmmo is 0 for
    // primary. Mixing the two up swaps the ammunition.
    mAmmoInUse = 1;
    mReloadAmmo = 1;
    mTraceEntities.reserve(20);
}

GunItem::~GunItem() = default;

// --- The row and its ammunition.

void GunItem::FindRowAndPoints()
{
    mGunRow = GetGunData(GetName());
    // Minus one means not found, and the users of these indices test for it; resetting first keeps
    // a repeated call from leaving old values.
    mMuzzlePoint = -1;
    mFlashlightPoint = -1;
    mHandSkin = -1;
    if (!HasSkinEntry(GetName()))
        return;
    GetSkinData(GetName(), &mHandSkin);
    // A temporary skin, loaded only to look up the two materials; the indices found are later used
    // on the model in the owner's hand.
    SkinProperty skin;
    if (skin.SetSkin(GetName(), 0)) {
        mMuzzlePoint = skin.FindMaterial("muzzle");
        mFlashlightPoint = skin.FindMaterial("flashlight");
    }
}

SkinProperty* GunItem::HandModel()
{
    // The muzzle and flashlight indices belong to this gun's model, so the hand skin is given out
    // only while it shows that model and is loaded. Callers must handle null.
    if (!mOwner || !IsLinked() || mHandSkin < 0 || mOwner->GetSkinIndex(kSkinSlot_Hand) != mHandSkin)
        return nullptr;
    SkinProperty& hand = mOwner->mSkins[kSkinSlot_Hand];
    return hand.IsLoaded() ? &hand : nullptr;
}

const GunAmmo* GunItem::GetAmmo(int kind) const
{
    if (!mGunRow)
        return nullptr;
    return kind == 0 ? &mGunRow->primaryAmmo : &mGunRow->secondaryAmmo;
}

const GunAmmo* GunItem::GetAmmoInUse() const { return GetAmmo(GetKindInUse()); }

// A negative type in the row marks a gun without secondary ammunition.
int GunItem::HasSecondaryAmmo() const { return mGunRow && mGunRow->secondaryAmmo.type >= 0 ? 1 : 0; }

float GunItem::GetAmmoPower(int ammoType)
{
    constexpr int kTypes = static_cast<int>(sizeof kAmmoPower / sizeof kAmmoPower[0]);
    return ammoType >= 0 && ammoType < kTypes ? kAmmoPower[ammoType] : kOtherAmmoPower;
}

float GunItem::GetSpread(int skill, bool moving)
{
    // Skill at or below the free level gives the full base spread, in degrees. Moving keeps three
    // quarters of the skill bonus in whole numbers: 10 levels above count as 7.
    int s = skill - kSpreadFreeSkill;
    if (s < 0)
        s = 0;
    if (moving)
        s = 3 * s / 4;
    return kBaseSpread - kSpreadPerSkill * static_cast<float>(s);
}

void GunItem::AdvanceShotFlag()
{
    // Zero tells the client that no shot is waiting, so the count goes from 255 to 1.
    const uint8_t next = static_cast<uint8_t>(mShotFlag.Get() + 1);
    mShotFlag = next == 0 ? 1 : next;
}

// --- CharItem's operations.

void GunItem::Init()
{
    FindRowAndPoints();
    const int difficulty = gGameApp ? gGameApp->GetDifficulty() : -1;
    if (difficulty >= 0 && difficulty < 3)
        sFireDelayMult = GetConfigFloat(kFireDelayKeys[difficulty], 1.0f);
}

void GunItem::Update(float)
{
    int request = mAmmoRequest.Get();
    if (request == 0)
        return;
    // A gun without secondary ammunition turns any request into primary. The choice only waits in
    // mReloadAmmo until ReloadDone puts it in use.
    if (!HasSecondaryAmmo())
        request = 1;
    mReloadAmmo = request == 1 ? 1 : 0;
    mAmmoRequest = 0;
}

const char* GunItem::GetAnimName(int aimType)
{
    const float now = Now();
    // The lowering check applies only to aim type 1, and only once some time has passed since the
    // last shot, so a firing gun is not lowered.
    if (aimType != 1 || !mOwner || !(now - mLastShotTime > kLowerCheckAfterShot))
        return RowField(kField_Hold + aimType);
    // Once lowered, the gun stays so for kLoweredHold without a new trace, which keeps the pose
    // from flickering at the edge of the reach.
    if (now - mLoweredTime < kLoweredHold)
        return RowField(kField_Hold);
    const float heading = mOwner->mAimHeading.Get();
    const float pitch = mOwner->mAimPitch.Get();
    const Vector3 eye = mOwner->GetEyePosition();
    const Vector3 along{std::cos(pitch) * std::sin(heading), -std::sin(pitch), std::cos(pitch) * std::cos(heading)};
    const uint32_t mask = mOwner->mCharID.Get() < kOfficerIdLimit ? kOfficerLowerMask : kLowerMask;
    const TraceResult hit = WorldTrace(eye, Plus(eye, Scaled(along, kLowerReach)), mOwner, mask, 0);
    const bool officer = hit.mHitEntity && hit.mHitEntity->IsKindOf(Char::kOfficerClassName);
    const bool wall = (hit.mSurfaceFlags & kLowerSurfaceFlags) && hit.mDistance < kLowerWallDistSq;
    if (officer || wall) {
        // An officer in the line of aim or a near wall lowers the gun; the time stamped here
        // starts the hold tested above.
        mLoweredTime = now;
        return RowField(kField_Hold);
    }
    return RowField(kField_Hold + 1);
}

int GunItem::HasFlashlight() { return 1; }
int GunItem::IsGun() { return 1; }

int GunItem::Use(int, const EntityHandleProperty* target)
{
    if (!mOwner || !mOwner->CanShoot())
        return 0;
    const float now = Now();
    if (GetCount() == 0) {
        // An empty gun clicks once: the latch set here blocks further clicks until Fire clears it.
        // The usual fire delay must also have passed, so the click does not overlap the last shot.
        if (!mDryFireLatch.Get() && mLastShotTime + GetFireDelay() < now) {
            mDryFireLatch = 1;
            AdvanceShotFlag();
        }
        return 0;
    }
    if (!(now - mLastShotTime >= GetFireDelay()))
        return 0;
    // The flag moves on for real and empty shots alike; the client tells them apart by the latch,
    // which Fire clears further down for a real one.
    AdvanceShotFlag();
    SendGameEvent(kGameEvent_FiredShot, mOwner, AsChar(target ? target->ResolveServer() : nullptr));
    ConsumeRound();
    mLastShotTime = now;
    const char* anim = GetUseAnim(0);
    if (anim[0])
        mOwner->PlayAnim(anim);
    Fire();
    return 0;
}

void GunItem::Link()
{
    if (GetCarry() == kCarry_Back && mOwner)
        mOwner->LinkSkin(kSkinSlot_Carry, 0);
    LinkInHand(*this);
    if (!mOwner)
        return;
    // Remembers the gun by its inventory index; one not found there leaves the last weapon as it
    // was.
    const int index = mOwner->mInventory.FindItemIndex(GetName());
    if (index >= 0)
        mOwner->mInventory.SetLastWeapon(static_cast<uint8_t>(index));
}

void GunItem::Unlink()
{
    UnlinkFromHand(*this);
    // Only a gun carried on the back and still owned returns to the carry slot; a dropped one must
    // not show there as well.
    if (GetCarry() != kCarry_Back || IsDropped() || !mOwner)
        return;
    mOwner->SetSkin(kSkinSlot_Carry, GetName());
    mOwner->LinkSkin(kSkinSlot_Carry, 1);
}

void GunItem::ReloadDone() { mAmmoInUse = mReloadAmmo.Get(); }

void GunItem::ReloadLink()
{
    if (mOwner)
        mOwner->mSkins[kSkinSlot_Hand].SetPartVisible(kMagazinePart, 1);
}

void GunItem::ReloadUnlink()
{
    if (mOwner)
        mOwner->mSkins[kSkinSlot_Hand].SetPartVisible(kMagazinePart, 0);
}

int GunItem::FindUseTarget(float heading, float pitch, int* genericAnswer, int* flags)
{
    return FindAimedUseTarget(heading, pitch, genericAnswer, flags);
}

void GunItem::GetFlashlightPoint(Vector3* position, Vector3* direction)
{
    SkinProperty* hand = HandModel();
    // Without a usable model the caller still gets defined values: the origin, facing along z.
    if (!hand || mFlashlightPoint < 0) {
        position->Set(0, 0, 0);
        direction->Set(0, 0, 1);
        return;
    }
    hand->GetPolygon(mFlashlightPoint, position, direction);
}

// --- What guns add.

int GunItem::GetRoundsCarried(int kind) { return kind == 0 ? GetPrimaryRounds() : GetSecondaryRounds(); }

int GunItem::GetShotCount() { return mGunRow ? mGunRow->lastValue : 0; }

float GunItem::GetFireDelay()
{
    float delay = mGunRow ? mGunRow->secondValue : 0.0f;
    // The less-than-lethal delay replaces the row's value before the suspect multiplier is
    // applied. A delay of 0.1 with a multiplier of 1.5 makes a suspect wait 0.15 and anyone else
    // 0.1.
    if (const GunAmmo* ammo = GetAmmoInUse(); ammo && ammo->type == kAmmo_LessThanLethal)
        delay = kLessThanLethalDelay;
    if (mOwner && mOwner->mCharType.Get() == Char::kCharType_Suspect)
        delay *= sFireDelayMult;
    return delay;
}

float GunItem::GetEffectScale() { return 1.0f; }
int GunItem::IsConcealed() { return 0; }
int GunItem::GetCarry() { return kCarry_None; }
int GunItem::GetModelId() { return 0; }

void GunItem::SetReloadAmmo(int kind) { mReloadAmmo = kind == 1 || !HasSecondaryAmmo() ? 1 : 0; }

void GunItem::SetTraceEntities(GameEntity* const* entities, int count)
{
    // The old list is dropped first, so null entities or a count of 0 leaves it empty.
    mTraceEntities.clear();
    for (int i = 0; entities && i < count; ++i)
        mTraceEntities.push_back(entities[i]);
}

void GunItem::TraceRay(const Vector3& origin, const Vector3& direction, float power, int ammoType, int effects)
{
    // The ray is given a pointer into mTraceEntities, so the list must not be changed while the
    // trace runs.
    BulletRay ray(origin, direction, power, ammoType, mTraceEntities.data(),
                  static_cast<int16_t>(mTraceEntities.size()), mOwner, effects);
    ray.Trace();
}

void GunItem::Fire()
{
    if (!mOwner)
        return;
    // A client-controlled owner always traces with just itself in the list; otherwise the list
    // last given to SetTraceEntities is used.
    if (mOwner->mIsClientControlled.Get()) {
        GameEntity* self = mOwner;
        SetTraceEntities(&self, 1);
    }
    mDryFireLatch = 0;

    Vector3 start;
    float heading = 0.0f, pitch = 0.0f;
    // An aim line counts only when both ends are set; otherwise the shot leaves the eye along the
    // aim angles.
    if (mOwner->mAimLineFrom && mOwner->mAimLineTo) {
        start = *mOwner->mAimLineFrom;
        Vector3 along{mOwner->mAimLineTo->x - start.x, mOwner->mAimLineTo->y - start.y,
                      mOwner->mAimLineTo->z - start.z};
        // A line of no length cannot be normalized, so it is left as zero.
        if (along.Length() > 0.0f)
            along.Normalize();
        VecYawPitch(along, heading, pitch);
    } else {
        start = mOwner->GetEyePosition();
        heading = mOwner->mAimHeading.Get();
        pitch = mOwner->mAimPitch.Get();
    }

    const Vector3 velocity = mOwner->mPosVel.Get();
    const bool moving = velocity.Dot(velocity) > kMovingSpeedSq;
    const float spread = GetSpread(mOwner->mSkill.Get(), moving);
    // The deviation tilts the shot off the aim and the roll turns that tilt around it. A deviation
    // of 1.5 degrees with a roll of 90 puts the shot about 26 units to the side at a distance of
    // 1000.
    const float deviation = RandomFloat(-spread, spread) * kDegrees;
    const float roll = RandomFloat(0.0f, 360.0f) * kDegrees;

    const float now = Now();
    int effects = 0;
    // Rapid fire asks for hit effects at most once per interval; the shots in between are still
    // traced.
    if (now - mLastEffectTime > kEffectInterval) {
        effects = 1;
        mLastEffectTime = now;
    }
    const GunAmmo* ammo = GetAmmoInUse();
    const int type = ammo ? ammo->type : -1;
    const float power = GetAmmoPower(type);

    if (type == kAmmo_Buckshot) {
        // The pellets share one deviation and roll, so the whole pattern shifts together, and each
        // adds its own small offset and jitter. Every pellet is traced with the full power of the
        // type, but only the first may carry effects.
        for (int i = 0; i < kPellets; ++i) {
            Vector3 origin = start;
            origin.y += RandomFloat(-kPelletOffset, kPelletOffset);
            origin.x += RandomFloat(-kPelletOffset, kPelletOffset);
            const float headingJitter = RandomFloat(-kPelletJitter, kPelletJitter) * 0.1f * kDegrees;
            const float pitchJitter = RandomFloat(-kPelletJitter, kPelletJitter) * 0.1f * kDegrees;
            TraceRay(origin, ShotDirection(deviation, roll, heading + headingJitter, pitch + pitchJitter), power, type,
                     i == 0 ? effects : 0);
        }
    } else {
        TraceRay(start, ShotDirection(deviation, roll, heading, pitch), power, type, effects);
        // Less-than-lethal rounds skip the explosive atmosphere check below, as does the MP5S.
        if (type == kAmmo_LessThanLethal)
            return;
    }
    if (!StrEqualNoCase(GetName(), "MP5S"))
        ExplosiveAtmosphereCheck(mOwner->mPos.Get());
}

// --- World copies.

Gun* GunItem::CreateCopy(const char* prefix, const char* extra, int primaryRounds, int secondaryRounds)
{
    char templateName[64];
    std::snprintf(templateName, sizeof templateName, "%s%s", prefix, GetName());
    char weapon[32];
    std::snprintf(weapon, sizeof weapon, "weapon=%d", GetModelId());
    // The parameter list ends at the first null, so a missing extra needs its own call; passing it
    // as null would cut off the target name.
    GameEntity* entity = extra ? CreateTemplateEntity(templateName, kTemplateFile, weapon, extra, "TargetName=gun", nullptr)
                               : CreateTemplateEntity(templateName, kTemplateFile, weapon, "TargetName=gun", nullptr);
    // The casts below are valid only for a gun, so the class is tested first and another kind of
    // entity answers null.
    if (!entity || !entity->IsKindOfId(Gun::kClassId))
        return nullptr;
    auto* gun = static_cast<Gun*>(static_cast<actor*>(entity));
    gun->SetRounds(primaryRounds, secondaryRounds);
    return gun;
}

Gun* GunItem::CreateWorldGun(int primaryRounds, int secondaryRounds)
{
    if (!mOwner || mOwner->GetSkinIndex(kSkinSlot_Hand) == actor::kNoSkin)
        return nullptr;
    // Marked before Unlink runs, since Unlink asks IsDropped before putting a gun on the owner's
    // back.
    mDropped = 1;
    Gun* gun = CreateCopy("Gun_", nullptr, primaryRounds, secondaryRounds);
    // The rounds came in as values, so emptying the item here does not empty the world copy.
    SetAmmoPercent(0);
    if (gun) {
        // The drop position is taken from the hand skin, so this has to come before Unlink.
        gun->ValidatePosition(mOwner->mSkins[kSkinSlot_Hand], mOwner->mPos.Get());
        EntityHandleProperty thrower;
        thrower.SetFromRecord(mOwner);
        gun->Launch(Vector3{}, thrower);
    }
    Unlink();
    SendGameEvent(kGameEvent_DroppedWeapon, mOwner, nullptr);
    return gun;
}

LinkedGun* GunItem::CreateLinkedGun(int primaryRounds, int secondaryRounds)
{
    if (!mOwner)
        return nullptr;
    char owner[96];
    std::snprintf(owner, sizeof owner, "char=%s", mOwner->GetName());
    Gun* gun = CreateCopy("LinkedGun_", owner, primaryRounds, secondaryRounds);
    // CreateCopy only makes sure of a Gun; the narrower class is checked before the cast.
    return gun && gun->IsKindOfId(LinkedGun::kClassId) ? static_cast<LinkedGun*>(gun) : nullptr;
}

void GunItem::Drop() { CreateWorldGun(GetPrimaryRounds(), GetSecondaryRounds()); }

void GunItem::SpawnWorldCopy()
{
    CreateLinkedGun(GetPrimaryRounds(), GetSecondaryRounds());
    SetAmmoPercent(0);
    SendGameEvent(kGameEvent_DroppedWeapon, mOwner, nullptr);
    mDropped = 1;
}

// --- The client.

void GunItem::CreateSceneObjects()
{
    FindRowAndPoints();
    if (!mGunRow)
        return;
    mFireSound[0] = SoundProperty::FindSound(mGunRow->firstSound.Text());
    mFireSound[1] = SoundProperty::FindSound(mGunRow->secondSound.Text());
    mDryFireSound = SoundProperty::FindSound(mGunRow->thirdSound.Text());
    int spriteA = 0, spriteB = 0;
    GetSpriteData(mGunRow->firstSprite.Text(), &spriteA);
    GetSpriteData(mGunRow->secondSprite.Text(), &spriteB);
    mFlash[0].SetSprite(spriteA);
    // The second and third sprites share one image; PlaceFlash puts them on opposite sides of the
    // muzzle.
    mFlash[1].SetSprite(spriteB);
    mFlash[2].SetSprite(spriteB);
    mFlash[0].SetAngle(kFlashSpriteAngle);
}

void GunItem::RenderUpdate(float)
{
    if (!mOwner)
        return;
    const float now = Now();
    // A set flag together with the latch is an empty click: it plays the dry sound and clears the
    // flag, so no new shot is shown below.
    if (mShotFlag.Get() && mDryFireLatch.Get()) {
        mShotFlag = 0;
        mSound.Stop();
        mSound.SetPosition(mOwner->GetAimPosition());
        mSound.PlayAt(static_cast<int16_t>(mDryFireSound));
    }
    LightProperty& light = mOwner->mInventory.GetMuzzleLight();
    // The muzzle light belongs to the owner's inventory, not to this gun, so it is switched off
    // once the flash is over or the gun leaves the hand.
    if (!IsLinked() || (mShotFlag.Get() == 0 && now >= mFlashEnd)) {
        light.SetEnabled(0);
        return;
    }
    const GunAmmo* ammo = GetAmmoInUse();
    ShowShot(ammo ? ammo->type : -1, mShotFlag.Get() != 0);
    mShotFlag = 0;
}

void GunItem::ShowShot(int ammoType, bool newShot)
{
    SkinProperty* hand = HandModel();
    // The aim position stands in for the muzzle when the model or its point is missing, so sound
    // and smoke still have a place.
    Vector3 muzzle = mOwner->GetAimPosition();
    Vector3 along{0, 0, 1};
    const bool hasMuzzle = hand && mMuzzlePoint >= 0;
    if (hasMuzzle) {
        hand->SetPartVisible("muzzle", 0);
        hand->SetPartVisible("flashlight", 0);
        hand->GetPolygon(mMuzzlePoint, &muzzle, &along);
    }
    const bool flash = ammoType != kAmmo_LessThanLethal;
    LightProperty& light = mOwner->mInventory.GetMuzzleLight();
    if (flash && hasMuzzle) {
        PlaceFlash(muzzle, along);
        light.Place(muzzle, kFlashLightColour, kFlashLightRadius, nullptr);
        light.SetEnabled(1);
    }
    // Everything above repeats on each update while the flash lasts; sound, smoke, recoil and
    // shell below happen once per shot.
    if (!newShot)
        return;
    mSound.Stop();
    mSound.SetPosition(mOwner->GetAimPosition());
    mSound.PlayAt(static_cast<int16_t>(mFireSound[GetKindInUse()]));
    if (flash) {
        mFlashStart = Now();
        mFlashEnd = mFlashStart + kFlashSeconds;
    }
    const uint32_t colour = mOwner->mSkins[0].GetColor();
    for (SpriteProperty& sprite : mFlash)
        sprite.SetColor(colour);
    const bool detailed = GetTableResources().GetDetailLevel() >= kHighestDetail;
    if (detailed) {
        char name[64];
        std::snprintf(name, sizeof name, "gunsmoke_%s", GetName());
        char parameters[32];
        std::snprintf(parameters, sizeof parameters, "render=%u", colour);
        SpawnEffect(name, &muzzle, &along, parameters);
    }
    if (mGunRow)
        mOwner->mBody.SetRecoil(mGunRow->angle);
    if (flash && detailed && Now() - mLastEffectTime > kEffectInterval) {
        mLastEffectTime = Now();
        EjectShell(muzzle);
    }
}

void GunItem::PlaceFlash(const Vector3& muzzle, const Vector3& along)
{
    // A new random size and turn on each call makes the flash flicker. For a gun scale of 0.75 the
    // result lies between about 0.56 and 1.13, which puts the first sprite 2.25 to 4.5 units ahead
    // of the muzzle.
    const float scale = GetEffectScale() * RandomFloat(0.75f, 1.5f);
    Vector3 side{-along.z, 0.0f, along.x};
    // A muzzle pointing straight up or down has no horizontal side; the zero vector is kept and
    // the outer sprites fall onto the muzzle's line.
    if (side.Length() > 0.0f)
        side.Normalize();
    const Vector3 up = Cross(along, side);
    const float turn = RandomFloat(-kFlashAngleLimit, kFlashAngleLimit) * kDegrees;
    const Vector3 across = Plus(Scaled(side, std::cos(turn)), Scaled(up, std::sin(turn)));
    // A along the muzzle, B and C either side of it in the turned frame.
    const Vector3 places[kFlashSprites] = {
        Plus(muzzle, Scaled(along, 4.0f * scale)),
        Plus(Plus(muzzle, Scaled(along, 2.0f * scale)), Scaled(across, 2.0f * scale)),
        Plus(Plus(muzzle, Scaled(along, 2.0f * scale)), Scaled(across, -2.0f * scale)),
    };
    for (int i = 0; i < kFlashSprites; ++i) {
        mFlash[i].SetPosition(places[i]);
        mFlash[i].SetScale(scale);
    }
    mFlash[0].SetFacing(along, 0.0f, 0.0f);
}

void GunItem::EjectShell(const Vector3& muzzle)
{
    const float a = static_cast<float>(RandomInt(-10, 10));
    const float b = static_cast<float>(RandomInt(10, 30));
    const float c = static_cast<float>(RandomInt(40, 60));
    const float h = mOwner->mAimHeading.Get();
    // Built in the heading's frame: a goes forward or back, b up and c to the side. At heading 0
    // the velocity is (c, b, a), so the shell flies mainly sideways.
    const Vector3 velocity{a * std::sin(h) + c * std::cos(h), b, a * std::cos(h) - c * std::sin(h)};
    const Vector3 at = mOwner->mPos.Get();
    // Starts 60 percent of the way from the owner's position to the muzzle: with the muzzle 50
    // units away, 30 along that line, then 6 up.
    Vector3 position = Lerp(at, muzzle, 0.6f);
    position.y += 6.0f;
    const GunAmmo* ammo = GetAmmoInUse();
    char name[64];
    std::snprintf(name, sizeof name, "shell_%s", ammo ? ammo->typeName.Text() : "");
    SpawnEffect(name, &position, &velocity, nullptr);
}

int GunItem::GetRenderObjects(RenderObject** out, int capacity)
{
    if (!(Now() < mFlashEnd))
        return 0;
    int count = 0;
    // Each sprite is offered only the room that is left, so the total stays within the capacity as
    // long as each one keeps to its share.
    for (SpriteProperty& sprite : mFlash)
        if (count < capacity)
            count += sprite.GetRenderSprite(out + count, capacity - count);
    return count;
}
