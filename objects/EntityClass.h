#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "objects/ClassInfo.h"
#include "objects/GameEntity.h"
#include "objects/PluginRegistry.h"
#include "objects/PropertyValue.h"

class EntityClass;

// One entry of an entity class's member list, made by ENTITY_MEMBER or ENTITY_UNNAMED (below):
// a published member (with a name for "set", "get", "dump" and the map keys), or members that
// are numbered on the wire without a name (arrays, helper records with a Register operation).
struct EntityMember {
    const char* mDeclaredName;   // "mTimer" (published as "Timer"); null for an unnamed entry
    int mMode;
    int mReliable;
    PropertyValue* (*mMember)(GameEntity* object);   // the published member; null when unnamed
    void (*mRegister)(GameEntity* object, int mode, int reliable);

    // A declared member name must start with its "m", which the published name drops.
    static consteval const char* DeclaredName(const char* name)
    {
        if (name[0] != 'm' || name[1] == '\0')
            throw "a published member's name starts with m";
        return name;
    }

    template <class Self, auto Member>
    static constexpr EntityMember Published(const char* declaredName, int mode, int reliable = 0)
    {
        using Traits = MemberOf<decltype(Member)>;
        static_assert(IsOwn<Self, typename Traits::Class>,
                      "a class lists its own members; its parents list theirs");
        static_assert(std::is_base_of_v<PropertyValue, typename Traits::Type>,
                      "a published member is a PropertyValue");
        return {declaredName, mode, reliable, &Find<Self, Member>, &RegisterOne<Self, Member>};
    }
    template <class Self, auto Member>
    static constexpr EntityMember Unnamed(int mode, int reliable = 0)
    {
        static_assert(IsOwn<Self, typename MemberOf<decltype(Member)>::Class>,
                      "a class lists its own members; its parents list theirs");
        return {nullptr, mode, reliable, nullptr, &RegisterAll<Self, Member>};
    }

private:
    // A member of the class or of a class between it and its base entity class (one without a
    // class of its own), not one of the base's.
    template <class Self, class Owner>
    static constexpr bool IsOwn =
        std::is_base_of_v<Owner, Self> && !std::is_base_of_v<Owner, typename Self::EntityBase>;

    template <class>
    struct MemberOf;
    template <class M, class C>
    struct MemberOf<M C::*> {
        using Class = C;
        using Type = M;
    };

    template <class Self, auto Member>
    static PropertyValue* Find(GameEntity* object)
    {
        return &(static_cast<Self*>(object)->*Member);
    }
    template <class Self, auto Member>
    static void RegisterOne(GameEntity* object, int mode, int reliable)
    {
        Find<Self, Member>(object)->Register(mode, reliable);
    }
    template <class Self, auto Member>
    static void RegisterAll(GameEntity* object, int mode, int reliable)
    {
        auto& member = static_cast<Self*>(object)->*Member;
        if constexpr (std::is_array_v<std::remove_reference_t<decltype(member)>>) {
            for (auto& element : member)
                element.Register(mode, reliable);
        } else {
            member.Register(mode, reliable);
        }
    }
};

// The classes that enrol in one list, kept in the order of their class ids. Every definition of
// the program enrols in Program() (before main runs, in whatever order the linker laid the files
// out), and RegisterAllClasses registers that list; a test's classes enrol in a list of the
// test's, so that they are registered only where the test registers them.
class EntityClassList {
public:
    constexpr EntityClassList() = default;
    EntityClassList(const EntityClassList&) = delete;
    EntityClassList& operator=(const EntityClassList&) = delete;

    // The program's entity classes.
    static EntityClassList& Program();

    // Registers every class of the list into `registry` (EntityClass::Register), lowest class
    // id first.
    void RegisterAll(PluginRegistry& registry) const;

    // The classes in order: the first, then each one's GetNext(); null at the end.
    EntityClass* GetFirst() const { return mFirst; }

private:
    friend class EntityClass;
    void Enrol(EntityClass* entityClass);

    EntityClass* mFirst = nullptr;
};

