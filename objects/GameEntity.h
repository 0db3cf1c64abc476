#pragma once

#include <cstdint>

class ClassInfo;
class EntityRecord;
class NotifyProperty;
class ParamList;
class RenderObject;

// Entity message ids shared with the protocol; ids below 65000 belong to each entity class.
constexpr int kEntityMsg_PropertyUpdate = 65000;
constexpr int kEntityMsg_Command = 65001;
constexpr int kEntityMsg_Notify = 65002;
constexpr int kEntityMsg_Remove = 65003;

class GameEntity;

// Sees every formatted GameEntity::Log text (tests); the report itself prints nothing.
using EntityLogHook = void (*)(const GameEntity* entity, const char* text);
// Installs the hook; null removes it. Returns the previous hook.
EntityLogHook SetEntityLogHook(EntityLogHook hook);

// One row of an entity class's command table. The handler gets the words after the command
// word; the class that owns the table casts `self` to itself.
struct EntityCommand {
    const char* mName;
    void (*mHandler)(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
};

// The root class of every entity of a world. An entity exists only inside the EntityRecord of
// one world: it must be created while that record is the record under construction
// (EntityRecord.h), and the record owns it.
class GameEntity {
public:
    // Longest command text taken by ExecuteCommandString, and most words passed on.
    static constexpr int kMaxCommandChars = 599;
    static constexpr int kMaxCommandWords = 100;
    // Text buffer of "get" and longest class chain that "dump" follows.
    static constexpr int kPropertyTextSize = 600;
    static constexpr int kMaxDumpClasses = 100;
    // Longest entity name, without its terminator.
    static constexpr int kMaxNameChars = 31;

    // Binds the entity to the record under construction (which must be set).
    GameEntity();
    virtual ~GameEntity();

    // The class's row of published members; null for the base.
    virtual ClassInfo* GetClassInfo();
    virtual const char* GetClassName();
    // The registered class id; 0 for the base.
    virtual uint32_t GetTypeId();
    // Server, once after creation: reads the map keys from `params`; `a` and `b` come unchanged
    // from the caller of the server's entity creation.
    virtual void Spawn(int a, int b, ParamList& params);
    // Server start, once, after all map entities exist.
    virtual void PostSpawn();
    // Server tick, `dt` in seconds.
    virtual void Update(float dt);
    // Server tick, after all updates and the collision pass.
    virtual void BeginFrame();
    // Server tick, after the clients' batches were written.
    virtual void EndFrame();
    // Server-side numeric message: 65001 runs the command text in `data` (it ends at its first
    // zero byte or after `size` bytes, so `size` counts the text's bytes) and answers its result;
    // 65002 calls Notify with the notice in `data` and answers 1; other ids answer 0.
    virtual int HandleMessage(int msg, void* data, int size);
    // Runs the command argv[0] with its words; answers 1 when a table of the class knows the
    // command word (whatever the command then did), 0 when none does. Derived classes search
    // their own table first and then call the base.
    virtual int HandleCommand(char** argv, int argc, NotifyProperty* notice);
    // Splits the text (at most kMaxCommandChars characters, the rest cut) at blanks, commas and
    // tabs into at most kMaxCommandWords words (the rest ignored) and runs HandleCommand.
    // Answers 1 when the command was recognised; otherwise 0, and a given notice is scheduled
    // with code -1 and no delay. A text without words answers 0 the same way.
    virtual int ExecuteCommandString(const char* text, NotifyProperty* notice);
    virtual void Trigger();
    virtual void Notify(NotifyProperty* notice);
    // Client, once, when the record receives its first property update.
    virtual void CreateSceneObjects();
    // Client frame, after the record's frame-updated members.
    virtual void UpdateSceneObjects(float dt);
    // Client-side numeric message; the base answers 0.
    virtual int OnClientMessage(int msg, void* data, int size);
    // Appends at most `capacity` render objects to `out`; answers how many. The base adds none.
    virtual int GetRenderObjects(RenderObject** out, int capacity);

    // Ends the program through FatalErrorf with "Server entity '<name>': <text>" on the server,
    // "Client: <text>" on the client.
    [[noreturn]] void Fatal(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The entity's printf-style report; prints nothing in this build.
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    EntityRecord* GetRecord() const { return mRecord; }
    uint32_t GetMagic() const;
    // The record's name (the map key "TargetName").
    const char* GetName() const;
    // Copies at most kMaxNameChars characters into the record's name.
    void SetName(const char* text);
    // 1 when the class or a class above it (by the ClassInfo chain) has the name, compared
    // without regard to case; the base itself has no row, so "GameEntity" answers 0.
    int IsKindOf(const char* className);
    // The same walk comparing class ids.
    int IsKindOfId(uint32_t classId);
    // Asks the server to remove this entity at the end of its tick.
    void Remove();

    // Runs argv[0] from `table` when it holds the word (compared without regard to case) and
    // answers 1; else 0. For the HandleCommand of every class.
    static int RunCommandTable(const EntityCommand* table, int count, GameEntity* self, char** argv,
                               int argc, NotifyProperty* notice);

    EntityRecord* mRecord;
    int32_t mLogFlag;

private:
    static void CommandSet(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandGet(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandDump(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandLog(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandTrigger(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandDelete(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static const EntityCommand kBaseCommands[6];
};
