/*
 * Turns command words and numbered messages into character actions. HandleCommand tries the
 * command table first, then the state machine's events, then the base class. The handlers check
 * their word count, convert the arguments and call the character. They share mCmdNotify, which
 * holds the notice of the command in progress: whoever finishes the work answers it, and it is
 * cleared once answered or handed on, so that it is not answered twice. The remaining methods post
 * events, answer notices and carry out evacuating, hiding and setting a state by name.
 */
#include "characters/Char.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "characters/CharHandlerTable.h"
#include "entities/PathNode.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/CharacterDataTables.h"
#include "game/tables/DialogDataTable.h"
#include "objects/Server.h"

namespace {

// Client slots whose characters a speaking character looks for; the eighth is left out.
constexpr int kVisibleSlots = 7;

// Any type without a case of its own gets the civilian line, so the result is never null.
const char* EvacuationVerb(int charType)
{
    switch (charType) {
    case Char::kCharType_Officer: return "OFFIC_EVAC_DONE";
    case Char::kCharType_Suspect: return "SUS_EVAC_DONE";
    case Char::kCharType_Hostage: return "HOST_EVAC_DONE";
    default: return "CIVIL_EVAC_DONE";
    }
}

// Builds the same file name as the character's body does, so the names checked here come from the
// table the body plays from. Hide tests the result for null.
AnimDataTable* KindAnimTable(const char* kind)
{
    char dataFile[64];
    std::snprintf(dataFile, sizeof dataFile, "%s_data.dat", kind);
    return GetAnimTable(dataFile);
}

// Command arguments in degrees.
constexpr float kDegreesToRadians = 0.017453292f;

// The result of AsChar is dereferenced unchecked, which relies on the entity being a character;
// HandleCommand meets this by passing itself.
Char& Self(GameEntity* self) { return *AsChar(self); }

// False, with the usage text traced, when the word count is wrong; the notice stays unanswered.
bool Usage(bool ok, const char* text)
{
    if (!ok)
        DebugTrace("%s", text);
    return ok;
}

// The first live server entity of any class with the name; false, with an empty handle, when none.
bool FindTarget(const char* name, EntityHandleProperty& handle)
{
    GameEntity* entity = FindEntityOfClassId(0, name);
    handle.SetFromRecord(entity);
    return entity != nullptr;
}

// "90" becomes about 1.5708. A word that is not a number reads as 0.
float Degrees(const char* word) { return static_cast<float>(std::atof(word)) * kDegreesToRadians; }

float Real(const char* word) { return static_cast<float>(std::atof(word)); }

void CmdAim(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    if (Usage(argc == 2, "AIM cmd format: AIM <heading> <pitch>"))
        Self(self).SetAimAngles(Degrees(argv[0]), Degrees(argv[1]));
}

// The coordinates are used as given, without the degree conversion that "aim" applies.
void CmdAimAt(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    if (Usage(argc == 3, "AIMAT cmd format: AIMAT <x> <y> <z>"))
        Self(self).AimAtPoint(Vector3{Real(argv[0]), Real(argv[1]), Real(argv[2])});
}

void CmdUseGeneric(GameEntity* self, char** argv, int argc, NotifyProperty* notice)
{
    if (!Usage(argc <= 1, "USEGENERIC cmd format: USEGENERIC [target_entity]"))
        return;
    EntityHandleProperty target;
    if (argc == 1 && !FindTarget(argv[0], target))
        DebugTrace("USEGENERIC: Target %s not found", argv[0]);
    // A null target means that none was named. A name that was not found still posts the use, with
    // an empty handle instead of null.
    Self(self).PostGenericUse(0, argc == 1 ? &target : nullptr, notice);
}

void CmdUseItem(GameEntity* self, char** argv, int argc, NotifyProperty* notice)
{
    // The lower bound matters as well: the code below reads the first character of argv[0].
    if (!Usage(argc == 1 || argc == 2, "USEITEM cmd format: USEITEM [strength] [target_entity]"))
        return;
    // A first word that begins with a digit is the strength, and the target follows it.
    const bool strengthFirst = std::isdigit(static_cast<unsigned char>(argv[0][0])) != 0;
    // "useitem 3 door" gives strength 3 and target "door"; "useitem door" gives 0 and "door";
    // "useitem 3" gives 3 and no target. A target whose name begins with a digit therefore needs a
    // strength before it, and "-1" is taken for a name.
    const int strength = strengthFirst ? std::atoi(argv[0]) : 0;
    const char* targetName = strengthFirst ? (argc == 2 ? argv[1] : nullptr) : argv[0];
    EntityHandleProperty target;
    if (targetName)
        FindTarget(targetName, target);
    Self(self).PostItemUse(strength, targetName ? &target : nullptr, notice, nullptr, nullptr);
}

void CmdReload(GameEntity* self, char**, int, NotifyProperty* notice) { Self(self).PostItemReloadArg(notice); }

void CmdSetItem(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    if (!Usage(argc == 1, "SETITEM cmd format: SETITEM <item_name>"))
        return;
    // The item changes hands linked, as a pick-up does: a gun in hand unlinked is fatal.
    CharInv& inventory = Self(self).mInventory;
    inventory.SwitchToItem(inventory.FindItem(argv[0]));
}

void CmdTransItem(GameEntity* self, char** argv, int argc, NotifyProperty* notice)
{
    if (!Usage(argc == 1, "TRANSITEM cmd format: TRANSITEM <item_name>"))
        return;
    Char& c = Self(self);
    // The name is checked before anything is posted, so an item the character does not carry
    // starts no change.
    if (c.mInventory.FindItemIndex(argv[0]) < 0) {
        DebugTrace("Inventory item %s not found", argv[0]);
        return;
    }
    c.PostItemTrans(argv[0], notice);
}

void CmdSetActions(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    if (!Usage(argc == 1, "SETACTIONS cmd format: SETACTIONS <action_flags>"))
        return;
    Char& c = Self(self);
    // The number replaces the whole set of flags instead of adding to it, so "setactions 0" clears
    // them all. PostMove comes after, to work with the new flags.
    c.mActions = std::atoi(argv[0]);
    c.PostMove();
}

void CmdMoveTo(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    if (!Usage(argc == 1, "MOVETO cmd format: MOVETO <pathnode>"))
        return;
    // The cast relies on the search being limited to the "pathnode" class.
    auto* node = static_cast<pathnode*>(FindEntity("pathnode", argv[0]));
    if (!node) {
        DebugTrace("Cannot find pathnode '%s'", argv[0]);
        return;
    }
    Char& c = Self(self);
    if (node->mAimType.Get() != c.mAimType.Get()) {
        // The type is stored before the event is posted, so whatever the event starts reads the
        // new value. A node with the same aim type posts nothing and leaves the shooting time
        // alone.
        c.mAimType = node->mAimType.Get();
        c.PostEventNamed("aim");
        if (c.mAimType.Get() == 1)
            c.mCanShootTime = GameApp::mGameTime + (c.mCharType.Get() == Char::kCharType_Suspect ? Char::SuspectFireDelay : 0.0f);
    }
    // Passed by pointer below only when the node asks for its aim target; otherwise the goal gets
    // null and no facing.
    const Vector3 facing = node->mAimTarget.Get();
    c.mMoveGoal.Set(node->mPos.Get(), node->mSpeed.Get(), node->mStance.Get(), node->mUseAimTarget.Get() ? &facing : nullptr,
                    1, &c.mCmdNotify, node->mLeaning.Get(), 0);
    // The goal answers the notice now.
    c.mCmdNotify.Assign(nullptr);
}

void CmdPlay(GameEntity* self, char** argv, int argc, NotifyProperty* notice)
{
    if (!Usage(argc == 1, "PLAY cmd format: PLAY <anim>"))
        return;
    Char& c = Self(self);
    // A refusal is answered inside PlayAnim with -3, so clearing mCmdNotify afterwards is right
    // whether or not the animation started.
    c.mBody.PlayAnim(argv[0], notice, 0.0f);
    // The body answers the notice when the animation ends.
    c.mCmdNotify.Assign(nullptr);
}

void CmdDialog(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    if (!Usage(argc == 2, "DIALOG cmd format: DIALOG <dialog_index> <line_index>"))
        return;
    Char& c = Self(self);
    const int entry = std::atoi(argv[0]);
    const int line = std::atoi(argv[1]);
    // Scripts name existing lines; any other pair is refused without reading past the table.
    const DialogMessage* message = GetDialogEntry(entry);
    // The null test must come first, as the size is read through the message. With three lines, 0
    // to 2 pass and 3 is answered with -1.
    if (!message || line < 0 || line >= static_cast<int>(message->lines.size())) {
        c.AnswerNotice(&c.mCmdNotify, -1);
        return;
    }
    // Refreshed before the event, so that mPlayersVisible is current by the time the line starts.
    c.UpdatePlayersVisible();
    // On refusal PostNoticeEvent has already answered the notice with -1, so returning is enough.
    if (!c.PostNoticeEvent("dialog", &c.mCmdNotify))
        return;
    c.mBody.PlayDialog(line, entry, line, &c.mCmdNotify);
    // The face answers the notice when the line ends.
    c.mCmdNotify.Assign(nullptr);
}

void CmdComply(GameEntity* self, char**, int, NotifyProperty* notice) { Self(self).PostComply(notice); }

void CmdUncomply(GameEntity* self, char**, int, NotifyProperty* notice) { Self(self).PostUncomply(notice); }

void CmdSecure(GameEntity* self, char**, int, NotifyProperty* notice) { Self(self).PostSecure(notice); }

void CmdEvacuate(GameEntity* self, char**, int, NotifyProperty*)
{
    Char& c = Self(self);
    // Passes the member and not the notice argument, because AnswerNotice clears mCmdNotify only
    // when it is given that very object.
    c.Evacuate(&c.mCmdNotify);
}

void CmdFlashbanged(GameEntity* self, char**, int, NotifyProperty* notice) { Self(self).PostFlashbanged(notice); }

void CmdGassed(GameEntity* self, char**, int, NotifyProperty* notice) { Self(self).PostGassed(notice); }

void CmdDrop(GameEntity* self, char**, int, NotifyProperty*)
{
    Char& c = Self(self);
    c.PostItemDrop(&c.mCmdNotify);
}

void CmdHide(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    if (!Usage(argc == 1, "HIDE cmd format: HIDE <location>"))
        return;
    Char& c = Self(self);
    c.Hide(argv[0], &c.mCmdNotify);
}

void CmdUnhide(GameEntity* self, char**, int, NotifyProperty* notice) { Self(self).PostUnhide(notice); }

void CmdSetState(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    if (Usage(argc == 1, "SETSTATE cmd format: SETSTATE <state>"))
        Self(self).SetStateNamed(argv[0]);
}

// This table is searched before the state machine's events, so a word listed here wins over an
// event of the same name, as with "hide" and "dialog".
const EntityCommand kCommands[] = {
    {"aim", CmdAim},           {"aimat", CmdAimAt},         {"usegeneric", CmdUseGeneric}, {"useitem", CmdUseItem},
    {"reload", CmdReload},     {"setitem", CmdSetItem},     {"transitem", CmdTransItem},   {"setactions", CmdSetActions},
    {"moveto", CmdMoveTo},     {"play", CmdPlay},           {"dialog", CmdDialog},         {"comply", CmdComply},
    {"uncomply", CmdUncomply}, {"secure", CmdSecure},       {"evacuate", CmdEvacuate},     {"flashbanged", CmdFlashbanged},
    {"gassed", CmdGassed},     {"drop", CmdDrop},           {"hide", CmdHide},             {"unhide", CmdUnhide},
    {"setstate", CmdSetState},
};
// Five rows of four and one of one; adding or removing a command means changing this number too.
static_assert(std::size(kCommands) == 21);

} // namespace

