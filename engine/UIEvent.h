#pragma once

#include <cstdint>

class UIObject;

// The envelope of one posted message: the receiver's (index, magic) at posting time and the three
// arguments of its HandleMessage. When mOwnsData is set, mData is a block of mSize bytes from the
// engine allocator (::operator new) that the envelope frees.
class UIEvent {
public:
    UIEvent() = default;
    // Addressed to the object as it is registered now.
    UIEvent(const UIObject& target, int code, void* data = nullptr, int size = 0, int ownsData = 0);
    UIEvent(int targetIndex, uint32_t targetMagic, int code, void* data, int size, int ownsData);
    virtual ~UIEvent();
    UIEvent(const UIEvent&) = delete;
    UIEvent& operator=(const UIEvent&) = delete;

    // A new envelope with the same fields; an owned, non-empty payload is copied into a block of
    // the copy's own. The caller owns the result.
    static UIEvent* Clone(const UIEvent* event);

    // A new owned block holding a copy of size bytes of data, for an envelope that owns its data.
    static void* CopyData(const void* data, int size);

    int32_t mTargetIndex = -1;
    uint32_t mTargetMagic = 0;
    int32_t mCode = 0;
    void* mData = nullptr;
    int32_t mSize = 0;
    int32_t mOwnsData = 0;
};
