#pragma once

#include <cstdint>

#include "engine/Transform.h"
#include "engine/Vector3.h"
#include "objects/PropertyValue.h"

class RenderObject;
class Sprite3D;
struct SpriteEntry;

// An entity's 3D sprite on the side that draws it: owns the render sprite made from a sprites-table
// entry and forwards to it. Never replicated. Before SetSprite made one, the forwards do nothing
// (an entity's copy may get its members from a peer in any order).
class SpriteProperty : public PropertyValue {
public:
    explicit SpriteProperty(int mode = 0, int reliable = 0) { Register(mode, reliable); }
    ~SpriteProperty() override;

    // Makes the kind the entry's type names, unless the sprite already shows that entry.
    void SetSprite(int spriteIndex);
    void FrameUpdate(float elapsed, int onServer) override;
    int NeedsFrameUpdate() override { return 1; }
    // The facing and corona kinds: direction, cone threshold and roll factor.
    void SetFacing(const Vector3& direction, float coneThreshold, float rollFactor);
    // The transform-placed kinds' angle limit (radians).
    void SetAngle(float angle);
    void SetPosition(const Vector3& position);
    // Three floats 0 to 1.
    void SetColorRGB(float red, float green, float blue);
    void SetTransform(const Transform& transform);
    // Bits 0-23 of the sprite's colour word; the alpha stays.
    void SetColor(uint32_t colour);
    void SetText(const char* text);
    void SetAnimating(int on, float frameTime);
    void SetViewFlag(int on);
    void SetScale(float scale);
    void SetAlpha(float scale);
    // Capped at the last frame.
    void SetFrame(int frame);
    // Replaces the view classes (the low 24 bits of the render object's flags).
    void SetViewClasses(uint32_t classes);
    int GetFrame() const;
    int NextFrameAndGet();
    int GetFlag1() const;
    int IsLooping() const;
    const SpriteEntry* GetEntry() const;
    Sprite3D* GetSprite() const { return mSprite; }
    int GetRenderSprite(RenderObject** out, int capacity);

    int Load(Stream*) override { return 0; }
    int Save(Stream*) override { return 0; }
    int NetRead(const uint8_t*, int) override { return 0; }
    int NetWrite(uint8_t*) override { return 0; }
    int GetTypeId() const override { return kPropertyType_Sprite; }
    int FromString(const char*) override { return 0; }
    // "Sprite name=%s, sprite index=%d, tex name=%s, tex index=%d"; empty without a sprite.
    void ToString(char* buffer, int size) override;
    int CheckChanged() override { return 0; }
    int NetSize() const override { return 0; }

private:
    Sprite3D* mSprite = nullptr;
};