// Everything that makes an entity class known to the worlds, in one declaration: the plug-in
// record (the server creates the class by name, the client by id), the class row (IsKindOf, the
// text access of "set", "get" and "dump") and the members in the order the wire numbers them.
//
//   // In the class, first in its public part: the class and the nearest entity class it derives
//   // from (GameEntity for none). It declares kClass and the class-name, class-id and class-row
//   // operations that answer from it.
//   class timer : public GameEntity {
//   public:
//       ENTITY_CLASS(timer, GameEntity);
//       ...
//       IntProperty mEnabled;
//       FloatProperty mFrequency;
//   };
//
//   // In its .cpp, once: name, id and the class's own members in the order they are numbered,
//   // each written once, its name taken from the member, with its replication mode and reliable
//   // flag (0 when left out).
//   EntityClass timer::kClass = EntityClass::Of<timer>("timer", 1010, {
//       ENTITY_MEMBER(mEnabled, kPropertyMode_Local),
//       ENTITY_MEMBER(mFrequency, kPropertyMode_ServerToClient, 1),
//   });
//
// That is all: the definition enrols the class in the program's list, RegisterAllClasses
// registers it in class-id order, and its constructor registers nothing. The members of each
// class of an entity's chain are registered right after that class's constructor has run, base
// class first, each class in its listed order: a constructor's stores into its class's own
// members are not queued as changes, a derived constructor's stores into inherited ones are.
//
// The other forms:
//   EntityClass::WithoutMembers<T>(name, id, {unnamed})   a row that publishes none of its own
//   EntityClass::WithoutRow<T>(name, id, {unnamed})       no row (IsKindOf, "set" and "get" see none)
//   EntityClass::Of<T, RowParent>(...)                    a row whose parent is an ancestor other
//                                                         than the base (Evidence: a throwable whose
//                                                         row's parent is actor)
//   EntityClass::OfWithBarePlugin<T>(...)                 Of, but the class's own plug-in makes its
//                                                         object without numbering its members (the
//                                                         bare character; its kinds number them)
// ENTITY_UNNAMED(member, mode, reliable) lists members that are numbered but not published: an
// array of members, or a helper whose Register(mode, reliable) registers its own. The last
// argument of every form is the list to enrol in: a test passes its own.
//
// What the build or the start insists on: ENTITY_CLASS in every class that is defined; a class
// lists only its own members; a published name starts with "m". At registration: a class
// listed with Of that publishes nothing is the fatal error "Entity class %s publishes no
// members"; one defined without members or without a row that lists a published one "Entity
// class %s has no members to publish"; a parent whose row cannot be made "Entity class %s:
// parent %s has no class row". A base in ENTITY_CLASS that is not the nearest entity class of
// the chain numbers a class's members twice: "Entity class %s: members numbered out of order" at
// the first creation.
//
// The program's classes are reached by the linker only through their definitions, so every
// program and test links the whole library (CMakeLists.txt).
class EntityClass {
public:
    template <class T, class RowParent = typename T::EntityBase>
    static EntityClass Of(const char* name, uint32_t id, std::initializer_list<EntityMember> members,
                          EntityClassList& list = EntityClassList::Program())
    {
        return EntityClass(name, id, RowParentOf<T, RowParent>(), &Create<T>, kRow_Members, members, list);
    }
    // Of, but the plug-in makes a bare object: its own class's members are not registered (so
    // they are not numbered); the classes derived from it register them as usual.
    template <class T>
    static EntityClass OfWithBarePlugin(const char* name, uint32_t id, std::initializer_list<EntityMember> members,
                                        EntityClassList& list = EntityClassList::Program())
    {
        return EntityClass(name, id, RowParentOf<T, typename T::EntityBase>(), &CreateBare<T>, kRow_Members, members,
                           list);
    }
    template <class T, class RowParent = typename T::EntityBase>
    static EntityClass WithoutMembers(const char* name, uint32_t id,
                                      std::initializer_list<EntityMember> unnamed = {},
                                      EntityClassList& list = EntityClassList::Program())
    {
        return EntityClass(name, id, RowParentOf<T, RowParent>(), &Create<T>, kRow_NoMembers, unnamed, list);
    }
    template <class T>
    static EntityClass WithoutRow(const char* name, uint32_t id,
                                  std::initializer_list<EntityMember> unnamed = {},
                                  EntityClassList& list = EntityClassList::Program())
    {
        return EntityClass(name, id, nullptr, &Create<T>, kRow_None, unnamed, list);
    }

    // Made only in place (Of and the other forms return what initialises the class's kClass).
    EntityClass(const EntityClass&) = delete;
    EntityClass& operator=(const EntityClass&) = delete;

