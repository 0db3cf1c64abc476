#pragma once

#include <cstdint>

#include "objects/EntityHandleProperty.h"

class GameEntity;

// Entity creation, lookup and iteration over the server's entities, the part that
// exists without the client-side world. Every function answers null (or nothing) when no server
// is running.

// Longest parameter text CreateEntity takes; the rest is cut.
constexpr int kMaxEntityParamChars = 299;
// Most further arguments CreateEntityArgs takes.
constexpr int kMaxEntityArgs = 100;

// A class name that no entity class is registered under: CreateEntity's trace text.
constexpr const char* kEntityNotFoundText = "Entity %s not found";

// Builds the list ("classname", class name), then one pair per "key=value" text (the key
// without trailing white space, the value without leading blanks; at most 299 characters of a
// text are read), has the server spawn it and runs the new entity's PostSpawn. A text without
// "=" is the fatal ParamError "Invalid parameter list passed to CreateEntity". Answers the new
// entity; null (trace "Entity %s not found") when the class is not registered, the class name is
// null or no server runs.
GameEntity* CreateEntity(const char* className, const char* const* params, int count);
// CreateEntity with up to 100 further "key=value" texts, stopping at the first null or empty
// one (leading blanks skipped before the test). Call as CreateEntityArgs(name, "a=1", nullptr).
GameEntity* CreateEntityArgs(const char* className, ...);

// The first server entity, in slot order, whose name equals `name` without regard to case and,
// when `className` is not null, that IsKindOf(className); null when none.
GameEntity* FindEntity(const char* className, const char* name);
// The same with a class id; 0 means any class.
GameEntity* FindEntityOfClassId(uint32_t classId, const char* name);

// A cursor over the server's all-entities list, starting at slot 0. Each Next answers the next
// entity in slot order that passes its filter, null at the end (and from then on).
class EntityIterator : public EntityHandleProperty {
public:
    EntityIterator();

    // Every entity.
    GameEntity* Next();
    // GameEntity::IsKindOf(className).
    GameEntity* NextOfClass(const char* className);
    // GameEntity::IsKindOfId(classId).
    GameEntity* NextOfClassId(uint32_t classId);
    // The entity name equals `name` without regard to case.
    GameEntity* NextNamed(const char* name);
    // Both conditions.
    GameEntity* NextOfClassNamed(const char* className, const char* name);
    // Back to slot 0.
    void Reset();
};

class Server;
// CreateEntity on the given server rather than the running one (the server's own start uses it).
GameEntity* CreateEntityOn(Server& server, const char* className, const char* const* params, int count);
