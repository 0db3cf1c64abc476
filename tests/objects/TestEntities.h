#pragma once

// Two small entity classes with published members, built the way every entity class is, and the
// helpers that create them the way a world does.

#include <string>
#include <vector>

#include "objects/ClassInfo.h"
#include "objects/EntityRecord.h"
#include "objects/GameEntity.h"
#include "objects/PluginRegistry.h"
#include "objects/ScalarProperty.h"
#include "objects/VectorProperty.h"

constexpr uint32_t kTestBaseId = 901;
constexpr uint32_t kTestDerivedId = 902;

// Members: Health (int, server to client), Armor (byte, server to client, reliable),
// Speed (float, local).
class TestBase : public GameEntity {
public:
    TestBase()
    {
        static PropertyRecord records[3];
        static bool filled = false;
        if (!filled) {
            records[0].InitFrom(this, mHealth, "mHealth", kPropertyMode_ServerToClient, 0);
            records[1].InitFrom(this, mArmor, "mArmor", kPropertyMode_ServerToClient, 1);
            records[2].InitFrom(this, mSpeed, "mSpeed", kPropertyMode_Local, 0);
            filled = true;
        }
        if (!sRow)
            sRow = ClassInfo::AddClass("testbase", kTestBaseId, "GameEntity", records, 3);
        ClassInfo::InitProperties(sRow, this);
    }
    ClassInfo* GetClassInfo() override { return sRow; }
    const char* GetClassName() override { return "testbase"; }
    uint32_t GetTypeId() override { return kTestBaseId; }
    void Trigger() override { ++mTriggers; }
    void Notify(NotifyProperty*) override { ++mNotices; }
    void Update(float) override { mLog.push_back("update"); }
    void BeginFrame() override { mLog.push_back("begin"); }
    void EndFrame() override { mLog.push_back("end"); }
    void PostSpawn() override { mLog.push_back("postspawn"); }
    void CreateSceneObjects() override { mLog.push_back("scene"); }
    void UpdateSceneObjects(float) override { mLog.push_back("sceneupdate"); }

    IntProperty mHealth;
    ByteProperty mArmor;
    FloatProperty mSpeed;
    int mTriggers = 0;
    int mNotices = 0;
    std::vector<std::string> mLog;

    static inline ClassInfo* sRow = nullptr;
};

// Adds Pos (vector, server to client), Actions (int, client to server), Count (short, server to
// client, reliable).
class TestDerived : public TestBase {
public:
    TestDerived()
    {
        static PropertyRecord records[3];
        static bool filled = false;
        if (!filled) {
            records[0].InitFrom(this, mPos, "mPos", kPropertyMode_ServerToClient, 0);
            records[1].InitFrom(this, mActions, "mActions", kPropertyMode_ClientToServer, 0);
            records[2].InitFrom(this, mCount, "mCount", kPropertyMode_ServerToClient, 1);
            filled = true;
        }
        if (!sRow)
            sRow = ClassInfo::AddClass("testderived", kTestDerivedId, "testbase", records, 3);
        ClassInfo::InitProperties(sRow, this);
    }
    ClassInfo* GetClassInfo() override { return sRow; }
    const char* GetClassName() override { return "testderived"; }
    uint32_t GetTypeId() override { return kTestDerivedId; }

    VectorProperty mPos;
    IntProperty mActions;
    ShortProperty mCount;

    static inline ClassInfo* sRow = nullptr;
};

inline PluginRecord gTestBaseRecord(kPluginType_Entity, "testbase", kTestBaseId,
                                    &NewPlugin<GameEntity, TestBase>);
inline PluginRecord gTestDerivedRecord(kPluginType_Entity, "testderived", kTestDerivedId,
                                       &NewPlugin<GameEntity, TestDerived>);

// A registry holding the two test classes.
inline const PluginRegistry& TestRegistry()
{
    static PluginRegistry registry;
    if (registry.GetCount() == 0) {
        registry.Register(&gTestBaseRecord);
        registry.Register(&gTestDerivedRecord);
    }
    return registry;
}

// Creates a record of `side` and the entity of class `className` in it, as a world does.
// Returns the record (owning the entity), or null for an unknown class.
inline EntityRecord* CreateTestRecord(int side, const char* className, uint32_t magic)
{
    auto* record = new EntityRecord;
    record->mSide = side;
    record->mMagic = magic;
    EntityRecord::SetUnderConstruction(record);
    GameEntity* entity = TestRegistry().CreateAs<GameEntity>(kPluginType_Entity, className, 0);
    EntityRecord::SetUnderConstruction(nullptr);
    if (!entity) {
        record->Release();
        return nullptr;
    }
    return record;
}

template <class T>
T* EntityOf(EntityRecord* record)
{
    return static_cast<T*>(record->mEntity);
}
