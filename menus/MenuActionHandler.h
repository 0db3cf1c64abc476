#pragma once

#include <cstdint>

#include "engine/String.h"
#include "engine/UIObject.h"

struct MenuMessage;

// The one place where the menus' action names become effects: on the career, the menu variables,
// the preferences and the game application. Embedded in the menu controller; buttons, text entry
// boxes and screens post it MenuMessages whose argument is the controller (a UIObject*), prompts
// post it their answer codes without one. Every dispatched action is answered with a refresh of
// the sending screen.
class MenuActionHandler : public UIObject {
public:
    static constexpr const char* kName = "test";
    // Answer codes without a message.
    enum { kCode_DiscardRecord = 5, kCode_QuitCareerYes = 7, kCode_QuitCareerNo = 8 };
    enum { kCode_SaveDone = 3, kCode_SaveCancelled = 4, kCode_CreditsClosed = 0 };
    // The event code of the entry box that the personal-info screen selects when shown.
    static constexpr int kNameEntrySlot = 52;
    // The mission buttons' slots: the map index + 6, for "MissionW" + 4.
    static constexpr int kMissionSlotBase = 6;
    static constexpr int kMissionWSlotBase = 4;
    static constexpr int kPlayerOfficer = 12;
    static constexpr int kMaxPersonality = 4;

    // A row of the option actions: direction 0 increases the option, 1 decreases it.
    struct OptionAction {
        const char* mName;
        int32_t mOption;
        int32_t mDirection;
    };
    static constexpr int kOptionActionCount = 19;
    static const OptionAction kOptionActions[kOptionActionCount];

    MenuActionHandler() = default;

    // (code, MenuMessage* or null, 4). A message whose delete flag is 1 is deleted afterwards.
    int HandleMessage(int code, void* data, int size) override;
    // The first rule that matches the current message decides; the refresh reply follows.
    void DispatchAction();

    void OnMainMenu();
    void OnMissionSelect();
    void OnElementSelect();
    void OnWeaponAssign();
    void OnPrimaryWeapon();
    void OnTacticalItems();
    void OnGear();
    void OnDebrief();
    void OnCareerDebrief();
    void OnPersonalInfo();
    void OnSquad();
    void OnConfirm();
    void OnOptions();
    void OnEducation();
    void OnAdvantage();
    void OnKeyName();

    const char* GetName() const { return mName.Text(); }
    const char* GetRememberedScreen() const { return mRemembered.Text(); }
    int GetPrimaryPageFlag() const { return mPrimaryPage; }

private:
    bool ActionIs(const char* name) const;
    bool ContextIs(const char* name) const;
    // Posts a new message {context, action, type} to the current message's argument.
    void Reply(int type, const char* context, const char* action, int code = 0, int state = 5);
    void GoTo(const char* name);
    void Music(const char* name);
    // Posts a new message straight to the game application's menu controller.
    void ToMenuRoot(const char* context, const char* action);
    // Application event 4 with a copy of the career's mission name.
    void StartMission();
    void OpenQuitCareer();
    void OpenSavePrompt();
    void ShowDebrief();

    String mName{kName};
    MenuMessage* mMessage = nullptr;
    uint8_t mPrimaryPage = 0;
    int32_t mCode = 0;
    String mRemembered;
};
