/*
 * Offers three checkboxes and an Okay button, and turns the boxes into the application's map
 * flags. The boxes live in mCheckboxes, apart from the base's buttons, so this class offers them
 * mouse events and draws them itself. Their codes come back through HandleMessage, which first
 * writes the flags and then keeps AI from being on together with either of the other two.
 */
#include "ui/TutorialPrompt.h"

#include "engine/UIEvent.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "ui/Checkbox.h"

namespace {

const PromptButton kButtons[] = {{TutorialPrompt::kOkayCode, "prompt_okay", 114, 127}};

struct BoxRecord {
    int code;
    const char* sprite;
    const char* label;
    WindowPoint at; // relative to the prompt
    int state;
};
// In the order of the box indices.
const BoxRecord kBoxes[TutorialPrompt::kBoxCount] = {
    {TutorialPrompt::kAICode, "Tut_top_check", "prompt_tutorial_AI", {22, 14}, Checkbox::kState_Off},
    {TutorialPrompt::kMsgsCode, "Tut_middle_check", "prompt_tutorial_Msgs", {22, 48}, Checkbox::kState_Off},
    {TutorialPrompt::kZappersCode, "Tut_bottom_check", "prompt_tutorial_Zappers", {22, 82}, Checkbox::kState_On},
};

constexpr WindowPoint kSize{310, 170};

} // namespace

TutorialPrompt::TutorialPrompt(const UIObject* target)
    : PromptScreen(kButtons, 1, OkayPrompt::kBackground, kSize, OkayPrompt::kFill, 0), mTarget(target)
{
    mCheckboxes.SetOwnsElements(1);
    for (const BoxRecord& record : kBoxes) {
        // The event names this prompt and the record's code, which matches a case in
        // HandleMessage. The position is made absolute here, from the corner the base constructor
        // has set.
        auto* box = new Checkbox(record.sprite, WindowPoint{mX + record.at.x, mY + record.at.y}, GetString(record.label),
                                 new UIEvent(*this, record.code));
        box->SetState(record.state);
        box->Show();
        mCheckboxes.Add(box);
    }
}

TutorialPrompt::~TutorialPrompt() = default;

// The cast holds because only Checkbox objects are added. The index must be below kBoxCount, since
// IsOn() and SetOff() use the result unchecked.
Checkbox* TutorialPrompt::GetCheckbox(int box) const { return static_cast<Checkbox*>(mCheckboxes.Get(box)); }

bool TutorialPrompt::IsOn(int box) const { return GetCheckbox(box)->GetState() == Checkbox::kState_On; }

void TutorialPrompt::SetOff(int box) { GetCheckbox(box)->SetState(Checkbox::kState_Off); }

// The boxes are asked first, and a box that takes the event keeps it from the buttons.
int TutorialPrompt::ToCheckboxes(WindowPoint point, MouseOperation operation)
{
    if (mVisible && mCheckboxes.DispatchFirst(point, operation))
        return 1;
    return DispatchToChildren(point, operation);
}

int TutorialPrompt::HandleMessage(int code, void*, int)
{
    // The whole word is assigned, so bits not named here are cleared. With AI just turned on
    // beside Zappers, this writes both, and the switch then turns Zappers off; the later Okay
    // message writes the flags again from the final boxes.
    if (gGameApp)
        gGameApp->mMapFlags = kFlag_Tutorial | (IsOn(kBox_Msgs) ? kFlag_Msgs : 0) |
                              (IsOn(kBox_Zappers) ? kFlag_Zappers : 0) | (IsOn(kBox_AI) ? kFlag_AI : 0);
    switch (code) {
    case kOkayCode:
        if (Close())
            mTarget.Post(kOkayCode);
        break;
    case kAICode:
        // Only turning a box on affects the others. Turning one off changes nothing else, so all
        // three may be off.
        if (IsOn(kBox_AI)) {
            SetOff(kBox_Msgs);
            SetOff(kBox_Zappers);
        }
        break;
    case kMsgsCode:
    case kZappersCode:
        if (IsOn(code == kMsgsCode ? kBox_Msgs : kBox_Zappers))
            SetOff(kBox_AI);
        break;
    default: break;
    }
    return 0;
}

int TutorialPrompt::OnKeyDown(int key, int)
{
    if (!IsCloseKey(key))
        return 0;
    PostToSelf(kOkayCode);
    return 1;
}

void TutorialPrompt::Draw()
{
    // The boxes were shown in the constructor whatever the prompt's own state, so a hidden prompt
    // has to stop here to keep them from being drawn.
    if (!mVisible)
        return;
    PromptScreen::Draw();
    mCheckboxes.DrawAll();
}
