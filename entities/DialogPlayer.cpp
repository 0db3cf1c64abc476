/*
 * Turns entries of the dialog table into spoken lines. A lookup by noun, verb and case yields an
 * entry index, and PlayEntry delivers that entry's first line through PlayLine and queues the rest
 * for Update. PlayLine hands a line to a character or packs its entry and line number into a
 * replicated slot, which UpdateSceneObjects unpacks and plays on the client. EndFrame has to empty
 * the slots after they went out, because PlayLine passes over filled ones. An index of 0 or less
 * means that no entry was found.
 */
#include "entities/DialogPlayer.h"

#include <cstdio>

#include "characters/Char.h"
#include "engine/MathUtils.h"
#include "engine/TextUtils.h"
#include "entities/GameEventSender.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/DialogDataTable.h"
#include "objects/ClassInfo.h"

namespace {

// Takes precedence over the game's own table while it is not null. It is not deleted here, so
// whoever installs a table must keep it alive until another replaces it.
DialogDataTable* gInstalledTable = nullptr;

// The speaker name of lines that the player's own character says.
constexpr const char* kPlayerTalker = "PLAYER";

float Now()
{
    return GameApp::mGameTime;
}

// Queued lines and slots hold an index and come through here on each use, so they follow a table
// that is swapped meanwhile. The result is null without a table or for an index of 0 or less.
const DialogMessage* EntryAt(int index)
{
    DialogDataTable* table = GetDialogTable();
    return table && index > 0 ? table->GetEntry(index) : nullptr;
}

// Has the character say the line itself, through its face; not a character: nobody says it.
void SpeakLine(GameEntity* speaker, const DialogLine& line, int entryIndex, int lineNumber)
{
    if (Char* character = AsChar(speaker)) {
        character->PostDialogFromTrigger(lineNumber, entryIndex, lineNumber, nullptr);
        return;
    }
    DebugTrace("DialogPlayer: '%s' cannot say line %d of entry %d (%s)", speaker->GetName(), lineNumber,
               entryIndex, line.text.Text());
}

}  // namespace

DialogDataTable* GetDialogTable()
{
    if (gInstalledTable)
        return gInstalledTable;
    return GetDialogDataTable();
}

DialogDataTable* SetDialogTable(DialogDataTable* table)
{
    DialogDataTable* previous = gInstalledTable;
    gInstalledTable = table;
    return previous;
}

const EntityCommand DialogPlayer::kCommands[1] = {
    {"dialog", &DialogPlayer::CommandDialog},
};

EntityClass DialogPlayer::kClass = EntityClass::Of<DialogPlayer>(kClassName, kClassId, {
    ENTITY_UNNAMED(mLineSlots, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mPlayer, kPropertyMode_Local),
    ENTITY_MEMBER(mSound, kPropertyMode_Local),
});

DialogPlayer::DialogPlayer()
{
    mPendingLines.SetOwnsElements(1);
}

void DialogPlayer::PostSpawn()
{
    EntityIterator characters;
    while (GameEntity* character = characters.NextOfClass("char")) {
        if (GameEventSender::CharIdOf(character) == 0) {
            mPlayer.SetFromRecord(character);
            return;
        }
    }
}

int DialogPlayer::FindEntry(const char* noun, const char* verb, const char* dialogCase)
{
    DialogDataTable* table = GetDialogTable();
    int index = 0;
    if (table)
        table->Lookup(noun, verb, dialogCase, &index);
    return index;
}

float DialogPlayer::Play(const char* noun, const char* verb, const char* dialogCase,
                         GameEntity* speaker, GameEntity* subject)
{
    int index = 0;
    if (subject) {
        char name[GameEntity::kPropertyTextSize] = "";
        ClassInfo::GetPropertyText(subject->GetClassInfo(), subject, "CharName", name, sizeof name);
        index = FindEntry(noun, verb, name);
        if (index <= 0)
            index = FindEntry(noun, verb, subject->GetClassName());
    }
    if (index <= 0)
        index = FindEntry(noun, verb, dialogCase);
    return index > 0 ? PlayEntry(index, speaker) : 0.0f;
}

int DialogPlayer::CountVariants(const char* name, const char* verb)
{
    char variant[32];
    int count = 0;
    // Counting stops at the first missing number: with RANDOM_1, RANDOM_2 and RANDOM_4 in the
    // table the count is 2, and RANDOM_4 is not chosen.
    while (count < kMaxRandomVariants) {
        std::snprintf(variant, sizeof variant, "RANDOM_%d", count + 1);
        if (FindEntry(name, verb, variant) <= 0)
            break;
        ++count;
    }
    return count;
}

float DialogPlayer::PlayRandom(GameEntity* subject, const char* verb)
{
    if (!subject)
        return 0.0f;
    char name[GameEntity::kPropertyTextSize] = "";
    ClassInfo::GetPropertyText(subject->GetClassInfo(), subject, "CharName", name, sizeof name);
    // Remembers which key had the variants, so that the final lookup uses the same one that was
    // counted.
    const char* source = name;
    int count = CountVariants(source, verb);
    if (count == 0) {
        source = subject->GetClassName();
        count = CountVariants(source, verb);
    }
    if (count == 0)
        return 0.0f;
    char variant[32];
    std::snprintf(variant, sizeof variant, "RANDOM_%d", NextRandom() % count + 1);
    return PlayEntry(FindEntry(source, verb, variant), subject);
}

