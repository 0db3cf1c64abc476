#pragma once

#include "objects/EntityHandle.h"
#include "objects/PropertyValue.h"

// A replicated EntityHandle; also the cursor of the entity iterators. Reading from the wire
// stores the value only (the shadow stays).
class EntityHandleProperty : public PropertyValue {
public:
    explicit EntityHandleProperty(int mode = 0, int reliable = 0);

    const EntityHandle& Get() const { return mValue; }
    void Set(const EntityHandle& value)
    {
        if (mOwner) SetChanged();
        mValue = value;
    }
    EntityHandleProperty& operator=(const EntityHandle& value) { Set(value); return *this; }
    // The handle of the entity's record ({0, 0} for null).
    void SetFromRecord(const GameEntity* entity)
    {
        if (mOwner) SetChanged();
        mValue.SetFromRecord(entity);
    }
    // The entity behind the handle in the server's (client's) list, or null.
    GameEntity* ResolveServer() const { return mValue.ResolveServer(); }
    GameEntity* ResolveClient() const { return mValue.ResolveClient(); }

    int Load(Stream* stream) override;
    int Save(Stream* stream) override;
    int NetWrite(uint8_t* buffer) override;
    int NetRead(const uint8_t* data, int length) override;
    int GetTypeId() const override { return kPropertyType_EntityHandle; }
    // Not accepted: 0.
    int FromString(const char* text) override;
    // "index=%u, magic=%u".
    void ToString(char* buffer, int size) override;
    int CheckChanged() override;
    int NetSize() const override { return kPropertyRecordHeaderSize + 8; }

protected:
    EntityHandle mValue;
    EntityHandle mShadow;
};
