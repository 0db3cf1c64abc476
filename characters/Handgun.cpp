/*
 * Shows the holstered pistol on the owner's body while the gun is out of the hand. Link, Unlink
 * and SetAmmoPercent only write a request into a server-to-client byte. The scene and render calls
 * carry it out through ApplyHolster, which then resets the byte.
 */
#include "characters/Handgun.h"

#include "characters/Char.h"

Handgun::Handgun() : mHolsterRequest(kPropertyMode_ServerToClient, 0) { mHolsterRequest = kHolster_None; }

void Handgun::SetAmmoPercent(int percent)
{
    MagazineGun::SetAmmoPercent(percent);
    if (percent != 0)
        mHolsterRequest = kHolster_Show;
}

void Handgun::Link()
{
    mHolsterRequest = kHolster_Hide;
    GunItem::Link();
}

void Handgun::Unlink()
{
    mHolsterRequest = kHolster_Show;
    GunItem::Unlink();
}

void Handgun::ApplyHolster(bool checkDropped)
{
    const uint8_t request = mHolsterRequest.Get();
    // Without an owner the request stays pending for a later call.
    if (request == kHolster_None || !mOwner)
        return;
    // With the check on, a dropped gun's show request hides the part instead.
    const bool show = request == kHolster_Show && !(checkDropped && IsDropped());
    mOwner->mSkins[0].SetPartVisible(kHolsterPart, show ? 1 : 0);
    mHolsterRequest = kHolster_None;
}

void Handgun::CreateSceneObjects()
{
    GunItem::CreateSceneObjects();
    ApplyHolster(false);
}

int Handgun::GetRenderObjects(RenderObject** out, int capacity)
{
    ApplyHolster(true);
    return GunItem::GetRenderObjects(out, capacity);
}

int Handgun::IsConcealed()
{
    if (!mOwner)
        return 1;
    int found = 0;
    mOwner->mSkins[0].GetPartVisible(kHolsterPart, &found);
    return found ? 0 : 1;
}

int Handgun::GetCarry() { return kCarry_Holster; }
