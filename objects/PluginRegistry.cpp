/*
 * Keeps one table of class records and turns a type plus a name or class id into a new object.
 * Register fills the table from the front and nothing takes a record out again, so positions stay
 * valid. Lookups by name or id scan in that same order, and Create and FindId both rest on them.
 */
#include "objects/PluginRegistry.h"

#include "engine/TextUtils.h"
#include "game/DebugTrace.h"

int PluginRecord::MatchId(int32_t type, uint32_t id) const
{
    return mType == type && mClassId == id;
}

int PluginRecord::MatchName(int32_t type, const char* name) const
{
    // A record without a name can be found by id only.
    if (mType != type || !name || !mClassName)
        return 0;
    // For "light*" the prefix length is 5, so "LightSpot" matches. A record named just "*" has
    // length 0 and is compared as a plain name.
    return StrEqualNoCaseN(mClassName, name, mPrefixLength > 0 ? mPrefixLength : -1) != 0;
}

PluginRegistry& PluginRegistry::Global()
{
    static PluginRegistry registry;
    return registry;
}

int PluginRegistry::Register(PluginRecord* record)
{
    if (!record || mCount >= kMaxPlugins)
        return 0;
    for (int i = 0; i < mCount; ++i) {
        // The earlier record is tested against the new name, so order matters: after "light*" a
        // record "lightning" is refused, but "lightning" followed by "light*" enters both, and the
        // exact one wins.
        if (mRecords[i]->MatchName(record->mType, record->mClassName) ||
            mRecords[i]->MatchId(record->mType, record->mClassId))
            return 0;
    }
    mRecords[mCount++] = record;
    return mCount;
}

const PluginRecord* PluginRegistry::FindByName(int32_t type, const char* name, int* index) const
{
    for (int i = 0; i < mCount; ++i) {
        if (mRecords[i]->MatchName(type, name)) {
            if (index)
                *index = i;
            return mRecords[i];
        }
    }
    if (index)
        *index = -1;
    return nullptr;
}

const PluginRecord* PluginRegistry::FindById(int32_t type, uint32_t id) const
{
    for (int i = 0; i < mCount; ++i)
        if (mRecords[i]->MatchId(type, id))
            return mRecords[i];
    return nullptr;
}

void* PluginRegistry::Create(int32_t type, const char* name, uint32_t id) const
{
    const PluginRecord* record = nullptr;
    if (name) {
        record = FindByName(type, name, nullptr);
        // A name, when given, decides alone and id is ignored. Class id 0 makes a record not
        // creatable by name.
        if (record && record->mClassId == 0)
            return nullptr;
    } else {
        record = FindById(type, id);
        if (record && !record->mClassName)
            return nullptr;
    }
    if (!record || !record->mFactory)
        return nullptr;
    return record->mFactory();
}

uint32_t PluginRegistry::FindId(int32_t type, const char* name, int* index) const
{
    const PluginRecord* record = FindByName(type, name, index);
    // 0 can also be the id of a matching record; index tells the two cases apart.
    return record ? record->mClassId : 0;
}

const PluginRecord* PluginRegistry::GetAt(int index) const
{
    return index >= 0 && index < mCount ? mRecords[index] : nullptr;
}

const char* PluginRegistry::TypeName(int32_t type)
{
    switch (type) {
    case kPluginType_Entity: return "entity";
    case kPluginType_DataTable: return "data table";
    case kPluginType_Effect: return "effect";
    case kPluginType_CharItem: return "charitem";
    default: return "unknown";
    }
}

void PluginRegistry::List() const
{
    DebugTrace("Loaded plugins:");
    for (int i = 0; i < mCount; ++i)
        DebugTrace("  class type='%s', name='%s', ID=%u", TypeName(mRecords[i]->mType),
                   mRecords[i]->mClassName, mRecords[i]->mClassId);
    DebugTrace("%d plugins total", mCount);
}
