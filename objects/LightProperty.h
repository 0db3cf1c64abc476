#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/Geometry.h"
#include "engine/Vector3.h"
#include "objects/PropertyValue.h"

class RenderObject;
struct TraceResult;

// The client's dynamic light member. Until scene lights can be made it only remembers what it
// was asked.
class LightProperty : public PropertyValue {
public:
    explicit LightProperty(int mode = 0, int reliable = 0) { Register(mode, reliable); }

    // Creates the light on first use and moves it; spot is null for a point light.
    void Place(const Vector3& position, const Vector3& colour, float range, const Vector3*)
    {
        mPosition = position;
        mColour = colour;
        mRange = range;
        mPlaced = 1;
    }
    void SetEnabled(int on) { mEnabled = on ? 1 : 0; }
    int IsEnabled() const { return mEnabled; }
    int IsPlaced() const { return mPlaced; }
    const Vector3& GetPosition() const { return mPosition; }
    const Vector3& GetColor() const { return mColour; }
    float GetRange() const { return mRange; }

    int NetRead(const uint8_t*, int) override { return 0; }
    int NetWrite(uint8_t*) override { return 0; }
    int GetTypeId() const override { return kPropertyType_Light; }
    int FromString(const char*) override { return 0; }
    void ToString(char* buffer, int size) override
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%d", mEnabled);
    }
    int CheckChanged() override { return 0; }
    int NetSize() const override { return 0; }

private:
    Vector3 mPosition;
    Vector3 mColour;
    float mRange = 0.0f;
    int mEnabled = 0;
    int mPlaced = 0;
};
