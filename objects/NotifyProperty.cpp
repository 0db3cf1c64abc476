/*
 * Delivers notices to entities after a delay. Schedule copies a notice into a free entry of the
 * queue and stamps it with a due time, and Update hands the due entries to their target entities
 * and frees them. Entries are reused rather than deleted, with kFreeEntry in mDueTime marking a
 * free one. mHighestUsed bounds the pass in Update, so no entry above it may be in use.
 */
#include "objects/NotifyProperty.h"

#include "objects/GameEntity.h"

namespace {
uint32_t gNoticeSerial = 1;
}

uint32_t NextNoticeSerial()
{
    return gNoticeSerial++;
}

NotifyProperty::NotifyProperty(int mode, int reliable) { Register(mode, reliable); }

NotifyProperty::NotifyProperty(const GameEntity* target, const GameEntity* subject)
{
    mTarget.SetFromRecord(target);
    mSubject.SetFromRecord(subject);
    mSerial = NextNoticeSerial();
}

void NotifyProperty::Assign(const NotifyProperty* other)
{
    if (!other) {
        mTarget = EntityHandle();
        mSubject = EntityHandle();
        mCode = 0;
        // Numbering starts at 1, while a cleared notice carries 0.
        mSerial = 0;
        mDueTime = 0.0f;
        return;
    }
    mTarget = other->mTarget;
    mSubject = other->mSubject;
    mCode = other->mCode;
    mSerial = other->mSerial;
    mDueTime = other->mDueTime;
}

int NotifyProperty::NetWrite(uint8_t*) { return 0; }

int NotifyProperty::NetRead(const uint8_t*, int) { return 0; }

int NotifyProperty::FromString(const char*) { return 0; }

void NotifyProperty::ToString(char* buffer, int size)
{
    if (size > 0) buffer[0] = 0;
}

int NotifyProperty::CheckChanged() { return 0; }

NotifyQueue::NotifyQueue() : mEntries(kGrowBy)
{
    mEntries.SetOwnsElements(1);
    for (int i = 0; i < kInitialEntries; ++i) {
        NotifyProperty* entry = new NotifyProperty();
        entry->mDueTime = NotifyProperty::kFreeEntry;
        mEntries.Add(entry);
    }
    mHighestUsed.Set(-1);
}

void NotifyQueue::Fill(NotifyProperty* entry, const NotifyProperty* notice, int code,
                       float delay) const
{
    // Assign also copies the notice's own code and due time, so both must be set after it. At tick
    // time 10 a delay of 2.5 gives 12.5.
    entry->Assign(notice);
    entry->mCode = static_cast<uint32_t>(code);
    entry->mDueTime = mTickTime + delay;
}

void NotifyQueue::Schedule(const NotifyProperty* notice, int code, float delay)
{
    // A target magic of 0 is taken as no target, and the notice is dropped.
    if (!notice || notice->mTarget.mMagic == 0) return;
    const int count = mEntries.GetCount();
    for (int i = 0; i < count; ++i) {
        NotifyProperty* entry = mEntries.Get(i);
        if (entry->mDueTime != NotifyProperty::kFreeEntry) continue;
        Fill(entry, notice, code, delay);
        if (i > mHighestUsed.Get()) mHighestUsed.Set(i);
        return;
    }
    NotifyProperty* entry = new NotifyProperty();
    Fill(entry, notice, code, delay);
    // The new entry lands at index count, behind all the others, so it becomes the highest in use.
    mHighestUsed.Set(count);
    mEntries.Add(entry);
}

void NotifyQueue::Update()
{
    // The bound is read once, so entries that a handler adds beyond it wait for the next Update.
    const int highest = mHighestUsed.Get();
    int lastKept = -1;
    for (int i = 0; i <= highest && i < mEntries.GetCount(); ++i) {
        NotifyProperty* entry = mEntries.Get(i);
        // An entry whose due time equals the tick time is delivered now.
        if (entry->mDueTime == NotifyProperty::kFreeEntry || entry->mDueTime > mTickTime) {
            lastKept = i;
            continue;
        }
        if (GameEntity* target = entry->mTarget.ResolveServer())
            target->HandleMessage(kEntityMsg_Notify, entry, static_cast<int>(sizeof(NotifyProperty)));
        // Freed only after the handler returns, so a Schedule call made inside it cannot overwrite
        // the entry being read. A notice whose target no longer resolves is freed undelivered.
        entry->mDueTime = NotifyProperty::kFreeEntry;
        // Compared with the current bound, because a handler may have raised it. If entry 0 is
        // kept and 1 to 3 come due under a bound of 3, the bound drops to 0.
        if (i == mHighestUsed.Get()) mHighestUsed.Set(lastKept);
    }
    if (mHighestUsed.Get() < lastKept) mHighestUsed.Set(lastKept);
    // A handler may have scheduled into an entry freed earlier in the pass, below where the
    // bound was lowered to: the bound must still cover every entry in use.
    int inUse = mEntries.GetCount() - 1;
    while (inUse >= 0 && mEntries.Get(inUse)->mDueTime == NotifyProperty::kFreeEntry) --inUse;
    if (mHighestUsed.Get() < inUse) mHighestUsed.Set(inUse);
}
