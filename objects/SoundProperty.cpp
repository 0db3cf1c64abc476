/*
 * Carries an entity's sound commands from the server to the client's engine, and holds the free
 * functions that play sounds without a property. On the server a setter stores an index and a
 * command, NetWrite sends the pair, and the next server FrameUpdate clears the command. On the
 * client NetRead stores the pair and FrameUpdate carries it out once, by way of PlayEntry,
 * NewInstance and PlaySoundInstance. The shadow fields hold the pair last reported or sent,
 * against which CheckChanged compares. The installed table and the counter for instance names are
 * shared by all the properties.
 */
#include "objects/SoundProperty.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/ByteOrder.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/Sound.h"
#include "engine/Stream.h"
#include "entities/CellEntity.h"
#include "game/GameApp.h"
#include "game/tables/SoundDataTables.h"
#include "objects/Client.h"

namespace {

SoundDataTable* gInstalledTable = nullptr;
// The running number of the instances' names.
int gNextInstance = 0;

GEngine* Engine() { return EngineGlobals::mApplication; }

const SoundEntry* EntryAt(int index)
{
    SoundDataTable* table = GetSoundTable();
    return table ? table->GetEntry(index) : nullptr;
}

bool UsablePosition(const Vector3* position, float farDistance) { return position && farDistance > 0.0f; }

} // namespace

SoundDataTable* GetSoundTable()
{
    // An installed table wins over the game's, so lookups work even with no game running.
    if (gInstalledTable)
        return gInstalledTable;
    if (!gGameApp)
        return nullptr;
    return static_cast<SoundDataTable*>(gGameApp->mDataTables.Get(SoundDataTable::kClassName, "sounds.dat"));
}

SoundDataTable* SetSoundTable(SoundDataTable* table)
{
    SoundDataTable* previous = gInstalledTable;
    gInstalledTable = table;
    return previous;
}

const SoundEnvEntry* GetCurrentSoundEnvironment()
{
    Client* client = GetClient();
    const cell* room = client ? AsCell(client->mCurrentCell) : nullptr;
    return room ? room->GetSoundEnvEntry() : nullptr;
}

// ---- free functions

void PlaySoundInstance(ResourceHandle instance, const Vector3* position, float nearDistance, float farDistance,
                       int loop, float volume, int noEnvironment)
{
    GEngine* engine = Engine();
    if (instance == 0 || !engine)
        return;
    if (UsablePosition(position, farDistance)) {
        engine->SetSoundPosition(instance, *position);
        engine->SetSoundRange(instance, nearDistance, farDistance);
        engine->SetSoundPositional(instance, 1);
        const SoundEnvEntry* place = GetCurrentSoundEnvironment();
        // Only a positional sound that plays once gets the echo; loops and callers that pass
        // noEnvironment go without.
        if (!loop && !noEnvironment && place) {
            SoundEcho echo;
            // The caps come before the narrowing casts: cast first, an echo count of 256 would
            // wrap to 0 in the uint8_t.
            echo.mCount = static_cast<uint8_t>(std::min<uint32_t>(place->echoCount, kSoundEnvMaxEchoes));
            echo.mBaseShift = static_cast<uint8_t>(std::min<uint32_t>(place->baseShift, kSoundEnvMaxShift));
            echo.mStepShift = static_cast<uint16_t>(std::min<uint32_t>(place->stepShift, kSoundEnvMaxShift));
            echo.mDelay = static_cast<int32_t>(place->delay);
            engine->SetSoundEcho(instance, echo);
        }
    } else {
        engine->SetSoundPositional(instance, 0);
    }
    // The cast drops the fraction, so 79.9 sets 79. At -1.0 or below the instance keeps the volume
    // it has.
    if (volume > -1.0f)
        engine->SetSoundVolume(instance, static_cast<int>(volume));
    engine->PlaySound(instance, loop, nullptr);
}

