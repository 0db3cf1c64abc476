#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/Geometry.h"
#include "engine/Vector3.h"
#include "objects/PropertyValue.h"

class RenderObject;
struct TraceResult;

// The client's sprite member. Until 3D sprites exist it shows nothing.
class SpriteProperty : public PropertyValue {
public:
    explicit SpriteProperty(int mode = 0, int reliable = 0) { Register(mode, reliable); }

    // Makes the sprite of that sprites-table entry unless it already shows it.
    void SetSprite(int entry) { mEntry = entry; }
    void SetPosition(const Vector3&) {}
    // 1 with the render sprite when one exists.
    int GetRenderSprite(RenderObject**, int) { return 0; }
    int GetEntry() const { return mEntry; }

    int NetRead(const uint8_t*, int) override { return 0; }
    int NetWrite(uint8_t*) override { return 0; }
    int GetTypeId() const override { return kPropertyType_Sprite; }
    int FromString(const char*) override { return 0; }
    void ToString(char* buffer, int size) override
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%d", mEntry);
    }
    int CheckChanged() override { return 0; }
    int NetSize() const override { return 0; }

private:
    int mEntry = -1;
};
