/*
 * Implements guns lying in the world and guns still attached to a character. Gun::Spawn turns a
 * weapon id into model, rounds and bounds, and UpdateSkins places the model from mPos and mAngle
 * through ModelTransform, which ValidatePosition uses in reverse to derive the position from
 * bones. LinkedGun draws nothing itself: its server side follows the holder and reports the
 * evidence as secured when the holder is gone, while its client side keeps a box around the weapon
 * for use traces and hides the weapon on the holder's skin. On both sides mVisible tells whether
 * the link is still live, and mLastUpdateTime spaces out the checks.
 */
#include "entities/Gun.h"

#include <algorithm>
#include <cmath>

#include "characters/Char.h"
#include "engine/Geometry.h"
#include "engine/MathUtils.h"
#include "entities/CharacterMembers.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "game/tables/GameEvents.h"
#include "game/tables/ParamList.h"
#include "game/tables/WeaponDataTables.h"
#include "objects/SkinProperty.h"

EntityClass Gun::kClass = EntityClass::Of<Gun>("Gun", kClassId, {
    ENTITY_MEMBER(mGunType, kPropertyMode_Local, 1),
    ENTITY_MEMBER(mRounds1, kPropertyMode_Local, 1),
    ENTITY_MEMBER(mRounds2, kPropertyMode_Local, 1),
    ENTITY_MEMBER(mOldPos, kPropertyMode_Local, 1),
    ENTITY_MEMBER(mOldAngle, kPropertyMode_Local, 1),
    ENTITY_MEMBER(mSavedBoundRadius, kPropertyMode_Local, 1),
});
EntityClass LinkedGun::kClass = EntityClass::Of<LinkedGun>("LinkedGun", kClassId, {
    ENTITY_MEMBER(mLinkType, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mLinkedSkinIndex, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mLinkedMaterial, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mLinkedChar, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mPlayer, kPropertyMode_Local),
    ENTITY_MEMBER(mBounds, kPropertyMode_Local),
    ENTITY_MEMBER(mLastUpdateTime, kPropertyMode_Local),
    ENTITY_MEMBER(mHalfSize, kPropertyMode_ServerToClient, 1),
});

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
constexpr uint32_t kUsePurpose = 2;
constexpr int kFullAmmo = 100;
constexpr int kMaxRounds = 255;

// By model id: radius and the height of the model's centre above its origin.
const Gun::Model kModels[Gun::kModelRows] = {
    {10.0f, 0.0f},  {12.0f, 12.0f}, {12.0f, 12.0f}, {6.0f, 3.0f},   {14.0f, 16.0f}, {6.0f, 3.0f},
    {6.0f, 3.0f},   {6.0f, 3.0f},   {14.0f, 16.0f}, {9.0f, 6.0f},   {14.0f, 16.0f}, {6.0f, 3.0f},
    {9.0f, 6.0f},   {14.0f, 16.0f}, {14.0f, 16.0f}, {6.0f, 3.0f},   {14.0f, 16.0f}, {12.0f, 0.0f},
};

float Now() { return GameApp::mGameTime; }

// Counts as firstCount times secondCount, scaled by the percentage: 3 * 30 at 50 percent gives 45.
// A firstCount below 1 is taken as 1. The product is 64-bit and the division comes last, so little
// is lost to overflow or rounding before SetRounds clamps it.
int64_t RoundsOf(const GunAmmo& ammo, int percent)
{
    return int64_t(std::max(ammo.firstCount, 1)) * ammo.secondCount * percent / kFullAmmo;
}
}

const Gun::Model& Gun::ModelOf(uint8_t gunType)
{
    // A weapon id past the end of the table uses the last row.
    return kModels[std::min<int>(gunType, kModelRows - 1)];
}

Gun::Gun() = default;

void Gun::SetRounds(int64_t rounds1, int64_t rounds2)
{
    // Clamped before narrowing to a byte: 300 rounds become 255, where a bare cast would leave 44.
    mRounds1 = static_cast<uint8_t>(std::clamp<int64_t>(rounds1, 0, kMaxRounds));
    mRounds2 = static_cast<uint8_t>(std::clamp<int64_t>(rounds2, 0, kMaxRounds));
}

