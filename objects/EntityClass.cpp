/*
 * Keeps entity classes in an id-ordered list, publishes them to a plug-in registry and numbers
 * their members on each new object. Registration walks the list, checks each member list, makes
 * the class row and hands over the plug-in record. Rows start without property records, because
 * those need a live object; the first one constructed supplies them. Row, records and first index
 * are kept per class and shared by all its objects.
 */
#include "objects/EntityClass.h"

#include "engine/FatalError.h"
#include "objects/EntityRecord.h"

namespace {

// Constant-initialised, so the definitions of every file can enrol before any of them runs.
constinit EntityClassList gProgramClasses;

}  // namespace

EntityClassList& EntityClassList::Program() { return gProgramClasses; }

void EntityClassList::Enrol(EntityClass* entityClass)
{
    EntityClass** link = &mFirst;
    // Equal ids go behind those already enrolled. With 1000 and 1020 listed, 1010 stops at the
    // link to 1020 and takes its place there.
    while (*link && (*link)->GetId() <= entityClass->GetId())
        link = &(*link)->mNext;
    entityClass->mNext = *link;
    *link = entityClass;
}

void EntityClassList::RegisterAll(PluginRegistry& registry) const
{
    for (EntityClass* entityClass = mFirst; entityClass; entityClass = entityClass->GetNext())
        entityClass->Register(registry);
}

EntityClass::EntityClass(const char* name, uint32_t id, EntityClass* parent, PluginFactory factory,
                         RowKind row, std::initializer_list<EntityMember> members, EntityClassList& list)
    : mPlugin(kPluginType_Entity, name, id, factory), mParent(parent), mRowKind(row), mMembers(members)
{
    list.Enrol(this);
}

void EntityClass::Register(PluginRegistry& registry)
{
    int published = 0;
    for (const EntityMember& member : mMembers)
        published += member.mMember != nullptr;
    if (mRowKind == kRow_Members && published == 0)
        FatalErrorf("Entity class %s publishes no members", GetName());
    if (mRowKind != kRow_Members && published > 0)
        FatalErrorf("Entity class %s has no members to publish", GetName());
    GetRow();
    registry.Register(&mPlugin);
}

ClassInfo* EntityClass::GetRow()
{
    // A class defined without a row leaves here with null, so naming it as a row parent is fatal
    // in the child's GetRow.
    if (mRow || mRowKind == kRow_None)
        return mRow;
    const char* parentName = nullptr;
    if (mParent) {
        // The parent's row first, so that the child's row finds it by name.
        if (!mParent->GetRow())
            FatalErrorf("Entity class %s: parent %s has no class row", GetName(), mParent->GetName());
        parentName = mParent->GetName();
    }
    mRow = ClassInfo::AddClass(GetName(), GetId(), parentName, nullptr, 0);
    return mRow;
}

void EntityClass::RegisterMembers(GameEntity* object)
{
    // The count so far is this class's first wire number. If the first object had 3 properties
    // here, every later one must also have 3.
    if (EntityRecord* record = EntityRecord::GetUnderConstruction()) {
        const int count = record->mPropertyList.Count();
        if (mFirstIndex < 0)
            mFirstIndex = count;
        else if (count != mFirstIndex)
            FatalErrorf("Entity class %s: members numbered out of order", GetName());
    }
    if (mRowKind != kRow_None && !mFilled)
        FillRecords(object);
    for (const EntityMember& member : mMembers)
        member.mRegister(object, member.mMode, member.mReliable);
}

void EntityClass::FillRecords(GameEntity* object)
{
    ClassInfo* row = GetRow();
    for (const EntityMember& member : mMembers)
        if (member.mMember) {
            mRecords.emplace_back();
            mRecords.back().InitFrom(object, *member.mMember(object), member.mDeclaredName, member.mMode,
                                     member.mReliable);
        }
    // The row borrows the vector's storage, so this waits until the last record is added; growing
    // the vector afterwards would leave the row with a dangling pointer.
    row->mRecords = mRecords.data();
    row->mRecordCount = static_cast<int32_t>(mRecords.size());
    mFilled = true;
}
