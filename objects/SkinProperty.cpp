/*
 * Builds a skinned model from engine resource handles and plays animation on its skeleton. A
 * skin-table index becomes three locked resources: a skin definition, a skeleton and an instance.
 * The definition and instance sit in the slot of the chosen variant, while both slots share the
 * one skeleton handle. Placement and bone posing write into the skeleton and mark it dirty, and
 * drawing flags collect in one render word that is copied onto the instance when it is drawn or
 * put into cells. The animation half makes its controller on that skeleton at the first track, so
 * the skin has to be built first.
 */
#include "objects/SkinProperty.h"

#include <cmath>
#include <cstdio>

#include "engine/EngineGlobals.h"
#include "engine/FatalError.h"
#include "engine/GEngine.h"
#include "engine/TextUtils.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "game/tables/CharacterDataTables.h"
#include "objects/Server.h"
#include "world/RenderObject.h"
#include "world/Skeleton.h"
#include "world/SkinRes.h"

namespace {
constexpr int kVariantCount = 2;
constexpr int kDerivedNameSize = 64;

GEngine* Engine() { return EngineGlobals::mApplication; }

// The comparison is negated so that a NaN element counts as a difference; a plain >= test would
// let it pass as unchanged. A gap of exactly epsilon also counts as different.
bool NearlySame(const Transform& a, const Transform& b, float epsilon)
{
    for (int i = 0; i < 12; ++i)
        if (!(std::fabs(a.m[i] - b.m[i]) < epsilon))
            return false;
    return true;
}
}

// The cast drops the fraction, so 1.2345 seconds gives 1234.
uint32_t AnimTimeMs() { return static_cast<uint32_t>(GameApp::mGameTime * 1000.0f); }

// ---- SkinProperty

SkinProperty::SkinProperty(int mode, int reliable)
{
    Register(mode, reliable);
    // Without an app the detail counts as 2, which selects the normal variant; a setting of 0 or
    // below selects low detail. It is read once here, so a later change of the preference does not
    // reach an existing property.
    mLowDetail = (gGameApp ? gGameApp->mPreferences.mDetail : 2) < 1 ? 1 : 0;
}

SkinProperty::~SkinProperty() { UnlockAll(); }

int SkinProperty::SetSkin(const char* skinName, uint32_t number)
{
    mNumber = number;
    int index = 0;
    if (!GetSkinData(skinName, &index))
        return 0;
    return CreateInstances(index, number);
}

// Keyed on the index alone: the same index keeps what is built, even when the number differs.
// Otherwise the old locks are dropped before the new handles overwrite them, since a lost handle
// could no longer be unlocked. The build order is fixed, because the skeleton is loaded from the
// definition and the instance from both.
int SkinProperty::CreateInstances(int skinIndex, uint32_t number)
{
    if (skinIndex == mSkinIndex)
        return 1;
    mSkinIndex = skinIndex;
    mNumber = number;
    UnlockAll();
    const SkinEntry* entry = GetSkinEntry(skinIndex);
    GEngine* engine = Engine();
    if (!entry || !engine) {
        // Nothing was built, so a later call for the same index tries again.
        mSkinIndex = -1;
        return 0;
    }
    // Low detail is used only when the entry names a second texture. An entry without one stays in
    // slot 0, even on a low-detail machine.
    mVariant = 0;
    const char* name = entry->firstTexture.Text();
    if (mLowDetail && !entry->secondTexture.IsEmpty()) {
        mVariant = 1;
        name = entry->secondTexture.Text();
    }
    mSkinRes[mVariant] = engine->LoadSkinRes(name, 1);
    engine->LockSkinRes(mSkinRes[mVariant]);

    char derived[kDerivedNameSize];
    // The number is appended to the entry's base text, so "arm" with number 7 becomes "arm7". The
    // buffer keeps at most 63 characters, and a longer name loses its number first.
    std::snprintf(derived, sizeof(derived), "%s%u", entry->thirdDerived.Text(), number);
    mSkeleton = engine->LoadSkeleton(mSkinRes[mVariant], derived);
    engine->LockSkeleton(mSkeleton);

    // The instance name has to come from the same variant as the definition chosen above, and it
    // reuses the buffer that held the skeleton's name.
    const String& instanceName = mVariant == 0 ? entry->firstDerived : entry->secondDerived;
    std::snprintf(derived, sizeof(derived), "%s%u", instanceName.Text(), number);
    ResourceHandle scene = gGameApp ? gGameApp->mScene : 0;
    mInstances[mVariant] = engine->LoadSkin(scene, mSkinRes[mVariant], mSkeleton, derived);
    engine->LockSkin(mInstances[mVariant]);
    RenderObject::NoteBoundsChanged();
    return 1;
}