void Gun::Spawn(int solidId, int lightId, ParamList& params)
{
    SetRounds(0, 0);
    Evidence::Spawn(solidId, lightId, params);
    mAngle = mAngle.Get() + kPi * 0.5f;
    mMass = 0.0f;
    mVisible = 1;
    mCollideActors = 0;
    mCollideWorld = 0;

    mGunType = static_cast<uint8_t>(params.GetInt("weapon"));
    const char* model = GetGunModelName(mGunType.Get());
    mItemName.Set(model);
    mRender = kRender_Skin;

    int found = 0;
    // Presence is tracked apart from the value, so an explicit 0 gives an empty gun while a
    // missing key gives full ammunition.
    const int percent = params.GetInt("AmmoPercent", &found);
    int index = 0;
    // Without a model name, or with a table index of 0, the rounds stay at the zero set on entry.
    const GunEntry* entry = model[0] ? GetGunData(model, &index) : nullptr;
    if (entry && index)
        SetRounds(RoundsOf(entry->primaryAmmo, found ? percent : kFullAmmo),
                  RoundsOf(entry->secondaryAmmo, found ? percent : kFullAmmo));

    mHeightOffGround = 0.0f;
    // A model id without a name has no skin to look up.
    if (model[0])
        SetSkin(0, model);
    const Model& row = ModelOf(mGunType.Get());
    mBoundRadius = row.radius;
    mRenderOffset.Set(0.0f, 0.0f, row.offsetZ);
    mBoundBoxHeight = row.radius;
    mBoundHeightB = row.radius;
    mBoundHeightA = row.radius;
    // Stored here as well as in Launch, because a dropped gun is not launched by Spawn and
    // OnLanded still needs a radius to restore.
    mSavedBoundRadius = row.radius;

    if (params.GetInt("dropped"))
        mAngleVel = RandomFloat(-kTwoPi, kTwoPi);
    else
        Launch(Vector3{0.0f, 1.0f, 0.0f}, EntityHandleProperty());
}

void Gun::Launch(const Vector3& velocity, const EntityHandleProperty& owner)
{
    // The old radius must be saved before the flight radius replaces it; OnLanded puts it back.
    mSavedBoundRadius = mBoundRadius.Get();
    mBoundRadius = kFlightRadius;
    throwable::Launch(velocity, owner);
}

void Gun::OnLanded()
{
    mBoundRadius = mSavedBoundRadius.Get();
}

// Holds rotation and model offset but no world position, which the callers supply. The order
// matters: the offset is taken off after the first turn and before the heading is applied, so it
// turns with the gun.
Transform Gun::ModelTransform() const
{
    const Vector3 offset = mRenderOffset.Get();
    Transform t;
    t.RotateX(-kPi * 0.5f);
    t.Translate(-offset.x, -offset.y, -offset.z);
    t.RotateZ(kPi * 0.5f);
    t.RotateY(mAngle.Get());
    return t;
}

// Takes the heading from the line between bones 1 and 2, flattened to the horizontal, then solves
// for the position that puts the model's origin on bone 1.
void Gun::ValidatePosition(SkinProperty& skin, const Vector3& fallback)
{
    const Vector3 p1 = skin.GetBoneWorldPosition(1);
    const Vector3 p2 = skin.GetBoneWorldPosition(2);
    Vector3 d;
    p2.Sub(d, p1);
    d.y = 0.0f;
    d.Normalize();
    // Must be set before ModelTransform is called, which reads mAngle.
    mAngle = VecHeadingAngle(d);
    Vector3 t;
    ModelTransform().TransformPoint(Vector3{}, t);
    Vector3 at;
    p1.Sub(at, t);
    mPos = at;

    GameEntity* cell = PointInCell(at);
    // A spot outside the cells, or in a cell with the rejected level setting, is replaced by the
    // fallback. The heading is kept.
    if (!cell || ReadMemberInt(cell, "MultiLevels") == kRejectedMultiLevels) {
        DebugTrace("Gun position (%.2f,%.2f,%.2f) invalid. Setting to (%.2f,%.2f,%.2f)", at.x, at.y, at.z,
                   fallback.x, fallback.y, fallback.z);
        mPos = fallback;
    }
}