int Char::HandleMessage(int msg, void* data, int size)
{
    // The base class has first call on a message; only what it leaves is tried as an event number.
    if (GameEntity::HandleMessage(msg, data, size))
        return 1;
    // Any other number names an event; messages carry any number, so one outside the table
    // finds no row.
    if (!mStateMachine || msg < 0 || msg >= mStateMachine->GetStateTable().EventCount())
        return 0;
    return mStateMachine->PostEvent(msg, nullptr);
}

int Char::HandleCommand(char** argv, int argc, NotifyProperty* notice)
{
    // A command without a notice starts with none, so nothing answers an earlier one again.
    mCmdNotify.Assign(notice);
    // mCmdNotify has to be set before this call, as several handlers use it in place of the notice
    // they are passed.
    if (RunCommandTable(kCommands, static_cast<int>(std::size(kCommands)), this, argv, argc, notice))
        return 1;
    // A word the state machine knows is an event: one-word commands such as "crouch" or "downed"
    // reach it so, and the notice waits in mCmdNotify for whatever the event starts.
    if (argc > 0 && mStateMachine) {
        const int event = mStateMachine->FindEvent(argv[0], 0);
        if (event >= 0)
            return mStateMachine->PostEvent(event, nullptr);
    }
    // The base class receives the notice directly, so the member lets go of it and only one side
    // can answer.
    mCmdNotify.Assign(nullptr);
    return actor::HandleCommand(argv, argc, notice);
}

