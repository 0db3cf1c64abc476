/*
 * Shows one sprite whose number, visibility and text are set on the server and replicated. Spawn
 * and the commands only store values; the client compares the sprite number with the last one it
 * built, then loads and places the sprite. Numbers are table indexes plus 1, so 0 stands for no
 * sprite. Hiding leaves the built sprite in place and merely withholds it from rendering.
 */
#include "entities/SpriteEntity.h"

#include <cmath>

#include "engine/Transform.h"
#include "game/DebugTrace.h"
#include "game/GameServices.h"
#include "game/tables/ParamList.h"
#include "game/tables/PresentationDataTables.h"

EntityClass spriteent::kClass = EntityClass::Of<spriteent>("spriteent", 1018, {
    ENTITY_MEMBER(mPos, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mAngle, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mVisible, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mSprite, kPropertyMode_Local),
    ENTITY_MEMBER(mSpriteIndex, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mLastIndex, kPropertyMode_Local),
    ENTITY_MEMBER(mText, kPropertyMode_ServerToClient, 1),
});

const EntityCommand spriteent::kCommands[3] = {
    {"SetSprite", &spriteent::CommandSetSprite},
    {"Show", &spriteent::CommandShow},
    {"Hide", &spriteent::CommandHide},
};

namespace {

constexpr float kHalfPi = 1.5707964f;
// Tolerance for recognising the two special angles after they have been stored as floats.
constexpr float kAngleMatch = 0.001f;

// The sprites-table index + 1 of a name (1 for a name the table lacks: its entry 0).
int16_t SpriteNumber(const char* name)
{
    int index = 0;
    GetSpriteData(name, &index);
    return static_cast<int16_t>(index + 1);
}

// These types take a full transform and so can be turned; others receive a position only.
bool IsTransformPlaced(int type)
{
    return type == kSpriteType_Xform || type == kSpriteType_Volume || type == kSpriteType_VolumeC2 ||
           type == kSpriteType_VolumeC3;
}

}  // namespace

spriteent::spriteent() = default;

void spriteent::Spawn(int, int, ParamList& params)
{
    mPos = params.GetVector("origin");
    int found = 0;
    const int degrees = params.GetInt("angle", &found);
    // Negative values skip the conversion to radians so that -1 and -2 still match kFacesUp and
    // kFacesDown in PlaceSprite. Converted, -1 would become about -0.017 and match neither.
    mAngle = !found ? 0.0f : degrees >= 0 ? params.GetAngle("angle") : static_cast<float>(degrees);
    const char* sprite = params.GetString("Sprite");
    // Without a name the sprite number is left as it was.
    if (*sprite)
        mSpriteIndex = SpriteNumber(sprite);
    else
        DebugTrace("Error: no sprite name specified.");
    const int visible = params.GetInt("Visible", &found);
    mVisible = static_cast<uint8_t>(found ? visible : 1);
    mText.Set(params.GetString("Text"));
}

// The server has no work per frame; changes come from commands and triggers.
void spriteent::Update(float) {}

int spriteent::HandleCommand(char** argv, int argc, NotifyProperty* notice)
{
    if (RunCommandTable(kCommands, 3, this, argv, argc, notice))
        return 1;
    return GameEntity::HandleCommand(argv, argc, notice);
}

void spriteent::Trigger()
{
    mVisible = mVisible.Get() ? 0 : 1;
}

void spriteent::CreateSceneObjects()
{
    // Makes the first UpdateSceneObjects see a difference for a nonzero sprite number and build
    // the sprite.
    mLastIndex = 0;
}

void spriteent::UpdateSceneObjects(float)
{
    if (mSpriteIndex.Get() != mLastIndex.Get()) {
        mLastIndex = mSpriteIndex.Get();
        // The sprite must be set before PlaceSprite, which chooses the placement by the new
        // entry's type. Placement happens only in this branch, so a change of mPos or mAngle alone
        // does not move the sprite.
        mSprite.SetSprite(mSpriteIndex.Get() - 1);
        PlaceSprite();
    }
    // The text sprite renders only when the words change (letter case aside).
    mSprite.SetText(mText.Get());
}

void spriteent::PlaceSprite()
{
    const SpriteEntry* entry = mSprite.GetEntry();
    const Vector3& at = mPos.Get();
    if (!entry || !IsTransformPlaced(entry->type)) {
        mSprite.SetPosition(at);
        return;
    }
    const float angle = mAngle.Get();
    Transform place;
    place.SetIdentity();
    // The special angles are tested before the sign, as both are negative. Other negative angles
    // get no turn at all.
    if (std::fabs(angle - kFacesUp) < kAngleMatch)
        place.RotateX(-kHalfPi);
    else if (std::fabs(angle - kFacesDown) < kAngleMatch)
        place.RotateX(kHalfPi);
    else if (angle >= 0.0f)
        place.RotateY(angle);
    // The position goes in after the turn, so that the sprite turns about its own origin.
    place.Translate(at.x, at.y, at.z);
    mSprite.SetTransform(place);
}

int spriteent::GetRenderObjects(RenderObject** out, int capacity)
{
    return mVisible.Get() ? mSprite.GetRenderSprite(out, capacity) : 0;
}

void spriteent::CommandSetSprite(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    if (argc < 1) {
        DebugTrace("No name specified for SetSprite");
        return;
    }
    // Only the number changes: a hidden sprite stays hidden, and the client rebuilds once the
    // number arrives. An unknown name selects entry 0.
    static_cast<spriteent*>(self)->mSpriteIndex = SpriteNumber(argv[0]);
}

void spriteent::CommandShow(GameEntity* self, char**, int, NotifyProperty*)
{
    static_cast<spriteent*>(self)->mVisible = 1;
}

void spriteent::CommandHide(GameEntity* self, char**, int, NotifyProperty*)
{
    static_cast<spriteent*>(self)->mVisible = 0;
}