ResourceHandle PlaySoundFile(const char* name, ResourceHandle soundData, const Vector3* position, float nearDistance,
                             float farDistance, int loop, float volume, int noEnvironment)
{
    GEngine* engine = Engine();
    if (!engine)
        return 0;
    ResourceHandle instance = engine->LoadSound(soundData, name);
    bool positioned = UsablePosition(position, farDistance);
    PlaySoundInstance(instance, positioned ? position : nullptr, nearDistance, farDistance, loop, volume,
                      positioned ? noEnvironment : 1);
    return instance;
}

void PlaySoundEntry(int index, const Vector3* position)
{
    const SoundEntry* entry = EntryAt(index);
    if (!entry || !Engine())
        return;
    ResourceHandle instance = Engine()->LoadSound(entry->data, entry->name.Text());
    bool positioned = UsablePosition(position, entry->farDistance);
    PlaySoundInstance(instance, positioned ? position : nullptr, entry->nearDistance, entry->farDistance, entry->loop,
                      static_cast<float>(entry->volume), 0);
}

void StopSound(ResourceHandle instance)
{
    if (instance && Engine())
        Engine()->StopSound(instance, 0);
}

int IsSoundPlaying(ResourceHandle instance) { return instance && Engine() && !Engine()->IsSoundDone(instance) ? 1 : 0; }

void SetSoundVolume(ResourceHandle instance, int percent)
{
    if (instance && Engine())
        Engine()->SetSoundVolume(instance, percent);
}

// A playing sound implies a running engine, so the engine needs no second null check here.
int GetSoundVolume(ResourceHandle instance) { return IsSoundPlaying(instance) ? Engine()->GetSoundVolume(instance) : 0; }

// ---- SoundProperty

SoundProperty::SoundProperty(int mode, int reliable)
{
    mQueue.reserve(4);
    Register(mode, reliable);
}

// A handle of 0 makes NewInstance tear the old instance down and stop there.
SoundProperty::~SoundProperty() { NewInstance(0); }

void SoundProperty::MarkChanged()
{
    // A command set after this tick's write has not gone out yet. Left true, the flag would make
    // the next server frame clear that command unsent.
    mWritten = false;
    if (mOwner)
        SetChanged();
}

void SoundProperty::Clear()
{
    mSoundIndex = 0;
    mCommand = kCommand_Stop;
    mQueue.clear();
    MarkChanged();
}

void SoundProperty::Restart(int16_t index)
{
    mSoundIndex = index;
    mCommand = kCommand_Restart;
    mQueue.clear();
    MarkChanged();
}

void SoundProperty::SetSound(int16_t index)
{
    mSoundIndex = index;
    mCommand = kCommand_PlayWhenIdle;
    MarkChanged();
}

// Sends nothing by itself: FrameUpdate takes the entry out later, as a PlayOrQueue command on the
// server or by playing it on the client.
void SoundProperty::Queue(int16_t index) { mQueue.push_back(index); }

int16_t SoundProperty::FindSound(const char* name)
{
    SoundDataTable* table = GetSoundTable();
    int index = 0;
    if (table)
        table->Lookup(name, &index);
    return static_cast<int16_t>(index);
}

const char* SoundProperty::GetSoundName(int index)
{
    const SoundEntry* entry = EntryAt(index);
    return entry ? entry->name.Text() : "";
}

// Replaces the instance this property owns. The old one is stopped and unlocked before it is
// deleted, and the handle is zeroed even when no new sound follows, so the later calls see nothing
// to play.
void SoundProperty::NewInstance(ResourceHandle soundData)
{
    GEngine* engine = Engine();
    if (mInstance && engine) {
        engine->StopSound(mInstance, 0);
        engine->UnlockSound(mInstance);
        // Every instance has a name of its own: it is never looked up again, so it goes.
        if (Sound* old = engine->GetSound(mInstance))
            engine->mSounds.Delete(old);
    }
    mInstance = 0;
    if (!soundData || !engine)
        return;
    char name[32];
    // The counter runs on across all properties: the first instance is "_0_", the next "_1_",
    // whichever entity asks.
    std::snprintf(name, sizeof name, "_%d_", gNextInstance++);
    mInstance = engine->LoadSound(soundData, name);
    engine->LockSound(mInstance);
}