int Char::PostEventNamed(const char* eventName)
{
    // Without a state machine the result is 0, which PostNoticeEvent treats as a refusal.
    return mStateMachine ? mStateMachine->PostEvent(mStateMachine->FindEvent(eventName, 1), nullptr) : 0;
}

void Char::AnswerNotice(NotifyProperty* notice, int result)
{
    if (!notice)
        return;
    // Must precede the clearing below: notice may be mCmdNotify itself, and clearing it first
    // would lose whom to answer.
    AddTimedEntityPair(notice, result, 0.0f);
    if (notice == &mCmdNotify)
        mCmdNotify.Assign(nullptr);
}

int Char::PostNoticeEvent(const char* eventName, NotifyProperty* notice)
{
    // The notice is stored before the event is posted, since the state it starts may answer it or
    // pass it on. The test avoids assigning the member to itself.
    if (notice != &mCmdNotify)
        mCmdNotify.Assign(notice);
    const int taken = PostEventNamed(eventName);
    if (!taken)
        AnswerNotice(&mCmdNotify, -1);
    return taken;
}

void Char::Evacuate(NotifyProperty* notice)
{
    // The answer, 0, goes out at once and does not wait for the radio line.
    AnswerNotice(notice, 0);
    // Clearing the flag inside this block keeps a second evacuation from repeating the radio line;
    // the move goal is cleared on every call.
    if (mVisible.Get()) {
        // The lieutenant's radio line about this character: its face goes with it, so nobody
        // speaks it in the world.
        PlayDialog("LT", EvacuationVerb(mCharType.Get()), "ALL", nullptr, this);
        mVisible = 0;
    }
    mMoveGoal.Clear();
}

