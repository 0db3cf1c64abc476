/*
 * Shows five preferences between pairs of arrow buttons and changes them in place. Button codes
 * arrive in HandleMessage, which maps an arrow to a row and a direction; Draw asks the preferences
 * for their texts again each time, so a change shows without extra bookkeeping. A close key posts
 * the return code to the screen itself, so keyboard and button share one closing path.
 */
#include "ui/InGameOptions.h"

#include <iterator>

#include "game/GameApp.h"
#include "ui/Font.h"

namespace {

constexpr int kLeftArrowX = 354;
constexpr int kRightArrowX = 377;
constexpr const char* kLeftArrow = "ingame_op_left_arrow";
constexpr const char* kRightArrow = "ingame_op_right_arrow";

const PromptButton kOptionButtons[] = {
    {5001, kLeftArrow, kLeftArrowX, 51},  {5002, kRightArrow, kRightArrowX, 51},
    {5003, kLeftArrow, kLeftArrowX, 80},  {5004, kRightArrow, kRightArrowX, 80},
    {5005, kLeftArrow, kLeftArrowX, 109}, {5006, kRightArrow, kRightArrowX, 109},
    {5007, kLeftArrow, kLeftArrowX, 138}, {5008, kRightArrow, kRightArrowX, 138},
    {5009, kLeftArrow, kLeftArrowX, 167}, {5010, kRightArrow, kRightArrowX, 167},
    {InGameOptions::kReturnCode, "ingame_op_return", 317, 221},
};

constexpr WindowPoint kOptionsSize{410, 260};

} // namespace

const int InGameOptions::kRowOptions[kRowCount] = {Preferences::kOption_SoundVolume, Preferences::kOption_DialogVolume,
                                                   Preferences::kOption_MusicVolume, Preferences::kOption_Brightness,
                                                   Preferences::kOption_InvertMouse};
// Repeats the y values of kOptionButtons row by row: a moved row has to change in both places, and
// kRowOptions must keep the same order.
const int InGameOptions::kRowTops[kRowCount] = {51, 80, 109, 138, 167};

InGameOptions::InGameOptions(const UIObject* target)
    : PromptScreen(kOptionButtons, static_cast<int>(std::size(kOptionButtons)), kBackground, kOptionsSize, 0, 0),
      mTarget(target)
{
}

int InGameOptions::HandleMessage(int code, void*, int)
{
    if (!gGameApp)
        return 0;
    Preferences& preferences = gGameApp->mPreferences;
    const int arrow = code - kFirstArrowCode;
    if (arrow >= 0 && arrow < 2 * kRowCount) {
        // Even offsets are left arrows: 5005 gives 4, so row 2, the music volume, goes down; 5006
        // gives 5 and raises the same row.
        if (arrow % 2 == 0)
            preferences.Decrease(kRowOptions[arrow / 2]);
        else
            preferences.Increase(kRowOptions[arrow / 2]);
    } else if (code == kReturnCode && Close()) {
        mTarget.Post(0);
    }
    preferences.Write();
    return 0;
}

int InGameOptions::OnKeyDown(int key, int)
{
    if (!IsCloseKey(key))
        return 0;
    PostToSelf(kReturnCode);
    return 1;
}

void InGameOptions::Draw()
{
    if (!mVisible)
        return;
    PromptScreen::Draw();
    if (!gGameApp)
        return;
    for (int row = 0; row < kRowCount; ++row) {
        // The returned string belongs to this method, which frees it after drawing.
        String* text = gGameApp->mPreferences.GetOptionText(kRowOptions[row]);
        const WindowRect rect{kValueLeft, kRowTops[row], kValueRight, kRowTops[row] + kValueHeight};
        DrawText(text->Text(), kFont, rect, Font::kAlign_Centre);
        delete text;
    }
}
