/*
 * Keeps skin definitions, skeletons and skins in three resource managers and reaches them by
 * handle. A skeleton is built from a definition, and a skin from a scene, a definition and a
 * skeleton, so those are resolved before the manager is asked for the object. AttachToGripper
 * links two skeletons by deriving the held one's placement from a bone of its holder.
 */
#include "engine/GEngine.h"

#include <cmath>

#include "world/Skeleton.h"
#include "world/Skin.h"
#include "world/SkinRes.h"

// The engine's operations on skin definitions, skeletons and skins by handle: defined with the
// world, whose classes they build.

namespace {
// One tolerance serves all twelve matrix entries, rotation and translation alike.
constexpr float kPlacementEpsilon = 0.001f;

bool PlacementDiffers(const Transform& a, const Transform& b)
{
    for (int i = 0; i < 12; ++i)
        if (std::fabs(a.m[i] - b.m[i]) >= kPlacementEpsilon)
            return true;
    return false;
}

int LockOf(ResourceManager& manager, ResourceHandle handle)
{
    Resource* resource = manager.Get(handle);
    return resource ? resource->Lock() : 0;
}

int UnlockOf(ResourceManager& manager, ResourceHandle handle)
{
    Resource* resource = manager.Get(handle);
    return resource ? resource->Unlock() : 0;
}
}

ResourceHandle GEngine::LoadSkinRes(const char* name, int load)
{
    return mSkinDefs.LoadByName(name, load, [](const char* n) { return new SkinRes(n); });
}

int GEngine::LockSkinRes(ResourceHandle skinRes) { return LockOf(mSkinDefs, skinRes); }

int GEngine::UnlockSkinRes(ResourceHandle skinRes) { return UnlockOf(mSkinDefs, skinRes); }

SkinRes* GEngine::GetSkinRes(ResourceHandle skinRes) { return static_cast<SkinRes*>(mSkinDefs.Get(skinRes)); }

int GEngine::CompareSkinRes(ResourceHandle a, ResourceHandle b)
{
    return GetSkinRes(a)->CheckCompatible(*GetSkinRes(b));
}

void GEngine::UnloadAllSkinRes() { mSkinDefs.UnloadAll(); }

ResourceHandle GEngine::LoadSkeleton(ResourceHandle skinRes, const char* name)
{
    SkinRes* source = GetSkinRes(skinRes);
    // The definition is used only if the manager calls this factory.
    return mSkeletons.LoadByName(name, 0, [source](const char* n) { return new Skeleton(source, n); });
}

int GEngine::LockSkeleton(ResourceHandle skeleton) { return LockOf(mSkeletons, skeleton); }

int GEngine::UnlockSkeleton(ResourceHandle skeleton) { return UnlockOf(mSkeletons, skeleton); }

Skeleton* GEngine::GetSkeleton(ResourceHandle skeleton) { return static_cast<Skeleton*>(mSkeletons.Get(skeleton)); }

void GEngine::UnloadAllSkeletons(int deleteAll)
{
    // Unloading comes first in either case; the objects are deleted only on request.
    mSkeletons.UnloadAll();
    if (deleteAll)
        mSkeletons.DeleteAll();
}

ResourceHandle GEngine::LoadSkin(ResourceHandle scene, ResourceHandle skinRes, ResourceHandle skeleton, const char* name)
{
    Scene* world = GetScene(scene);
    SkinRes* definition = GetSkinRes(skinRes);
    Skeleton* bones = GetSkeleton(skeleton);
    return mSkins.LoadByName(name, 0, [&](const char* n) { return new Skin(world, definition, bones, n); });
}

int GEngine::LockSkin(ResourceHandle skin) { return LockOf(mSkins, skin); }

int GEngine::UnlockSkin(ResourceHandle skin) { return UnlockOf(mSkins, skin); }

Skin* GEngine::GetSkin(ResourceHandle skin) { return static_cast<Skin*>(mSkins.Get(skin)); }

void GEngine::ApplySkinDecal(ResourceHandle skin, Decal* decal)
{
    if (Skin* instance = GetSkin(skin))
        instance->ApplyDecal(decal);
}

void GEngine::UnloadAllSkins(int deleteAll)
{
    mSkins.UnloadAll();
    if (deleteAll)
        mSkins.DeleteAll();
}

void GEngine::AttachToGripper(ResourceHandle held, const GripRecord* grip, ResourceHandle holder,
                              const GripRecord* gripper)
{
    Skeleton* heldSkeleton = GetSkeleton(held);
    Skeleton* holderSkeleton = GetSkeleton(holder);
    heldSkeleton->MirrorRoot();
    // Bone world transforms are read below, so a dirty holder must build its pose first or the
    // held object would follow an outdated one.
    if (holderSkeleton->mDirty)
        holderSkeleton->BuildPose();
    // A bone number beyond the holder's skeleton leaves the held placement as it was.
    if (gripper->mBone >= holderSkeleton->GetBoneCount())
        return;
    Transform placement = holderSkeleton->GetBone(gripper->mBone).mWorld;
    // The order matters, as matrix products do not commute: the gripper's offset is applied to the
    // bone's world transform, then the grip's offset to that result.
    placement.PreMultiply(gripper->mTransform);
    placement.PreMultiply(grip->mTransform);
    // Changes below the tolerance do not dirty the skeleton. The comparison is with the last
    // stored placement, so slow drift still adds up: with steps of 0.0004 in one entry, the third
    // differs by 0.0012 and is taken.
    if (heldSkeleton->mDirty || PlacementDiffers(heldSkeleton->mPlacement, placement)) {
        heldSkeleton->mPlacement = placement;
        heldSkeleton->mDirty = 1;
    }
}
