/*
 * Carries out the actions that menu pages send as messages. HandleMessage keeps the message in
 * mMessage, and DispatchAction picks a method by the context word, which then compares the action
 * word and changes the career, the preferences or gMenuVariables. Answers go back as new messages
 * through Reply, GoTo and Music, which need mMessage and so work only during HandleMessage.
 * gMenuVariables.mCurrentOfficer is shared by the pages: one action selects the officer and later
 * ones act on that choice.
 */
#include "menus/MenuActionHandler.h"

#include <cstring>
#include <initializer_list>

#include "engine/EngineGlobals.h"
#include "engine/ObjectRegistry.h"
#include "engine/TextUtils.h"
#include "engine/UIEvent.h"
#include "game/GameApp.h"
#include "menus/Career.h"
#include "menus/MenuController.h"
#include "menus/MenuMessage.h"
#include "menus/MenuNameTables.h"
#include "menus/MenuVariables.h"
#include "ui/CreditsScreen.h"
#include "ui/PromptScreen.h"
#include "ui/SaveCareerPrompt.h"

// A row holds the action, the option number and the direction, where 1 lowers the option and
// another value raises it: "DecMusic" lowers option 4. OnOptions stops at "End", so a new row has
// to stand before it and kOptionActionCount has to grow with it.
const MenuActionHandler::OptionAction MenuActionHandler::kOptionActions[kOptionActionCount] = {
    {"IncResolution", 0, 0}, {"DecResolution", 0, 1}, {"IncAdapter", 1, 0}, {"DecAdapter", 1, 1},
    {"IncDetail", 2, 0},     {"DecDetail", 2, 1},     {"IncSound", 3, 0},   {"DecSound", 3, 1},
    {"IncDialog", 5, 0},     {"DecDialog", 5, 1},     {"IncMusic", 4, 0},   {"DecMusic", 4, 1},
    {"IncDifficulty", 6, 0}, {"DecDifficulty", 6, 1}, {"IncInvert", 9, 0},  {"DecInvert", 9, 1},
    {"IncBlood", 7, 0},      {"DecBlood", 7, 1},      {"End", 0, 1},
};

namespace {

constexpr int kQuerySuccess = 21;
constexpr int kFirstSergeant = 1;
constexpr int kLastSergeant = 6;

bool IsAny(const String& word, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (word.EqualsNoCase(name))
            return true;
    return false;
}

// "AdvantageMenu" and "AdvantageMenu2" both start with "AdvantageMenu"; the shorter "Advantage" is
// turned down by its length.
bool StartsWithNoCase(const String& word, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    return std::strlen(word.Text()) >= n && StrEqualNoCaseN(word.Text(), prefix, static_cast<int>(n));
}

Career* TheCareer() { return gGameApp ? gGameApp->mCareer : nullptr; }

// The pair of a loadout action: the item kind it steps for each primary weapon page.
struct LoadKinds {
    const char* mWeapon;
    int32_t mPrimary;
    int32_t mSecondary;
};
// The weapon must equal the context of its page in full, which keeps "MP5" and "MP5S" apart.
constexpr LoadKinds kLoadKinds[] = {{"M4", 9, 10}, {"MP5", 13, 14}, {"Benelli", 11, 12}, {"MP5S", 17, 18}};
constexpr int kKind_1911Primary = 15;
constexpr int kKind_1911Secondary = 16;

} // namespace

// Reads mMessage without a test, so it may be called only between the points where HandleMessage
// sets and clears it.
bool MenuActionHandler::ActionIs(const char* name) const { return mMessage->mAction.EqualsNoCase(name); }
bool MenuActionHandler::ContextIs(const char* name) const { return mMessage->mContext.EqualsNoCase(name); }