// Without an entry it returns before NewInstance, so a sound already playing goes on. An entry
// whose far distance is 0 or less plays without a position, though mPosition is passed.
void SoundProperty::PlayEntry(int16_t index)
{
    const SoundEntry* entry = EntryAt(index);
    if (!entry)
        return;
    NewInstance(entry->data);
    if (Engine())
        Engine()->SetSoundGroup(mInstance, static_cast<int>(mGroup));
    PlaySoundInstance(mInstance, &mPosition, entry->nearDistance, entry->farDistance, entry->loop,
                      static_cast<float>(entry->volume), 0);
}

void SoundProperty::PlayAt(int16_t index)
{
    // A request made while a sound plays is dropped, not queued.
    if (IsPlaying())
        return;
    PlayEntry(index);
}

void SoundProperty::PlayLocal(ResourceHandle soundData, const Vector3* position, float nearDistance, float farDistance,
                              int loop, float volume, int noEnvironment, uint32_t group)
{
    if (IsPlaying())
        return;
    NewInstance(soundData);
    mGroup = group;
    if (Engine())
        Engine()->SetSoundGroup(mInstance, static_cast<int>(group));
    if (UsablePosition(position, farDistance)) {
        // Kept for later: the next PlayEntry starts from this position unless SetPosition changes
        // it.
        mPosition = *position;
        PlaySoundInstance(mInstance, position, nearDistance, farDistance, loop, volume, noEnvironment);
    } else {
        PlaySoundInstance(mInstance, nullptr, nearDistance, farDistance, loop, volume, 1);
    }
}

void SoundProperty::SetPosition(const Vector3& position)
{
    // Stored even while quiet, so that the next sound starts at the right place; a playing one is
    // moved at once.
    mPosition = position;
    if (IsPlaying())
        Engine()->SetSoundPosition(mInstance, position);
}

// Only halts playback. The instance stays in mInstance until NewInstance replaces it or the
// property is destroyed.
void SoundProperty::Stop() { ::StopSound(mInstance); }

int SoundProperty::IsPlaying() const { return IsSoundPlaying(mInstance); }

// After the header come four bytes: the index in 0 and 1, the command in 2 and a zero in 3. The
// shadows are brought level so that CheckChanged does not report again what has just been sent.
int SoundProperty::NetWrite(uint8_t* buffer)
{
    int n = PropertyValue::NetWrite(buffer);
    PutU16(buffer + n, static_cast<uint16_t>(mSoundIndex));
    PutU8(buffer + n + 2, mCommand);
    PutU8(buffer + n + 3, 0);
    // Every peer written in this tick gets the command; the next server frame clears it.
    mShadowIndex = mSoundIndex;
    mShadowCommand = mCommand;
    mWritten = true;
    return n + kValueSize;
}

// With a table of 10 entries, index 10 is refused: the old index stays and the command becomes
// None. The four bytes still count as read, so the caller can step over them.
int SoundProperty::NetRead(const uint8_t* data, int length)
{
    if (length < kValueSize)
        return 0;
    int16_t index = static_cast<int16_t>(GetU16(data));
    uint8_t command = GetU8(data + 2);
    SoundDataTable* table = GetSoundTable();
    // An index the table does not hold asks for nothing.
    if (!table || index < 0 || index >= table->Count())
        command = kCommand_None;
    else
        mSoundIndex = index;
    mCommand = command;
    mShadowIndex = mSoundIndex;
    mShadowCommand = mCommand;
    return kValueSize;
}

// Reports a difference once, then takes it into the shadows. Restarting the same index twice still
// counts: after the first was sent, FrameUpdate set both commands to None (255), so the second
// Restart (1) differs again.
int SoundProperty::CheckChanged()
{
    if (mSoundIndex == mShadowIndex && mCommand == mShadowCommand)
        return 0;
    mShadowIndex = mSoundIndex;
    mShadowCommand = mCommand;
    return 1;
}

