#include "game/EntityServices.h"

#include <cstdarg>
#include <cstring>

#include "engine/TextUtils.h"
#include "game/DebugTrace.h"
#include "game/ParamList.h"
#include "objects/EntityList.h"
#include "objects/EntityRecord.h"
#include "objects/GameEntity.h"
#include "objects/Server.h"

namespace {

// Appends the "key=value" text to the list as CreateEntity reads it.
void AppendParam(ParamList& list, const char* text, const char* caller)
{
    char copy[kMaxEntityParamChars + 1];
    StrCopyN(copy, text, sizeof copy);
    char* equals = std::strchr(copy, '=');
    if (!equals)
        ParamError("Invalid parameter list passed to %s", caller);
    *equals = 0;
    TrimTrailingSpaces(copy);
    const char* value = equals + 1;
    while (*value == ' ')
        ++value;
    list.Add(copy, value);
}

bool NameMatches(const EntityRecord* record, const char* name)
{
    return StrEqualNoCase(record->mName, name ? name : "") != 0;
}

template <class Filter>
GameEntity* FindFirst(Filter filter)
{
    Server* server = GetServer();
    if (!server)
        return nullptr;
    const EntityList& list = server->mAllEntities;
    for (int i = 0; i < list.GetCount(); ++i) {
        EntityRecord* record = list.GetAt(i);
        if (record && record->mEntity && filter(record))
            return record->mEntity;
    }
    return nullptr;
}

}  // namespace

GameEntity* CreateEntityOn(Server& server, const char* className, const char* const* params, int count)
{
    ParamList list;
    if (className)
        list.Add("classname", className);
    for (int i = 0; i < count; ++i)
        AppendParam(list, params[i] ? params[i] : "", "CreateEntity");
    EntityRecord* record = server.SpawnEntity(0, 0, list);
    if (!record || !record->mEntity) {
        DebugTrace(kEntityNotFoundText, className ? className : "(null)");
        return nullptr;
    }
    record->mEntity->PostSpawn();
    return record->mEntity;
}

GameEntity* CreateEntity(const char* className, const char* const* params, int count)
{
    Server* server = GetServer();
    if (!server) {
        DebugTrace(kEntityNotFoundText, className ? className : "(null)");
        return nullptr;
    }
    return CreateEntityOn(*server, className, params, count);
}

GameEntity* CreateEntityArgs(const char* className, ...)
{
    const char* params[kMaxEntityArgs];
    int count = 0;
    va_list args;
    va_start(args, className);
    while (count < kMaxEntityArgs) {
        const char* text = va_arg(args, const char*);
        if (!text || !*SkipSpaces(text))
            break;
        params[count++] = text;
    }
    va_end(args);
    return CreateEntity(className, params, count);
}

GameEntity* FindEntity(const char* className, const char* name)
{
    return FindFirst([&](EntityRecord* record) {
        return NameMatches(record, name) && (!className || record->mEntity->IsKindOf(className));
    });
}

GameEntity* FindEntityOfClassId(uint32_t classId, const char* name)
{
    return FindFirst([&](EntityRecord* record) {
        return NameMatches(record, name) && (classId == 0 || record->mEntity->IsKindOfId(classId));
    });
}

EntityIterator::EntityIterator() : EntityHandleProperty(0, 0)
{
    mValue.Set(0, 0);
}

void EntityIterator::Reset()
{
    mValue.Set(0, 0);
}

GameEntity* EntityIterator::Next()
{
    return mValue.NextServerEntity();
}

GameEntity* EntityIterator::NextOfClass(const char* className)
{
    while (GameEntity* entity = mValue.NextServerEntity())
        if (entity->IsKindOf(className))
            return entity;
    return nullptr;
}

GameEntity* EntityIterator::NextOfClassId(uint32_t classId)
{
    while (GameEntity* entity = mValue.NextServerEntity())
        if (entity->IsKindOfId(classId))
            return entity;
    return nullptr;
}

GameEntity* EntityIterator::NextNamed(const char* name)
{
    while (GameEntity* entity = mValue.NextServerEntity())
        if (StrEqualNoCase(entity->GetName(), name ? name : ""))
            return entity;
    return nullptr;
}

GameEntity* EntityIterator::NextOfClassNamed(const char* className, const char* name)
{
    while (GameEntity* entity = mValue.NextServerEntity())
        if (entity->IsKindOf(className) && StrEqualNoCase(entity->GetName(), name ? name : ""))
            return entity;
    return nullptr;
}
