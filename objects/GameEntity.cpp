/*
 * Gives entities their default behaviour, a text command interface and access to their record.
 * Command text comes in through HandleMessage or ExecuteCommandString, is cut into words and goes
 * to the virtual HandleCommand, whose base version searches the built-in table. The set, get and
 * dump commands work on the ClassInfo chain that starts at the object's own class and report
 * through Log, which only feeds the installed hook. Name, magic and side live in the record, so
 * the constructor has to run while that record is under construction.
 */
#include "objects/GameEntity.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/FatalError.h"
#include "engine/TextUtils.h"
#include "objects/ClassInfo.h"
#include "objects/EntityRecord.h"
#include "objects/Server.h"

namespace {

EntityLogHook gLogHook = nullptr;

bool IsCommandDelimiter(char c)
{
    return c == ' ' || c == ',' || c == '\t';
}

// Cuts `text` in place into at most `max` words; the rest of the text is ignored.
int SplitWords(char* text, char** words, int max)
{
    int count = 0;
    char* p = text;
    while (count < max) {
        // A run of delimiters counts as one, so "get, speed" gives two words and no empty one.
        while (*p && IsCommandDelimiter(*p))
            ++p;
        if (!*p)
            break;
        words[count++] = p;
        while (*p && !IsCommandDelimiter(*p))
            ++p;
        // Steps over the delimiter only when there is one, so that `p` never passes the
        // terminator. The last word allowed by `max` is ended here too.
        if (*p)
            *p++ = '\0';
    }
    return count;
}

} // namespace

EntityLogHook SetEntityLogHook(EntityLogHook hook)
{
    EntityLogHook previous = gLogHook;
    gLogHook = hook;
    return previous;
}

const EntityCommand GameEntity::kBaseCommands[6] = {
    {"set", &GameEntity::CommandSet},         {"get", &GameEntity::CommandGet},
    {"dump", &GameEntity::CommandDump},       {"log", &GameEntity::CommandLog},
    {"trigger", &GameEntity::CommandTrigger}, {"delete", &GameEntity::CommandDelete},
};

GameEntity::GameEntity() : mRecord(EntityRecord::GetUnderConstruction()), mLogFlag(0)
{
    // Bound in the root constructor, so the constructors of derived classes already find the
    // record and its entity pointer set.
    if (mRecord)
        mRecord->mEntity = this;
}

GameEntity::~GameEntity() = default;

ClassInfo* GameEntity::GetClassInfo() { return nullptr; }
const char* GameEntity::GetClassName() { return "GameEntity"; }
uint32_t GameEntity::GetTypeId() { return 0; }
void GameEntity::Spawn(int, int, ParamList&) {}
void GameEntity::PostSpawn() {}
void GameEntity::Update(float) {}
void GameEntity::BeginFrame() {}
void GameEntity::EndFrame() {}
void GameEntity::Trigger() {}
void GameEntity::Notify(NotifyProperty*) {}
void GameEntity::CreateSceneObjects() {}
void GameEntity::UpdateSceneObjects(float) {}
int GameEntity::OnClientMessage(int, void*, int) { return 0; }
int GameEntity::GetRenderObjects(RenderObject**, int) { return 0; }

int GameEntity::HandleMessage(int msg, void* data, int size)
{
    if (msg == kEntityMsg_Command) {
        // The text may come from a peer: it ends at its first zero byte or after `size` bytes.
        char text[kMaxCommandChars + 1] = {};
        if (data && size > 0) {
            // A message of 700 bytes is cut to 599; the zeroed buffer holds 600, so the text stays
            // terminated.
            const int n = size < kMaxCommandChars ? size : kMaxCommandChars;
            std::memcpy(text, data, static_cast<size_t>(n));
        }
        return ExecuteCommandString(text, nullptr);
    }
    if (msg == kEntityMsg_Notify) {
        // `data` is used as an object and `size` is not looked at, which is why
        // EntityRecord::OnServerMessage does not let this id through.
        Notify(static_cast<NotifyProperty*>(data));
        return 1;
    }
    return 0;
}

int GameEntity::RunCommandTable(const EntityCommand* table, int count, GameEntity* self, char** argv,
                                int argc, NotifyProperty* notice)
{
    if (argc < 1)
        return 0;
    for (int i = 0; i < count; ++i) {
        if (StrEqualNoCase(table[i].mName, argv[0])) {
            // The command word is dropped, so a handler's argv[0] is the first argument. The
            // answer is 1 even when the handler then refuses its arguments.
            table[i].mHandler(self, argv + 1, argc - 1, notice);
            return 1;
        }
    }
    return 0;
}

int GameEntity::HandleCommand(char** argv, int argc, NotifyProperty* notice)
{
    return RunCommandTable(kBaseCommands, 6, this, argv, argc, notice);
}

