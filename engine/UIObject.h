#pragma once

#include <cstdint>

// The base of every receiver of posted messages (the application, the server, the client, every
// window). An object is entered in the object registry of EngineGlobals from the start of its
// constructor to the start of its destructor; senders address it by (index, magic). Without a
// registry the object stays unregistered: index -1, magic 0.
class UIObject {
public:
    UIObject();
    virtual ~UIObject();
    UIObject(const UIObject&) = delete;
    UIObject& operator=(const UIObject&) = delete;

    // Receives one posted message; the data belongs to the envelope and is freed after the call.
    // Returns non-zero when the message was taken.
    virtual int HandleMessage(int code, void* data, int size) = 0;

    uint32_t mMagic = 0;
    int32_t mIndex = -1;
};
