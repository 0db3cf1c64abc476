#pragma once

#include <cstdint>

#include "engine/Vector3.h"
#include "entities/Actor.h"
#include "objects/ScalarProperty.h"
#include "objects/StringPairProperty.h"

class CharHandlerTable;

// The part of the character entity (class "Char", 5000; its officer kind "TRV") that the world
// entities use: these members and operations. The character class derives from here and
// registers the class; the world entities reach a character only through AsChar.
class Char : public actor {
public:
    static constexpr uint32_t kClassId = 5000;
    static constexpr const char* kOfficerClassName = "TRV";
    // A flash-bang or gas level never goes above this.
    static constexpr float kMaxStunLevel = 10.0f;

    // The character's eye position in the world.
    virtual Vector3 GetEyePosition() const = 0;

    ByteProperty mCharID;
    StringPairProperty mCharName;
    ByteProperty mCharType;
    ByteProperty mIsClientControlled;
    ByteProperty mHealth;
    FloatProperty mAimPitch;
    FloatProperty mAimHeading;
    FloatProperty mFlashbangLevel;
    FloatProperty mCSGasLevel;
    ByteProperty mImmuneToCSGas;
    StringPairProperty mTutorialMsg;
    // Posture code of the state machine's current state.
    ByteProperty mState;
    // Owned; built when the character spawns, null before.
    CharHandlerTable* mStateMachine = nullptr;

    // The state machine's handlers, in its registration order; each takes its row's parameter
    // text ("" when none). Bodies: characters/CharHandlers.cpp.
    void HandleDoNothing(const char* param);
    void HandlePlay(const char* param);
    void HandlePlayRandom(const char* param);
    void HandleLowerDone(const char* param);
    void HandleUpperDone(const char* param);
    void HandleDebug(const char* param);
    void HandleItemTrans(const char* param);
    void HandleItemUse(const char* param);
    void HandleItemOnTime(const char* param);
    void HandleItemDone(const char* param);
    void HandleItemCanceled(const char* param);
    void HandleItemTrigger(const char* param);
    void HandleItemTakeOutDone(const char* param);
    void HandleItemTakeOutCanceled(const char* param);
    void HandleItemPutAwayDone(const char* param);
    void HandleItemPutAwayCanceled(const char* param);
    void HandleItemLink(const char* param);
    void HandleItemUnlink(const char* param);
    void HandleItemReload(const char* param);
    void HandleItemReloadDone(const char* param);
    void HandleItemReloadCanceled(const char* param);
    void HandleItemReloadLink(const char* param);
    void HandleItemReloadUnlink(const char* param);
    void HandleItemDrop(const char* param);
    void HandleSpawnInventoryEvidence(const char* param);
    void HandleItemDropMag(const char* param);
    void HandleGenericUse(const char* param);
    void HandleGenericOnTime(const char* param);
    void HandleGenericDone(const char* param);
    void HandleGenericCanceled(const char* param);
    void HandleGenericTrigger(const char* param);
    void HandleStandToCrouch(const char* param);
    void HandleCrouchToStand(const char* param);
    void HandleExplicitCrouch(const char* param);
    void HandleTurn(const char* param);
    void HandleDowned(const char* param);
    void HandleKilled(const char* param);
    void HandleFlashlight(const char* param);
    void HandleAim(const char* param);
    void HandleLLean(const char* param);
    void HandleRLean(const char* param);
    void HandleNoLean(const char* param);
    void HandlePlayMove(const char* param);
    void HandlePlayBase(const char* param);
    void HandlePlayDialog(const char* param);
    void HandlePlayHide(const char* param);
    void HandlePlayUnhide(const char* param);
    void HandlePlayHideDie(const char* param);
    void HandleUnhideDone(const char* param);
};

// The character behind an entity of the character class chain (class id 5000); null otherwise.
inline Char* AsChar(GameEntity* entity)
{
    return entity && entity->IsKindOfId(Char::kClassId) ? static_cast<Char*>(static_cast<actor*>(entity)) : nullptr;
}
