#pragma once

#include "characters/BodyController.h"

// Drips blood from a wounded character (below 90 health) for 30 seconds after each wound,
// more often the weaker it is, when the game shows blood.
class BloodDrops : public BodyController {
public:
    static constexpr int kWoundedHealth = 90;
    static constexpr int kLargeDropHealth = 30;
    static constexpr float kBleedSeconds = 30.0f;
    static constexpr float kIntervalPerHealth = 0.1f;
    static constexpr float kMinInterval = 0.5f;
    static constexpr float kDropFall = 120.0f;
    static constexpr uint32_t kDropMask = 0x210088;

    using BodyController::BodyController;

    void ServerUpdate(float dt) override;

    float mWoundTime = 0.0f;
    int mLastHealth = 100;
    float mLastDropTime = 0.0f;

private:
    void Drop(int health);
};
