#pragma once

#include <cstdint>

#include "ai/CommandRecord.h"
#include "engine/Vector3.h"
#include "objects/EntityHandle.h"

class GameEntity;

// What the player looks at this frame, built anew by LookTrace: the looked-at person by side,
// the next room along the view and the own room (cell entities), the device, the closed door,
// and the eye, where the view meets the world (3 units short), what it hit first (or where the
// next room begins) and where it enters the next room.
struct CommandTargetRecord {
    EntityHandle mOfficer;
    EntityHandle mSuspect;
    EntityHandle mHostage;
    EntityHandle mCivilian;
    EntityHandle mNextRoom;
    EntityHandle mOwnRoom;
    EntityHandle mTrigger;
    EntityHandle mDoor;
    Vector3 mEyePoint;
    Vector3 mViewPoint;
    Vector3 mHitPoint;
    Vector3 mNextRoomPoint;
};

// Which of the command menu's orders fit what the player looks at, and what each addresses. It
// runs in the client's frame on the client's world and reads the director and its sender; it
// changes nothing in the world.
class CommandTargeting {
public:
    // The traces' masks and kinds, the view's far end and the room stepping.
    static constexpr uint32_t kFirstMask = 0x310088;
    static constexpr uint32_t kCharacterMask = 0x210080;
    static constexpr uint32_t kGeometryMask = 0x10080;
    static constexpr uint32_t kEntityKind = 3;
    static constexpr float kFarDistance = 12000.0f;
    static constexpr float kShortOfHit = 3.0f;
    static constexpr float kRoomStep = 36.0f;
    // 120 units, squared.
    static constexpr float kNearLastOrderSq = 14400.0f;

    // Nothing while no director exists (the records keep their values); otherwise the look from
    // the client's local player, its outputs, and every record resolved in the menu's order.
    static void Update(CommandRecord* const* items, int count, CommandLook& look);
    // The look record of the view from the eye, ignoring the player's Char.
    static void LookTrace(CommandTargetRecord& record, const Vector3& eye, GameEntity* player, float heading, float pitch,
                          int32_t* compliance, int32_t* armed, int32_t* unarmed, int32_t* exterior);
    // The record's available flag, target, kind, door and point for its code.
    static void ResolveItem(CommandRecord& item, const CommandTargetRecord& record, int red, int blue);
    // The element's last order on the sender, when it names a room.
    static void UseElementLast(CommandRecord& item, int element);
    // The view direction of the heading and pitch (radians).
    static Vector3 ViewDirection(float heading, float pitch);
};
