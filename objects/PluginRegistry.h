#pragma once

#include <cstdint>

// The kinds of creatable classes. Ids repeat across kinds, never within one.
enum PluginType : int32_t {
    kPluginType_Entity = 0,
    kPluginType_DataTable = 1,
    kPluginType_Effect = 2,
    kPluginType_CharItem = 3,
};

// Creates a new instance of one class. The object is returned as a pointer to its kind's base
// class (GameEntity, DataTable, the effect base, CharItem) converted to void*, so the caller
// converts it back to that base; use NewPlugin<Base, T> to make one.
using PluginFactory = void* (*)();

template <class Base, class T>
void* NewPlugin()
{
    return static_cast<Base*>(new T());
}

// One registered class. Records are static objects that live for the whole process; a record
// built with this constexpr constructor is ready before any code runs.
class PluginRecord {
public:
    // A name ending in "*" (for example "light*") matches every name that starts with the text
    // in front of the "*".
    constexpr PluginRecord(int32_t type, const char* className, uint32_t classId, PluginFactory factory)
        : mFactory(factory), mType(type), mClassName(className), mClassId(classId),
          mPrefixLength(WildcardPrefixLength(className))
    {
    }

    // Non-zero when the record is of `type` and has the class id `id`.
    int MatchId(int32_t type, uint32_t id) const;
    // Non-zero when the record is of `type` and its name equals `name` without regard to case,
    // or for a wildcard name, when the text in front of the "*" starts `name`. A null name
    // matches nothing.
    int MatchName(int32_t type, const char* name) const;

    PluginFactory mFactory;
    int32_t mType;
    const char* mClassName;
    uint32_t mClassId;
    int32_t mPrefixLength;   // characters in front of the first "*", 0 without one

private:
    static constexpr int32_t WildcardPrefixLength(const char* name)
    {
        for (int32_t i = 0; name && name[i]; ++i)
            if (name[i] == '*')
                return i;
        return 0;
    }
};

// The table of creatable classes, searched in registration order: the first record that
// matches wins. The program's one table is Global(); tests may build their own.
class PluginRegistry {
public:
    static constexpr int kMaxPlugins = 200;

    // The process-wide table, filled by RegisterAllClasses (objects/ClassRegistrations.h).
    static PluginRegistry& Global();

    // Appends the record, which must outlive the registry. Refused without a message when the
    // table holds kMaxPlugins records, or when an earlier record of the same type already
    // matches the new name (exactly or through its wildcard) or the new id.
    // Returns the new count, or 0 when the record was refused.
    int Register(PluginRecord* record);

    // Creates an object of the first record matching `name` within `type` when `name` is not
    // null, else of the first record with the class id `id`. Returns the factory's object
    // (owned by the caller; see PluginFactory), or null when nothing matches.
    void* Create(int32_t type, const char* name, uint32_t id) const;

    // Create, converted back to the kind's base class.
    template <class Base>
    Base* CreateAs(int32_t type, const char* name, uint32_t id) const
    {
        return static_cast<Base*>(Create(type, name, id));
    }

    // The class id of the first record matching (type, name) and, when `index` is not null,
    // its position in the table; 0 with index -1 when none matches.
    uint32_t FindId(int32_t type, const char* name, int* index = nullptr) const;

    // Writes the table to the game's trace output.
    void List() const;

    int GetCount() const { return mCount; }
    // The record at `index`, null outside 0 to count - 1.
    const PluginRecord* GetAt(int index) const;

    // The text of a plugin type ("entity", "data table", "effect", "charitem", else "unknown").
    static const char* TypeName(int32_t type);

private:
    const PluginRecord* FindByName(int32_t type, const char* name, int* index) const;
    const PluginRecord* FindById(int32_t type, uint32_t id) const;

    PluginRecord* mRecords[kMaxPlugins] = {};
    int mCount = 0;
};
