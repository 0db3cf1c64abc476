/*
 * Holds at most one scene light for an entity, either made through the game application or taken
 * from the loaded map. Place and AttachSceneLight are the two ways to get one, and it then stays
 * until the member is destroyed. Setters and getters pass straight to that light. Its dynamic flag
 * decides whether Place may move it and whether the destructor deletes it.
 */
#include "objects/LightProperty.h"

#include "engine/GEngine.h"
#include "game/GameApp.h"
#include "world/Scene.h"
#include "world/SceneLight.h"

namespace {

Scene* LoadedScene() { return gGameApp && gGameApp->mScene ? gGameApp->GetScene(gGameApp->mScene) : nullptr; }

} // namespace

LightProperty::~LightProperty()
{
    if (MadeByGame())
        delete mLight;
}

bool LightProperty::MadeByGame() const { return mLight && mLight->IsDynamic(); }

void LightProperty::Place(const Vector3& position, const Vector3& colour, float range, const Vector3* direction)
{
    if (!mLight) {
        // With no scene loaded the member stays without a light, so a later Place tries again.
        if (LoadedScene())
            mLight = gGameApp->CreateSceneLight(gGameApp->mScene, position, colour, range, direction);
        return;
    }
    if (MadeByGame())
        mLight->Move(position, colour, range, direction);
}

void LightProperty::AttachSceneLight(int number)
{
    Scene* scene = LoadedScene();
    // A light already held is kept. With 3 lights in the scene, 1 to 3 are accepted and 3 reads
    // index 2.
    if (mLight || !scene || number < 1 || number > scene->GetLightCount())
        return;
    mLight = scene->GetLight(number - 1);
}

void LightProperty::UpdateReach(const Vector3& point)
{
    if (mLight)
        mLight->AimAt(point);
}

void LightProperty::SetEnabled(int on)
{
    if (mLight)
        mLight->SetEnabled(on);
}

void LightProperty::SetFlag4()
{
    if (mLight)
        mLight->AddFlags(kLightFlag_NoDynamicPass);
}

Vector3 LightProperty::GetPosition() const { return mLight ? mLight->GetParams().origin : Vector3{}; }

Vector3 LightProperty::GetDirection() const { return mLight ? mLight->GetParams().direction : Vector3{}; }

Vector3 LightProperty::GetColor() const { return mLight ? mLight->GetParams().colour : Vector3{}; }

float LightProperty::GetRange() const { return mLight ? mLight->GetParams().endRange : 0.0f; }

int LightProperty::IsEnabled() const { return mLight && mLight->IsOn() ? 1 : 0; }

// IsSpot is 0 without a light, so the pointer is not followed when null.
Vector3 LightProperty::GetSpotVector() const { return IsSpot() ? mLight->GetParams().direction : Vector3{}; }

float LightProperty::GetSpotAngle() const { return IsSpot() ? mLight->GetParams().falloff : 0.0f; }

int LightProperty::IsSpot() const { return mLight && mLight->GetParams().kind == kLight_Spot ? 1 : 0; }
