#pragma once

#include <cstdint>

#include "engine/PtrArray.h"
#include "engine/UIObject.h"

class UIEvent;

// The registry of message receivers and the queue of posted messages, reached through
// EngineGlobals. Registration, posting and delivery run on the main thread.
class ObjectRegistry {
public:
    static constexpr int kMaxPostedMessages = 500;
    static constexpr int kMaxDispatchPasses = 100;
    static constexpr int kTableGrowBy = 20;

    ObjectRegistry();
    // Deletes the envelopes still queued (undelivered); the registered objects are not deleted.
    ~ObjectRegistry();
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;

    // Enters the object in the first free slot (or a new one at the end) and returns that index;
    // magic receives the next magic number. Magics start at 1 and are never reused, slots are.
    int Register(UIObject* object, uint32_t* magic);
    // Empties the object's slot.
    void Unregister(UIObject* object);
    // Takes ownership of the envelope. With kMaxPostedMessages waiting, it is deleted at once and
    // the message is lost.
    void PostMessage(UIEvent* event);
    // Delivers the queue in posting order, each envelope once, then deletes it; messages posted
    // meanwhile follow in further passes, at most kMaxDispatchPasses per call, the rest waiting for
    // the next call. An envelope whose slot is empty or holds another magic is dropped.
    void DispatchMessages();

    // The object registered in the slot, or null.
    UIObject* GetObject(int index) const;
    int GetQueueCount() const { return mQueueCount; }

private:
    PtrArrayOf<UIObject> mObjects;
    UIEvent* mQueue[kMaxPostedMessages] = {};
    int32_t mQueueCount = 0;
};
