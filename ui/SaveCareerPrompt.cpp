/*
 * Takes a career name from typing or from a list row through saving, overwriting and a delayed
 * close. Input either edits the entry box or posts a code to the prompt itself, and HandleMessage
 * then scrolls, cancels, asks or calls Save(). A successful save sets mSaved, which shuts off
 * input and brings up the note, and mCloseTime, which Update() watches to close the prompt. The
 * row numbers kept in mHoverRow and mMatchRow are list indices, so they are compared with an index
 * and not with a place on the screen.
 */
#include "ui/SaveCareerPrompt.h"

#include <string>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/TextUtils.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "menus/Career.h"
#include "platform/Clock.h"
#include "ui/Font.h"
#include "ui/TextEntryBox.h"

namespace {

const PromptButton kButtons[] = {
    {SaveCareerPrompt::kSaveCode, "save_save_button", 457, 526},
    {SaveCareerPrompt::kCancelCode, "save_cancel_button", 602, 526},
    {SaveCareerPrompt::kUpCode, "restore_up_arrow", 590, 430},
    {SaveCareerPrompt::kDownCode, "restore_down_arrow", 590, 448},
};

constexpr WindowPoint kSaveSize{800, 600};

// The text with its first "%s" replaced by the name; any other '%' stays as it is.
std::string WithName(const char* text, const char* name)
{
    // Plain replacement instead of formatting: a '%' in the name or elsewhere in the text is never
    // read as a format. A text without "%s" comes back unchanged.
    std::string result(text);
    const size_t at = result.find("%s");
    if (at != std::string::npos)
        result.replace(at, 2, name);
    return result;
}

void Open(StackScreen* screen)
{
    if (gGameApp)
        gGameApp->OpenScreen(screen);
    else
        delete screen;
}

} // namespace

SaveCareerPrompt::SaveCareerPrompt(const UIObject* target, int successCode, int cancelCode)
    : PromptScreen(kButtons, static_cast<int>(std::size(kButtons)), kBackground, kSaveSize, 0, 0), mTarget(target),
      mSuccessCode(successCode), mCancelCode(cancelCode)
{
    mCareers.SetOwnsElements(1);
    // The career store keeps no saved careers, so the list stays empty.
    const WindowRect box{mX + kEntryRect.left, mY + kEntryRect.top, mX + kEntryRect.right, mY + kEntryRect.bottom};
    // The box is already in screen pixels, so the position stays (0, 0); any other would shift the
    // text out of its outline.
    mEntry = new TextEntryBox(kNameFont, WindowPoint{}, box, kHoverColour, kHoverColour, kMaxNameLength);
    mEntry->Show();
    // As a child the box is deleted by the base destructor; mEntry only points to it and must not
    // be deleted here.
    mButtons.Add(mEntry);
}

SaveCareerPrompt::~SaveCareerPrompt() = default;

int SaveCareerPrompt::RowAt(WindowPoint point) const
{
    // With mY 0 and mFirstRow 3, a point at y 190 has offset 43, so row 2 and index 5.
    const int offset = point.y - mY - kFirstRow.top;
    const int row = offset / kRowHeight;
    // The offset needs its own test: division rounds towards zero, so an offset of -5 would
    // otherwise count as row 0. The left and right edges belong to the row.
    if (offset < 0 || row >= kVisibleRows || point.x < mX + kFirstRow.left || point.x > mX + kFirstRow.right)
        return -1;
    const int index = row + mFirstRow;
    return index < mCareers.GetCount() ? index : -1;
}

// Compares without regard to case, so "Max" finds a listed "MAX" and leads to the overwrite
// question. Gives the first match, or -1.
int SaveCareerPrompt::FindListed(const char* name) const
{
    for (int i = 0; i < mCareers.GetCount(); ++i)
        if (StrEqualNoCase(mCareers.Get(i)->mName.Text(), name))
            return i;
    return -1;
}

int SaveCareerPrompt::OnLButtonDown(WindowPoint point)
{
    if (!TakesInput())
        return 0;
    mEntry->OnLButtonDown(point);
    const int index = RowAt(point);
    if (index < 0)
        return DispatchToChildren(point, &UIWindow::OnLButtonDown);
    mEntry->SetText(mCareers.Get(index)->mName.Text());
    return 1;
}

int SaveCareerPrompt::OnMouseMove(WindowPoint point)
{
    if (!TakesInput())
        return 0;
    // The box is told of the move before the rows are tested. A move onto a row never reaches the
    // children, so the box would otherwise stay hovered after the pointer jumped from it to a row.
    mEntry->OnMouseMove(point);
    mHoverRow = RowAt(point);
    return mHoverRow >= 0 ? 1 : DispatchToChildren(point, &UIWindow::OnMouseMove);
}

int SaveCareerPrompt::OnLButtonUp(WindowPoint point)
{
    return TakesInput() ? DispatchToChildren(point, &UIWindow::OnLButtonUp) : 0;
}

