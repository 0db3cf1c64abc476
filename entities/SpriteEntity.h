#pragma once

#include "objects/EntityClass.h"
#include "objects/ScalarProperty.h"
#include "objects/SpriteProperty.h"
#include "objects/StringPairProperty.h"
#include "objects/VectorProperty.h"

// A sprite shown at a fixed place of the map; commands change, show and hide it. The client
// builds and places the sprite whenever the sprite index changes; a text sprite shows the map's
// "Text" (a door's label).
class spriteent : public GameEntity {
public:
    // mAngle values that lay a transform-placed sprite flat.
    static constexpr float kFacesUp = -1.0f;
    static constexpr float kFacesDown = -2.0f;

    ENTITY_CLASS(spriteent, GameEntity);
    spriteent();

    void Spawn(int a, int b, ParamList& params) override;
    void Update(float dt) override;
    int HandleCommand(char** argv, int argc, NotifyProperty* notice) override;
    // Toggles mVisible.
    void Trigger() override;
    void CreateSceneObjects() override;
    void UpdateSceneObjects(float dt) override;
    // The render sprite while visible.
    int GetRenderObjects(RenderObject** out, int capacity) override;

    // Declared in this order; published mPos, mAngle, mVisible, mSprite, mSpriteIndex, mLastIndex,
    // mText.
    FloatProperty mAngle;
    VectorProperty mPos;
    ByteProperty mVisible;
    SpriteProperty mSprite;
    ShortProperty mSpriteIndex;
    ShortProperty mLastIndex;
    // The words a text sprite shows; other kinds ignore them.
    StringPairProperty mText;

private:
    void PlaceSprite();
    static void CommandSetSprite(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandShow(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandHide(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static const EntityCommand kCommands[3];
};