int MenuActionHandler::HandleMessage(int code, void* data, int)
{
    auto* message = static_cast<MenuMessage*>(data);
    // A code without a message is an answer to a prompt. There is no sender to reply to, so these
    // branches use ToMenuRoot, which does not touch mMessage. Codes other than these two do
    // nothing.
    if (!message) {
        if (code == kCode_DiscardRecord) {
            if (Career* career = TheCareer())
                career->DiscardMissionRecord();
            ToMenuRoot("Debrief", "CareerMission");
        } else if (code == kCode_QuitCareerYes) {
            ToMenuRoot("Debrief", "MainMenu");
        }
        return 0;
    }
    // Both members must be set before the first ActionIs. OnKeyName later reads the code from
    // mCode.
    mMessage = message;
    mCode = code;
    // Handled ahead of the dispatch, so it works in whatever context it is sent and gets no
    // refresh.
    if (ActionIs("GoMain"))
        OpenQuitCareer();
    else
        DispatchAction();
    // Cleared before the delete, so that the member does not keep the address of a deleted
    // message.
    mMessage = nullptr;
    if (message->mDeleteAfter == 1)
        delete message;
    return 0;
}

// The first match wins, so the order counts. "ResetCurrent" and "SaveGame" apply whatever the
// context is. The test for the prefix "Career" must stay below the exact names such as
// "CareerDebrief" and "CareerWeaponMain", or those pages would end up in OnOptions. In the
// LastName, FirstName and NickName contexts the action word is the name itself.
void MenuActionHandler::DispatchAction()
{
    const String& context = mMessage->mContext;
    if (ActionIs("ResetCurrent"))
        GoTo(mRemembered.Text());
    else if (ActionIs("SaveGame"))
        OpenSavePrompt();
    else if (ContextIs("MainMenu"))
        OnMainMenu();
    else if (ContextIs("Mission_Main"))
        OnMissionSelect();
    else if (ContextIs("ElementMain"))
        OnElementSelect();
    else if (IsAny(context, {"WeaponMain", "CareerWeaponMain"}))
        OnWeaponAssign();
    else if (IsAny(context, {"M4", "Benelli", "MP5", "MP5S", "1911"}))
        OnPrimaryWeapon();
    else if (IsAny(context, {"Toolkit", "Handcuffs", "CS", "C2", "Flashbang", "Chemlight", "Optiwand"}))
        OnTacticalItems();
    else if (IsAny(context, {"Shoes", "Helmet", "Holster", "Vest", "Belacalava"}))
        OnGear();
    else if (IsAny(context, {"Debrief", "DebriefMain"}))
        OnDebrief();
    else if (IsAny(context, {"CareerDebrief", "CareerDebriefMain", "CareerLoseDebrief", "CareerLoseDebriefMain"}))
        OnCareerDebrief();
    else if (ContextIs("PIMain"))
        OnPersonalInfo();
    else if (ContextIs("SquadMain"))
        OnSquad();
    else if (ContextIs("ConfirmMain"))
        OnConfirm();
    else if (IsAny(context, {"CareerMission_Main", "CareerElementMain", "VanMain", "PreBriefMain"}))
        ; // shown for their variables only
    else if (StartsWithNoCase(context, "AdvantageMenu"))
        OnAdvantage();
    else if (ContextIs("KeyMappingMain")) {
        if (ActionIs("ResetKeyMap") && gGameApp)
            gGameApp->mPreferences.LoadDefaultControls();
    } else if (ContextIs("OptionsMain") || StartsWithNoCase(context, "Career"))
        OnOptions();
    else if (ContextIs("EducationMain"))
        OnEducation();
    else if (ContextIs("LastName") && TheCareer())
        TheCareer()->SetLastName(kPlayerOfficer, mMessage->mAction.Text());
    else if (ContextIs("FirstName") && TheCareer())
        TheCareer()->SetFirstName(kPlayerOfficer, mMessage->mAction.Text());
    else if (ContextIs("NickName") && TheCareer())
        TheCareer()->SetNickName(kPlayerOfficer, mMessage->mAction.Text());
    else if (ContextIs("KeyName"))
        OnKeyName();
    // Posted whichever branch ran, and also when no context matched. It comes after the answers
    // the branch itself has posted.
    Reply(MenuMessage::kType_Refresh, "None", context.Text());
}

void MenuActionHandler::Reply(int type, const char* context, const char* action, int code, int state)
{
    auto* message = new MenuMessage(context, action, type, 0, 1);
    message->mState = state;
    // The sender put the address of the object that wants the answer into mArgument, hence the
    // cast back to a pointer.
    PostMenuMessage(reinterpret_cast<UIObject*>(mMessage->mArgument), code, message);
}

void MenuActionHandler::GoTo(const char* name) { Reply(MenuMessage::kType_GoTo, mMessage->mContext.Text(), name); }