int SoundProperty::FromString(const char* text)
{
    char word[kNameWordSize];
    // The width of 255 leaves room for the terminator in the 256-byte word. Only the first word is
    // used, and blank text returns 0 with nothing changed.
    if (std::sscanf(text, "%255s", word) != 1)
        return 0;
    mSoundIndex = FindSound(word);
    mCommand = kCommand_Restart;
    mQueue.clear();
    MarkChanged();
    return 1;
}

void SoundProperty::ToString(char* buffer, int size)
{
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s(%d)", GetSoundName(mSoundIndex), mCommand);
}

int SoundProperty::Save(Stream* stream)
{
    // Two records of four bytes, the current pair and then the shadow pair; bytes 3 and 7 stay
    // zero. The queue and the instance are not saved.
    uint8_t bytes[2 * kValueSize] = {};
    PutU16(bytes, static_cast<uint16_t>(mSoundIndex));
    PutU8(bytes + 2, mCommand);
    PutU16(bytes + 4, static_cast<uint16_t>(mShadowIndex));
    PutU8(bytes + 6, mShadowCommand);
    stream->Write(bytes, kValueSize);
    return stream->Write(bytes + kValueSize, kValueSize) == kValueSize ? 1 : 0;
}

int SoundProperty::Load(Stream* stream)
{
    // Load must read the records in the order Save wrote them. The fields are overwritten even
    // when it returns 0.
    uint8_t bytes[2 * kValueSize] = {};
    stream->Read(bytes, kValueSize);
    int last = static_cast<int>(stream->Read(bytes + kValueSize, kValueSize));
    mSoundIndex = static_cast<int16_t>(GetU16(bytes));
    mCommand = GetU8(bytes + 2);
    mShadowIndex = static_cast<int16_t>(GetU16(bytes + 4));
    mShadowCommand = GetU8(bytes + 6);
    return last == kValueSize ? 1 : 0;
}

void SoundProperty::FrameUpdate(float, int onServer)
{
    if (onServer) {
        if (mWritten) {
            // The shadow is cleared along with the command, or CheckChanged would report the
            // clearing itself as a new change.
            mCommand = kCommand_None;
            mShadowCommand = kCommand_None;
            mWritten = false;
        }
        // One entry leaves per server frame: a queue of 4 and 7 offers 4 in this frame and 7 in
        // the next.
        if (!mQueue.empty()) {
            mSoundIndex = mQueue.front();
            mCommand = kCommand_PlayOrQueue;
            mQueue.erase(mQueue.begin());
            MarkChanged();
        }
        return;
    }
    // Waiting entries go before the new command, and idle is worked out only afterwards. Say 4 is
    // queued, the last sound has ended and PlayOrQueue arrives with 7: 4 starts, idle is false,
    // and 7 joins the queue.
    if (!mQueue.empty() && !IsPlaying()) {
        PlayEntry(mQueue.front());
        mQueue.erase(mQueue.begin());
    }
    if (mCommand == kCommand_None)
        return;
    bool idle = !IsPlaying() && mQueue.empty();
    switch (mCommand) {
    case kCommand_Stop:
        Stop();
        mQueue.clear();
        break;
    case kCommand_Restart:
        Stop();
        if (!IsPlaying())
            PlayEntry(mSoundIndex);
        mQueue.clear();
        break;
    // When something is playing or waiting, this request is dropped, whereas PlayOrQueue keeps it
    // for later.
    case kCommand_PlayWhenIdle:
        if (idle)
            PlayEntry(mSoundIndex);
        break;
    case kCommand_PlayOrQueue:
        if (idle)
            PlayEntry(mSoundIndex);
        else
            mQueue.push_back(mSoundIndex);
        break;
    default: break;
    }
    // Without this the same command would be carried out again in the next frame.
    mCommand = kCommand_None;
    mShadowCommand = kCommand_None;
}
