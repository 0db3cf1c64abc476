#include <cstdio>

#include "characters/Char.h"
#include "characters/CharHandlerTable.h"
#include "game/DebugTrace.h"
#include "game/GameServices.h"
#include "game/tables/CharacterDataTables.h"
#include "objects/Server.h"

namespace {

// Client slots whose characters a speaking character looks for; the eighth is left out.
constexpr int kVisibleSlots = 7;

const char* EvacuationVerb(int charType)
{
    switch (charType) {
    case 1: return "OFFIC_EVAC_DONE";
    case 3: return "SUS_EVAC_DONE";
    case 4: return "HOST_EVAC_DONE";
    default: return "CIVIL_EVAC_DONE";
    }
}

// Animation names are "<kind>_<what>_<place>"; a longer one than this names no record.
constexpr int kMaxAnimName = 96;

// False when the name does not fit.
bool FormatHideName(char (&out)[kMaxAnimName], const char* format, const char* kind, const char* place)
{
    const int n = std::snprintf(out, sizeof out, format, kind, place);
    return n >= 0 && n < kMaxAnimName;
}

AnimDataTable* KindAnimTable(const char* kind)
{
    char dataFile[64];
    std::snprintf(dataFile, sizeof dataFile, "%s_data.dat", kind);
    return GetAnimTable(dataFile);
}

} // namespace

int Char::HandleMessage(int msg, void* data, int size) { return actor::HandleMessage(msg, data, size); }

int Char::HandleCommand(char** argv, int argc, NotifyProperty* notice)
{
    if (notice)
        mCmdNotify.Assign(notice);
    // A word the state machine knows is an event: one-word commands such as "crouch" or "downed"
    // reach it so, and the notice waits in mCmdNotify for whatever the event starts.
    if (argc > 0 && mStateMachine) {
        const int event = mStateMachine->FindEvent(argv[0], 0);
        if (event >= 0)
            return mStateMachine->PostEvent(event, nullptr);
    }
    if (notice)
        mCmdNotify.Assign(nullptr);
    return actor::HandleCommand(argv, argc, notice);
}

void Char::AnswerNotice(NotifyProperty* notice, int result)
{
    if (!notice)
        return;
    AddTimedEntityPair(notice, result, 0.0f);
    if (notice == &mCmdNotify)
        mCmdNotify.Assign(nullptr);
}

int Char::PostNoticeEvent(const char* eventName, NotifyProperty* notice)
{
    if (notice != &mCmdNotify)
        mCmdNotify.Assign(notice);
    const int taken = mStateMachine ? mStateMachine->PostEvent(mStateMachine->FindEvent(eventName, 1), nullptr) : 0;
    if (!taken)
        AnswerNotice(&mCmdNotify, -1);
    return taken;
}

void Char::Evacuate(NotifyProperty* notice)
{
    AnswerNotice(notice, 0);
    if (mVisible.Get()) {
        PlayDialog("LT", EvacuationVerb(mCharType.Get()), "ALL", this, nullptr);
        mVisible = 0;
    }
    mMoveGoal.Clear();
}

void Char::UpdatePlayersVisible()
{
    int visible = 0;
    if (Server* server = GetServer()) {
        for (int slot = 0; slot < kVisibleSlots; ++slot) {
            GameEntity* player = server->GetClientSlotWord(slot);
            if (player && AIEitherKnowsOther(player, this))
                visible |= 1 << slot;
        }
    }
    mPlayersVisible = static_cast<int16_t>(visible);
}

void Char::Hide(const char* location, NotifyProperty* notice)
{
    if (notice != &mCmdNotify)
        mCmdNotify.Assign(notice);
    char hideName[kMaxAnimName];
    char unhideName[kMaxAnimName];
    const bool fits = FormatHideName(hideName, "%s_hide_%s", GetClassName(), location) &&
                      FormatHideName(unhideName, "%s_unhide_%s", GetClassName(), location);
    const AnimDataTable* anims = KindAnimTable(GetClassName());
    if (!fits || !anims || !anims->IndexOfName(hideName) || !anims->IndexOfName(unhideName)) {
        DebugTrace("Cannot hide in %s: %s or %s not found", location, hideName, unhideName);
        AnswerNotice(&mCmdNotify, -1);
        return;
    }
    mHideLocation.Set(location);
    if (!PostNoticeEvent("hide", &mCmdNotify))
        mHideLocation.Set("");
}
