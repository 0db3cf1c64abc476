/*
 * Places a sprite decal from map keys on the server and draws it on each client. After Spawn has
 * read the keys, PostSpawn either hands an unnamed still decal to the "decal" effect and drops the
 * entity, or leaves it for commands and triggers. Those write only members; UpdateSceneObjects
 * compares them with the scene decal and makes, changes or removes it. Sprite and frame numbers
 * are stored plus one, so 0 stands for none and each use subtracts one.
 */
#include "entities/InfoDecal.h"

#include <cstdio>
#include <cstdlib>

#include "game/DebugTrace.h"
#include "game/GameServices.h"
#include "game/tables/ParamList.h"
#include "game/tables/PresentationDataTables.h"

EntityClass InfoDecal::kClass = EntityClass::Of<InfoDecal>("InfoDecal", kClassId, {
    ENTITY_MEMBER(mPos, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mSpriteIndex, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mLastIndex, kPropertyMode_Local),
    ENTITY_MEMBER(mTexIndex, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mAnimEnabled, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mDepth, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mBank, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mVisible, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mDecal, kPropertyMode_Local),
    ENTITY_MEMBER(mInitialized, kPropertyMode_Local),
});

const EntityCommand InfoDecal::kCommands[6] = {
    {"settex", &InfoDecal::CommandSetTex}, {"setcel", &InfoDecal::CommandSetCel},
    {"start", &InfoDecal::CommandStart},   {"stop", &InfoDecal::CommandStop},
    {"show", &InfoDecal::CommandShow},     {"hide", &InfoDecal::CommandHide},
};

namespace {

// The sprite-table index + 1 of a name; a name the table lacks answers entry 0.
int16_t SpriteIndexOf(const char* name)
{
    int index = 0;
    GetSpriteData(name, &index);
    return static_cast<int16_t>(index + 1);
}

} // namespace

InfoDecal::InfoDecal() = default;

void InfoDecal::Spawn(int, int, ParamList& params)
{
    mPos = params.GetVector("Origin");
    int found = 0;
    const int visible = params.GetInt("Visible", &found);
    // The found flag tells a missing key from a written 0: "Visible" 0 starts hidden, no "Visible"
    // at all starts shown.
    mVisible = static_cast<uint8_t>(found ? visible : 1);
    const int depth = params.GetInt("Depth", &found);
    mDepth = static_cast<int16_t>(found ? depth : kDefaultDepth);
    mBank = static_cast<int16_t>(params.GetInt("Angle"));
    mSpriteIndex = SpriteIndexOf(params.GetString("Sprite"));
    mAnimEnabled = static_cast<uint8_t>(params.GetInt("Enabled"));
    mTexIndex = 1;
}

void InfoDecal::PostSpawn()
{
    const char* name = GetName();
    if ((name && name[0]) || mAnimEnabled.Get() != 0)
        return;
    const SpriteEntry* entry = GetSpriteEntry(mSpriteIndex.Get() - 1);
    char parameters[200];
    // The bank goes out as stored, in degrees, whereas ApplyDecal converts it to radians before
    // use.
    std::snprintf(parameters, sizeof parameters, "sprite=%s,depth=%d,bank=%d,locked=1",
                  entry ? entry->name.Text() : "", mDepth.Get(), mBank.Get());
    const Vector3 pos = mPos.Get();
    SendEffect("decal", &pos, nullptr, parameters);
    // With index 0 UpdateSceneObjects draws nothing, so the leaving entity adds no second decal
    // beside the effect.
    mSpriteIndex = 0;
    Remove();
}

int InfoDecal::FrameCount() const
{
    const SpriteEntry* entry = GetSpriteEntry(mSpriteIndex.Get() - 1);
    return entry ? static_cast<int>(entry->frames.size()) : 0;
}

void InfoDecal::Trigger()
{
    if (mSpriteIndex.Get() <= 0)
        return;
    int16_t tex = mTexIndex.Get();
    // The stored number is one above the shown frame, so it already equals the next zero-based
    // frame. With 4 frames, a stored 2 becomes 3, and a stored 4 reaches the count, wraps to 0 and
    // is stored as 1.
    if (tex >= FrameCount())
        tex = 0;
    mTexIndex = static_cast<int16_t>(tex + 1);
}

void InfoDecal::SetTex(const char* spriteName)
{
    mSpriteIndex = SpriteIndexOf(spriteName);
    mTexIndex = 1;
}

