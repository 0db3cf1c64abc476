#pragma once

#include <cstdint>

#include "engine/Vector3.h"
#include "objects/PropertyValue.h"

class SceneLight;

// An entity's light in the loaded scene: one the game made (deleted with the member) or one placed
// in the map (taken by number, belonging to the scene). Never replicated.
class LightProperty : public PropertyValue {
public:
    explicit LightProperty(int mode = 0, int reliable = 0) { Register(mode, reliable); }
    ~LightProperty() override;

    // Without a light makes one in the loaded scene; a light the game made is moved (changes below
    // 0.001 ignored). direction is null for a point light.
    void Place(const Vector3& position, const Vector3& colour, float range, const Vector3* direction);
    // Without a light takes the scene's light of that 1-based number.
    void AttachSceneLight(int number);
    // Points the light at the point.
    void UpdateReach(const Vector3& point);
    void SetEnabled(int on);
    // Sets flag bit 2: the per-frame dynamic lighting leaves the light out.
    void SetFlag4();

    // Zero without a light.
    Vector3 GetPosition() const;
    Vector3 GetDirection() const;
    Vector3 GetColor() const;
    float GetRange() const;
    int IsEnabled() const;
    // Spot data of a spot light; zero, 0.0 and 0 otherwise.
    Vector3 GetSpotVector() const;
    float GetSpotAngle() const;
    int IsSpot() const;
    SceneLight* GetLight() const { return mLight; }

    int NetRead(const uint8_t*, int) override { return 0; }
    int NetWrite(uint8_t*) override { return 0; }
    int GetTypeId() const override { return kPropertyType_Light; }
    int FromString(const char*) override { return 0; }
    void ToString(char* buffer, int size) override
    {
        if (size > 0)
            buffer[0] = '\0';
    }
    int CheckChanged() override { return 0; }
    int NetSize() const override { return 0; }

private:
    bool MadeByGame() const;

    SceneLight* mLight = nullptr;
};
