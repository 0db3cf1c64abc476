#pragma once

#include "characters/CharItem.h"

class door;

// The items applied to a target for a while (the character works at a door or a device): the
// work's progress runs 1 to 99 over the use time, and when the use animation ends the target is
// sent the use command. Walking off or turning away from the target cancels the work.
class ItemTrigger : public CharItem {
public:
    // The work holds while the target stays nearer than the use reach and a margin.
    static constexpr float kWorkReach = 76.0f;
    // mProgress of a C2 charge placed and waiting to be blown.
    static constexpr uint8_t kProgress_Placed = 100;

    ItemTrigger();

    const char* GetUseCommand() override;
    int CanUseOn(GameEntity* entity) override;
    int CanReload() override;
    int IsLinked() override;
    // Server. Nothing starts (0) without a target record of non-zero magic, while the work runs,
    // with a count of 0, or when CanUseOn refuses the target; else the use animation by the
    // target's height plays, and when it started the work runs from now for GetUseTime: 1.
    int Use(int strength, const EntityHandleProperty* target) override;
    // The use animation's repeat event: progress by the time, and the reach and facing test
    // while below 100 (a failure cancels the use through the inventory).
    void OnUseTime() override;
    // Progress 0; the target is sent GetUseCommand as a command message; the upper body's
    // animation done; the last gun taken out again.
    void UseDone() override;
    // Progress 0, no command, the target cleared, the upper body's animation done.
    void UseCanceled() override;
    int GetUseProgress() override;
    // Seconds the work on the target takes.
    virtual float GetUseTime(const EntityHandleProperty* target) = 0;

    ByteProperty mProgress;
    float mUseTime = 0.0f;
    float mStartTime = 0.0f;

protected:
    // The work's start after the checks (steps 2 to 4 of Use); 1 when it started.
    int StartWork(const EntityHandleProperty* target);
    // The target of the running work still resolves, is in reach and ahead of the owner.
    bool WorkTargetHolds() const;
    // Tells the upper-body channel that its animation is done (no event posted).
    void EndUpperAnim();
};

// The C2 breaching charge: placed on a closed door by a work of C2ApplyTime, kept in hand while
// placed (progress 100), and blown by the next use wherever the owner then aims.
class Semtex : public ItemTrigger {
public:
    static constexpr float kDefaultApplyTime = 2.5f;
    // "C2ApplyTime", read at each construction; shared by every C2 item.
    static inline float sApplyTime = kDefaultApplyTime;

    CHAR_ITEM_CLASS(Semtex)
    Semtex();

    const char* GetUseCommand() override;
    // A closed door whose spawn flag 4 (no charge) is clear.
    int CanUseOn(GameEntity* entity) override;
    int IsLinked() override;
    // A placed charge is blown at once (answer 0: the inventory stays ready); else the work.
    int Use(int strength, const EntityHandleProperty* target) override;
    // The charge is placed: "PlaceSemtex x y z" with the owner's position to the door, progress
    // 100, the door becomes the blow target; the item stays in hand.
    void UseDone() override;
    void Link() override;
    void Unlink() override;
    int FindUseTarget(float heading, float pitch, int* genericAnswer, int* flags) override;
    float GetUseTime(const EntityHandleProperty* target) override;

    EntityHandleProperty mBlowTarget;

private:
    void Blow();
};

// The lock pick and device tool: a locked closed door takes ToolkitTime, any other door a tenth
// of it, a trigger that takes the toolkit ToolkitTime.
class Toolkit : public ItemTrigger {
public:
    static constexpr float kDefaultToolkitTime = 5.0f;
    static constexpr float kUnlockedDoorShare = 0.1f;
    // "ToolkitTime", read each time a toolkit is linked; shared by every toolkit.
    static inline float sToolkitTime = kDefaultToolkitTime;

    CHAR_ITEM_CLASS(Toolkit)

    const char* GetUseCommand() override;
    // A closed door, or a trigger that takes the toolkit now (flag 32, Ready).
    int CanUseOn(GameEntity* entity) override;
    // Server: only with a resolving target and no work running. A door's work starts with the
    // sound "PickLock"; a trigger's lasts ToolkitTime whatever its own delay. 1 when it started.
    int Use(int strength, const EntityHandleProperty* target) override;
    void Link() override;
    void Unlink() override;
    int FindUseTarget(float heading, float pitch, int* genericAnswer, int* flags) override;
    float GetUseTime(const EntityHandleProperty* target) override;
};