void Gun::CreateSceneObjects()
{
    // An out-of-the-way old position, so the first UpdateSkins sees a change and builds the
    // instances.
    mOldPos.Set(kTraceNoHit, 0.0f, 0.0f);
    actor::CreateSceneObjects();
    mSkins[0].SetPartVisible("muzzle", 0);
    mSkins[0].SetPartVisible("flashlight", 0);
}

void Gun::UpdateSkins()
{
    if (VectorProperty::NearlyEqual(mOldPos.Get(), mPos.Get(), kPlacementEpsilon) &&
        mOldAngle.NearlyEqual(mAngle.Get(), kPlacementEpsilon))
        return;
    // Recorded before the instances are created, so a missing skin is traced once per placement
    // and not on every call.
    mOldPos = mPos.Get();
    mOldAngle = mAngle.Get();
    if (!mSkins[0].CreateInstances(GetSkinIndex(0), GetMagic())) {
        DebugTrace("skin %d not found", GetSkinIndex(0));
        return;
    }
    Transform t = ModelTransform();
    const Vector3 at = mPos.Get();
    t.Translate(at.x, at.y, at.z);
    mSkins[0].SetTransform(t);
}

// ---- LinkedGun

LinkedGun::LinkedGun() = default;

void LinkedGun::Spawn(int solidId, int lightId, ParamList& params)
{
    Gun::Spawn(solidId, lightId, params);
    // Takes back the quarter turn that Gun::Spawn added.
    mAngle = mAngle.Get() - kPi * 0.5f;
    mLastUpdateTime = Now();

    int found = 0;
    const int type = params.GetInt("linktype", &found);
    // An absent link type means a part of the holder's skin, named by material. The other type
    // picks a whole skin slot.
    mLinkType = static_cast<uint8_t>(found ? type : kLink_SkinPart);
    if (mLinkType.Get() == kLink_SkinSlot) {
        const int slot = params.GetInt("skinindex", &found);
        // It picks one of the character's four skin slots.
        mLinkedSkinIndex = static_cast<uint8_t>(found && slot >= 0 && slot < kSkinSlots ? slot : kDefaultSkinSlot);
    } else if (mLinkType.Get() == kLink_SkinPart) {
        const char* material = params.GetString("materialname", &found);
        mLinkedMaterial.Set(found ? material : kDefaultMaterial);
        const float half = params.GetFloat("halfsize", &found);
        mHalfSize = found ? half : kDefaultHalfSize;
    }

    GameEntity* holder = FindEntity("char", params.GetString("char"));
    mLinkedChar.SetFromRecord(holder);
    mCollideWorld = 0;
    mCollideActors = 1;
    mMass = 0.0f;
    mBoundRadius = kLinkedRadius;
    actor* character = AsActor(holder);
    // A linked gun has no use without its holder, so it removes itself before it would read the
    // holder's position.
    if (!character) {
        DebugTrace("LinkedGun: no character named '%s'", params.GetString("char"));
        Remove();
        return;
    }
    mPos = character->mPos.Get();
}

void LinkedGun::PostSpawn()
{
    EntityIterator it;
    while (GameEntity* entity = it.NextOfClassId(Char::kClassId)) {
        Char* character = AsChar(entity);
        // The character with CharID 0 is the one named in the evidence event. If there is none,
        // mPlayer stays as it was.
        if (character && character->mCharID.Get() == 0) {
            mPlayer.SetFromRecord(character);
            return;
        }
    }
}