// Works on both slots, whichever variant is current, and zeroes each handle after its unlock. A
// second call, such as the destructor's after Release, therefore finds nothing left to unlock.
// Without an engine the handles are simply dropped.
void SkinProperty::UnlockAll()
{
    GEngine* engine = Engine();
    for (int v = 0; v < kVariantCount; ++v) {
        if (engine && mSkinRes[v])
            engine->UnlockSkinRes(mSkinRes[v]);
        if (engine && mInstances[v])
            engine->UnlockSkin(mInstances[v]);
        mSkinRes[v] = 0;
        mInstances[v] = 0;
    }
    if (engine && mSkeleton)
        engine->UnlockSkeleton(mSkeleton);
    mSkeleton = 0;
    RenderObject::NoteBoundsChanged();
}

// Unlocks instances and skeleton itself, because it needs the unlock's answer to decide on
// deletion. Their handles are zero by the time UnlockAll runs, so that call only unlocks the
// definitions and reports the bounds change, and no lock is released twice.
void SkinProperty::Release()
{
    GEngine* engine = Engine();
    if (!engine) {
        UnlockAll();
        return;
    }
    // The instances go first: each holds a lock on the skeleton.
    for (ResourceHandle& handle : mInstances) {
        if (!handle)
            continue;
        // An answer of 0 means no lock is left, so the instance is taken out of the engine's list.
        // With any other answer it stays for its remaining holders.
        if (engine->UnlockSkin(handle) == 0)
            engine->mSkins.Delete(engine->GetSkin(handle));
        handle = 0;
    }
    if (mSkeleton && engine->UnlockSkeleton(mSkeleton) == 0)
        engine->mSkeletons.Delete(engine->GetSkeleton(mSkeleton));
    mSkeleton = 0;
    UnlockAll();
}

Skin* SkinProperty::GetSkin() const
{
    GEngine* engine = Engine();
    return engine && mInstances[mVariant] ? engine->GetSkin(mInstances[mVariant]) : nullptr;
}

Skeleton* SkinProperty::GetSkeleton() const
{
    GEngine* engine = Engine();
    return engine && mSkeleton ? engine->GetSkeleton(mSkeleton) : nullptr;
}

SkinRes* SkinProperty::GetSkinRes() const
{
    GEngine* engine = Engine();
    return engine && mSkinRes[mVariant] ? engine->GetSkinRes(mSkinRes[mVariant]) : nullptr;
}

void SkinProperty::SetTransform(const Transform& transform)
{
    Skeleton* skeleton = GetSkeleton();
    if (!skeleton)
        return;
    // A clean skeleton ignores a placement that differs by less than the epsilon in each element,
    // which spares a new pose. The stored placement is not moved by ignored calls, so slow drift
    // still adds up: steps of 0.0004 are skipped at 0.0004 and 0.0008 and accepted at 0.0012. A
    // dirty skeleton takes every placement, as it is due for a new pose anyway.
    if (!skeleton->mDirty && NearlySame(transform, skeleton->mPlacement, kPlacementEpsilon))
        return;
    skeleton->mPlacement = transform;
    skeleton->mDirty = 1;
}

// Moves the pivot to the origin, turns, moves it back and then adds the position, so the pivot
// itself is not displaced by the turn. With pivot (1,0,0) and half a turn about Z, the model's
// origin goes to (-1,0,0), then (1,0,0), then (2,0,0), before the position is added.
void SkinProperty::PlaceRotated(const Vector3& position, const Vector3& pivot, const Vector3& axis, float angle)
{
    Transform t;
    // At angle zero the two pivot shifts would cancel, so they are left out.
    if (angle != 0.0f) {
        t.Translate(-pivot.x, -pivot.y, -pivot.z);
        t.RotateAxis(axis, angle);
        t.Translate(pivot.x, pivot.y, pivot.z);
    }
    t.Translate(position.x, position.y, position.z);
    SetTransform(t);
}

