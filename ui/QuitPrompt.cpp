/*
 * Runs a mission's menu as a small exchange of messages. A button that needs confirming stores its
 * choice in mChoice and opens a yes/no prompt aimed back at this one. The answer returns through
 * HandleMessage, where a yes closes the menu and posts the stored choice to the target. Codes
 * without a case of their own, resume among them, end in the same closing branch.
 */
#include "ui/QuitPrompt.h"

#include <array>

#include "game/GameApp.h"
#include "game/GameServices.h"
#include "menus/Career.h"
#include "ui/InGameOptions.h"

namespace {

using QuitButtons = std::array<PromptButton, 5>;

constexpr QuitButtons kButtons{{
    {QuitPrompt::kAbortCode, "abort_button", 29, 33},
    {QuitPrompt::kResumeCode, "resume_button", 29, 70},
    {QuitPrompt::kRestartCode, "restart_button", 29, 112},
    {QuitPrompt::kQuitCode, "quit_button", 29, 150},
    {QuitPrompt::kOptionsCode, "options_button", 155, 56},
}};

// Takes the table by value, so kButtons keeps its own sprite. The abort record must stay first in
// the table, since index 0 is the one replaced.
constexpr QuitButtons WithFirstSprite(QuitButtons buttons, const char* sprite)
{
    buttons[0].sprite = sprite;
    return buttons;
}
constexpr QuitButtons kMetroButtons = WithFirstSprite(kButtons, "quit_metro_button");

constexpr WindowPoint kQuitSize{280, 190};

const QuitButtons& ButtonsForMap() { return gGameApp && gGameApp->GetMapFlagBit0() ? kMetroButtons : kButtons; }

bool IsMissionWon()
{
    Career* career = gGameApp ? gGameApp->mCareer : nullptr;
    return career && career->Query(QuitPrompt::kQuerySuccess, -1, nullptr) == 1;
}

// Without an application there is no stack to own the screen, so it is deleted here.
void Open(StackScreen* screen)
{
    if (gGameApp)
        gGameApp->OpenScreen(screen);
    else
        delete screen;
}

} // namespace

QuitPrompt::QuitPrompt(const UIObject* target)
    : PromptScreen(ButtonsForMap().data(), static_cast<int>(kButtons.size()), kBackground, kQuitSize,
                   OkayPrompt::kFill, 1),
      mTarget(target)
{
}

void QuitPrompt::Confirm(int choice, const char* textKey)
{
    mChoice = choice;
    Open(new YesNoPrompt(this, GetString(textKey), 1, YesNoPrompt::kYesCode, YesNoPrompt::kNoCode));
}

int QuitPrompt::HandleMessage(int code, void*, int)
{
    switch (code) {
    case kAbortCode:
        if (IsMissionWon()) {
            mChoice = kChoice_Abort;
            // A won mission skips the question: the yes is handled as if the player had given it,
            // which closes the prompt and posts 1.
            return HandleMessage(YesNoPrompt::kYesCode, nullptr, 0);
        }
        Confirm(kChoice_Abort, "quitprompt_confirm_abort");
        break;
    case kRestartCode: Confirm(kChoice_Restart, "quitprompt_confirm_restart"); break;
    case kQuitCode: Confirm(kChoice_Quit, "quitprompt_confirm_quit"); break;
    case kOptionsCode:
        mChoice = kChoice_None;
        Open(new InGameOptions(this));
        break;
    default:
        // Close() must come first in the test, because a no or a resume has to close the prompt
        // too. It answers true only once, so a second yes posts no second choice.
        if (Close() && code == YesNoPrompt::kYesCode)
            mTarget.Post(mChoice);
        break;
    }
    return 0;
}

int QuitPrompt::OnKeyDown(int key, int)
{
    if (!IsCloseKey(key))
        return 0;
    PostToSelf(kResumeCode);
    return 1;
}
