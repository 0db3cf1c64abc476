/*
 * Runs a text program as a small state machine: each Update runs one line, polls a wait or checks
 * a wake time, and the lines themselves move the state on. RunCmd takes a cmd line apart and sends
 * the command to a named entity; if the line asks for notice, AddPending keeps a record with a
 * count and a deadline. StartWait turns names into indexes of those records, WaitCheck holds the
 * program until they are finished or overdue, and Notify counts them down. Records outlast the
 * line that made them, so a later line can still wait for them.
 */
#include "entities/Script.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/TextUtils.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "objects/EntityRecord.h"
#include "game/tables/ScriptDataTable.h"
#include "game/tables/TableParsing.h"
#include "objects/NotifyProperty.h"

EntityClass script::kClass = EntityClass::WithoutMembers<script>("script", 4000);

const EntityCommand script::kCommands[4] = {
    {"start", &script::CommandStart},
    {"stop", &script::CommandStop},
    {"pause", &script::CommandPause},
    {"resume", &script::CommandResume},
};

namespace {

// Indexed by ScriptState, so the order must follow the enum's values; SetState checks the range
// before it reads a name.
constexpr const char* kStateNames[] = {"Stopped", "Waiting", "Running", "Paused", "Sleeping"};

bool IsTokenSeparator(char c)
{
    return c == ' ' || c == ',' || c == '\t';
}

// Cuts `text` in place into at most `max` tokens; answers how many there were in all (so a
// count above `max` tells that more followed).
int Tokens(char* text, char** out, int max)
{
    // Separators are overwritten with terminators, so the stored pointers live only as long as
    // `text`. With a `max` of 2, "door open now" stores door and open and returns 3.
    int count = 0;
    char* p = text;
    while (*p) {
        while (*p && IsTokenSeparator(*p))
            ++p;
        if (!*p)
            break;
        if (count < max)
            out[count] = p;
        ++count;
        while (*p && !IsTokenSeparator(*p))
            ++p;
        if (*p)
            *p++ = 0;
    }
    return count;
}

const char* AfterWord(const char* line, int length)
{
    return line + length;
}

float Now() { return GameApp::mGameTime; }

bool SameEntity(const EntityHandle& a, const EntityHandle& b)
{
    // Both parts must agree: a handle with the same index but another magic is a different entity.
    return a.mIndex == b.mIndex && a.mMagic == b.mMagic;
}

}  // namespace

script::script()
{
    // Zero is a valid index into mNotify, so an empty entry needs kNoRecord.
    for (int16_t& entry : mWaitList)
        entry = kNoRecord;
}

void script::Spawn(int, int, ParamList&)
{
    // The eight extra characters hold ".dat" and the terminator; an entity named intro loads
    // intro.dat.
    char file[EntityRecord::kNameSize + 8];
    std::snprintf(file, sizeof file, "%s.dat", GetName());
    mTable = GetScriptTable(file);
}

void script::SetState(int32_t state)
{
    // Also protects mPrevState: a second pause would otherwise store Paused there, and resume
    // could not leave it.
    if (state == mState)
        return;
    if (state == kScriptState_Paused)
        mPrevState = mState;
    mState = state;
    if (state >= 0 && state <= kScriptState_Sleeping)
        DebugTrace("%s", kStateNames[state]);
}

void script::Update(float)
{
    switch (mState) {
    case kScriptState_Waiting:
        WaitCheck();
        break;
    case kScriptState_Running:
        RunLine();
        break;
    case kScriptState_Sleeping:
        // Waking only changes the state; the next line runs on the following Update.
        if (mWakeTime <= Now())
            SetState(kScriptState_Running);
        break;
    default:
        break;
    }
}

