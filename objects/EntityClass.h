#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "objects/ClassInfo.h"
#include "objects/GameEntity.h"
#include "objects/PluginRegistry.h"

class PropertyValue;

// One published member as an entity class's constructor lists it for EntityClass::Publish: the
// member, its declared name (with the "m", which the published name drops), its replication mode
// and its reliable flag.
struct EntityMember {
    const PropertyValue& member;
    const char* declaredName;
    int mode;
    int reliable = 0;
};

// Everything that makes an entity class known to the worlds, made in one place: the plug-in
// record (the server creates the class by name, the client by id) and the class row (IsKindOf,
// the text access of "set", "get" and "dump", and the members' indices on the wire).
//
// Three steps, each of which the build or the start-up insists on:
//
//   // In the class, in its public part (declares kClass and the class-name, class-id and
//   // class-row operations that answer from it):
//   class timer : public GameEntity {
//   public:
//       ENTITY_CLASS();
//       timer();
//       ...
//       IntProperty mEnabled;
//       FloatProperty mFrequency;
//   };
//
//   // In its .cpp, once: name, id and parent class. The parent is a type, so a wrong one does
//   // not build; GameEntity means "no parent row".
//   EntityClass timer::kClass = EntityClass::Of<timer, GameEntity>("timer", 1010);
//
//   // In its constructor, always (also with no members: {}): the published members in
//   // declaration order. Members that are not published (arrays, helpers) are registered with
//   // PropertyValue::Register as before, in the order the wire needs.
//   timer::timer()
//   {
//       kClass.Publish(this, {{mEnabled, "mEnabled", kPropertyMode_Local},
//                             {mFrequency, "mFrequency", kPropertyMode_Local}});
//   }
//
//   // In the registration function of its subsystem (objects/ClassRegistrations.h), which is
//   // also what links the class into the program: its place in the list is its place in the
//   // registry.
//   timer::kClass.Register(registry);
//
// A constructor that forgets Publish is the fatal error "Entity class %s does not publish its
// members" at the class's first creation; a parent whose row cannot be made is the fatal error
// "Entity class %s: parent %s has no class row".
//
// A class that has no row (it publishes nothing) is defined with EntityClass::WithoutRow: its
// class-row operation answers null, it does not call Publish, and it registers whatever members
// it has with PropertyValue::Register.
class EntityClass {
public:
    template <class T, class Parent>
    static EntityClass Of(const char* name, uint32_t id)
    {
        static_assert(std::is_base_of_v<GameEntity, Parent> && std::is_base_of_v<Parent, T>,
                      "an entity class derives from its parent, which derives from GameEntity");
        const EntityClass* parent = nullptr;
        if constexpr (!std::is_same_v<Parent, GameEntity>)
            parent = &Parent::kClass;
        return EntityClass(name, id, parent, &Create<T>, true);
    }
    template <class T>
    static EntityClass WithoutRow(const char* name, uint32_t id)
    {
        static_assert(std::is_base_of_v<GameEntity, T>, "an entity class derives from GameEntity");
        return EntityClass(name, id, nullptr, &Create<T>, false);
    }

    // Made only in place (Of and WithoutRow return what initialises the class's kClass).
    EntityClass(const EntityClass&) = delete;
    EntityClass& operator=(const EntityClass&) = delete;

    // Makes the class row (the parent's first) and registers the plug-in record; a record the
    // registry refuses (name or id taken) leaves it as it was. Again for another registry: only
    // the record is registered there.
    void Register(PluginRegistry& registry);

    // For the class's constructor: the first call fills the class's records from this object;
    // every call registers the object's listed members (ClassInfo::InitProperties).
    void Publish(GameEntity* self, std::initializer_list<EntityMember> members);

    const char* GetName() const { return mPlugin.mClassName; }
    uint32_t GetId() const { return mPlugin.mClassId; }
    // The class row, made on registration or on the first construction; null without one.
    ClassInfo* GetRow();
    PluginRecord* GetPlugin() { return &mPlugin; }

private:
    EntityClass(const char* name, uint32_t id, const EntityClass* parent, PluginFactory factory,
                bool hasRow);

    template <class T>
    static void* Create()
    {
        T* object = new T();
        if (object->kClass.mHasRow && !object->kClass.mPublished)
            return object->kClass.Reject(object);
        return static_cast<GameEntity*>(object);
    }
    // Unbinds and deletes the object of a class that did not publish, then raises the fatal
    // error; null when a test's hook lets it return.
    void* Reject(GameEntity* object) const;

    PluginRecord mPlugin;
    const EntityClass* mParent;
    bool mHasRow;
    bool mPublished = false;
    ClassInfo* mRow = nullptr;
    std::vector<PropertyRecord> mRecords;
};

// Declares, inside an entity class, its EntityClass kClass and the three operations that answer
// from it (GetClassInfo, GetClassName, GetTypeId). See EntityClass.
#define ENTITY_CLASS()                                                         \
    static EntityClass kClass;                                                 \
    ClassInfo* GetClassInfo() override { return kClass.GetRow(); }            \
    const char* GetClassName() override { return kClass.GetName(); }          \
    uint32_t GetTypeId() override { return kClass.GetId(); }