int GameEntity::ExecuteCommandString(const char* text, NotifyProperty* notice)
{
    char work[kMaxCommandChars + 1];
    // SplitWords writes zeros into the text, so it works on a copy. The words point into that copy
    // and are valid only during this call.
    StrCopyN(work, text, sizeof work);
    char* words[kMaxCommandWords];
    const int count = SplitWords(work, words, kMaxCommandWords);
    if (count > 0 && HandleCommand(words, count, notice))
        return 1;
    if (notice) {
        if (Server* server = GetServer())
            server->ScheduleNotify(notice, -1, 0.0f);
    }
    return 0;
}

void GameEntity::Fatal(const char* format, ...)
{
    char text[kFatalTextSize];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The name is given only for server records; an entity without a record reports as client.
    if (mRecord && mRecord->mSide == 1)
        FatalErrorf("Server entity '%s': %s", mRecord->mName, text);
    FatalErrorf("Client: %s", text);
}

void GameEntity::Log(const char* format, ...)
{
    if (!gLogHook)
        return;
    char text[kFatalTextSize];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    gLogHook(this, text);
}

uint32_t GameEntity::GetMagic() const
{
    return mRecord ? mRecord->mMagic : 0;
}

const char* GameEntity::GetName() const
{
    return mRecord ? mRecord->mName : "";
}

void GameEntity::SetName(const char* text)
{
    if (mRecord)
        StrCopyN(mRecord->mName, text, EntityRecord::kNameSize);
}

int GameEntity::IsKindOf(const char* className)
{
    // GetClassInfo is virtual, so the walk starts at the object's own class and ends after the row
    // that has no parent.
    for (const ClassInfo* row = GetClassInfo(); row; row = row->mParent)
        if (StrEqualNoCase(row->mClassName, className))
            return 1;
    return 0;
}

int GameEntity::IsKindOfId(uint32_t classId)
{
    for (const ClassInfo* row = GetClassInfo(); row; row = row->mParent)
        if (row->mClassId == classId)
            return 1;
    return 0;
}

void GameEntity::Remove()
{
    if (Server* server = GetServer())
        server->RemoveEntity(mRecord);
}

void GameEntity::CommandSet(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    const ClassInfo* row = self->GetClassInfo();
    if (argc < 2 || !row)
        return;
    // Splitting took the delimiters away, so the words are joined again with single blanks: "set
    // pos 10, 20,30" arrives here as pos, 10, 20, 30 and gives the value "10 20 30".
    char value[kMaxCommandChars + 1] = {};
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            std::strncat(value, " ", sizeof value - std::strlen(value) - 1);
        std::strncat(value, argv[i], sizeof value - std::strlen(value) - 1);
    }
    int accepted = 0;
    // There are two answers: the return value tells whether the variable was found, `accepted`
    // whether it took the text.
    if (!ClassInfo::SetPropertyText(row, self, argv[0], value, &accepted))
        self->Log("variable '%s' not found", argv[0]);
    else if (accepted)
        self->Log("variable '%s' set to '%s'", argv[0], value);
    else
        self->Log("variable '%s' didn't recognize '%s'", argv[0], value);
}

void GameEntity::CommandGet(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    const ClassInfo* row = self->GetClassInfo();
    if (argc != 1 || !row)
        return;
    char text[kPropertyTextSize];
    if (ClassInfo::GetPropertyText(row, self, argv[0], text, sizeof text))
        self->Log("variable '%s' = '%s'", argv[0], text);
    else
        self->Log("variable '%s' not found", argv[0]);
}

void GameEntity::CommandDump(GameEntity* self, char**, int, NotifyProperty*)
{
    const ClassInfo* chain[kMaxDumpClasses];
    int depth = 0;
    // The chain runs from the object's own class upward, so it is stored first and then printed
    // backwards, root class first. With more than 100 classes, those nearest the root are left
    // out.
    for (const ClassInfo* row = self->GetClassInfo(); row && depth < kMaxDumpClasses; row = row->mParent)
        chain[depth++] = row;
    const int32_t savedFlag = self->mLogFlag;
    self->mLogFlag = 1;
    char text[kPropertyTextSize];
    for (int i = depth - 1; i >= 0; --i) {
        self->Log("--------------- %s variables ---------------", chain[i]->mClassName);
        for (int r = 0; r < chain[i]->mRecordCount; ++r) {
            chain[i]->mRecords[r].GetText(self, text, sizeof text);
            self->Log("%s = %s", chain[i]->mRecords[r].mName, text);
        }
    }
    self->mLogFlag = savedFlag;
}

void GameEntity::CommandLog(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    // Any word other than "on" clears the flag; "log" without a word or with several leaves it as
    // it was.
    if (argc == 1)
        self->mLogFlag = StrEqualNoCase(argv[0], "on") ? 1 : 0;
}

void GameEntity::CommandTrigger(GameEntity* self, char**, int, NotifyProperty*)
{
    self->Trigger();
}

void GameEntity::CommandDelete(GameEntity* self, char**, int, NotifyProperty*)
{
    self->Remove();
}