void MenuActionHandler::Music(const char* name) { Reply(MenuMessage::kType_Music, mMessage->mContext.Text(), name); }

// Addresses the menu controller rather than the sender of a message, so it also serves the prompt
// answers, which come without one.
void MenuActionHandler::ToMenuRoot(const char* context, const char* action)
{
    UIObject* root = gGameApp ? gGameApp->mMenuController : nullptr;
    PostMenuMessage(root, 0, new MenuMessage(context, action, MenuMessage::kType_GoTo, 0, 1));
}

void MenuActionHandler::StartMission()
{
    Career* career = TheCareer();
    ObjectRegistry* registry = EngineGlobals::mObjectRegistry;
    if (!career || !gGameApp || !registry)
        return;
    const char* name = career->GetMissionName();
    // The size counts the terminator as well: "MissionW" has 8 characters and gives 9.
    const int size = static_cast<int>(std::strlen(name)) + 1;
    registry->PostMessage(
        new UIEvent(*gGameApp, GameApp::kAppEvent_StartMap, UIEvent::CopyData(name, size), size, 1));
}

void MenuActionHandler::OpenQuitCareer()
{
    if (!gGameApp)
        return;
    const String text = gMenuVariables.GetMenuString("QuitCareer");
    // The prompt gets this handler and the two codes. HandleMessage acts on kCode_QuitCareerYes
    // when it comes without a message; kCode_QuitCareerNo changes nothing there.
    gGameApp->OpenScreen(new YesNoPrompt(this, text.Text(), 0, kCode_QuitCareerYes, kCode_QuitCareerNo));
}

void MenuActionHandler::OpenSavePrompt()
{
    if (gGameApp)
        gGameApp->OpenScreen(new SaveCareerPrompt(this, kCode_SaveDone, kCode_SaveCancelled));
}

void MenuActionHandler::OnMainMenu()
{
    if (ActionIs("OverAndOut")) {
        if (gGameApp)
            gGameApp->Quit();
    } else if (ActionIs("SetCurrent")) {
        // mRemembered names the page that "ResetCurrent" and "SaveKeyMap" go back to. The mission,
        // element and weapon pages store their own names the same way.
        mRemembered = "MainMenu";
    } else if (ActionIs("InitMission")) {
        if (Career* career = TheCareer())
            career->InitMission();
        // Done with or without a career, so the pages that follow start with the leader selected.
        gMenuVariables.mCurrentOfficer = kRole_Leader;
    } else if (ActionIs("Show")) {
        Music("Heat_Cue");
    }
}

void MenuActionHandler::OnMissionSelect()
{
    Career* career = TheCareer();
    if (ActionIs("StartGame")) {
        StartMission();
    } else if (ActionIs("SetCurrent")) {
        mRemembered = "Mission";
    } else if (ActionIs("Show")) {
        if (career) {
            // "MissionW" has a slot base of its own; other missions count from kMissionSlotBase,
            // so index 2 gives kMissionSlotBase + 2. The slot travels as the message code.
            const bool w = StrEqualNoCase(career->GetMissionName(), "MissionW");
            const int slot = career->mMissionIndex + (w ? kMissionWSlotBase : kMissionSlotBase);
            Reply(MenuMessage::kType_ToSlot, "None", mMessage->mContext.Text(), slot, MenuMessage::kState_Activate);
        }
        Music("Heat_Cue");
    } else if (career) {
        // An action that is none of the fixed words is taken as the name of the mission to select,
        // so a new fixed action needs its own test above this one.
        career->SetMission(mMessage->mAction.Text());
    }
}