void InfoDecal::SetCel(int frame)
{
    if (mSpriteIndex.Get() == 0)
        return;
    const int count = FrameCount();
    // A frame outside the range at either end selects the last: with 4 frames both -1 and 9 give
    // frame 3, stored as 4. A sprite without frames stores 0, for which UpdateSceneObjects sets no
    // frame.
    if (frame < 0 || frame >= count)
        frame = count - 1;
    mTexIndex = static_cast<int16_t>(frame + 1);
}

void InfoDecal::Start() { mAnimEnabled = 1; }
void InfoDecal::Stop() { mAnimEnabled = 0; }
void InfoDecal::Show() { mVisible = 1; }
void InfoDecal::Hide() { mVisible = 0; }

int InfoDecal::HandleCommand(char** argv, int argc, NotifyProperty* notice)
{
    // The class's own commands come first; the base class sees only what this table did not
    // handle.
    if (RunCommandTable(kCommands, 6, this, argv, argc, notice))
        return 1;
    return GameEntity::HandleCommand(argv, argc, notice);
}

void InfoDecal::CommandSetTex(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    if (argc != 1) {
        DebugTrace("SETTEX cmd format: SETTEX <texture name>");
        return;
    }
    static_cast<InfoDecal*>(self)->SetTex(argv[0]);
}

void InfoDecal::CommandSetCel(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    if (argc != 1) {
        DebugTrace("SETCEL cmd format: SETCEL <cel number>");
        return;
    }
    // Text that is no number reads as 0 and so selects the first frame.
    static_cast<InfoDecal*>(self)->SetCel(std::atoi(argv[0]));
}

void InfoDecal::CommandStart(GameEntity* self, char**, int, NotifyProperty*) { static_cast<InfoDecal*>(self)->Start(); }
void InfoDecal::CommandStop(GameEntity* self, char**, int, NotifyProperty*) { static_cast<InfoDecal*>(self)->Stop(); }
void InfoDecal::CommandShow(GameEntity* self, char**, int, NotifyProperty*) { static_cast<InfoDecal*>(self)->Show(); }
void InfoDecal::CommandHide(GameEntity* self, char**, int, NotifyProperty*) { static_cast<InfoDecal*>(self)->Hide(); }

InfoDecal::Seen InfoDecal::Current() const
{
    const Vector3 pos = mPos.Get();
    return Seen{pos.x,       pos.y,       pos.z, mSpriteIndex.Get(), mTexIndex.Get(), mDepth.Get(),
                mBank.Get(), mAnimEnabled.Get(), mVisible.Get()};
}

void InfoDecal::ApplyDecal()
{
    // UpdateSceneObjects comes here on every update that finds no decal, so without this test a
    // failing application would be repeated each time with the same values.
    const Seen now = Current();
    if (mApplyFailed && now == mFailedWith)
        return;
    mDecal.ApplyDecal(nullptr, mSpriteIndex.Get() - 1, mPos.Get(), Vector3{0, 0, 0}, Vector3{0, 1, 0},
                      static_cast<float>(mDepth.Get()), static_cast<float>(mBank.Get()) * kDegreesToRadians, 1, 0);
    mApplyFailed = mDecal.GetDecal() == 0;
    // Stored after a success too, which does no harm because the snapshot is consulted only while
    // mApplyFailed is set.
    mFailedWith = now;
}

void InfoDecal::UpdateSceneObjects(float)
{
    mInitialized = 1;
    // Hiding removes the scene decal itself; once visible again, the missing decal makes the code
    // below apply a new one.
    if (mVisible.Get() == 0) {
        mDecal.RemoveDecal();
        return;
    }
    // mLastIndex is local and holds the sprite last handled here. A different one drops the old
    // decal first, as ApplyDecal is called only when there is none.
    if (mLastIndex.Get() != mSpriteIndex.Get()) {
        mDecal.RemoveDecal();
        mLastIndex = mSpriteIndex.Get();
    }
    if (mSpriteIndex.Get() <= 0)
        return;
    if (mDecal.GetDecal() == 0)
        ApplyDecal();
    // The application above may have failed or been skipped, and then there is nothing to animate.
    if (mDecal.GetDecal() == 0)
        return;
    mDecal.SetAnimation(mAnimEnabled.Get(), -1.0f);
    // The stored frame is imposed only while animation is off, so it does not hold a running
    // animation on one picture.
    if (mAnimEnabled.Get() == 0 && mTexIndex.Get() > 0)
        mDecal.SetFrame(mTexIndex.Get() - 1);
}
