/*
 * Drives one sound channel from map commands, triggers and a start flag. Commands may first
 * replace the stored name; the name is looked up in the sounds table each time a sound is started
 * or queued, and the result goes to the replicated channel. mState is kept beside it for Trigger
 * to choose between stopping and playing. On the client only the channel's position is maintained.
 */
#include "entities/SoundEntity.h"

#include <cmath>

#include "game/DebugTrace.h"
#include "game/tables/ParamList.h"

EntityClass soundent::kClass = EntityClass::Of<soundent>("soundent", kClassId, {
    ENTITY_MEMBER(mFlags, kPropertyMode_Local),
    ENTITY_MEMBER(mState, kPropertyMode_Local),
    ENTITY_MEMBER(mPos, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mLastPos, kPropertyMode_Local),
    ENTITY_MEMBER(mSoundName, kPropertyMode_Local),
    ENTITY_MEMBER(mChannel, kPropertyMode_ServerToClient),
});

// On and Off share the handlers of Play and Stop. The handlers read argv[0] as the first argument,
// not as the command's name. The entry count is repeated in HandleCommand and must match.
const EntityCommand soundent::kCommands[6] = {
    {"Play", &soundent::CommandPlay},         {"On", &soundent::CommandPlay},
    {"StopPlay", &soundent::CommandStopPlay}, {"Stop", &soundent::CommandStop},
    {"Off", &soundent::CommandStop},          {"Queue", &soundent::CommandQueue},
};

soundent::soundent() = default;

void soundent::Spawn(int, int, ParamList& params)
{
    mPos = params.GetVector("Origin");
    int found = 0;
    const char* name = params.GetString("SoundName", &found);
    if (found)
        mSoundName.Set(name);
    else
        DebugTrace("sound name not set.");
    mFlags = static_cast<uint8_t>(params.GetInt("spawnflags"));
}

int16_t soundent::CurrentSound() const { return SoundProperty::FindSound(mSoundName.Get()); }

void soundent::TakeName(char** argv, int argc)
{
    if (argc > 0)
        mSoundName.Set(argv[0]);
}

void soundent::Play()
{
    mChannel.SetSound(CurrentSound());
    mState = 1;
}

void soundent::Stop()
{
    mChannel.Clear();
    mState = 0;
}

void soundent::Update(float)
{
    if (!(mFlags.Get() & kFlag_StartPlaying))
        return;
    Play();
    // The bit is known to be set here, so subtracting 1 clears it and leaves the others alone: 17
    // becomes 16.
    mFlags = static_cast<uint8_t>(mFlags.Get() - 1);
}

void soundent::Trigger()
{
    // mState records the last request, not whether the channel is still audible.
    if (mState.Get())
        Stop();
    else
        Play();
}

int soundent::HandleCommand(char** argv, int argc, NotifyProperty* notice)
{
    if (RunCommandTable(kCommands, 6, this, argv, argc, notice))
        return 1;
    return GameEntity::HandleCommand(argv, argc, notice);
}

void soundent::CommandPlay(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    auto* sound = static_cast<soundent*>(self);
    sound->TakeName(argv, argc);
    sound->Play();
}

void soundent::CommandStopPlay(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    auto* sound = static_cast<soundent*>(self);
    sound->TakeName(argv, argc);
    // Goes through Restart, where Play uses SetSound.
    sound->mChannel.Restart(sound->CurrentSound());
    sound->mState = 1;
}

void soundent::CommandStop(GameEntity* self, char**, int, NotifyProperty*) { static_cast<soundent*>(self)->Stop(); }

void soundent::CommandQueue(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    auto* sound = static_cast<soundent*>(self);
    if (argc == 0)
        sound->mChannel.Queue(sound->CurrentSound());
    // Names are queued in the order given, and the last one stays as the current name, so a later
    // Play without a name uses it. Without arguments the current name is queued once.
    for (int i = 0; i < argc; ++i) {
        sound->mSoundName.Set(argv[i]);
        sound->mChannel.Queue(sound->CurrentSound());
    }
    sound->mState = 1;
}

void soundent::CreateSceneObjects()
{
    // Sets the starting position here, since UpdateSceneObjects acts only on a difference from
    // mLastPos.
    mChannel.SetPosition(mPos.Get());
    mLastPos = mPos.Get();
}

void soundent::UpdateSceneObjects(float)
{
    const Vector3 pos = mPos.Get();
    const Vector3 last = mLastPos.Get();
    if (std::fabs(pos.x - last.x) < kMoveThreshold && std::fabs(pos.y - last.y) < kMoveThreshold &&
        std::fabs(pos.z - last.z) < kMoveThreshold)
        return;
    // mLastPos changes only when the channel moves, so slow drift adds up: steps of 0.0004 are
    // followed on the third, at 0.0012.
    mLastPos = pos;
    mChannel.SetPosition(pos);
}