void SkinProperty::PlaceWithAngles(const Vector3& position, const Vector3& pivot, float yaw, float pitch, float roll)
{
    Transform t;
    // Roll, pitch and yaw are applied in that order about the pivot; swapping them gives another
    // orientation. The shift back from the pivot is merged into the final move.
    t.Translate(-pivot.x, -pivot.y, -pivot.z);
    t.RotateZ(roll);
    t.RotateX(pitch);
    t.RotateY(yaw);
    t.Translate(position.x + pivot.x, position.y + pivot.y, position.z + pivot.z);
    SetTransform(t);
}

int SkinProperty::GetRenderObject(RenderObject** out, int capacity)
{
    Skin* skin = GetSkin();
    if (!skin || capacity < 1)
        return 0;
    skin->TransformVertices(0);
    // Overwrites the instance's flags as a whole, so a bit set directly on the instance lasts only
    // until the next call here. Changes to the render word made by SetColor and SetRenderFlag
    // reach the instance this way.
    skin->mFlags = mRenderWord;
    out[0] = skin;
    return 1;
}

void SkinProperty::SetRenderFlag(int on)
{
    mRenderWord = on ? (mRenderWord | kRender_Flag) : (mRenderWord & ~kRender_Flag);
}

// Goes through both slots instead of just the current variant. An instance that has no part of
// that name is passed over silently.
void SkinProperty::SetPartVisible(const char* part, int on)
{
    GEngine* engine = Engine();
    for (ResourceHandle handle : mInstances) {
        if (!engine || !handle)
            continue;
        if (SkinMaterial* material = engine->GetSkin(handle)->FindPart(part))
            material->mFlags = on ? (material->mFlags | SkinMaterial::kFlag_Visible)
                                  : (material->mFlags & ~SkinMaterial::kFlag_Visible);
    }
}

// Answers the raw flag bit, so test it for non-zero and do not compare it with 1. A hidden part
// and a missing part both give 0, and only found tells them apart; it may be null.
int SkinProperty::GetPartVisible(const char* part, int* found)
{
    Skin* skin = GetSkin();
    SkinMaterial* material = skin ? skin->FindPart(part) : nullptr;
    if (found)
        *found = material ? 1 : 0;
    return material ? static_cast<int>(material->mFlags & SkinMaterial::kFlag_Visible) : 0;
}

void SkinProperty::SetPartTexture(const char* part, ResourceHandle texture)
{
    GEngine* engine = Engine();
    for (ResourceHandle handle : mInstances) {
        if (!engine || !handle)
            continue;
        if (SkinMaterial* material = engine->GetSkin(handle)->FindPart(part))
            material->mTexture = engine->GetTexture(texture);
    }
}

// The material stores a texture pointer, so the handle has to be looked up again in the instance's
// definition. The first slot whose part carries a texture decides; 0 means no such part or no
// texture on it.
ResourceHandle SkinProperty::GetPartTexture(const char* part)
{
    GEngine* engine = Engine();
    for (ResourceHandle handle : mInstances) {
        if (!engine || !handle)
            continue;
        Skin* skin = engine->GetSkin(handle);
        SkinMaterial* material = skin->FindPart(part);
        if (material && material->mTexture)
            return skin->GetDefinition()->FindTextureHandle(material->mTexture);
    }
    return 0;
}

void SkinProperty::SetColor(uint32_t colour)
{
    // Takes the low 24 bits and keeps the flag bits: colour 0xFF102030 on a word of 0x03FFFFFF
    // gives 0x03102030.
    mRenderWord = (mRenderWord & ~kRender_Colour) | (colour & kRender_Colour);
}

// An unbuilt skin on either side makes this a silent no-op, but a name missing from either
// definition ends the program. Names may therefore only be passed when both models are known to
// have them.
void SkinProperty::AttachToGrip(SkinProperty& other, const char* name)
{
    SkinRes* mine = GetSkinRes();
    SkinRes* theirs = other.GetSkinRes();
    if (!mine || !theirs)
        return;
    const GripRecord* gripper = theirs->FindGripper(name);
    if (!gripper)
        FatalErrorf("Gripper %s not found in %s", name, theirs->GetName());
    const GripRecord* grip = mine->FindGrip(name);
    if (!grip)
        FatalErrorf("Grip %s not found in %s", name, mine->GetName());
    Engine()->AttachToGripper(mSkeleton, grip, other.mSkeleton, gripper);
}

