#pragma once

#include <cstdint>

class GameEntity;
class PropertyValue;

// The description of one published member of a class.
struct PropertyRecord {
    uint32_t mTypeId;
    uint32_t mPosition;   // bytes from the entity's GameEntity part to the member's PropertyValue part
    uint8_t mMode;        // replication mode applied to every instance's member
    uint8_t mReliable;
    const char* mName;    // the declared name without its leading "m"

    // Fills the record; the stored name starts one character after `declaredName`, which must
    // stay valid (a string literal such as "mTimer").
    void Init(uint32_t typeId, uint32_t position, const char* declaredName, int mode, int reliable);
    // Init from a member of a constructed object: its type id and its position in `object`.
    void InitFrom(const GameEntity* object, const PropertyValue& member, const char* declaredName,
                  int mode, int reliable);
    // The member this record describes inside `object`.
    PropertyValue* GetMember(GameEntity* object) const;
    // The member's text (PropertyValue::ToString).
    void GetText(GameEntity* object, char* buffer, int size) const;
};

// The game's own run-time class information: one row per entity class that publishes members.
// Entity classes get their row through EntityClass (objects/EntityClass.h), which makes it with
// the class's plug-in record and fills its records on the first construction. Since base
// constructors run first, an instance's members are registered base class first, each class in
// record order, and get the same indices in every world.
class ClassInfo {
public:
    static constexpr int kMaxClasses = 1024;

    // Appends a row; its parent is the first row named `parentName` (without regard to case), none
    // when the name is null or no row has it ("GameEntity" has no row). The texts and records must
    // outlive the program. A full table is the fatal error "Class information table is full".
    static ClassInfo* AddClass(const char* name, uint32_t id, const char* parentName,
                               PropertyRecord* records, int count);
    // The first record named `memberName` (without regard to case) in the row, then in its
    // parents; null when the chain has none. A null row has no members.
    static const PropertyRecord* FindProperty(const ClassInfo* row, const char* memberName);
    // Writes the member's text into `buffer` (always emptied first) and answers 1; 0 when the
    // member does not exist.
    static int GetPropertyText(const ClassInfo* row, GameEntity* object, const char* memberName,
                               char* buffer, int size);
    // Sets the member from `text`: answers 1 when the member exists, with `accepted` (when not null)
    // set to the member's FromString result; answers 0 with `accepted` 0 when it does not exist.
    static int SetPropertyText(const ClassInfo* row, GameEntity* object, const char* memberName,
                               const char* text, int* accepted);
    // Registers the object's members of this row (not of its parents) in record order with their
    // records' mode and reliable flag (PropertyValue::Register).
    static void InitProperties(const ClassInfo* row, GameEntity* object);

    // The rows added so far, in order.
    static int GetClassCount();
    static const ClassInfo* GetClassAt(int index);

    const char* mClassName;
    uint32_t mClassId;
    const ClassInfo* mParent;
    PropertyRecord* mRecords;
    int32_t mRecordCount;
};
