#pragma once

#include <cstdint>

class EntityList;
class EntityRecord;
class GameEntity;
class Stream;

// The reference {slot index, magic serial} to an entity. It resolves only while the slot holds a
// record of the same magic, so a handle to a removed entity never yields the entity that reuses
// its slot. The client keeps its copies in the server's slots with the server's magics, so a
// handle names the same entity in both worlds. Magic 0 means no entity.
struct EntityHandle {
    uint32_t mIndex = 0;
    uint32_t mMagic = 0;

    // Stores both words; returns the index.
    uint32_t Set(uint32_t index, uint32_t magic);
    void Assign(const EntityHandle& other);
    // The record's index and magic; {0, 0} for null.
    void SetFromRecordPtr(const EntityRecord* record);
    // The entity's record's index and magic; {0, 0} when the entity or its record is null.
    void SetFromRecord(const GameEntity* entity);
    // "index:magic"; {0, 0} for a null, empty or malformed text.
    void FromText(const char* text);
    // "index:magic" in one static buffer that the next call overwrites.
    const char* ToText() const;
    // Index, then magic, 4 bytes each; 1 when the second transfer moved 4 bytes.
    int Load(Stream* stream);
    int Save(Stream* stream) const;

    // The record in slot mIndex of the list when the slot is in use and holds a record of this
    // magic (never for magic 0); else null.
    EntityRecord* ResolveIn(const EntityList& list) const;
    // The entity in the running server's (client's) all-entities list; null when the handle does
    // not resolve or there is no such world.
    GameEntity* ResolveServer() const;
    GameEntity* ResolveClient() const;
    // Uses mIndex as a cursor: the entity of the next occupied slot at or after it, leaving the
    // cursor one past it; null at the end or without the world. The magic is not used.
    GameEntity* NextServerEntity();
    GameEntity* NextClientEntity();
    // Delivers the message to the entity's HandleMessage (onServer non-zero) or OnClientMessage;
    // nothing when the handle does not resolve to an entity.
    void SendMessage(int onServer, int msg, void* data, int size) const;
};
