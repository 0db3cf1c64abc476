#include <cmath>

#include "engine/Camera.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "game/GameApp.h"
#include "objects/Client.h"
#include "world/Scene.h"
#include "world/Solid.h"
#include "world/WorldSolid.h"

// The client's own world view until the HUD's player view replaces it.

void Client::PlaceViewCamera()
{
    GEngine* engine = EngineGlobals::mApplication;
    if (!engine || !engine->mCamera || !gGameApp)
        return;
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
    if (mHud || mState != kState_Started || !engine || !gGameApp || !gGameApp->mScene)
        return;
    if (!mViewPlaced)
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
