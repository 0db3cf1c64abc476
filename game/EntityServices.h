#pragma once

#include <cstdint>

#include "engine/Vector3.h"
#include "objects/EntityHandleProperty.h"
#include "objects/VectorProperty.h"

class GameEntity;
class PtrArray;
class actor;

// Entity creation, lookup and iteration over the server's entities, the part that
// exists without the client-side world. Every function answers null (or nothing) when no server
// is running.

// Longest parameter text CreateEntity takes; the rest is cut.
constexpr int kMaxEntityParamChars = 299;
// Most further arguments CreateEntityArgs takes.
constexpr int kMaxEntityArgs = 100;

// A class name that no entity class is registered under: CreateEntity's trace text.
constexpr const char* kEntityNotFoundText = "Entity %s not found";
// The text of a refused parameter list, with the name of the refusing creator.
constexpr const char* kInvalidEntityParamsText = "Invalid parameter list passed to %s";

// Whether the creators take the text as a "key=value" pair: it holds an "=" within the first
// kMaxEntityParamChars characters.
bool IsEntityParamText(const char* text);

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

// Builds the list ("classname", the class of the template `templateName` of the EntDataTable of
// `fileName`), the template's pairs in file order, then the further "key=value" texts up to the
// first null or empty one (leading blanks skipped). A key already in the list is not replaced,
// so the template's value wins. Spawns and runs PostSpawn; answers the entity. A missing
// template is the table's fatal miss; a failed spawn the fatal ParamError "Template entity %s(%s)
// not found"; a text without "=" the fatal "Invalid parameter list passed to
// CreateTemplateEntity". Null when no server runs.
GameEntity* CreateTemplateEntity(const char* templateName, const char* fileName, ...);

// Longest target expression FireTargets reads, and longest command part it sends.
constexpr int kMaxTargetChars = 255;

// Fires the target expression: comma-separated items, each a target name, optionally with "="
// or a blank and a command, or "=" and several commands in parentheses separated by commas.
// Every server entity of the item's name (without regard to case) receives each command as
// message 65001, or "trigger" when the item has none. Answers how many entities received an
// item (once per item and entity).
int FireTargets(const char* expression);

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

// The iterator with a viewer: the actors that the viewer runs into.
class CollidingActorIterator : public EntityIterator {
public:
    explicit CollidingActorIterator(actor* viewer);

    // The next actor other than the viewer whose "CollideActors" is set and that the viewer's
    // collision test (actor::TestCollision) reports as touching.
    actor* NextCollidingActor();

    actor* mViewer;
};

// The line-of-sight iterator: the actors seen from an eye position.
class SightIterator : public EntityIterator {
public:
    SightIterator(const Vector3& eye, GameEntity* viewer, uint32_t mask);

    // The next actor other than the viewer for which a WorldTrace from the eye to its position,
    // ignoring the viewer, with the mask, hits nothing or hits that actor.
    actor* NextActorInSight();

    VectorProperty mEye;
    GameEntity* mViewer;
    uint32_t mMask;
};

// The sphere iterator: the actors whose position lies within a radius of a centre.
class SphereIterator : public EntityIterator {
public:
    SphereIterator(const Vector3& centre, float radius);

    // The next actor whose squared distance from the centre is not above the squared radius (an
    // actor on the surface is inside).
    actor* NextActorInRadius();

    VectorProperty mCentre;
    float mRadiusSquared;
};

// The same cursor over the client's all-entities list; null when no client runs.
class ClientEntityIterator : public EntityHandleProperty {
public:
    ClientEntityIterator();

    // GameEntity::IsKindOf(className).
    GameEntity* NextOfClass(const char* className);
    // The next client-side actor (class id 1000).
    GameEntity* NextActor();
};

// For an object that refers to a PtrArray of records: the first or second 32-bit word of
// element i; 0 for an index outside 0 to count - 1 or an empty slot.
class PtrArrayRef {
public:
    explicit PtrArrayRef(const PtrArray* array) : mArray(array) {}

    uint32_t GetFirstWord(int i) const { return GetWord(i, 0); }
    uint32_t GetSecondWord(int i) const { return GetWord(i, 1); }

    const PtrArray* mArray;

private:
    uint32_t GetWord(int i, int word) const;
};

class Server;
// CreateEntity on the given server rather than the running one (the server's own start uses it).
GameEntity* CreateEntityOn(Server& server, const char* className, const char* const* params, int count);