void SkinProperty::ToString(char* buffer, int size) { std::snprintf(buffer, static_cast<size_t>(size), "skin index=%d", mSkinIndex); }

void SkinProperty::TraceRay(const Vector3& start, const Vector3& end, uint32_t, TraceResult& result)
{
    Skin* skin = GetSkin();
    if (!skin)
        return;
    SkinHit hit = skin->TraceRay(start, end, result.mDistance);
    // The distances are squared: a stored 25 gives way to a hit at 16. A tie keeps the earlier
    // result, which lets a caller run one result through several objects and end with the nearest.
    if (!(hit.mDistanceSquared < result.mDistance))
        return;
    result.mDistance = hit.mDistanceSquared;
    result.mPoint = hit.mPoint;
    result.mNormal = hit.mNormal;
    result.mSkinValue = static_cast<int32_t>(hit.mColour);
    // These would otherwise still describe the farther object that an earlier test recorded.
    result.mInside = 0;
    result.mSurfaceFlags = 0;
    result.mHitEntity = nullptr;
}

int SkinProperty::FindBone(const char* bone)
{
    Skeleton* skeleton = GetSkeleton();
    // Bone numbers are 1-based outside the skeleton: index 0 comes back as 1, and an answer of -1
    // becomes 0. The other methods that take a bone number reject 0, so the result can be passed
    // on unchecked.
    return skeleton ? skeleton->FindBone(bone) + 1 : 0;
}

// Gives the bone's rest position, the point PoseBone turns about, and not where the bone is after
// posing. GetBoneWorldPosition answers that.
void SkinProperty::GetBonePosition(int boneNumber, Vector3& out)
{
    Skeleton* skeleton = GetSkeleton();
    if (!skeleton || boneNumber < 1 || boneNumber > skeleton->GetBoneCount()) {
        out.Set(0, 0, 0);
        return;
    }
    out = skeleton->GetBone(boneNumber - 1).mPosition;
}

Vector3 SkinProperty::GetBoneWorldPosition(int boneNumber)
{
    Vector3 out;
    Skeleton* skeleton = GetInstanceHandle(-1) ? GetSkeleton() : nullptr;
    if (!skeleton || boneNumber < 1 || boneNumber > skeleton->GetBoneCount())
        return out;
    // A placement or bone turn only marks the skeleton dirty, so without this step the world
    // matrix could still be that of the previous pose.
    if (skeleton->mDirty)
        skeleton->BuildPose();
    skeleton->GetBone(boneNumber - 1).mWorld.GetPosition(out);
    return out;
}

int SkinProperty::SetBoneGroup(const char* bone, uint16_t group)
{
    Skeleton* skeleton = GetSkeleton();
    int index = skeleton ? skeleton->FindBone(bone) : -1;
    // Covers both a missing skeleton and an unknown bone name.
    if (index < 0)
        return 0;
    skeleton->GetBone(index).mGroup = group;
    return 1;
}

void SkinProperty::SetAllBoneGroups(uint16_t group)
{
    if (Skeleton* skeleton = GetSkeleton())
        for (int i = 0; i < skeleton->GetBoneCount(); ++i)
            skeleton->GetBone(i).mGroup = group;
}

void SkinProperty::PoseBone(int boneNumber, const Vector3& angles, int order)
{
    // Angles that are all close to zero leave the bone's local transform as it stands; they do not
    // return it to rest.
    if (std::fabs(angles.x) < kPlacementEpsilon && std::fabs(angles.y) < kPlacementEpsilon &&
        std::fabs(angles.z) < kPlacementEpsilon)
        return;
    Skeleton* skeleton = GetSkeleton();
    if (!skeleton || boneNumber < 1 || boneNumber > skeleton->GetBoneCount())
        return;
    const int index = boneNumber - 1;
    SkeletonBone& bone = skeleton->GetBone(index);
    // Both are taken before the reset, because the comparison at the end needs the state the bone
    // was in when the call came.
    const bool wasClean = !skeleton->mDirty;
    const Transform before = bone.mLocal;
    skeleton->ResetBone(index);
    Vector3 p = bone.mPosition;
    Transform& m = bone.mLocal;
    // Rotating between these two shifts keeps the bone's rest position fixed while everything else
    // turns around it.
    m.Translate(-p.x, -p.y, -p.z);
    if (order) {
        m.RotateX(angles.x);
        m.RotateY(angles.y);
        m.RotateZ(angles.z);
    } else {
        m.RotateZ(angles.z);
        m.RotateY(angles.y);
        m.RotateX(angles.x);
    }
    m.Translate(p.x, p.y, p.z);
    // Repeating the same angles each frame rebuilds the same matrix and leaves a clean skeleton
    // clean. A skeleton that was already dirty needs no second mark.
    if (wasClean && !NearlySame(m, before, kPlacementEpsilon))
        skeleton->mDirty = 1;
}