int SaveCareerPrompt::OnKeyDown(int key, int keyData)
{
    if (!TakesInput())
        return 0;
    // Enter is not handled here but as a character in OnChar, so one press posts one save.
    if (key != kPromptKey_Escape)
        return mEntry->OnKeyDown(key, keyData);
    PostToSelf(kCancelCode);
    return 1;
}

int SaveCareerPrompt::OnChar(int code, int keyData)
{
    if (!TakesInput())
        return 0;
    if (code != kPromptKey_Enter)
        return mEntry->OnChar(code, keyData);
    PostToSelf(kSaveCode);
    return 1;
}

void SaveCareerPrompt::Update()
{
    PromptScreen::Update();
    // The timer is cleared before closing so that the prompt closes once.
    if (mSaved && mCloseTime && GetClock().GetTime() >= mCloseTime) {
        mCloseTime = 0;
        if (Close())
            mTarget.Post(mSuccessCode);
    }
    // Searched again on each update, so the outlined match follows the text whether it was typed
    // or taken from a row.
    mMatchRow = FindListed(mEntry->GetText());
}

int SaveCareerPrompt::HandleMessage(int code, void*, int)
{
    switch (code) {
    case kUpCode:
        if (mFirstRow > 0)
            --mFirstRow;
        break;
    // With 20 careers the first row stops at 4, which puts the last career in the last of the 16
    // rows. With 16 or fewer the limit is zero or negative and the list does not scroll.
    case kDownCode:
        if (mFirstRow < mCareers.GetCount() - kVisibleRows)
            ++mFirstRow;
        break;
    case kCancelCode:
        if (Close())
            mTarget.Post(mCancelCode);
        break;
    case kSaveCode: {
        const char* name = mEntry->GetText();
        // An empty name goes to Save(), which returns without doing anything, so the prompt just
        // stays open.
        if (name[0] && FindListed(name) >= 0) {
            const std::string question = WithName(GetString("prompt_SaveCareerOverwrite"), name);
            Open(new YesNoPrompt(this, question.c_str(), 0, YesNoPrompt::kYesCode, YesNoPrompt::kNoCode));
        } else {
            Save();
        }
        break;
    }
    // The yes comes from the overwrite question opened above. A no falls to the default case and
    // leaves this prompt open with its text.
    case YesNoPrompt::kYesCode: Save(); break;
    default: break;
    }
    return 0;
}

void SaveCareerPrompt::Save()
{
    const char* name = mEntry->GetText();
    if (!name[0])
        return;
    Career* career = gGameApp ? gGameApp->mCareer : nullptr;
    if (career && career->SaveCareer(name)) {
        mSaved = 1;
        // A save at time 10000 closes on the first update at 11500 or later.
        mCloseTime = GetClock().GetTime() + kCloseDelayMs;
        return;
    }
    // Reached when the save fails and also when there is no career. The error prompt has no
    // target, so its answer changes nothing here.
    Open(new OkayPrompt(nullptr, GetString("prompt_SaveCareerError"), 0, OkayPrompt::kOkayCode));
}

// Draws the career at the list index in the given visible row. Reads the engine and its screen
// sprite unchecked, so call it only after the tests in Draw().
void SaveCareerPrompt::DrawRow(int index, int row) const
{
    const SavedCareer* career = mCareers.Get(index);
    const int top = kFirstRow.top + row * kRowHeight;
    // Rows are 20 pixels apart but 19 high: row 2 runs from 187 to 206.
    const int bottom = top + kFirstRow.bottom - kFirstRow.top;
    DrawText(career->mName.Text(), kNameFont, WindowRect{kFirstRow.left, top, kFirstRow.right, bottom}, Font::kAlign_Left);
    DrawText(career->mSecond.Text(), kSecondFont, WindowRect{kSecondLeft, top, kFirstRow.right, bottom}, Font::kAlign_Left);
    // Hover wins over match, so a row that is both gets the hover colour.
    const bool hover = index == mHoverRow;
    if (!hover && index != mMatchRow)
        return;
    GEngine* engine = EngineGlobals::mApplication;
    // DrawText adds the prompt's corner itself, while DrawSpriteFrame gets screen pixels, so the
    // corner is added here.
    const WindowRect outline{mX + kFirstRow.left, mY + top, mX + kFirstRow.right, mY + bottom};
    engine->DrawSpriteFrame(engine->mScreenSprite, hover ? kHoverColour : kMatchColour, &outline);
}

void SaveCareerPrompt::Draw()
{
    GEngine* engine = EngineGlobals::mApplication;
    if (!mVisible || !engine || !engine->mScreenSprite)
        return;
    PromptScreen::Draw();
    for (int row = 0; row < kVisibleRows && mFirstRow + row < mCareers.GetCount(); ++row)
        DrawRow(mFirstRow + row, row);
    mEntry->Draw();
    if (Font* font = mSaved && gGameApp ? gGameApp->GetFont(kSavedFont) : nullptr)
        font->DrawString(GetString("Prompt_SaveSuccessful"), engine->mScreenSprite, kSavedAt);
}
