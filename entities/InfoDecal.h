#pragma once

#include <cstdint>

#include "engine/Vector3.h"
#include "objects/DecalProperty.h"
#include "objects/EntityClass.h"
#include "objects/ScalarProperty.h"
#include "objects/VectorProperty.h"

// A sprite-table image laid flat on the world: a poster, a sign, a screen showing frames. One that
// map logic cannot address (no name) and that does not animate becomes a permanent "decal" effect
// after spawning and leaves; the others stay, and each client draws them through mDecal.
class InfoDecal : public GameEntity {
public:
    static constexpr uint32_t kClassId = 1031;
    static constexpr int kDefaultDepth = 16;
    static constexpr float kDegreesToRadians = 0.01745329f;

    ENTITY_CLASS(InfoDecal, GameEntity);
    InfoDecal();

    // "Origin", "Visible", "Depth", "Angle", "Sprite", "Enabled"; shows the first frame.
    void Spawn(int a, int b, ParamList& params) override;
    // Server: an unnamed still decal becomes the "decal" effect and removes itself.
    void PostSpawn() override;
    // "settex", "setcel", "start", "stop", "show", "hide", then the common commands.
    int HandleCommand(char** argv, int argc, NotifyProperty* notice) override;
    // Steps to the next frame, wrapping after the last.
    void Trigger() override;
    void CreateSceneObjects() override {}
    // Client: keeps the scene decal in step with the replicated members.
    void UpdateSceneObjects(float dt) override;

    virtual void SetTex(const char* spriteName);
    virtual void SetCel(int frame);
    virtual void Start();
    virtual void Stop();
    virtual void Show();
    virtual void Hide();

    VectorProperty mPos;
    ShortProperty mSpriteIndex;
    ShortProperty mLastIndex;
    ShortProperty mTexIndex;
    ByteProperty mAnimEnabled;
    ShortProperty mDepth;
    ShortProperty mBank;
    ByteProperty mVisible;
    DecalProperty mDecal;
    ByteProperty mInitialized;

private:
    // The replicated members a failed application was tried with; it is tried again only after
    // one of them changes.
    struct Seen {
        float x, y, z;
        int16_t sprite, tex, depth, bank;
        uint8_t anim, visible;
        bool operator==(const Seen&) const = default;
    };
    Seen Current() const;
    int FrameCount() const;
    void ApplyDecal();

    bool mApplyFailed = false;
    Seen mFailedWith{};

    static void CommandSetTex(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandSetCel(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandStart(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandStop(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandShow(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandHide(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static const EntityCommand kCommands[6];
};
