#pragma once

#include <cstdint>

#include "characters/CharItem.h"

class throwable;

// The throwables: at the release of the throw animation the item loses one and a flying world
// entity leaves the owner's eye. The model shows in the hand while linked.
class ThrowItem : public CharItem {
public:
    // The release's speed along the aim and upward, per point of strength.
    static constexpr float kAimSpeedPerStrength = 4.0f;
    static constexpr float kLiftPerStrength = 2.0f;
    static constexpr const char* kTemplateFile = "EntTemplates.dat";

    // 0 when the count is 0; otherwise the strength is kept for the release and the answer is
    // whether the owner started the level use animation (row field 7). The target is not used.
    int Use(int strength, const EntityHandleProperty* target) override;
    // Server, the release: unlinked, one fewer, and the thrown entity created at the owner's eye
    // with 4 x strength along the aim and 2 x strength upward.
    void Trigger() override;
    void UseDone() override;
    void Link() override;
    void Unlink() override;
    void ReloadLink() override;
    // The targeted variant: a throw needs no target, so its answer is always 0.
    int FindUseTarget(float heading, float pitch, int* genericAnswer, int* flags) override;
    // Creates and launches the thrown entity of the class; null when no server runs.
    virtual throwable* CreateThrown(const Vector3& position, const Vector3& velocity, Char* thrower) = 0;

    // The thrown entities of the three templates ("Flashbang", "CSGrenade", "Chemlite"): made from
    // the template, a held grenade armed (state 0 becomes 1), put at the position and launched with
    // the velocity and the thrower (null: none). Null when no server runs.
    static throwable* CreateFlashbang(const Vector3& position, const Vector3& velocity, Char* thrower);
    static throwable* CreateCSGrenade(const Vector3& position, const Vector3& velocity, Char* thrower);
    static throwable* CreateChemlite(const Vector3& position, const Vector3& velocity, Char* thrower);

    int32_t mStrength = 0;

private:
    static throwable* CreateFromTemplate(const char* templateName, bool arm, const Vector3& position,
                                         const Vector3& velocity, Char* thrower);
};

class Flashbang : public ThrowItem {
public:
    CHAR_ITEM_CLASS(Flashbang)
    throwable* CreateThrown(const Vector3& position, const Vector3& velocity, Char* thrower) override;
};

class CSGas : public ThrowItem {
public:
    CHAR_ITEM_CLASS(CSGas)
    throwable* CreateThrown(const Vector3& position, const Vector3& velocity, Char* thrower) override;
};

class Chemlite : public ThrowItem {
public:
    CHAR_ITEM_CLASS(Chemlite)
    throwable* CreateThrown(const Vector3& position, const Vector3& velocity, Char* thrower) override;
};