void Char::UpdatePlayersVisible()
{
    // One bit for each slot: slots 0 and 2 give 1 + 4 = 5. Seven slots reach 127 at most, which
    // fits the 16-bit member. Without a server the result is 0.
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
    // Both start empty because the trace below prints them even when the first name did not fit
    // and the second was never built.
    char hideName[kMaxHideAnimName] = "";
    char unhideName[kMaxHideAnimName] = "";
    const bool fits = FormatHideAnim(hideName, "%s_hide_%s", location) && FormatHideAnim(unhideName, "%s_unhide_%s", location);
    const AnimDataTable* anims = KindAnimTable(GetClassName());
    // An index of 0 counts as not found. Both animations are required up front, so a character
    // does not hide where it has no animation for coming out.
    if (!fits || !anims || !anims->IndexOfName(hideName) || !anims->IndexOfName(unhideName)) {
        DebugTrace("Cannot hide in %s: %s or %s not found", location, hideName, unhideName);
        AnswerNotice(&mCmdNotify, -1);
        return;
    }
    // Set before the event, because PlayHideAnim builds its name from it; a refused event empties
    // it again.
    mHideLocation.Set(location);
    if (!PostNoticeEvent("hide", &mCmdNotify))
        mHideLocation.Set("");
}

bool Char::FormatHideAnim(char (&out)[kMaxHideAnimName], const char* format, const char* place)
{
    // snprintf returns the full length without the terminator, so a length equal to the buffer
    // size is already one too long. Kind "abc" and place "desk" with "%s_hide_%s" give
    // "abc_hide_desk", 13 characters that need 14 bytes.
    const int n = std::snprintf(out, sizeof out, format, GetClassName(), place);
    return n >= 0 && n < kMaxHideAnimName;
}

int Char::SetStateNamed(const char* stateName)
{
    // A missing state machine and an unknown name both end up negative, so the pointer is used
    // below only when it exists.
    const int state = mStateMachine ? mStateMachine->GetStateTable().FindState(stateName) : -1;
    if (state < 0) {
        DebugTrace("'%s' is not a valid state", stateName);
        return 0;
    }
    mStateMachine->SetState(state);
    return 1;
}

void Char::PlayHideAnim(const char* format)
{
    char name[kMaxHideAnimName];
    // The format must take two strings, the kind and then the location. A name that does not fit
    // plays nothing, as a cut-off name could match the wrong record.
    if (FormatHideAnim(name, format, mHideLocation.Get()))
        mBody.PlayAnim(name, nullptr, 0.0f);
}
