/*
 * Edits a short text, or captures one key, for a menu variable. A click posts the selection entry,
 * and editing begins when a message in the activate state comes back; OnChar then changes mEdited
 * while mCommitted keeps the text to return to. A GoTo or Normal message ends the editing and lets
 * Commit post the result. mFresh marks that the next character replaces the old text, mChanged
 * that there is something to post.
 */
#include "menus/MenuTextEntryBox.h"

#include <cstring>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/ObjectRegistry.h"
#include "engine/UIEvent.h"
#include "menus/MenuButton.h"
#include "menus/MenuMessage.h"
#include "menus/MenuTextBox.h"
#include "menus/MenuVariables.h"
#include "platform/Clock.h"
#include "ui/Font.h"

namespace {

uint32_t Now() { return GetClock().GetTime(); }

int Length(const String& text) { return static_cast<int>(std::strlen(text.Text())); }

} // namespace

MenuTextEntryBox::MenuTextEntryBox(const char* font1, const char* font2, const char* font3, WindowPoint position,
                                   const WindowRect& rect, char alignment, const char* group, const char* variable,
                                   uint32_t colour1, uint32_t colour2, int keyCapture)
    : UIWindow(position), mFontNames{String(font1), String(font2), String(font3)}, mRect(rect),
      mAlignment(MenuTextBox::AlignmentOf(alignment)), mGroup(group), mVariable(variable), mColour1(colour1),
      mColour2(colour2), mKeyCapture(keyCapture ? 1 : 0)
{
}

MenuTextEntryBox::~MenuTextEntryBox()
{
    for (Font* font : mFonts)
        delete font;
    delete mSelection;
    delete mCommit;
}

void MenuTextEntryBox::SetSelectionEntry(ButtonEntry* entry)
{
    // The caller gives up the entry either way: a second one is deleted at once, so its pointer is
    // dead after the call.
    if (mSelection)
        delete entry;
    else
        mSelection = entry;
}

void MenuTextEntryBox::SetCommitEntry(ButtonEntry* entry)
{
    if (mCommit)
        delete entry;
    else
        mCommit = entry;
}

bool MenuTextEntryBox::Inside(WindowPoint p) const
{
    // The edges themselves are outside: with left at 10, x = 10 misses and x = 11 hits.
    return mRect.left < p.x && p.x < mRect.right && mRect.top < p.y && p.y < mRect.bottom;
}

void MenuTextEntryBox::Restart()
{
    // mEditing is left alone, so after Escape the old text is back and the player can go on
    // typing.
    mEdited = mCommitted;
    mChanged = 0;
    mFresh = 1;
    mCursorVisible = 1;
    mNextCursorChange = Now();
}

void MenuTextEntryBox::Reload()
{
    mCommitted = gMenuVariables.GetVariableText(mGroup.Text(), mVariable.Text());
    Restart();
}

void MenuTextEntryBox::Show()
{
    if (mVisible)
        return;
    Reload();
    mVisible = 1;
}

void MenuTextEntryBox::Update()
{
    if (Now() < mNextCursorChange)
        return;
    mCursorVisible = !mCursorVisible;
    // Added to the due time and not to now, so late updates keep the rhythm of 650 + 350 = 1000
    // ms.
    mNextCursorChange += mCursorVisible ? kCursorShownMs : kCursorHiddenMs;
}

int MenuTextEntryBox::OnMouseMove(WindowPoint point)
{
    mHover = Inside(point) ? 1 : 0;
    return 0;
}

int MenuTextEntryBox::OnLButtonDown(WindowPoint point)
{
    if (Inside(point) && mSelection)
        mSelection->Post();
    return 0;
}

void MenuTextEntryBox::Commit()
{
    // A field that was selected and left without typing posts nothing.
    if (!mCommit || !mChanged)
        return;
    mCommitted = mEdited;
    mFresh = 1;
    // The selection receiver's address travels in the message as an integer, 0 when there is no
    // selection entry.
    const intptr_t controller = reinterpret_cast<intptr_t>(mSelection ? mSelection->mReceiver : nullptr);
    PostMenuMessage(mCommit->mReceiver, mCommit->mCode, new MenuMessage(mVariable.Text(), mEdited.Text(), 0, controller, 1));
    mChanged = 0;
}

