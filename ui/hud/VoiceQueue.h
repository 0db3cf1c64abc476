#pragma once

#include <cstdint>

#include "engine/PtrArray.h"
#include "game/tables/DialogDataTable.h"
#include "objects/SoundProperty.h"

// A dialogue channel: lines play one after another through one player without position, in the
// dialogue volume group. At most kMaxQueued lines wait; further ones are dropped.
class VoiceQueue {
public:
    static constexpr int kMaxQueued = 8;
    static constexpr int kGrowBy = 20;
    static constexpr float kVolume = 100.0f;
    static constexpr uint32_t kDialogGroup = 2;

    VoiceQueue();
    virtual ~VoiceQueue();
    VoiceQueue(const VoiceQueue&) = delete;
    VoiceQueue& operator=(const VoiceQueue&) = delete;

    // When no line plays, the first queued one starts and leaves the queue; it counts as playing
    // until the game time passes its length.
    virtual void Update();
    // Stops the line that plays; the queue keeps its lines.
    virtual void Stop();
    // Queues the line (not owned; a line of the dialog table, which outlives the game). 1 when
    // queued, 0 when kMaxQueued lines already wait or the line is null.
    virtual int Enqueue(const DialogLine* line);
    // Queues the first line of the dialog entry of noun, verb and case (the table's first entry
    // on a miss); answers as Enqueue, 0 without a table.
    int EnqueueDialog(const char* noun, const char* verb, const char* dialogCase);

    int GetQueuedCount() const { return mQueue.GetCount(); }
    const DialogLine* GetQueued(int index) const;
    // The line started last, null before the first.
    const DialogLine* GetCurrent() const { return mCurrent; }
    int IsPlaying() const;
    float GetEndTime() const { return mEndTime; }

private:
    // Not owning: the lines belong to the dialog table.
    PtrArrayOf<DialogLine> mQueue{kGrowBy};
    SoundProperty mPlayer;
    const DialogLine* mCurrent = nullptr;
    float mEndTime = 0.0f;
};

// The first line of the dialog entry of noun, verb and case (the table's first entry on a miss);
// null without a dialog table or when the entry has no line.
const DialogLine* FindDialogLine(const char* noun, const char* verb, const char* dialogCase);
// The line's length in seconds, 0 for null or without an engine.
float DialogLineLength(const DialogLine* line);
