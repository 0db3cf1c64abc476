/*
 * Relays a command to the entities named in a target list and reports it taken when at least one
 * of them took it. Spawn stores the list, and HandleCommand splits a copy of it on each call.
 */
#include "entities/CommandGroup.h"

#include <cstring>

#include "engine/TextUtils.h"
#include "game/EntityServices.h"
#include "game/tables/ParamList.h"

EntityClass info_commandgroup::kClass = EntityClass::Of<info_commandgroup>("info_commandgroup", 1019, {
    ENTITY_MEMBER(mTarget, kPropertyMode_Local),
});

namespace {

bool IsListSeparator(char c)
{
    return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r' || c == '(' || c == ')';
}

// The list cut to what the working copy holds; a name the cut would split is dropped whole.
void CopyList(char* out, const char* list)
{
    StrCopyN(out, list, info_commandgroup::kMaxListChars + 1);
    const size_t kept = std::strlen(out);
    if (std::strlen(list) <= kept || IsListSeparator(list[kept]))
        return;
    // Backs up to the last separator: with room for 7 characters, "door1 door2" is first cut to
    // "door1 d" and then to "door1 ".
    size_t end = kept;
    while (end > 0 && !IsListSeparator(out[end - 1]))
        --end;
    out[end] = 0;
}

}  // namespace

info_commandgroup::info_commandgroup() = default;

void info_commandgroup::Spawn(int, int, ParamList& params)
{
    mTarget.Set(params.GetString("Target"));
}

int info_commandgroup::HandleCommand(char** argv, int argc, NotifyProperty* notice)
{
    // A group that lists itself, directly or through another group, would otherwise recurse
    // without end; the inner call answers 0.
    if (mForwarding)
        return 0;
    mForwarding = true;
    char list[kMaxListChars + 1];
    CopyList(list, mTarget.Get());
    int taken = 0;
    for (char* p = list; *p;) {
        while (*p && IsListSeparator(*p))
            ++p;
        if (!*p)
            break;
        char* name = p;
        while (*p && !IsListSeparator(*p))
            ++p;
        // Ends the name in place, but never steps past the list's own terminator, which stops the
        // outer loop.
        if (*p)
            *p++ = 0;
        EntityIterator it;
        while (GameEntity* entity = it.NextNamed(name))
            if (entity->HandleCommand(argv, argc, notice))
                taken = 1;
    }
    mForwarding = false;
    return taken;
}
