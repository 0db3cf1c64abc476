#pragma once

#include <cstdint>

#include "objects/EntityClass.h"
#include "objects/LightProperty.h"
#include "objects/ScalarProperty.h"
#include "objects/SpriteProperty.h"
#include "objects/StringPairProperty.h"
#include "objects/VectorProperty.h"

// Every map entity whose class name begins with "light": the scene made its light from the keys;
// the entity switches it, plays its blinking style on the clients, aims a spot at its target and
// draws a corona. One without style and corona removes itself.
class light : public GameEntity {
public:
    static constexpr uint32_t kClassId = 1003;
    enum : uint8_t { kStyle_Steady = 0, kStyle_Switchable = 1, kStyle_SlowFlicker = 2, kStyle_FastFlicker = 3 };
    // mEnabled on a client once its on state has been applied.
    static constexpr uint8_t kApplied = 255;
    static constexpr int kCoronaKinds = 3;
    static constexpr float kNoFalloff = 0.001f;

    ENTITY_CLASS(light, GameEntity);
    light();

    // "Style", "Target", "Enabled" (1), and with any detail the corona: "sprite" 1 to 3,
    // "SpriteFalloff" (the spot's cone when 0), "SpriteBank".
    void Spawn(int solidNumber, int lightNumber, ParamList& params) override;
    // Aims a spot light at its target: a "target" entity's position or an offset "x y z".
    void PostSpawn() override;
    // "On", "Off", then the common commands.
    int HandleCommand(char** argv, int argc, NotifyProperty* notice) override;
    void Trigger() override;
    void CreateSceneObjects() override;
    // Client: the style's switching and the corona at the light.
    void UpdateSceneObjects(float dt) override;
    // The corona while enabled.
    int GetRenderObjects(RenderObject** out, int capacity) override;

    LightProperty mLight;
    IntProperty mHandle;
    ByteProperty mEnabled;
    ByteProperty mStyle;
    StringPairProperty mSpotTarget;
    VectorProperty mSpotDir;
    FloatProperty mValue1;
    FloatProperty mValue2;
    FloatProperty mValue3;
    FloatProperty mValue4;
    SpriteProperty mSprite;
    ShortProperty mSpriteIndex;
    FloatProperty mSpriteFalloff;
    FloatProperty mSpriteBank;

private:
    void PlaceCorona();
    // The corona faces along the spot, its cone the falloff's, its roll the bank.
    void AimCorona();
    static void CommandOn(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandOff(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static const EntityCommand kCommands[2];

    // The sprite-table entry the corona shows, -1 before it is made.
    int mShownSprite = -1;
};