    // Checks the member list, makes the class row (the parent's first) and registers the plug-in
    // record; a record the registry refuses (name or id taken) leaves it as it was. Again for
    // another registry: only the record is registered there.
    void Register(PluginRegistry& registry);

    // Registers this class's members of `object` (being created inside the record under
    // construction) in list order; the first call also fills the class's records from it.
    void RegisterMembers(GameEntity* object);

    const char* GetName() const { return mPlugin.mClassName; }
    uint32_t GetId() const { return mPlugin.mClassId; }
    const EntityClass* GetParent() const { return mParent; }
    // The class row, made on registration or on the first construction; null without one.
    ClassInfo* GetRow();
    PluginRecord* GetPlugin() { return &mPlugin; }
    // The next class of the list this class enrolled in.
    EntityClass* GetNext() const { return mNext; }

    // The entity class of `T` for a chain: none for GameEntity.
    template <class T>
    static EntityClass* ClassOf()
    {
        if constexpr (std::is_same_v<T, GameEntity>)
            return nullptr;
        else
            return &T::kClass;
    }

    // What ENTITY_CLASS adds to a class as a member: it is made right after the constructor of
    // the base entity class has run, and registers that class's members.
    struct BaseMembers {
        BaseMembers(GameEntity* object, EntityClass* base)
        {
            if (base)
                base->RegisterMembers(object);
        }
    };

private:
    friend class EntityClassList;
    enum RowKind { kRow_Members, kRow_NoMembers, kRow_None };

    EntityClass(const char* name, uint32_t id, EntityClass* parent, PluginFactory factory, RowKind row,
                std::initializer_list<EntityMember> members, EntityClassList& list);

    template <class T, class RowParent>
    static EntityClass* RowParentOf()
    {
        static_assert(std::is_same_v<typename T::EntitySelf, T>,
                      "an entity class declares ENTITY_CLASS(itself, its base entity class)");
        static_assert(std::is_base_of_v<GameEntity, typename T::EntityBase> &&
                          std::is_base_of_v<typename T::EntityBase, T> && std::is_base_of_v<RowParent, T>,
                      "an entity class derives from its base, which derives from GameEntity");
        return ClassOf<RowParent>();
    }

    // The factory: the object, then the members of its own class (its parents' were registered
    // during its construction).
    template <class T>
    static void* Create()
    {
        T* object = new T();
        T::kClass.RegisterMembers(object);
        return static_cast<GameEntity*>(object);
    }

    // The class's records still come from the first object made, bare or not.
    template <class T>
    static void* CreateBare()
    {
        T* object = new T();
        if (!T::kClass.mFilled)
            T::kClass.FillRecords(object);
        return static_cast<GameEntity*>(object);
    }

    void FillRecords(GameEntity* object);

    PluginRecord mPlugin;
    EntityClass* mParent;
    RowKind mRowKind;
    std::vector<EntityMember> mMembers;
    EntityClass* mNext = nullptr;
    // The property count of an object when this class's members are registered: the same for
    // every instance, or the wire would number them differently; -1 before the first.
    int mFirstIndex = -1;
    ClassInfo* mRow = nullptr;
    std::vector<PropertyRecord> mRecords;
    bool mFilled = false;
};

// Declares, first inside an entity class, its place in the chain, its EntityClass kClass and the
// three operations that answer from it (GetClassInfo, GetClassName, GetTypeId). See EntityClass.
#define ENTITY_CLASS(Class, Base)                                                        \
    using EntitySelf = Class;                                                            \
    using EntityBase = Base;                                                             \
    static EntityClass kClass;                                                           \
    ClassInfo* GetClassInfo() override { return kClass.GetRow(); }                      \
    const char* GetClassName() override { return kClass.GetName(); }                    \
    uint32_t GetTypeId() override { return kClass.GetId(); }                            \
    [[no_unique_address]] EntityClass::BaseMembers mEntityBaseMembers{this, EntityClass::ClassOf<Base>()}

// A published member of the class being defined, its name taken from the member itself:
// ENTITY_MEMBER(mPos, kPropertyMode_ServerToClient, 1) publishes "Pos".
#define ENTITY_MEMBER(member, ...) \
    EntityMember::Published<EntitySelf, &EntitySelf::member>(EntityMember::DeclaredName(#member), __VA_ARGS__)

// Members of the class being defined that are numbered without a name (see EntityClass).
#define ENTITY_UNNAMED(member, ...) EntityMember::Unnamed<EntitySelf, &EntitySelf::member>(__VA_ARGS__)