// Keywords match as prefixes, whatever their case. A goto uses up a turn like any other line, so a
// looping program does not spin inside one call.
void script::RunLine()
{
    const char* line = mTable ? mTable->GetLine(mLine) : nullptr;
    if (!line) {
        SetState(kScriptState_Stopped);
        return;
    }
    // Advanced before the line acts, so that goto can overwrite it. mLine is a zero-based index,
    // while `number` is the one-based line shown in messages.
    const int number = ++mLine;
    if (StartsWithNoCase(line, "cmd")) {
        RunCmd(number, SkipSpaces(AfterWord(line, 3)));
    } else if (StartsWithNoCase(line, "goto")) {
        char* end = nullptr;
        const long target = std::strtol(AfterWord(line, 4), &end, 10);
        mLine = (end == AfterWord(line, 4) || target < 1) ? 0 : static_cast<int32_t>(target - 1);
    } else if (StartsWithNoCase(line, "wait")) {
        StartWait(AfterWord(line, 4));
    } else if (StartsWithNoCase(line, "stop")) {
        SetState(kScriptState_Stopped);
    } else if (StartsWithNoCase(line, "sleep")) {
        mWakeTime = Now() + static_cast<float>(std::atof(AfterWord(line, 5)));
        SetState(kScriptState_Sleeping);
    } else {
        DebugTrace("Line: %d: Ignoring invalid command '%s'", number, line);
    }
}

void script::CmdFormatError(int lineNumber, const char* text)
{
    DebugTrace("Line: %d: Invalid CMD format: '%s'", lineNumber, text);
    DebugTrace("%s", kCmdFormat);
}

// Splits the text at the brackets: "door open(5) wait 10" gives the head "door open", the
// parameters "5" and the tail " wait 10", and the entity door is sent "open 5".
void script::RunCmd(int lineNumber, const char* text)
{
    char line[kMaxCmdChars + 1];
    StrCopyN(line, text, sizeof line);
    char head[kMaxCmdChars + 1];
    char params[kMaxCmdChars + 1] = {};
    char tail[kMaxCmdChars + 1] = {};
    const char* open = std::strchr(line, '(');
    if (open) {
        const char* close = std::strchr(open, ')');
        if (!close) {
            CmdFormatError(lineNumber, line);
            return;
        }
        StrCopyN(head, line, static_cast<int>(open - line) + 1);
        // The size includes the terminator: close - open is one more than the characters between
        // the brackets.
        StrCopyN(params, open + 1, static_cast<int>(close - open));
        StrCopyN(tail, close + 1, sizeof tail);
    } else {
        StrCopyN(head, line, sizeof head);
    }

    char* words[2];
    if (Tokens(head, words, 2) != 2) {
        CmdFormatError(lineNumber, line);
        return;
    }
    char* modeWords[2];
    const int modeCount = Tokens(tail, modeWords, 2);
    const bool notified = modeCount > 0 && (StrEqualNoCase(modeWords[0], "wait") || StrEqualNoCase(modeWords[0], "nowait"));
    const bool waits = notified && StrEqualNoCase(modeWords[0], "wait");
    float timeout = 0.0f;
    if (notified) {
        timeout = modeCount > 1 ? static_cast<float>(std::atof(modeWords[1])) : 0.0f;
        // Written as a negation so that a value that is not a number is refused along with zero
        // and negatives.
        if (!(timeout > 0.0f)) {
            CmdFormatError(lineNumber, line);
            return;
        }
    }
    char command[kMaxCommandText + 2];
    const int length = *params ? std::snprintf(command, sizeof command, "%s %s", words[1], params)
                               : std::snprintf(command, sizeof command, "%s", words[1]);
    // snprintf returns the length the full text needs, so a command that was cut short is caught
    // here and not sent.
    if (length > kMaxCommandText) {
        CmdFormatError(lineNumber, line);
        return;
    }

    GameEntity* entity = FindEntityOfClassId(0, words[0]);
    if (!entity) {
        DebugTrace("Line: %d: CMD: Entity '%s' not found", lineNumber, words[0]);
        return;
    }
    if (!notified) {
        entity->ExecuteCommandString(command, nullptr);
        return;
    }
    NotifyProperty notice(this, entity);
    entity->ExecuteCommandString(command, &notice);
    AddPending(entity, timeout);
    // Must follow AddPending, because StartWait finds only entities that have a live record.
    if (waits)
        StartWait(entity->GetName());
}