int MenuTextEntryBox::HandleMessage(int, void* data, int)
{
    const auto* message = static_cast<const MenuMessage*>(data);
    if (!message)
        return 0;
    switch (message->mType) {
    case MenuMessage::kType_GoTo:
    case MenuMessage::kType_Normal:
        Commit();
        mEditing = 0;
        break;
    case MenuMessage::kType_Refresh:
        // Reloading during an edit would overwrite what the player is typing.
        if (!mEditing)
            Reload();
        break;
    case MenuMessage::kType_SelectEntry:
        if (mSelection)
            mSelection->Post();
        break;
    default: break;
    }
    // The state is looked at after the switch and whatever the type, so a Normal message in the
    // activate state commits the old edit and then starts editing again.
    if (message->mState == MenuMessage::kState_Activate)
        mEditing = 1;
    return 0;
}

int MenuTextEntryBox::OnChar(int code, int)
{
    if (!mEditing || mKeyCapture)
        return 0;
    // The first character replaces the whole old text. Enter, Tab and Escape are exempt, so
    // leaving the field does not clear it; Backspace is not, so as the first key it empties the
    // field instead of removing one character.
    if (mFresh && code != kChar_Enter && code != kChar_Tab && code != kChar_Escape) {
        mEdited = "";
        mChanged = 1;
    }
    // Cleared before the switch, because Escape and a successful commit set it again inside.
    mFresh = 0;
    switch (code) {
    case kChar_Backspace: {
        std::string text(mEdited.Text());
        if (!text.empty())
            text.pop_back();
        mEdited = text.c_str();
        mChanged = 1;
        break;
    }
    case kChar_Tab:
    case kChar_Enter: {
        // The receiver gets the code after this box's own, so a selection code of 3 sends 4. The
        // GoTo message below then goes straight to this box to commit and end its editing.
        if (mSelection)
            PostMenuMessage(mSelection->mReceiver, mSelection->mCode + 1,
                    new MenuMessage("None", "PIMain", MenuMessage::kType_SelectEntry, 0, 1));
        MenuMessage done("None", "None", MenuMessage::kType_GoTo);
        HandleMessage(0, &done, MenuMessage::kPayloadSize);
        break;
    }
    case kChar_Escape: Restart(); break;
    default:
        // At 15 characters further ones are dropped, but a fresh edit was emptied above and so
        // takes its first one.
        if (Length(mEdited) < kMaxLength) {
            const char c[2] = {static_cast<char>(code), 0};
            mEdited.Append(c);
            mChanged = 1;
        }
        break;
    }
    return 0;
}

int MenuTextEntryBox::OnKeyDown(int key, int)
{
    if (!mKeyCapture || !mEditing)
        return 0;
    mChanged = 1;
    if (mCommit) {
        const intptr_t controller = reinterpret_cast<intptr_t>(mSelection ? mSelection->mReceiver : nullptr);
        // Unlike in Commit, the event code is the key itself, and the message names group and
        // variable instead of carrying the text.
        PostMenuMessage(mCommit->mReceiver, key, new MenuMessage(mGroup.Text(), mVariable.Text(), 0, controller, 1));
    }
    mCommitted = mEdited;
    mFresh = 1;
    mChanged = 0;
    // One key ends the capture, which also lets the next refresh load the text again.
    mEditing = 0;
    return 0;
}

Font* MenuTextEntryBox::FontOf(int which)
{
    if (!mFonts[which] && GetMenuDisplay())
        mFonts[which] = new Font(mFontNames[which].Text());
    return mFonts[which];
}

void MenuTextEntryBox::Draw()
{
    GEngine* engine = GetMenuDisplay();
    if (!mVisible || !engine || !engine->mScreenSprite)
        return;
    const uint32_t* outline = mEditing ? &mColour1 : mHover ? &mColour2 : nullptr;
    if (outline) {
        const WindowRect& r = mRect;
        const WindowRect edges[] = {{r.left, r.top, r.right, r.top + 1},
                                    {r.left, r.bottom - 1, r.right, r.bottom},
                                    {r.left, r.top, r.left + 1, r.bottom},
                                    {r.right - 1, r.top, r.right, r.bottom}};
        for (const WindowRect& edge : edges)
            engine->FillSprite(engine->mScreenSprite, *outline, &edge, 1.0f);
    }
    String text(mEdited);
    // The cursor is added to a copy, so it never gets into mEdited. A full field shows none, as
    // nothing more can be typed.
    if (mEditing && mCursorVisible && !mKeyCapture && Length(text) < kMaxLength)
        text.Append("_");
    Font* font = FontOf(mEditing ? 2 : mHover ? 1 : 0);
    if (font)
        font->DrawText(text.Text(), engine->mScreenSprite, WindowPoint{mX, mY}, mRect, mAlignment, 0);
}