void MenuActionHandler::OnElementSelect()
{
    static constexpr const char* kRoles[] = {"Leader", "Red1", "Red2", "Blue1", "Blue2"};
    static constexpr const char* kPositions[] = {"Position1", "Position2", "Position3", "Position4",
                                                 "Position5", "Position6", "Position7", "Position8"};
    Career* career = TheCareer();
    // A reference, so choosing a role below changes the selection that the weapon and gear pages
    // use.
    int& current = gMenuVariables.mCurrentOfficer;
    if (ActionIs("StartGame"))
        StartMission();
    else if (ActionIs("SetCurrent"))
        mRemembered = "Element";
    else if (ActionIs("IncLeader") && career)
        career->IncLeader();
    else if (ActionIs("DecLeader") && career)
        career->DecLeader();
    else if (ActionIs("Show")) {
        GoTo("BioText");
        Music("Heat_Cue");
    }
    // The place in kRoles is added to kRole_Leader: "Red2" stands at 2 and gives kRole_Leader + 2.
    // The role constants must therefore be consecutive and in the order of the names.
    for (int i = 0; i < kRoleCount; ++i)
        if (ActionIs(kRoles[i]))
            current = kRole_Leader + i;
    // "Position3" gives kPosition_First + 2. The position goes to the role picked by an earlier
    // action; while the leader is selected nothing is assigned.
    for (int i = 0; i <= kPosition_Last - kPosition_First; ++i)
        if (ActionIs(kPositions[i]) && current != kRole_Leader && career)
            career->AssignRole(current, kPosition_First + i);
}

void MenuActionHandler::OnWeaponAssign()
{
    static constexpr const char* kRoles[] = {"Leader", "Red1", "Red2", "Blue1", "Blue2"};
    if (ActionIs("StartGame")) {
        StartMission();
    } else if (ActionIs("SetCurrent")) {
        mRemembered = "Weapon";
    } else if (ActionIs("Primary") || ActionIs("Show")) {
        // mPrimaryPage remembers that a primary weapon page is open. The role actions below read
        // it to decide whether they have to change the page.
        mPrimaryPage = 1;
        GoTo(gMenuVariables.GetCurrentWeaponName());
    } else if (ActionIs("Secondary")) {
        mPrimaryPage = 0;
        GoTo("1911");
    } else if (ActionIs("Tactical")) {
        mPrimaryPage = 0;
        GoTo(gMenuVariables.GetSelectedTactical().mName);
    } else if (ActionIs("Gear")) {
        mPrimaryPage = 0;
        GoTo(gMenuVariables.GetSelectedGear());
    } else if (ActionIs("AssignAll")) {
        if (Career* career = TheCareer())
            career->AssignAll(gMenuVariables.mCurrentOfficer);
    }
    for (int i = 0; i < kRoleCount; ++i) {
        if (!ActionIs(kRoles[i]))
            continue;
        // The officer is stored before the weapon name is asked for, so that the page opened fits
        // the new officer. On the 1911, tactical and gear pages only the selection changes and the
        // page stays.
        gMenuVariables.mCurrentOfficer = kRole_Leader + i;
        if (mPrimaryPage)
            GoTo(gMenuVariables.GetCurrentWeaponName());
    }
}

void MenuActionHandler::OnPrimaryWeapon()
{
    Career* career = TheCareer();
    if (!career)
        return;
    const int officer = gMenuVariables.mCurrentOfficer;
    if (ActionIs("IncPrimary") || ActionIs("DecPrimary")) {
        if (ActionIs("IncPrimary"))
            career->IncPrimary(officer);
        else
            career->DecPrimary(officer);
        // Asked for after the step, so the page of the newly chosen weapon opens.
        GoTo(gMenuVariables.GetCurrentWeaponName());
        return;
    }
    int kind = -1;
    bool increase = false;
    for (const LoadKinds& load : kLoadKinds) {
        if (!ContextIs(load.mWeapon))
            continue;
        if ((increase = ActionIs("IncPrimaryLoad")) || ActionIs("DecPrimaryLoad"))
            kind = load.mPrimary;
        else if ((increase = ActionIs("IncSecondaryLoad")) || ActionIs("DecSecondaryLoad"))
            kind = load.mSecondary;
    }
    if ((increase = ActionIs("Inc1911PrimaryLoad")) || ActionIs("Dec1911PrimaryLoad"))
        kind = kKind_1911Primary;
    else if ((increase = ActionIs("Inc1911SecondaryLoad")) || ActionIs("Dec1911SecondaryLoad"))
        kind = kKind_1911Secondary;
    // No load action was recognised, so the loadout is left alone.
    if (kind < 0)
        return;
    if (increase)
        career->IncLoadoutItem(officer, kind);
    else
        career->DecLoadoutItem(officer, kind);
}

