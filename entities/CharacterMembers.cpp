/*
 * Reads, writes and finds an entity's members by name through its class information, so callers
 * need no header of the concrete class.
 */
#include "entities/CharacterMembers.h"

#include <cstdlib>

#include "objects/ClassInfo.h"

bool IsCharacter(GameEntity* entity)
{
    return entity && entity->IsKindOf("char");
}

int ReadMemberInt(GameEntity* entity, const char* name, int* found)
{
    char text[64];
    const int ok = entity ? ClassInfo::GetPropertyText(entity->GetClassInfo(), entity, name, text, sizeof text) : 0;
    if (found)
        *found = ok;
    // The buffer is converted only after a successful read, because it starts uninitialised; text
    // that is not a number gives 0.
    return ok ? std::atoi(text) : 0;
}

bool SetMemberText(GameEntity* entity, const char* name, const char* text)
{
    return entity && ClassInfo::SetPropertyText(entity->GetClassInfo(), entity, name, text, nullptr) != 0;
}

PropertyValue* FindMember(GameEntity* entity, const char* name)
{
    if (!entity)
        return nullptr;
    const PropertyRecord* record = ClassInfo::FindProperty(entity->GetClassInfo(), name);
    return record ? record->GetMember(entity) : nullptr;
}
