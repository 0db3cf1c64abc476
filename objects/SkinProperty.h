#pragma once

#include <cstdint>

#include "engine/Geometry.h"
#include "engine/Resource.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"
#include "objects/PropertyValue.h"
#include "world/AnimController.h"
#include "world/Skin.h"

class GameEntity;
class RenderObject;
class SkinRes;
struct TraceResult;

// An entity's skinned model on the side that draws or tests it: turns a skin-table entry into the
// engine's skin definition, skeleton and skin instance (a normal and a low-detail variant) and
// offers placement, parts, bones, grips, ray tests and drawing. Never replicated.
class SkinProperty : public PropertyValue {
public:
    static constexpr uint32_t kRender_Colour = 0x00FFFFFF;
    static constexpr uint32_t kRender_Flag = 0x01000000;
    static constexpr uint32_t kRender_Mode1 = 0x02000000;
    static constexpr uint32_t kRender_Mode2 = 0x04000000;
    static constexpr uint32_t kRender_Start = 0x03FFFFFF;
    static constexpr float kPlacementEpsilon = 0.001f;

    explicit SkinProperty(int mode = 0, int reliable = 0);
    ~SkinProperty() override;

    // Looks the name up in the skin table (fatal when missing) and builds its instances; 0 when
    // no table or engine is there to build them.
    int SetSkin(const char* skinName, uint32_t number);
    // Builds the entry's definition, skeleton and instance; 1, or 0 when the index has no entry.
    int CreateInstances(int skinIndex, uint32_t number);
    void UnlockAll();
    // As UnlockAll, but an instance or skeleton nobody else locks is deleted, so the next build
    // makes it afresh.
    void Release();

    void SetTransform(const Transform& transform);
    void PlaceRotated(const Vector3& position, const Vector3& pivot, const Vector3& axis, float angle);
    // Turns the instances by angle about axis through offset, then moves them to position.
    void PlaceAboutAxis(const Vector3& position, const Vector3& offset, const Vector3& axis, float angle)
    {
        PlaceRotated(position, offset, axis, angle);
    }
    void PlaceWithAngles(const Vector3& position, const Vector3& pivot, float yaw, float pitch, float roll);
    // The current instance, posed and carrying the render word; 0 without a built skin.
    int GetRenderObject(RenderObject** out, int capacity);
    void SetRenderFlag(int on);
    void SetPartVisible(const char* part, int on);
    int GetPartVisible(const char* part, int* found);
    void SetPartTexture(const char* part, ResourceHandle texture);
    ResourceHandle GetPartTexture(const char* part);
    void SetColor(uint32_t colour);
    uint32_t GetColor() const { return mRenderWord & kRender_Colour; }
    // Puts this model's grip of that name onto the other skin's gripper of the same name.
    void AttachToGrip(SkinProperty& other, const char* name);
    // Narrows result when the current instance is hit nearer than it already holds: point,
    // distance, normal and the hit corner's colour as the skin value; inside, surface flags and
    // entity cleared, the material kept.
    void TraceRay(const Vector3& start, const Vector3& end, uint32_t mask, TraceResult& result);
    int FindBone(const char* bone);
    void GetBonePosition(int boneNumber, Vector3& out);
    // The world position of the bone of that 1-based number, posed first when needed; (0,0,0)
    // without an instance or such a bone.
    Vector3 GetBoneWorldPosition(int boneNumber);
    int SetBoneGroup(const char* bone, uint16_t group);
    void SetAllBoneGroups(uint16_t group);
    // Turns bone number - 1 about its rest position by the angles (order non-zero: X, Y, Z).
    void PoseBone(int boneNumber, const Vector3& angles, int order);
    int FindMaterial(const char* name);
    void GetPolygon(int polygon, Vector3* position, Vector3* direction);
    void SetInstanceMode(int mode);
    void Refresh();
    // The current instance's box, loading it when needed; false (and the empty box) without one.
    bool GetBounds(BBox* out) const;
    // True when the current instance is there and loaded.
    bool IsLoaded() const;
    float GetLastDrawTime();
    // The server's cell entity of the first world cell the current instance lies in; null without
    // a skin, a cell or a matching cell entity.
    GameEntity* GetCellEntity() const;
    // -1 asks for the current variant.
    ResourceHandle GetInstanceHandle(int variant) const;

    Skin* GetSkin() const;
    Skeleton* GetSkeleton() const;
    SkinRes* GetSkinRes() const;
    ResourceHandle GetSkeletonHandle() const { return mSkeleton; }
    int GetSkinIndex() const { return mSkinIndex; }
    uint32_t GetRenderWord() const { return mRenderWord; }

    int Load(Stream* stream) override;
    int Save(Stream* stream) override;
    int NetWrite(uint8_t*) override { return 0; }
    int NetRead(const uint8_t*, int) override { return 0; }
    int GetTypeId() const override { return kPropertyType_Skin; }
    int FromString(const char*) override { return 0; }
    void ToString(char* buffer, int size) override;
    int CheckChanged() override { return 0; }
    int NetSize() const override { return 0; }

private:
    void PlaceSkins();

    ResourceHandle mInstances[2] = {};
    ResourceHandle mSkinRes[2] = {};
    ResourceHandle mSkeleton = 0;
    uint32_t mRenderWord = kRender_Start;
    int32_t mVariant = 0;
    int32_t mSkinIndex = -1;
    uint32_t mNumber = 0;
    int32_t mLowDetail = 0;
};

// Owns an entity's animation controller on its skin's skeleton and advances it every frame.
class AnimProperty : public PropertyValue {
public:
    AnimProperty(SkinProperty* skin, int mode = 0, int reliable = 0);
    ~AnimProperty() override;

    void FrameUpdate(float elapsed, int onServer) override;
    int NeedsFrameUpdate() override { return 1; }
    // Each add creates the controller when needed, queues the track and evaluates at once,
    // answering the evaluation's result.
    int AddTrack(const char* anim, int first, int last, uint32_t flags);
    int AddBilinearTrack(const char* anim, const uint32_t frames[4], float u, float v, float seconds, uint32_t flags);
    int AddBlendTrack(const char* anim, uint32_t frame, float seconds, uint32_t flags);
    void ClearTracks();
    int GetTrackCount() const;
    const char* GetAnimName() const;
    float GetTime() const;
    int GetEventCount() const;
    const char* GetEventName(int i) const;
    const Vector3& GetRootMotion() const { return mRootMotion; }
    AnimController* GetController() const { return mController; }

    int GetTypeId() const override { return kPropertyType_Anim; }
    int NetRead(const uint8_t*, int) override { return 0; }
    int NetWrite(uint8_t*) override { return 0; }
    int FromString(const char*) override { return 0; }
    void ToString(char* buffer, int size) override;
    int CheckChanged() override { return 0; }
    int NetSize() const override { return 0; }

private:
    bool EnsureController();
    int EvaluateNow();

    SkinProperty* mSkin;
    AnimController* mController = nullptr;
    Vector3 mRootMotion;
};

// Game time in whole milliseconds, the animations' clock.
uint32_t AnimTimeMs();
