/*
 * Connects menu widgets to the shared menu variables: each widget keeps a group word and a
 * variable word and turns them into a sprite, a frame number or a text. Show and the refresh
 * message lead to the same lookup in gMenuVariables, and Draw uses what the latest lookup left
 * behind. The two sprite widgets cut and draw through a MenuSpriteStrip, while the text widget
 * leaves its drawing to MenuTextBox.
 */
#include "menus/MenuVariableWidgets.h"

#include "engine/GEngine.h"
#include "engine/TextUtils.h"
#include "menus/MenuButton.h"
#include "menus/MenuMessage.h"
#include "menus/MenuVariables.h"
#include "platform/Clock.h"

bool IsMenuRefresh(const void* data)
{
    // The cast is unchecked, so data must be null or point to a MenuMessage; null counts as no
    // refresh.
    const auto* message = static_cast<const MenuMessage*>(data);
    return message && message->mType == MenuMessage::kType_Refresh;
}

MenuVariableSprite::MenuVariableSprite(WindowPoint position, const char* group, const char* variable)
    : UIWindow(position), mGroup(group), mVariable(variable)
{
    // Gives the strip a start time before Update passes its first clock time to Step.
    mStrip.mLastStep = GetClock().GetTime();
}

void MenuVariableSprite::Refresh()
{
    const int frames = gMenuVariables.GetVariableSpriteFrames(mGroup.Text(), mVariable.Text());
    const ResourceHandle sprite = gMenuVariables.GetVariableSprite(mGroup.Text(), mVariable.Text());
    if (sprite)
        mStrip.Cut(sprite, frames, nullptr);
}

int MenuVariableSprite::HandleMessage(int, void* data, int)
{
    if (IsMenuRefresh(data))
        Refresh();
    return 0;
}

void MenuVariableSprite::Update()
{
    if (mStrip.mSprite)
        mStrip.Step(GetClock().GetTime());
}

void MenuVariableSprite::Show()
{
    Refresh();
    mVisible = 1;
}

void MenuVariableSprite::Draw()
{
    if (mVisible)
        mStrip.Draw(WindowPoint{mX, mY});
}

MenuVariableFrameSprite::MenuVariableFrameSprite(const char* spriteName, WindowPoint position, int frames,
                                                 const char* group, const char* variable)
    : UIWindow(position), mGroup(group), mVariable(variable), mSpriteName(spriteName)
{
    GEngine* engine = GetMenuDisplay();
    mStrip.Cut(engine ? engine->LoadSprite(spriteName, 1) : 0, frames, spriteName);
}

void MenuVariableFrameSprite::Refresh()
{
    const int frame = gMenuVariables.GetVariableFrame(mGroup.Text(), mVariable.Text());
    // Limits the upper end only: in a strip of 4 frames a 6 becomes 3, while a negative frame
    // passes through unchanged.
    mStrip.mFrame = frame < mStrip.mFrameCount ? frame : mStrip.mFrameCount - 1;
}

int MenuVariableFrameSprite::HandleMessage(int, void* data, int)
{
    if (IsMenuRefresh(data))
        Refresh();
    return 0;
}

void MenuVariableFrameSprite::Show()
{
    Refresh();
    mVisible = 1;
}

void MenuVariableFrameSprite::Draw()
{
    if (mVisible)
        mStrip.Draw(WindowPoint{mX, mY});
}

MenuVariableTextBox::MenuVariableTextBox(const char* fontName, WindowPoint position, const WindowRect& rect,
                                         char alignment, const char* group, const char* variable)
    : MenuTextBox(String("None"), fontName, position, rect, alignment), mGroup(group), mVariable(variable)
{
}

int MenuVariableTextBox::HandleMessage(int, void* data, int)
{
    if (IsMenuRefresh(data))
        SetText(gMenuVariables.GetVariableText(mGroup.Text(), mVariable.Text()));
    return 0;
}

void MenuVariableTextBox::Show()
{
    SetText(gMenuVariables.GetVariableText(mGroup.Text(), mVariable.Text()));
    mVisible = 1;
}

void MenuVariableTextBox::Draw()
{
    // The constructor sets "None" as the text, so the box stays blank until Show or a refresh
    // brings another one.
    if (!StrEqualNoCase(GetText(), "None"))
        MenuTextBox::Draw();
}
