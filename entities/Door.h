#pragma once

#include "entities/Actor.h"
#include "objects/DecalProperty.h"
#include "objects/SoundProperty.h"
#include "objects/StringPairProperty.h"

// The map's hinged door: it turns about its hinge between 0 (shut) and MaxAngle, can be locked,
// breached, charged and blown, passes its commands to the doors it is paired with, and drives
// the visibility of the portal its leaf fills. The server owns the behaviour; a client copy only
// applies the replicated portal and charge commands.
class door : public actor {
public:
    enum DoorState : uint8_t {
        kDoorState_Closed = 1,
        kDoorState_Open = 2,
        kDoorState_Opening = 3,
        kDoorState_OpeningFast = 4,
        kDoorState_Closing = 5,
        kDoorState_ClosingFast = 6,
    };
    // mFlags bits.
    static constexpr int kFlag_StartsOpen = 1;
    static constexpr int kFlag_StartsLocked = 2;
    static constexpr int kFlag_NoSemtex = 4;
    static constexpr int kFlag_ReverseHinge = 8;
    static constexpr int kFlag_NoPortal = 16;
    // Portal and decal command codes (mPortalActive, mShowSemtex).
    static constexpr uint8_t kCommand_Open = 1;
    static constexpr uint8_t kCommand_Close = 2;
    static constexpr uint8_t kCommand_Show = 1;
    static constexpr uint8_t kCommand_Remove = 2;
    static constexpr float kShutMass = 100.0f;
    static constexpr float kMovingMass = 99.0f;
    static constexpr float kMinThickness = 0.5f;
    static constexpr float kSemtexStandOff = 6.0f;
    static constexpr float kSemtexDecalDepth = 36.0f;
    static constexpr float kBreachRadius = 120.0f;
    static constexpr int kMaxBreachVictims = 64;
    static constexpr float kBreachFlashbang = 10.0f;
    static constexpr float kDefaultBreachDist = 120.0f;
    static constexpr int kBreachingAmmo = 6;
    static constexpr int kFirstOfficerId = 8;
    static constexpr int kLastOfficerId = 11;
    static constexpr int kBreachNoticeCode = 2;
    static constexpr uint32_t kCharacterClassId = 5000;
    static constexpr int kSoundCount = 9;
    static constexpr float kStandPointFactor = 0.8660254f;

    ENTITY_CLASS(door, actor);
    door();

    void Spawn(int solidId, int lightId, ParamList& params) override;
    // InitState.
    void PostSpawn() override;
    void Update(float dt) override;
    int HandleCommand(char** argv, int argc, NotifyProperty* notice) override;
    void Trigger() override;
    // Code 2 breaches the door.
    void Notify(NotifyProperty* notice) override;
    void CreateSceneObjects() override;
    void UpdateSceneObjects(float dt) override;
    // Wraps, then keeps the angle within [0, MaxAngle].
    void SetHeading(float angle) override;
    // The bullet's decal, then the breaching rule: a breaching round (ammunition 6) fired by an
    // officer (character id 8 to 11) or from nearer than MaxDoorBreachDist to the latch unlocks
    // and opens a shut door.
    void OnShot(TraceResult* hit, BulletRay* bullet) override;

    // Passes the one-word command to every door named mPairedDoor that is not itself passing one.
    virtual void ChainCommand(const char* command);
    virtual void Unlock();
    virtual void Open(int dynamic);
    virtual void Close(int dynamic);
    virtual void PlaceSemtex(const Vector3& placer);
    virtual void BlowSemtex();
    virtual void Breach();
    virtual void SetOpenState(int state);
    // 1 when the point lies on the side the leaf swings toward.
    virtual int GetSide(const Vector3& point, Vector3* standPoint);
    // 0 none, 1 or 2: the swing sense as seen from the point.
    virtual int GetOpenDirection(const Vector3& point);

    // Open or closed at once by the spawn flags, and the lock.
    void InitState();
    // The generic use: close when open or opening, open when shut or closing.
    void Toggle();
    // Client: whether this copy counts as open in its portal pair.
    bool CountsOpen() const { return mCountsOpen; }

    static float GetMaxBreachDist() { return sMaxBreachDist; }

    IntProperty mFlags;
    FloatProperty mMaxAngle;
    FloatProperty mCloseSpeed;
    FloatProperty mThickness;
    VectorProperty mDir;
    ByteProperty mState;
    FloatProperty mPivotOffset;
    ByteProperty mSemtexPlaced;
    VectorProperty mSemtexPos;
    VectorProperty mLatchPos;
    ByteProperty mLocked;
    ByteProperty mKnownLocked;
    // The charge's mark on the client.
    DecalProperty mSemtexDecal;
    ByteProperty mShowSemtex;
    // The phase sound: the opening or closing loop, replaced by the stop or slam sound.
    SoundProperty mSound;
    StringPairProperty mStartOpeningSound;
    StringPairProperty mOpeningSound;
    StringPairProperty mStopOpeningSound;
    StringPairProperty mSlamOpenSound;
    StringPairProperty mStartClosingSound;
    StringPairProperty mClosingSound;
    StringPairProperty mStopClosingSound;
    StringPairProperty mSlamClosedSound;
    StringPairProperty mCantOpenSound;
    StringPairProperty mSemtexEffect;
    ByteProperty mPortalActive;
    IntProperty mPortalHandleA;
    IntProperty mPortalHandleB;
    FloatProperty mLength;
    StringPairProperty mPairedDoor;
    ByteProperty mChaining;
    StringPairProperty mOpenTarget;
    StringPairProperty mCloseTarget;
    StringPairProperty mTryTarget;
    StringPairProperty mBreachTarget;

protected:
    bool IsMoving() const;
    // Sends the named sound at the door's position; nothing for "".
    void SendAtDoor(const char* sound);
    // Restarts the phase sound with the named one ("" stops it).
    void SetPhaseSound(const char* sound);
    // The stop or slam sound that ends a move.
    void EndMoveSound(bool fast, const char* slam, const char* stop);
    void FireTarget(const StringPairProperty& target, const char* trace);
    void TryLocked();
    void StartOpening(bool fast);
    void StartClosing(bool fast);
    static bool OpenTableStarts(uint8_t state, int dynamic);
    static bool CloseTableStarts(uint8_t state, int dynamic);

private:
    static void CommandUnlock(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandUseToolkit(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandOpen(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandOpenDynamic(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandClose(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandCloseDynamic(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandPlaceSemtex(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandBlowSemtex(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandBlowSemtex2(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static const EntityCommand kCommands[9];
    static inline float sMaxBreachDist = -1.0f;

    bool mCountsOpen = false;
};

// The door of an entity of the door class chain; null for any other entity.
door* AsDoor(GameEntity* entity);
// Every server entity of the door class chain back in its spawn state (door::InitState).
void ResetAllDoorStates();