// Keeps one record per entity. At time 10, a time-out of 5 sets the deadline to 15; a second
// command with 3 would end at 13, so 15 stays and the count becomes 2, which takes two completions
// to clear.
void script::AddPending(GameEntity* entity, float timeout)
{
    const float deadline = Now() + timeout;
    EntityHandle handle;
    handle.SetFromRecord(entity);
    for (PendingNotify& record : mNotify) {
        if (record.mCount > 0 && SameEntity(record.mEntity, handle)) {
            if (deadline > record.mDeadline)
                record.mDeadline = deadline;
            ++record.mCount;
            return;
        }
    }
    for (PendingNotify& record : mNotify) {
        if (record.mCount == 0) {
            record.mEntity = handle;
            record.mDeadline = deadline;
            record.mCount = 1;
            return;
        }
    }
    DebugTrace("Max pending notifies exceeded, unable to notify when '%s' finishes", entity->GetName());
}

void script::StartWait(const char* names)
{
    char text[kMaxCmdChars + 1];
    StrCopyN(text, names ? names : "", sizeof text);
    char* words[kMaxWaitNames];
    int count = Tokens(text, words, kMaxWaitNames);
    if (count > kMaxWaitNames)
        count = kMaxWaitNames;
    for (int16_t& entry : mWaitList)
        entry = kNoRecord;
    // Record j goes into slot j, which fits because the list has kMaxPending entries.
    if (count == 0) {
        for (int j = 0; j < kMaxPending; ++j)
            if (mNotify[j].mCount > 0)
                mWaitList[j] = static_cast<int16_t>(j);
    }
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < kMaxPending; ++j) {
            GameEntity* entity = mNotify[j].mCount > 0 ? mNotify[j].mEntity.ResolveServer() : nullptr;
            // A name without a live record leaves its entry empty and holds nothing up; if none
            // match, the next WaitCheck goes straight on.
            if (entity && StrEqualNoCase(entity->GetName(), words[i])) {
                mWaitList[i] = static_cast<int16_t>(j);
                break;
            }
        }
    }
    SetState(kScriptState_Waiting);
}

void script::WaitCheck()
{
    for (int16_t& entry : mWaitList) {
        if (entry == kNoRecord)
            continue;
        PendingNotify& record = mNotify[entry];
        // An overdue record is freed whatever its count, so a late completion no longer matches
        // it. Entries already passed are emptied and not looked at again.
        if (record.mCount > 0 && !(record.mDeadline < Now()))
            return;
        record.mCount = 0;
        record.mDeadline = 0.0f;
        entry = kNoRecord;
    }
    // Set before the line runs, since that line may itself wait, sleep or stop, and its state must
    // stand.
    SetState(kScriptState_Running);
    RunLine();
}

void script::Notify(NotifyProperty* notice)
{
    GameEntity* subject = notice ? notice->mSubject.ResolveServer() : nullptr;
    if (!subject)
        return;
    EntityHandle handle;
    handle.SetFromRecord(subject);
    for (PendingNotify& record : mNotify) {
        if (record.mCount > 0 && SameEntity(record.mEntity, handle)) {
            --record.mCount;
            // Lets a finished wait go on without the next server update. A running script gets an
            // extra line this way; a paused one only has its count lowered.
            Update(0.0f);
            return;
        }
    }
}

int script::HandleCommand(char** argv, int argc, NotifyProperty* notice)
{
    if (RunCommandTable(kCommands, 4, this, argv, argc, notice))
        return 1;
    return GameEntity::HandleCommand(argv, argc, notice);
}

void script::CommandStart(GameEntity* self, char**, int, NotifyProperty*)
{
    auto* s = static_cast<script*>(self);
    // Rewinds even when the script is already running, where SetState does nothing. Records from
    // the earlier run stay pending.
    s->mLine = 0;
    s->SetState(kScriptState_Running);
}

void script::CommandStop(GameEntity* self, char**, int, NotifyProperty*)
{
    static_cast<script*>(self)->SetState(kScriptState_Stopped);
}

void script::CommandPause(GameEntity* self, char**, int, NotifyProperty*)
{
    static_cast<script*>(self)->SetState(kScriptState_Paused);
}

void script::CommandResume(GameEntity* self, char**, int, NotifyProperty*)
{
    auto* s = static_cast<script*>(self);
    // mPrevState is meaningful only while paused. Deadlines and the wake time are absolute, so
    // they go on expiring during a pause.
    if (s->mState == kScriptState_Paused)
        s->SetState(s->mPrevState);
}
