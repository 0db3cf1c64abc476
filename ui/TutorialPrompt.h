#pragma once

#include "ui/PromptScreen.h"

class Checkbox;

// The choice of the tutorial's topics before a tutorial mission: three exclusive-ish checkboxes
// (AI alone, or any of Msgs and Zappers) over the Okay picture. Every message it gets first
// writes the choice into the application's map flag word: 1, plus 2 for Msgs, 4 for Zappers and
// 8 for AI. Okay (or Enter, Space, Escape) closes it and answers kOkayCode to the target.
class TutorialPrompt : public PromptScreen {
public:
    static constexpr int kOkayCode = 10000;
    static constexpr int kAICode = 10001;
    static constexpr int kMsgsCode = 10002;
    static constexpr int kZappersCode = 10003;
    enum { kBox_AI = 0, kBox_Msgs = 1, kBox_Zappers = 2, kBoxCount = 3 };
    enum { kFlag_Tutorial = 1, kFlag_Msgs = 2, kFlag_Zappers = 4, kFlag_AI = 8 };

    explicit TutorialPrompt(const UIObject* target);
    ~TutorialPrompt() override;

    int HandleMessage(int code, void* data, int size) override;
    // The checkboxes first; what none takes goes to the buttons.
    int OnLButtonDown(WindowPoint point) override { return ToCheckboxes(point, &UIWindow::OnLButtonDown); }
    int OnMouseMove(WindowPoint point) override { return ToCheckboxes(point, &UIWindow::OnMouseMove); }
    int OnLButtonUp(WindowPoint point) override { return ToCheckboxes(point, &UIWindow::OnLButtonUp); }
    int OnKeyDown(int key, int keyData) override;
    void Draw() override;

    Checkbox* GetCheckbox(int box) const;
    bool IsOn(int box) const;

private:
    int ToCheckboxes(WindowPoint point, MouseOperation operation);
    void SetOff(int box);

    PromptTarget mTarget;
    WindowList mCheckboxes;
};
