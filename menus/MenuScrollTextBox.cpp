/*
 * Lays out a text that may be too long for its rectangle and scrolls it by whole lines. The
 * measuring methods ask the font how many lines the text needs and the rectangle holds, and
 * MakeArrows reserves room for two buttons by narrowing mWorkRect. The buttons carry entries with
 * this box as receiver, so input returns through HandleMessage, which moves mScroll, and the next
 * drawing skips that many lines. MakeArrows has to run before mMaxScroll is worked out, since a
 * narrower rectangle can wrap the text into more lines.
 */
#include "menus/MenuScrollTextBox.h"

#include <algorithm>

#include "engine/TextUtils.h"
#include "menus/MenuButton.h"
#include "menus/MenuMessage.h"
#include "menus/MenuVariableWidgets.h"
#include "menus/MenuVariables.h"
#include "ui/Font.h"

MenuScrollTextBox::MenuScrollTextBox(const char* fontName, WindowPoint position, const WindowRect& rect,
                                     char alignment, const char* textKey)
    : MenuScrollTextBox(gMenuVariables.GetMenuString(textKey), fontName, position, rect, alignment)
{
    // Without a font nothing can be measured, so the box gets no arrows. A text that fits returns
    // here too and leaves mWorkRect equal to the full rectangle.
    if (!GetFont() || LinesNeeded(GetRect()) <= LinesHeld(GetRect()))
        return;
    MakeArrows();
    // Twelve lines needed and eight held give 12 - 8 + 1 = 5 as the furthest scroll position.
    mMaxScroll = LinesNeeded(mWorkRect) - LinesHeld(mWorkRect) + 1;
}

MenuScrollTextBox::MenuScrollTextBox(const String& text, const char* fontName, WindowPoint position,
                                     const WindowRect& rect, char alignment)
    : MenuTextBox(text, fontName, position, rect, alignment), mWorkRect(rect)
{
    mArrows.SetOwnsElements(1);
}

void MenuScrollTextBox::MakeArrows()
{
    auto* up = new MenuButton(kUpArrow, WindowPoint{0, 0}, kArrowFrames, "RollOver", MenuButton::kArrow_FromName);
    auto* down = new MenuButton(kDownArrow, WindowPoint{0, 0}, kArrowFrames, "RollOver", MenuButton::kArrow_FromName);
    // The wider arrow sets the cut: with right at 300 and frames 16 and 20 wide it becomes 300 -
    // (5 + 20) = 275, and both arrows start at 280. A second call would narrow the rectangle
    // again, so a box calls this once at most.
    mWorkRect.right -= kArrowGap + std::max(up->GetFrameWidth(), down->GetFrameWidth());
    const int x = mWorkRect.right + kArrowGap;
    const int bottom = mWorkRect.bottom - down->GetFrameHeight();
    up->SetPosition(WindowPoint{x, bottom - up->GetFrameHeight()});
    down->SetPosition(WindowPoint{x, bottom});
    MenuButton* arrows[] = {up, down};
    for (int k = 0; k < 2; ++k) {
        // k is both the entry's code and the arrow's place in mArrows, which lets HandleMessage
        // pick the arrow by code.
        arrows[k]->AddButtonEntry(new ButtonEntry(this, k, MenuMessage("None", "None", MenuMessage::kType_Select)));
        arrows[k]->AddButtonEntry(new ButtonEntry(this, k, MenuMessage("None", "None", MenuMessage::kType_GoTo)));
        mArrows.AddWindow(arrows[k]);
    }
}

int MenuScrollTextBox::LinesNeeded(const WindowRect& rect)
{
    Font* font = GetFont();
    // With no font this and LinesHeld both give 0, so the comparison 0 <= 0 treats the text as
    // fitting.
    return font ? font->MeasureBlock(GetText(), rect, WindowPoint{mX, mY}) : 0;
}

int MenuScrollTextBox::LinesHeld(const WindowRect& rect)
{
    Font* font = GetFont();
    return font ? font->MeasureBlockLines(GetText(), rect, WindowPoint{mX, mY}) : 0;
}