// Two kinds of action arrive here: stepping to another tactical item, which also opens that item's
// page, and changing the number of gas, C2 or flashbang items the current officer carries. The
// second kind needs a career, the first does not.
void MenuActionHandler::OnTacticalItems()
{
    if (ActionIs("IncTactical") || ActionIs("DecTactical")) {
        if (ActionIs("IncTactical"))
            gMenuVariables.IncTactical();
        else
            gMenuVariables.DecTactical();
        // The selection has already moved, so this is the page of the new item.
        GoTo(gMenuVariables.GetSelectedTactical().mName);
        return;
    }
    struct Step {
        const char* mInc;
        const char* mDec;
        int32_t mKind;
    };
    static constexpr Step kSteps[] = {{"IncCS", "DecCS", kLoadoutKind_CSGas},
                                      {"IncC2", "DecC2", kLoadoutKind_C2},
                                      {"IncFlash", "DecFlash", kLoadoutKind_Flashbang}};
    Career* career = TheCareer();
    // The action names in the table differ from one another, so at most one row acts on a message.
    for (const Step& step : kSteps) {
        if (career && ActionIs(step.mInc))
            career->IncLoadoutItem(gMenuVariables.mCurrentOfficer, step.mKind);
        else if (career && ActionIs(step.mDec))
            career->DecLoadoutItem(gMenuVariables.mCurrentOfficer, step.mKind);
    }
}

// The early return keeps other actions, "Show" among them, from opening a page; only a step in the
// gear selection does.
void MenuActionHandler::OnGear()
{
    if (ActionIs("IncGear"))
        gMenuVariables.IncGear();
    else if (ActionIs("DecGear"))
        gMenuVariables.DecGear();
    else
        return;
    GoTo(gMenuVariables.GetSelectedGear());
}

void MenuActionHandler::ShowDebrief()
{
    // Put back with each showing, so that the state left by an earlier debriefing does not carry
    // over.
    gMenuVariables.mMedalMovieState = MenuVariables::kMedalState_None;
    Career* career = TheCareer();
    // Without a career the plain cue is played, the same as for a mission that did not succeed.
    Music(career && career->Query(kQuerySuccess, -1, nullptr) == 1 ? "MedalMusic" : "Heat_Cue");
}

void MenuActionHandler::OnDebrief()
{
    if (ActionIs("Show"))
        ShowDebrief();
    else if (ActionIs("Restart"))
        StartMission();
}

void MenuActionHandler::OnCareerDebrief()
{
    Career* career = TheCareer();
    if (ActionIs("Show")) {
        ShowDebrief();
    } else if (ActionIs("Restart")) {
        StartMission();
    } else if (ActionIs("SaveMission") && career) {
        int won = 0;
        // CheckCareerEnd reports through its result whether the career is over and through won how
        // it ended. At the end of a career the mission record is not discarded here; otherwise it
        // is dropped before the next mission page opens.
        if (career->CheckCareerEnd(&won)) {
            GoTo(won ? "CareerWon" : "CareerLost");
        } else {
            career->DiscardMissionRecord();
            GoTo("CareerMission");
        }
    }
}

void MenuActionHandler::OnPersonalInfo()
{
    Career* career = TheCareer();
    // Read before the action is examined, so the switch to the player made by "Show" takes effect
    // from the next message on.
    const int officer = gMenuVariables.mCurrentOfficer;
    if (career && ActionIs("IncYears"))
        career->IncYears(officer);
    else if (career && ActionIs("DecYears"))
        career->DecYears(officer);
    else if (career && ActionIs("IncRace"))
        career->IncRace(officer);
    else if (career && ActionIs("DecRace"))
        career->DecRace(officer);
    else if (ActionIs("IncPerson"))
        gMenuVariables.IncPerson();
    else if (ActionIs("DecPerson"))
        gMenuVariables.DecPerson();
    else if (ActionIs("Show")) {
        gMenuVariables.mCurrentOfficer = kPlayerOfficer;
        Reply(MenuMessage::kType_SelectEntry, "None", mMessage->mContext.Text(), kNameEntrySlot);
    } else if (career && ActionIs("SetNames"))
        career->SetDefaultNames(kPlayerOfficer);
}

