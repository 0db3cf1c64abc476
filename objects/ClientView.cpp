#include <cmath>

#include "characters/Char.h"
#include "engine/Camera.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "game/GameApp.h"
#include "objects/Client.h"
#include "world/RenderObject.h"
#include "world/Scene.h"
#include "world/Solid.h"
#include "world/WorldSolid.h"

// The client's own world view until the HUD's player view replaces it.

namespace {

// Every view but the character's own (bit n for the character of number n), so that a player
// does not see the inside of his own head.
uint32_t ViewsWithout(const Char& character)
{
    const uint32_t number = character.mCharID.Get();
    return kRenderObject_ViewClasses & ~(number < 24 ? 1u << number : 0u);
}

}  // namespace

void Client::PlaceViewCamera()
{
    GEngine* engine = EngineGlobals::mApplication;
    if (!engine || !engine->mCamera || !gGameApp)
        return;
    if (Char* local = AsChar(mLocalCharacter)) {
        float heading = 0.0f, pitch = 0.0f;
        local->GetAimAngles(&heading, &pitch);
        local->SetSkinsParam(ViewsWithout(*local));
        engine->mCamera->SetPitch(pitch, 0);
        engine->mCamera->PlaceEye(local->GetAimPosition(), heading);
        mViewPlaced = 1;
        return;
    }
    Vector3 eye;
    float heading = 0.0f;
    if (gGameApp->mViewStart.found) {
        eye = gGameApp->mViewStart.origin;
        eye.y += kViewEyeHeight;
        heading = gGameApp->mViewStart.heading;
    } else if (WorldSolid* world = gGameApp->mWorld ? gGameApp->mWorld->GetWorldSolid() : nullptr) {
        WorldCell* first = world->GetCell(1);
        if (first && first->GetTree()) {
            const BBox& box = first->GetTree()->mBox;
            eye.Set((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, (box.min.z + box.max.z) * 0.5f);
        }
    }
    engine->mCamera->PlaceEye(eye, heading);
    mViewPlaced = 1;
}

void Client::Draw()
{
    GEngine* engine = EngineGlobals::mApplication;
    // Once the HUD exists its main view draws the world.
    if (mHud || mState != kState_Started || !engine || !gGameApp || !gGameApp->mScene)
        return;
    // The local character moves and turns: its eyes are followed every frame.
    if (mLocalCharacter || !mViewPlaced)
        PlaceViewCamera();
    PlaceListener();
    engine->ClearViewport(0, 1, 1);
    RenderView();
}

void Client::PlaceListener()
{
    GEngine* engine = EngineGlobals::mApplication;
    const Camera* camera = engine ? engine->mCamera : nullptr;
    if (!camera)
        return;
    // The sounds' pan takes the yaw as the heading of the view: 0 along +z, a quarter turn +x.
    const Vector3& f = camera->mForward;
    engine->SetListener(camera->mEye, {camera->mPitch, std::atan2(f.x, f.z), camera->mRoll});
}
