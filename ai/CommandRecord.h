#pragma once

#include <cstdint>

#include "engine/Vector3.h"
#include "objects/EntityHandleProperty.h"

// The player's order codes: the command menu's items and the orders the director dispatches.
enum AIOrderCode : int32_t {
    kOrder_None = -1,
    kOrder_Element = 0,
    kOrder_Red = 1,
    kOrder_Blue = 2,
    kOrder_Unused = 3,
    kOrder_Compromised = 4,
    kOrder_Compliance = 5,
    kOrder_BangClear = 6,
    kOrder_Clear = 7,
    kOrder_SearchLeft = 8,
    kOrder_SearchRight = 9,
    kOrder_SearchContinue = 10,
    kOrder_Cover = 11,
    kOrder_FallIn = 12,
    kOrder_DeployChemlite = 13,
    kOrder_DeployC2 = 14,
    kOrder_DeployFlashbang = 15,
    kOrder_DeployGas = 16,
    kOrder_Deploy1oz = 17,
    kOrder_Disable = 18,
    kOrder_Restrain = 19,
    kOrder_Stack = 20,
    kOrder_TryDoor = 21,
    kOrder_PickLock = 22,
    kOrder_Mirror = 23,
    kOrder_StackClear = 24,
    kOrder_StealthSearchLeft = 25,
    kOrder_StealthSearchRight = 26,
    kOrder_StealthSearchContinue = 27,
    kOrder_StealthCover = 28,
    kOrder_StealthFallIn = 29,
    kOrder_StealthChemlite = 30,
    kOrder_StealthDisable = 31,
    kOrder_StealthRestrain = 32,
    kOrder_Cleared = 33,
    kOrder_Down = 34,
    kOrder_Evacuate = 35,
    kOrder_Neutralized = 36,
    kOrder_Contact = 37,
    kOrder_Complete = 38,
    kOrderCount = 39,
};

// What a command item addresses: a character target's mCharType, or none.
enum : uint32_t {
    kTargetKind_None = 0,
    kTargetKind_Officer = 1,
    kTargetKind_Civilian = 2,
    kTargetKind_Suspect = 3,
    kTargetKind_Hostage = 4,
};

// One order as the menu holds it and the director receives it: the code, what it addresses
// (a character, a room's cell entity or a device) with its kind, the door and the world point,
// and whether it may be chosen now.
struct CommandRecord {
    int32_t mCode = kOrder_None;
    EntityHandleProperty mTarget;
    uint32_t mTargetKind = kTargetKind_None;
    EntityHandleProperty mDoor;
    Vector3 mPoint;
    uint32_t mAvailable = 0;
};

// The look the menu hands to the targeting each frame: the eye and view angles (radians) and
// the teams addressed in, what the player looks at out.
struct CommandLook {
    Vector3 mEye;
    float mHeading = 0.0f;
    float mPitch = 0.0f;
    int32_t mRed = 0;
    int32_t mBlue = 0;
    int32_t mArmed = 0;
    int32_t mUnarmed = 0;
    int32_t mExterior = 0;
    int32_t mCompliance = 1;
};