int SkinProperty::FindMaterial(const char* name)
{
    SkinRes* res = GetSkinRes();
    return res ? res->FindMaterial(name) : -1;
}

// Without a skin the answer is the origin facing along +Z, and either pointer may be null in that
// case.
void SkinProperty::GetPolygon(int polygon, Vector3* position, Vector3* direction)
{
    Skin* skin = GetSkin();
    if (!skin) {
        if (position)
            position->Set(0, 0, 0);
        if (direction)
            direction->Set(0, 0, 1);
        return;
    }
    skin->GetPolygon(polygon, position, direction);
}

void SkinProperty::PlaceSkins()
{
    GEngine* engine = Engine();
    for (ResourceHandle handle : mInstances) {
        if (!engine || !handle)
            continue;
        Skin* skin = engine->GetSkin(handle);
        // The flags are written first so that PlaceInCells already works with the new mode bits.
        skin->mFlags = mRenderWord;
        skin->PlaceInCells(skin->mScene);
    }
}

// The two mode bits exclude each other, and a mode other than 1 or 2 clears both. Asking for the
// mode already set skips the new placement; kRender_Start contains the mode 1 bit, so
// SetInstanceMode(1) on a fresh property does nothing.
void SkinProperty::SetInstanceMode(int mode)
{
    if ((mode == 1 && (mRenderWord & kRender_Mode1)) || (mode == 2 && (mRenderWord & kRender_Mode2)))
        return;
    mRenderWord &= ~(kRender_Mode1 | kRender_Mode2);
    if (mode == 1)
        mRenderWord |= kRender_Mode1;
    else if (mode == 2)
        mRenderWord |= kRender_Mode2;
    PlaceSkins();
}

void SkinProperty::Refresh()
{
    GEngine* engine = Engine();
    for (ResourceHandle handle : mInstances)
        if (engine && handle)
            engine->GetSkin(handle)->TransformVertices(1);
}

bool SkinProperty::IsLoaded() const
{
    const Skin* skin = GetSkin();
    return skin && skin->IsLoaded();
}

bool SkinProperty::GetBounds(BBox* out) const
{
    Skin* skin = GetSkin();
    if (!skin) {
        out->Reset();
        return false;
    }
    // The box is copied straight afterwards, so the instance has to be loaded first. This can make
    // a const query load a resource; IsLoaded tells beforehand.
    if (!skin->IsLoaded())
        skin->Load();
    skin->Touch();
    *out = skin->mBounds;
    return true;
}

// A model lying across several cells is attributed to the first one alone.
GameEntity* SkinProperty::GetCellEntity() const
{
    Skin* skin = GetSkin();
    if (!skin || skin->GetCellCount() == 0 || !gGameApp || !gGameApp->mServer)
        return nullptr;
    return gGameApp->mServer->FindCellByScene(skin->GetCellAt(0));
}

float SkinProperty::GetLastDrawTime()
{
    Skin* skin = GetSkin();
    return skin ? skin->mLastDrawnTime : 0.0f;
}

ResourceHandle SkinProperty::GetInstanceHandle(int variant) const
{
    // Any value out of range selects the current variant, not just -1.
    if (variant < 0 || variant >= kVariantCount)
        variant = mVariant;
    return mInstances[variant];
}

// Writes four words, 16 bytes, in the order Load expects: render word, variant, number, index. The
// chain stops at the first short write.
int SkinProperty::Save(Stream* stream)
{
    return SaveWord(stream, mRenderWord, 4) == 4 && SaveWord(stream, static_cast<uint32_t>(mVariant), 4) == 4 &&
                   SaveWord(stream, mNumber, 4) == 4 && SaveWord(stream, static_cast<uint32_t>(mSkinIndex), 4) == 4
               ? 1
               : 0;
}

