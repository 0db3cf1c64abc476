#pragma once

#include "ui/PromptScreen.h"

// The volumes, brightness and mouse inversion during a mission: a row of two arrows per option
// with the option's value between, and a return button. The preferences file is written after
// every message. Return (or Enter, Space, Escape) closes it and posts 0 to the target.
class InGameOptions : public PromptScreen {
public:
    static constexpr int kReturnCode = 5000;
    // Row r's left arrow posts kFirstArrowCode + 2r, its right arrow the next code.
    static constexpr int kFirstArrowCode = 5001;
    static constexpr int kRowCount = 5;
    static constexpr const char* kBackground = "ingame_op_background";
    static constexpr const char* kFont = "Arial_15pt_WHITE_Vest";
    // The value's rectangle from the row's top, relative to the prompt.
    static constexpr int kValueLeft = 205;
    static constexpr int kValueRight = 335;
    static constexpr int kValueHeight = 19;

    explicit InGameOptions(const UIObject* target);

    int HandleMessage(int code, void* data, int size) override;
    int OnKeyDown(int key, int keyData) override;
    void Draw() override;

    // The preference option of each row, top to bottom, and the rows' tops.
    static const int kRowOptions[kRowCount];
    static const int kRowTops[kRowCount];

private:
    PromptTarget mTarget;
};
