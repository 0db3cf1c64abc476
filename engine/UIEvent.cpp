/*
 * Carries a message to a receiver named by index and magic instead of by pointer, and manages the
 * lifetime of its payload. An owned payload has to come from ::operator new, as CopyData provides,
 * because the destructor returns it with ::operator delete and runs no payload destructor.
 */
#include "engine/UIEvent.h"

#include <cstring>
#include <new>

#include "engine/UIObject.h"

UIEvent::UIEvent(const UIObject& target, int code, void* data, int size, int ownsData)
    : UIEvent(target.mIndex, target.mMagic, code, data, size, ownsData)
{
}

UIEvent::UIEvent(int targetIndex, uint32_t targetMagic, int code, void* data, int size, int ownsData)
    : mTargetIndex(targetIndex), mTargetMagic(targetMagic), mCode(code), mData(data), mSize(size), mOwnsData(ownsData)
{
}

UIEvent::~UIEvent()
{
    if (mOwnsData)
        ::operator delete(mData);
}

void* UIEvent::CopyData(const void* data, int size)
{
    // A size of zero or less still gives a block that can be freed, and data is then not read, so
    // it may be null.
    std::size_t bytes = size > 0 ? static_cast<std::size_t>(size) : 0;
    void* copy = ::operator new(bytes);
    if (bytes > 0)
        std::memcpy(copy, data, bytes);
    return copy;
}

// A payload that is not owned is shared by pointer, so it must outlive both envelopes.
UIEvent* UIEvent::Clone(const UIEvent* event)
{
    void* data = event->mData;
    // An owned payload must not end up owned twice.
    if (event->mOwnsData && data)
        data = CopyData(data, event->mSize);
    return new UIEvent(event->mTargetIndex, event->mTargetMagic, event->mCode, data, event->mSize, event->mOwnsData);
}