MenuButton* MenuScrollTextBox::GetArrow(int k) const
{
    return k >= 0 && k < mArrows.GetCount() ? static_cast<MenuButton*>(mArrows.Get(k)) : nullptr;
}

int MenuScrollTextBox::HandleMessage(int code, void* data, int)
{
    const auto* message = static_cast<const MenuMessage*>(data);
    if (!message)
        return 0;
    if (message->mType == MenuMessage::kType_GoTo) {
        if (code == 0 && mScroll > 0)
            --mScroll;
        else if (code == 1 && mScroll < mMaxScroll)
            ++mScroll;
    } else if (message->mType == MenuMessage::kType_Select) {
        MenuMessage activate("None", "None", MenuMessage::kType_ToSlot);
        activate.mState = MenuMessage::kState_Activate;
        MenuMessage normal("None", "None", MenuMessage::kType_Normal);
        for (int k = 0; k < mArrows.GetCount(); ++k)
            mArrows.Get(k)->HandleMessage(k, k == code ? &activate : &normal, MenuMessage::kPayloadSize);
    }
    return 0;
}

void MenuScrollTextBox::Update()
{
    if (mVisible)
        mArrows.UpdateAll();
}

void MenuScrollTextBox::Hide()
{
    mVisible = 0;
    mArrows.HideAll();
}

void MenuScrollTextBox::Show()
{
    // A repeated Show keeps the scroll position; the text goes back to its top only when the box
    // was hidden.
    if (mVisible)
        return;
    mVisible = 1;
    mArrows.ShowAll();
    mScroll = 0;
}

void MenuScrollTextBox::DrawScrolled(const WindowRect& rect)
{
    if (mScroll > 0)
        DrawTextIn(WindowPoint{0, 0}, mWorkRect, mScroll);
    else
        DrawTextIn(WindowPoint{mX, mY}, rect, 0);
    mArrows.DrawAll();
}

void MenuScrollTextBox::Draw()
{
    if (mVisible)
        DrawScrolled(mWorkRect);
}

MenuVariableScrollTextBox::MenuVariableScrollTextBox(const char* fontName, WindowPoint position,
                                                     const WindowRect& rect, char alignment, const char* group,
                                                     const char* variable)
    : MenuScrollTextBox(String("None"), fontName, position, rect, alignment), mGroup(group), mVariable(variable)
{
    MakeArrows();
}

void MenuVariableScrollTextBox::SetText(const String& text)
{
    MenuTextBox::SetText(text);
    mScroll = 0;
    // Measured against the full rectangle, because Draw gives the text the whole width while the
    // arrows are hidden.
    if (LinesNeeded(GetRect()) <= LinesHeld(GetRect())) {
        mArrows.HideAll();
        mArrowsShown = 0;
        return;
    }
    mArrows.ShowAll();
    mArrowsShown = 1;
    mMaxScroll = LinesNeeded(mWorkRect) - LinesHeld(mWorkRect) + 1;
}

int MenuVariableScrollTextBox::HandleMessage(int code, void* data, int size)
{
    if (IsMenuRefresh(data)) {
        // A hidden box can skip the reading, as Show fetches the variable again.
        if (mVisible)
            SetText(gMenuVariables.GetVariableText(mGroup.Text(), mVariable.Text()));
        return 0;
    }
    return MenuScrollTextBox::HandleMessage(code, data, size);
}

void MenuVariableScrollTextBox::Show()
{
    if (mVisible)
        return;
    // SetText decides whether the arrows appear; the base class's Show would bring up both even
    // for a text that fits.
    SetText(gMenuVariables.GetVariableText(mGroup.Text(), mVariable.Text()));
    mVisible = 1;
    mScroll = 0;
}

void MenuVariableScrollTextBox::Draw()
{
    if (mVisible && !StrEqualNoCase(GetText(), "None"))
        DrawScrolled(mArrowsShown ? mWorkRect : GetRect());
}
