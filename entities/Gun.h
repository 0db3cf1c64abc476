#pragma once

#include <cstdint>

#include "engine/Transform.h"
#include "entities/Throwable.h"
#include "objects/VectorProperty.h"

class SkinProperty;

// A weapon lying in the world, placed in the map or dropped by a character: its model, the rounds
// left, drawn on its side; it falls and bounces as a throwable with radius 1.
class Gun : public Evidence {
public:
    static constexpr uint32_t kClassId = 2100;
    // Rows 0 to 16 are the models of those ids; every higher id takes the last row.
    static constexpr int kModelRows = 18;
    static constexpr float kFlightRadius = 1.0f;
    static constexpr float kPlacementEpsilon = 0.001f;
    // The cell's "MultiLevels" that a gun may not be placed in.
    static constexpr int kRejectedMultiLevels = 2;

    struct Model {
        float radius;
        float offsetZ;
    };
    // The row of a stored model id.
    static const Model& ModelOf(uint8_t gunType);

    ENTITY_CLASS(Gun, Evidence);
    Gun();

    // The evidence's keys, then "weapon" (the model id), "AmmoPercent" (100) of the gun table's
    // rounds, and "dropped": a map gun hops up, a dropped one spins.
    void Spawn(int solidId, int lightId, ParamList& params) override;
    // Client: the model's muzzle flash and flashlight parts start hidden.
    void CreateSceneObjects() override;
    // Client: places the model on its side at mPos when position or heading moved.
    void UpdateSkins() override;
    // Flies with radius 1, keeping its own for the landing.
    void Launch(const Vector3& velocity, const EntityHandleProperty& owner) override;
    void OnLanded() override;

    // Puts the gun's model along bones 1 and 2 of `skin` (the weapon in the holder's hand); a place
    // in no cell, or in a cell of "MultiLevels" 2, is replaced by `fallback`.
    void ValidatePosition(SkinProperty& skin, const Vector3& fallback);
    // Both counts clamped to 0..255.
    void SetRounds(int64_t rounds1, int64_t rounds2);
    // The model's turn onto its side about its render offset and its heading, without the move.
    Transform ModelTransform() const;

    ByteProperty mGunType;
    ByteProperty mRounds1;
    ByteProperty mRounds2;
    VectorProperty mOldPos;
    FloatProperty mOldAngle;
    FloatProperty mSavedBoundRadius;
};

// The server's companion of a weapon a character holds: never drawn itself, it keeps a box around
// the weapon for use traces, follows the character once a second and, when the character goes
// away or is hidden, sends "SecuredEvidence" and hides the weapon on the character's client copy.
class LinkedGun : public Gun {
public:
    static constexpr uint32_t kClassId = 2101;
    enum {
        kLink_SkinSlot = 0,
        kLink_SkinPart = 1,
    };
    static constexpr int kDefaultSkinSlot = 3;
    static constexpr float kDefaultHalfSize = 6.0f;
    static constexpr float kFollowInterval = 1.0f;
    static constexpr float kLinkedRadius = 60.0f;
    static constexpr float kHiddenStamp = -1.0f;
    static constexpr const char* kDefaultMaterial = "handgun";

    ENTITY_CLASS(LinkedGun, Gun);
    LinkedGun();

    // The gun's keys, then "linktype" (1), "skinindex" (3; outside 0..3 also 3), "materialname"
    // ("handgun"), "halfsize" (6) and "char", the holder's name: a name no character has removes
    // the linked gun at once.
    void Spawn(int solidId, int lightId, ParamList& params) override;
    // mPlayer := the first character of id 0.
    void PostSpawn() override;
    // While visible: the flight, then once a second the follow or the hiding.
    void Update(float dt) override;
    void CreateSceneObjects() override;
    void UpdateSceneObjects(float dt) override;
    void UpdateSkins() override {}
    void Launch(const Vector3&, const EntityHandleProperty&) override {}
    // Use traces only, against mBounds, while visible and linked.
    void TraceRay(const Vector3& start, const Vector3& end, uint32_t mask, TraceResult& result,
                  uint32_t purpose) override;

    // Client: mBounds from the linked character's skin slot or part.
    void UpdateBounds();

    ByteProperty mLinkType;
    ByteProperty mLinkedSkinIndex;
    StringPairProperty mLinkedMaterial;
    EntityHandleProperty mLinkedChar;
    EntityHandleProperty mPlayer;
    BBoxProperty mBounds;
    FloatProperty mLastUpdateTime;
    FloatProperty mHalfSize;

private:
    // Client, once: the weapon on the character stops being drawn.
    void HideWeapon();
};