int SkinProperty::Load(Stream* stream)
{
    uint32_t word = 0;
    uint32_t variant = 0;
    uint32_t number = 0;
    uint32_t index = 0;
    LoadWord(stream, word, 4);
    // Read to keep the stream in step but not applied, since CreateInstances picks the variant
    // from this property's own detail setting.
    LoadWord(stream, variant, 4);
    LoadWord(stream, number, 4);
    // The members are assigned only after this check, so a stream without an index leaves the
    // property unchanged.
    if (LoadWord(stream, index, 4) != 4)
        return 0;
    mRenderWord = word;
    // A property saved without a skin stores -1 as 0xFFFFFFFF, and the cast turns it back into -1.
    if (static_cast<int32_t>(index) != mSkinIndex)
        CreateInstances(static_cast<int32_t>(index), number);
    return 1;
}

// ---- AnimProperty

AnimProperty::AnimProperty(SkinProperty* skin, int mode, int reliable) : mSkin(skin) { Register(mode, reliable); }

AnimProperty::~AnimProperty()
{
    if (mController)
        AnimController::Destroy(mController);
}

// The controller is made at the first track and not in the constructor, because the skin may not
// have a skeleton yet at that time. It is made once, with the skeleton handle of that moment.
bool AnimProperty::EnsureController()
{
    if (mController)
        return true;
    GEngine* engine = Engine();
    if (!engine || !mSkin || !mSkin->GetSkeleton())
        return false;
    mController = AnimController::Create(engine, mSkin->GetSkeletonHandle());
    return true;
}

// Needs an existing controller; callers test for one or go through EnsureController first.
int AnimProperty::EvaluateNow() { return mController->Evaluate(AnimTimeMs(), &mRootMotion); }

void AnimProperty::FrameUpdate(float, int)
{
    if (mController)
        EvaluateNow();
}

// Answers 0 when no controller can be made. The evaluation at the end refreshes the root motion
// without waiting for the next frame update.
int AnimProperty::AddTrack(const char* anim, int first, int last, uint32_t flags)
{
    if (!EnsureController())
        return 0;
    mController->AddTrack(Engine()->LoadAnim(anim, 0), first, last, flags);
    return EvaluateNow();
}

int AnimProperty::AddBilinearTrack(const char* anim, const uint32_t frames[4], float u, float v, float seconds,
                                   uint32_t flags)
{
    if (!EnsureController())
        return 0;
    // Seconds become whole milliseconds, so 0.25 gives 250. They must not be negative, as
    // converting a negative millisecond count to unsigned is undefined.
    mController->AddBilinearTrack(Engine()->LoadAnim(anim, 0), frames, u, v, static_cast<uint32_t>(seconds * 1000.0f),
                                  flags);
    return EvaluateNow();
}

int AnimProperty::AddBlendTrack(const char* anim, uint32_t frame, float seconds, uint32_t flags)
{
    if (!EnsureController())
        return 0;
    mController->AddBlendTrack(Engine()->LoadAnim(anim, 0), frame, static_cast<uint32_t>(seconds * 1000.0f), flags);
    return EvaluateNow();
}

void AnimProperty::ClearTracks()
{
    if (mController)
        mController->Clear();
}

int AnimProperty::GetTrackCount() const { return mController ? mController->GetTrackCount() : 0; }

const char* AnimProperty::GetAnimName() const
{
    return mController && mController->GetTrackCount() > 0 ? mController->GetTrack(0)->AnimName() : "";
}

// This is the start of the first track in seconds, 1.5 for a stored 1500, and not the time played
// so far.
float AnimProperty::GetTime() const
{
    if (!mController || mController->GetTrackCount() == 0)
        return 0.0f;
    return static_cast<float>(mController->GetTrack(0)->mStart) * 0.001f;
}

int AnimProperty::GetEventCount() const { return mController ? mController->mEventCount : 0; }

const char* AnimProperty::GetEventName(int i) const
{
    if (!mController || i < 0 || i >= mController->mEventCount)
        return "";
    return mController->mEventNames[i];
}

void AnimProperty::ToString(char* buffer, int size)
{
    if (size > 0)
        buffer[0] = 0;
}
