#include "objects/EntityClass.h"

#include "engine/FatalError.h"
#include "objects/EntityRecord.h"

EntityClass::EntityClass(const char* name, uint32_t id, const EntityClass* parent,
                         PluginFactory factory, bool hasRow)
    : mPlugin(kPluginType_Entity, name, id, factory), mParent(parent), mHasRow(hasRow)
{
}

void EntityClass::Register(PluginRegistry& registry)
{
    GetRow();
    registry.Register(&mPlugin);
}

ClassInfo* EntityClass::GetRow()
{
    if (mRow || !mHasRow)
        return mRow;
    const char* parentName = nullptr;
    if (mParent) {
        // The parent's row first, so that the child's row finds it by name.
        if (!const_cast<EntityClass*>(mParent)->GetRow())
            FatalErrorf("Entity class %s: parent %s has no class row", GetName(), mParent->GetName());
        parentName = mParent->GetName();
    }
    mRow = ClassInfo::AddClass(GetName(), GetId(), parentName, nullptr, 0);
    return mRow;
}

void EntityClass::Publish(GameEntity* self, std::initializer_list<EntityMember> members)
{
    ClassInfo* row = GetRow();
    if (!row)
        FatalErrorf("Entity class %s has no class row to publish into", GetName());
    if (!mPublished) {
        mRecords.resize(members.size());
        int i = 0;
        for (const EntityMember& m : members)
            mRecords[i++].InitFrom(self, m.member, m.declaredName, m.mode, m.reliable);
        row->mRecords = mRecords.data();
        row->mRecordCount = static_cast<int32_t>(mRecords.size());
        mPublished = true;
    }
    ClassInfo::InitProperties(row, self);
}

void* EntityClass::Reject(GameEntity* object) const
{
    if (EntityRecord* record = object->GetRecord())
        record->mEntity = nullptr;
    delete object;
    FatalErrorf("Entity class %s does not publish its members", GetName());
    return nullptr;
}