float DialogPlayer::PlayEntry(int entryIndex, GameEntity* speaker)
{
    const DialogMessage* entry = EntryAt(entryIndex);
    if (!entry || entry->lines.empty())
        return 0.0f;
    const DialogLine& first = *entry->lines[0];
    PlayLine(first, entryIndex, 0, speaker);
    const float length = first.GetDuration();
    if (entry->lines.size() > 1)
        mPendingLines.Add(new DialogPendingLine{entryIndex, 1, Now() + length + kLineGap});
    return length;
}

void DialogPlayer::PlayLine(const DialogLine& line, int entryIndex, int lineNumber,
                            GameEntity* speaker)
{
    // A given speaker wins over the line's talker, even when that is "PLAYER".
    if (speaker) {
        SpeakLine(speaker, line, entryIndex, lineNumber);
        return;
    }
    // A player line does not fall back to a slot. If mPlayer gives no character the line is
    // dropped, yet the lines after it still wait for its duration.
    if (StrEqualNoCase(line.talker.Text(), kPlayerTalker)) {
        GameEntity* player = mPlayer.ResolveServer();
        if (player && player->IsKindOf("char"))
            SpeakLine(player, line, entryIndex, lineNumber);
        return;
    }
    for (IntProperty& slot : mLineSlots) {
        if (slot.Get() != 0)
            continue;
        slot = (entryIndex + 1) * kSlotEntryScale + lineNumber;
        // Sent to every peer, also when the same line left this slot last frame.
        slot.SetAllChangeBits();
        return;
    }
}

void DialogPlayer::Update(float)
{
    // The index advances only past a line that stays, since removal moves the next one into its
    // place. Each entry delivers at most one line per call, and the next due time counts from now,
    // so a late frame delays the rest instead of bunching them.
    for (int i = 0; i < mPendingLines.GetCount();) {
        DialogPendingLine* pending = mPendingLines.Get(i);
        const DialogMessage* entry = EntryAt(pending->mEntry);
        const int count = entry ? static_cast<int>(entry->lines.size()) : 0;
        if (pending->mNextLine < count && Now() >= pending->mTime) {
            const DialogLine& line = *entry->lines[pending->mNextLine];
            PlayLine(line, pending->mEntry, pending->mNextLine, nullptr);
            ++pending->mNextLine;
            pending->mTime = Now() + line.GetDuration() + kLineGap;
        }
        // Tested after the step above, so an entry leaves the queue together with its last line.
        // An entry no longer in the table has a count of 0 and is dropped here too.
        if (pending->mNextLine >= count) {
            mPendingLines.RemoveAt(i);
            delete pending;
            continue;
        }
        ++i;
    }
}

void DialogPlayer::EndFrame()
{
    for (IntProperty& slot : mLineSlots) {
        slot = 0;
        // The emptied slot is not sent: its shadow takes the 0 and no peer is marked.
        slot.CheckChanged();
        for (int peer = 0; peer < 12; ++peer)
            slot.ClearChangedFor(peer);
    }
}

int DialogPlayer::HandleCommand(char** argv, int argc, NotifyProperty* notice)
{
    if (RunCommandTable(kCommands, 1, this, argv, argc, notice))
        return 1;
    return GameEntity::HandleCommand(argv, argc, notice);
}

void DialogPlayer::CommandDialog(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    // The words counted here are those after the command word itself.
    if (argc != 3) {
        DebugTrace("DIALOG cmd format: DIALOG <noun> <verb> <case>");
        return;
    }
    const int index = FindEntry(argv[0], argv[1], argv[2]);
    if (index <= 0) {
        DebugTrace("Dialog entry noun=%s verb=%s case=%s not found", argv[0], argv[1], argv[2]);
        return;
    }
    static_cast<DialogPlayer*>(self)->PlayEntry(index, nullptr);
}

void DialogPlayer::UpdateSceneObjects(float)
{
    for (IntProperty& slot : mLineSlots) {
        const int32_t value = slot.Get();
        if (value == 0)
            continue;
        // Cleared before the checks, so a value that names no line is not tried again next frame.
        slot = 0;
        const DialogMessage* entry = EntryAt((value >> 16) - 1);
        const int lineNumber = value & 0xFFFF;
        if (!entry || lineNumber >= static_cast<int>(entry->lines.size()))
            continue;
        PlaySlotLine(*entry->lines[lineNumber]);
    }
}

void DialogPlayer::PlaySlotLine(const DialogLine& line)
{
    // All slots share this one channel: when two are filled in the same frame, the line of the
    // later slot is the one left playing.
    mSound.Stop();
    mSound.PlayLocal(line.soundData, nullptr, 0.0f, 0.0f, 0, kLineVolume, 1, kDialogVolumeGroup);
}
