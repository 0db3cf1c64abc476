#pragma once

#include "characters/MagazineGun.h"

// A magazine gun that also shows the holstered pistol on its owner's body while another item is
// in hand, through the body skin's part "handgun".
class Handgun : public MagazineGun {
public:
    enum : uint8_t { kHolster_Hide = 0, kHolster_Show = 1, kHolster_None = 2 };
    static constexpr const char* kHolsterPart = "handgun";

    Handgun();

    // As the magazine gun; a non-zero percentage then shows the holstered pistol.
    void SetAmmoPercent(int percent) override;
    // Hides the holstered pistol, then links it to the hand.
    void Link() override;
    // Shows the holstered pistol, then unlinks.
    void Unlink() override;
    // Client: a pending request shows or hides the body's part once.
    void CreateSceneObjects() override;
    int GetRenderObjects(RenderObject** out, int capacity) override;
    // 1 when the owner's body has no "handgun" part: a pistol it does not show.
    int IsConcealed() override;
    int GetCarry() override;

    ByteProperty mHolsterRequest;

private:
    // Client: applies a pending request to the owner's body, with the pistol shown only when the
    // request is to show and (when checked) the gun is not dropped.
    void ApplyHolster(bool checkDropped);
};