void LinkedGun::Update(float dt)
{
    // Once hidden, the gun does nothing more, which also keeps the event below from being sent
    // twice.
    if (!mVisible.Get())
        return;
    throwable::Update(dt);
    if (!(mLastUpdateTime.Get() + kFollowInterval < Now()))
        return;
    mLastUpdateTime = Now();
    actor* character = AsActor(mLinkedChar.ResolveServer());
    // The link holds while the holder exists and is visible and the gun's last position lies in a
    // cell. When one of these fails, the evidence counts as secured.
    if (character && character->mVisible.Get() && PointInCell(mPos.Get())) {
        mPos = character->mPos.Get();
        return;
    }
    SendGameEvent(GetGameEventId("SecuredEvidence"), mPlayer.ResolveServer(), nullptr);
    mVisible = 0;
}

void LinkedGun::CreateSceneObjects()
{
    Gun::CreateSceneObjects();
    // The weapon is already part of the holder's skin, so the gun's own model is not drawn.
    mRender = kRender_None;
    UpdateBounds();
    mLastUpdateTime = Now();
}

void LinkedGun::UpdateSceneObjects(float dt)
{
    actor::UpdateSceneObjects(dt);
    if (mVisible.Get() && mLastUpdateTime.Get() + kFollowInterval < Now()) {
        mLastUpdateTime = Now();
        actor* character = AsActor(mLinkedChar.ResolveClient());
        if (character && character->mVisible.Get())
            UpdateBounds();
        else
            mVisible = 0;
    }
    // Runs whichever way mVisible was cleared. The special stamp makes it happen once, as later
    // calls find it already set.
    if (!mVisible.Get() && !mLastUpdateTime.NearlyEqual(kHiddenStamp, kPlacementEpsilon)) {
        mLastUpdateTime = kHiddenStamp;
        HideWeapon();
    }
}

void LinkedGun::HideWeapon()
{
    actor* character = AsActor(mLinkedChar.ResolveClient());
    if (!character)
        return;
    // The modulo keeps the index within the holder's four skin slots.
    if (mLinkType.Get() == kLink_SkinSlot)
        character->mSkins[mLinkedSkinIndex.Get() % kSkinSlots].SetRenderFlag(0);
    else if (mLinkType.Get() == kLink_SkinPart)
        character->mSkins[0].SetPartVisible(mLinkedMaterial.Get(), 0);
}

void LinkedGun::UpdateBounds()
{
    actor* character = AsActor(mLinkedChar.ResolveClient());
    if (!character)
        return;
    BBox box;
    if (mLinkType.Get() == kLink_SkinSlot) {
        if (character->mSkins[mLinkedSkinIndex.Get() % kSkinSlots].GetBounds(&box))
            mBounds.Set(box);
        return;
    }
    // Here GetBounds serves only as a test that the skin has bounds; its box is overwritten below.
    if (mLinkType.Get() != kLink_SkinPart || !character->mSkins[0].GetBounds(&box))
        return;
    Vector3 c = character->mPos.Get();
    // The box is centred on the polygon of the named material, or on the holder's position if the
    // material isn't found.
    const int part = character->mSkins[0].FindMaterial(mLinkedMaterial.Get());
    if (part >= 0)
        character->mSkins[0].GetPolygon(part, &c, nullptr);
    const float h = mHalfSize.Get();
    // A cube around that point: a half size of 6 at (10, 40, 0) spans 4 to 16, 34 to 46 and -6 to
    // 6.
    box.min.Set(c.x - h, c.y - h, c.z - h);
    box.max.Set(c.x + h, c.y + h, c.z + h);
    mBounds.Set(box);
}

void LinkedGun::TraceRay(const Vector3& start, const Vector3& end, uint32_t, TraceResult& result,
                         uint32_t purpose)
{
    // Only use traces can hit a linked gun, so it doesn't get in the way of traces made for other
    // purposes.
    if (!mVisible.Get() || mLinkedChar.Get().mMagic == 0 || purpose != kUsePurpose)
        return;
    Vector3 hit;
    // The gun becomes the hit entity only if its box is hit nearer than what the result already
    // holds.
    if (mBounds.IntersectSegment(start, end, &hit) && result.TakeNearer(start, hit))
        result.mHitEntity = this;
}
