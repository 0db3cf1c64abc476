/*
 * Routes posted messages to objects named by a slot index and a magic. Register hands out both;
 * the receiver is looked up only at delivery, so an object that has been unregistered gets
 * nothing, even if its slot was reused.
 */
#include "engine/ObjectRegistry.h"

#include <algorithm>

#include "engine/UIEvent.h"

namespace {
// Process-wide and never reset, so a magic is never handed out twice.
uint32_t gNextMagic = 1;
}

ObjectRegistry::ObjectRegistry() : mObjects(kTableGrowBy) {}

ObjectRegistry::~ObjectRegistry()
{
    for (int i = 0; i < mQueueCount; ++i)
        delete mQueue[i];
}

int ObjectRegistry::Register(UIObject* object, uint32_t* magic)
{
    int index = mObjects.Find(nullptr);
    if (index >= 0)
        mObjects.SetAt(index, object);
    else
        index = mObjects.Add(object);
    *magic = gNextMagic++;
    return index;
}

void ObjectRegistry::Unregister(UIObject* object)
{
    // Protects a slot that now belongs to another object, and ignores an index out of range.
    if (GetObject(object->mIndex) == object)
        mObjects.SetAt(object->mIndex, nullptr);
}

UIObject* ObjectRegistry::GetObject(int index) const
{
    if (index < 0 || index >= mObjects.GetCount())
        return nullptr;
    return mObjects.Get(index);
}

void ObjectRegistry::PostMessage(UIEvent* event)
{
    if (mQueueCount >= kMaxPostedMessages) {
        delete event;
        return;
    }
    mQueue[mQueueCount++] = event;
}

void ObjectRegistry::DispatchMessages()
{
    for (int pass = 0; pass < kMaxDispatchPasses && mQueueCount != 0; ++pass) {
        // The count is fixed for the pass. With 3 queued and 2 posted by handlers, slots 3 and 4
        // move to 0 and 1 and the count becomes 2; delivered slots count towards the limit until
        // then.
        int n = mQueueCount;
        for (int i = 0; i < n; ++i) {
            UIEvent* event = mQueue[i];
            mQueue[i] = nullptr;
            UIObject* target = GetObject(event->mTargetIndex);
            if (target && target->mMagic == event->mTargetMagic)
                target->HandleMessage(event->mCode, event->mData, event->mSize);
            delete event;
        }
        // What the handlers posted stands behind the delivered envelopes.
        std::copy(mQueue + n, mQueue + mQueueCount, mQueue);
        std::fill(mQueue + mQueueCount - n, mQueue + mQueueCount, nullptr);
        mQueueCount -= n;
    }
}
