#pragma once

#include <cstdint>

#include "engine/String.h"

class Char;
class MessageTransport;

// The application's record of one client (8 of them; slot 0 is the local player).
struct ClientSlot {
    String mName;                           // "player0" for the local player
    int32_t mClientId = -1;                 // the slot number once used, -1 never used
    int32_t mActive = 0;                    // 1 once a player holds the slot
    int32_t mReserved = 0;                  // always 0; sent in the join reply
    int32_t mEntityIndex = -1;              // the character's slot in the server's entities, -1 none
    MessageTransport* mTransport = nullptr; // reaches this client; null: not connected
    int32_t mStarted = 0;                   // 1 while the server sends per-tick batches
    int32_t mRoundTripTime = 0;             // ms, from the last ping reply
    int32_t mLastHeard = 0;                 // ms of the last accepted message
    uint32_t mSession = 0;                  // 0 for the local slot
    Char* mCharacter = nullptr;             // the slot's character on the server

    // The entity this slot's client may write through its property lists: its own character.
    bool Controls(int entityIndex) const { return entityIndex >= 0 && entityIndex == mEntityIndex; }
};
