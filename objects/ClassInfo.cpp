/*
 * Registers classes with their property records in one fixed table, so that members can be read
 * and written as text by name. A record stores a member's byte offset within its object, and a row
 * links to its parent's row for inherited lookups. Parents must be added before their children,
 * and an object passed in must belong to the row's class or one derived from it.
 */
#include "objects/ClassInfo.h"

#include "engine/FatalError.h"
#include "engine/TextUtils.h"
#include "objects/GameEntity.h"
#include "objects/PropertyValue.h"

namespace {

ClassInfo gClassRows[ClassInfo::kMaxClasses];
int gClassCount = 0;

} // namespace

void PropertyRecord::Init(uint32_t typeId, uint32_t position, const char* declaredName, int mode,
                          int reliable)
{
    mTypeId = typeId;
    mPosition = position;
    mMode = static_cast<uint8_t>(mode);
    mReliable = static_cast<uint8_t>(reliable);
    // Drops the first character, so a member declared as mHealth is looked up as Health. The
    // declared name must not be empty.
    mName = declaredName + 1;
}

void PropertyRecord::InitFrom(const GameEntity* object, const PropertyValue& member,
                              const char* declaredName, int mode, int reliable)
{
    // A member at 0x1040 in an object at 0x1000 gives 64, which then serves for other objects of
    // the same class.
    const auto position = reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(object);
    Init(static_cast<uint32_t>(member.GetTypeId()), static_cast<uint32_t>(position), declaredName,
         mode, reliable);
}

PropertyValue* PropertyRecord::GetMember(GameEntity* object) const
{
    return reinterpret_cast<PropertyValue*>(reinterpret_cast<char*>(object) + mPosition);
}

void PropertyRecord::GetText(GameEntity* object, char* buffer, int size) const
{
    GetMember(object)->ToString(buffer, size);
}

ClassInfo* ClassInfo::AddClass(const char* name, uint32_t id, const char* parentName,
                               PropertyRecord* records, int count)
{
    if (gClassCount >= kMaxClasses)
        FatalErrorf("Class information table is full");
    const ClassInfo* parent = nullptr;
    // A parent name that is null or not yet added leaves the link null, and lookups end at this
    // row.
    for (int i = 0; parentName && i < gClassCount && !parent; ++i)
        if (StrEqualNoCase(gClassRows[i].mClassName, parentName))
            parent = &gClassRows[i];
    ClassInfo& row = gClassRows[gClassCount++];
    row = ClassInfo{name, id, parent, records, count};
    return &row;
}

const PropertyRecord* ClassInfo::FindProperty(const ClassInfo* row, const char* memberName)
{
    // Own records come before the parent's, so a redeclared name hides the inherited one.
    for (; row; row = row->mParent)
        for (int i = 0; i < row->mRecordCount; ++i)
            if (StrEqualNoCase(row->mRecords[i].mName, memberName))
                return &row->mRecords[i];
    return nullptr;
}

int ClassInfo::GetPropertyText(const ClassInfo* row, GameEntity* object, const char* memberName,
                               char* buffer, int size)
{
    if (size > 0)
        buffer[0] = '\0';
    const PropertyRecord* record = FindProperty(row, memberName);
    if (!record)
        return 0;
    // A size of 0 still tells the caller whether the property exists.
    if (size > 0)
        record->GetText(object, buffer, size);
    return 1;
}

int ClassInfo::SetPropertyText(const ClassInfo* row, GameEntity* object, const char* memberName,
                               const char* text, int* accepted)
{
    if (accepted)
        *accepted = 0;
    const PropertyRecord* record = FindProperty(row, memberName);
    if (!record)
        return 0;
    const int result = record->GetMember(object)->FromString(text);
    if (accepted)
        *accepted = result;
    // The 1 means the property was found; what FromString made of the text is in accepted.
    return 1;
}

void ClassInfo::InitProperties(const ClassInfo* row, GameEntity* object)
{
    if (!row)
        return;
    // Registers this row's own records; inherited ones need a call with the parent's row.
    for (int i = 0; i < row->mRecordCount; ++i) {
        const PropertyRecord& record = row->mRecords[i];
        record.GetMember(object)->Register(record.mMode, record.mReliable);
    }
}

int ClassInfo::GetClassCount()
{
    return gClassCount;
}

const ClassInfo* ClassInfo::GetClassAt(int index)
{
    return index >= 0 && index < gClassCount ? &gClassRows[index] : nullptr;
}