void MenuActionHandler::OnSquad()
{
    static constexpr const char* kSergeants[] = {"Sergeant1", "Sergeant2", "Sergeant3",
                                                 "Sergeant4", "Sergeant5", "Sergeant6"};
    // 0 stands for an action that names no sergeant. Showing the page selects the first one, so
    // the page does not open on an officer picked elsewhere.
    int sergeant = ActionIs("Show") ? kFirstSergeant : 0;
    // The numbers start at 1 and the table at 0: "Sergeant4" is found at place 3 and gives 4,
    // which is used both as the current officer and as the career's sergeant.
    for (int n = kFirstSergeant; n <= kLastSergeant; ++n)
        if (ActionIs(kSergeants[n - 1]))
            sergeant = n;
    if (sergeant == 0)
        return;
    gMenuVariables.mCurrentOfficer = sergeant;
    if (Career* career = TheCareer())
        career->SetSergeant(sergeant);
}

void MenuActionHandler::OnConfirm()
{
    if (ActionIs("Show")) {
        Reply(MenuMessage::kType_HidePages, "None", mMessage->mContext.Text());
        return;
    }
    Career* career = TheCareer();
    OfficerRecord* player = career ? career->GetOfficerRecord(kPlayerOfficer) : nullptr;
    if (!ActionIs("SetPlayer") || !player)
        return;
    int personality = career->GetPersonality(kPlayerOfficer);
    // Limits the number to the range 0 to kMaxPersonality before it becomes part of a key: -1 asks
    // for "MedalPersonality0".
    personality = personality < 0 ? 0 : personality > kMaxPersonality ? kMaxPersonality : personality;
    char key[32];
    std::snprintf(key, sizeof key, "MedalPersonality%d", personality);
    const String medals = gMenuVariables.GetMenuString(key);
    // The loop below reads kMedalKindCount characters. A shorter text is rejected as a whole and
    // the player's medals stay as they were; further characters in a longer one are ignored.
    if (std::strlen(medals.Text()) < kMedalKindCount)
        return;
    // A count is one digit; anything else in the text counts as none.
    for (int i = 0; i < kMedalKindCount; ++i) {
        // The position in the text is the medal kind and the digit its count: a text starting "20"
        // gives two medals of kind 0 and none of kind 1.
        const char c = medals.Text()[i];
        player->mMedals[i] = static_cast<uint8_t>(c >= '0' && c <= '9' ? c - '0' : 0);
    }
}

// Serves the options page and also the contexts beginning with "Career" that no earlier test in
// DispatchAction has claimed.
void MenuActionHandler::OnOptions()
{
    if (ActionIs("SaveKeyMap")) {
        if (gGameApp)
            gGameApp->mPreferences.Write();
        // Returns to the remembered page even when there is no application object and nothing was
        // written.
        GoTo(mRemembered.Text());
        return;
    }
    if (ActionIs("Credits")) {
        if (gGameApp)
            gGameApp->OpenScreen(new CreditsScreen(this, kCode_CreditsClosed));
        return;
    }
    if (ActionIs("Show") || !gGameApp)
        return;
    // An action the table lacks changes no option.
    for (const OptionAction& row : kOptionActions) {
        if (StrEqualNoCase(row.mName, "End"))
            break;
        if (!ActionIs(row.mName))
            continue;
        // "IncBlood" has direction 0 and raises option 7, "DecBlood" has direction 1 and lowers
        // it.
        if (row.mDirection == 1)
            gGameApp->mPreferences.Decrease(row.mOption);
        else
            gGameApp->mPreferences.Increase(row.mOption);
        return;
    }
}

void MenuActionHandler::OnEducation()
{
    if (ActionIs("Show"))
        GoTo("DPlatoonHistoryText");
}

// The toggle passes on the new value rather than the old one: 0 becomes 1, and another value
// becomes 0.
void MenuActionHandler::OnAdvantage()
{
    Career* career = TheCareer();
    if (!career)
        return;
    if (ActionIs("IncPortal"))
        career->IncPortal();
    else if (ActionIs("DecPortal"))
        career->DecPortal();
    else if (ActionIs("ToggleStealth"))
        career->ToggleStealth(career->mStealth == 0 ? 1 : 0);
}

void MenuActionHandler::OnKeyName()
{
    // In this context the message code is the key and the action word names the command to bind to
    // it, which is why HandleMessage keeps the code in mCode.
    if (gGameApp)
        gGameApp->mPreferences.BindKey(mCode, FindKeyCommand(mMessage->mAction.Text()));
}
