#pragma once

#include <cstdint>

#include "engine/PtrArray.h"
#include "objects/EntityClass.h"
#include "objects/EntityHandleProperty.h"
#include "objects/ScalarProperty.h"
#include "objects/SoundProperty.h"

class DialogDataTable;
struct DialogLine;

// A dialog entry whose later lines are still to be played: the entry, the number of the next
// line (from 0) and the game time in seconds at which it plays.
struct DialogPendingLine {
    int32_t mEntry;
    int32_t mNextLine;
    float mTime;
};

// The per-world player of scripted dialog, created once by the server start with
// "TargetName=DialogPlayer". An entry of the dialog table holds lines, each with a speaker name,
// a sound and a text; each line goes to the character that speaks it, to the player's character
// for "PLAYER", or into one of four replicated slots from which every client plays its sound.
// Later lines of an entry follow at the length of the line before plus a quarter second.
class DialogPlayer : public GameEntity {
public:
    static constexpr uint32_t kClassId = 2000;
    static constexpr const char* kClassName = "DialogPlayer";
    static constexpr int kLineSlots = 4;
    static constexpr int kPendingGrowBy = 20;
    static constexpr float kLineGap = 0.25f;
    static constexpr int kMaxRandomVariants = 20;
    // A slot holds (entry index + 1) * kSlotEntryScale + line number.
    static constexpr int32_t kSlotEntryScale = 65536;
    // The volume group of dialog lines on the client.
    static constexpr uint32_t kDialogVolumeGroup = 2;
    static constexpr float kLineVolume = 100.0f;

    ENTITY_CLASS(DialogPlayer, GameEntity);
    DialogPlayer();

    // Finds the player: the first "char" in entity order whose "CharID" is 0.
    void PostSpawn() override;
    // Server: delivers the pending lines that are due.
    void Update(float dt) override;
    // Server, after the frame's updates went out: the slots become 0 without being sent.
    void EndFrame() override;
    // "dialog <noun> <verb> <case>", then the GameEntity commands.
    int HandleCommand(char** argv, int argc, NotifyProperty* notice) override;
    // Client: plays each filled slot's line (cutting off the one before) and zeroes the slot. A
    // slot naming no entry or line of the table is zeroed unplayed.
    void UpdateSceneObjects(float dt) override;

    // Plays the entry (noun, verb, the subject's "CharName"), else (noun, verb, the subject's
    // class), else (noun, verb, case); without a subject (noun, verb, case) only. Answers the
    // first line's length in seconds, 0.0 when no entry was found.
    float Play(const char* noun, const char* verb, const char* dialogCase, GameEntity* speaker,
               GameEntity* subject);
    // Plays one of the subject's entries (its "CharName", verb, "RANDOM_%d"), the variants counted
    // from 1 up to the first gap; with none, the same by the subject's class. Answers as Play.
    float PlayRandom(GameEntity* subject, const char* verb);
    // Delivers line 0 now and queues the rest; answers line 0's length (0.0 for no lines).
    float PlayEntry(int entryIndex, GameEntity* speaker);
    // Delivers one line: through the speaker when there is one, to the player for "PLAYER", else
    // into the first free slot (none free: not delivered).
    void PlayLine(const DialogLine& line, int entryIndex, int lineNumber, GameEntity* speaker);

    int32_t GetLineSlot(int i) const { return mLineSlots[i].Get(); }
    int GetPendingCount() const { return mPendingLines.GetCount(); }

    PtrArrayOf<DialogPendingLine> mPendingLines{kPendingGrowBy};
    EntityHandleProperty mPlayer;
    IntProperty mLineSlots[kLineSlots];
    // Client: the channel of the slot lines.
    SoundProperty mSound;

private:
    // The index of the entry, 0 when the table lacks it.
    static int FindEntry(const char* noun, const char* verb, const char* dialogCase);
    // The number of entries (name, verb, "RANDOM_%d") from 1 up to the first gap, at most 20.
    static int CountVariants(const char* name, const char* verb);
    // Client: the slot line's sound on the dialog channel, cutting off the one before.
    void PlaySlotLine(const DialogLine& line);
    static void CommandDialog(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static const EntityCommand kCommands[1];
};

// The running game's dialog table ("Dialog.dat"); null without one. Tests may install their own;
// null goes back to the game's. Answers the table installed before.
DialogDataTable* GetDialogTable();
DialogDataTable* SetDialogTable(DialogDataTable* table);
