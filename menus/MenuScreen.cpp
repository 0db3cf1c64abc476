/*
 * Builds a menu screen from its entry in the data table and then runs it by messages. The
 * constructor makes the child pages first and the other widgets after them, and gives buttons,
 * entry boxes and variable movies ButtonEntry objects that report to the controller or the action
 * handler. Each such entry carries the record index, which is also the widget's slot, so
 * HandleMessage can address the sender by its code. Names in messages become slots through
 * PageSlot, and child pages are screens of this same class that handle what is passed down to
 * them. Pages can share the parent's table, so its selection may move whenever one of them runs.
 */
#include "menus/MenuScreen.h"

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/TextUtils.h"
#include "game/GameApp.h"
#include "menus/ControlDataTable.h"
#include "menus/MenuController.h"
#include "menus/MenuMovie.h"
#include "menus/MenuScrollTextBox.h"
#include "menus/MenuTextEntryBox.h"
#include "menus/MenuSprite.h"
#include "menus/MenuTextBox.h"
#include "menus/MenuTransparentBox.h"
#include "menus/MenuVariableWidgets.h"

namespace {

// Only a starting capacity; the list grows past it when more pages are shown between two drawings.
constexpr int kTransientReserve = 8;

// Record fields use the word "None" in any letter case for an absent target, action or background.
bool IsNone(const String& name) { return name.EqualsNoCase("None"); }

// The record keeps its edges as top, left, bottom, right, while WindowRect takes left, top, right,
// bottom. A line with 10, 20, 110, 220 therefore becomes {20, 10, 220, 110}.
WindowRect ScreenRect(const MenuRect& edges) { return WindowRect{edges.mLeft, edges.mTop, edges.mRight, edges.mBottom}; }

} // namespace

std::shared_ptr<ControlDataTable> GetMenuData(const char* menuFile)
{
    if (!gGameApp)
        return nullptr;
    // The cast checks nothing at run time; it relies on the class name in the request to yield a
    // table of this type.
    return std::static_pointer_cast<ControlDataTable>(gGameApp->mDataTables.Share(ControlDataTable::kClassName, menuFile));
}

// With a controller its table is used and menuFile is only remembered for the child pages; without
// one the table comes from GetMenuData and may be null.
MenuScreen::MenuScreen(const char* menuFile, const char* screenName, MenuController* controller,
                       UIObject* actionHandler)
    : mTable(controller ? controller->GetTable() : GetMenuData(menuFile)), mMenuFile(menuFile), mName(screenName)
{
    // The list deletes its widgets, child pages included, so the destructor has only the
    // announcement to free.
    mWidgets.SetOwnsElements(1);
    mTransient.reserve(kTransientReserve);
    mSelected.mState = MenuMessage::kState_Activate;
    // The controller travels as an integer made from its UIObject pointer. A receiver must turn it
    // back into a UIObject pointer first, because the address of the derived object may differ. It
    // is 0 without a controller.
    MenuMessage show(screenName, "Show", MenuMessage::kType_Normal, reinterpret_cast<intptr_t>(static_cast<UIObject*>(controller)));
    mShowAnnouncement = new ButtonEntry(actionHandler, -1, show);
    // The announcement is created before this return because Show posts it and the destructor
    // deletes it even when there is no table. Such a screen has no widgets.
    if (!mTable)
        return;
    Select();
    const int count = mTable->GetCount();
    // One slot more than there are records; the loops in Show stop at the record count and leave
    // the extra one alone.
    if (count > 0)
        mWidgets.SetSize(count + 1);
    String background(mTable->GetBackground());
    GEngine* engine = GetMenuDisplay();
    if (!background.IsEmpty() && !IsNone(background) && engine) {
        mBackground = engine->LoadSprite(background.Text(), 1);
        mHasBackground = 1;
    }
    MakePages(controller, actionHandler);
    // Making the pages can leave the table on the last page built. Without this second selection
    // MakeWidgets would read that page's sections instead of this entry's.
    Select();
    MakeWidgets(controller, actionHandler);
}

MenuScreen::~MenuScreen() { delete mShowAnnouncement; }

void MenuScreen::Select() const
{
    // The selection is cleared before the search by name, so the result does not depend on the
    // entry or page that was current before.
    mTable->SetCurrent(-1);
    mTable->SelectScreen(mName.Text());
}

void MenuScreen::MakePages(MenuController* controller, UIObject* actionHandler)
{
    mPageFirst = mTable->SectionFirst(kMenuSection_Pages);
    mPageEnd = mTable->SectionEnd(kMenuSection_Pages);
    // A negative first index means the entry has no pages; PageSlot, Show and HandleMessage test
    // mPageFirst for the same reason.
    if (mPageFirst < 0)
        return;
    for (int i = mPageFirst; i < mPageEnd; ++i) {
        // The page built in the previous round may have selected itself in the shared table, so
        // record i would otherwise be looked up in the wrong entry.
        Select();
        String pageName(mTable->GetRecord(i)->mName);
        auto* page = new MenuScreen(mMenuFile.Text(), pageName.Text(), controller, actionHandler);
        // Show also posts the page's own announcement, so the action handler's entry is posted for
        // the first page while this parent is still under construction. Hide posts nothing.
        if (i == mPageFirst)
            page->Show();
        else
            page->Hide();
        // With pages in records 0 to 2, page 0 goes to slot 2 and page 2 to slot 0. PageSlot must
        // use the same formula.
        mWidgets.SetAt(mPageEnd - 1 - i, page);
    }
}

void MenuScreen::MakeWidgets(MenuController* controller, UIObject* actionHandler)
{
    MakeButtons(controller, actionHandler);
    MakeTextBoxes();
    MakeSprites();
    MakeVariableWidgets();
    MakeEntryBoxes(controller, actionHandler);
    MakeMedia(controller, actionHandler);
}

void MenuScreen::MakeButtons(MenuController* controller, UIObject* actionHandler)
{
    const int end = mTable->SectionEnd(kMenuSection_Buttons);
    const char* name = mName.Text();
    const auto argument = reinterpret_cast<intptr_t>(static_cast<UIObject*>(controller));
    // A missing section gives a negative first index, which ends the loop before its first round.
    for (int i = mTable->SectionFirst(kMenuSection_Buttons); i >= 0 && i < end; ++i) {
        const auto* record = static_cast<const MenuButtonRecord*>(mTable->GetRecord(i));
        auto* button = new MenuButton(record->mSprite.Text(), WindowPoint{record->mX, record->mY}, record->mFrames,
                                      record->mClickSound.Text(), MenuButton::kArrow_FromName);
        // Each button reports its own click as a selection naming this screen, which HandleMessage
        // answers with SelectSlot(i). The target and action entries below are added only when the
        // record names one.
        button->AddButtonEntry(new ButtonEntry(controller, i, MenuMessage(name, name, MenuMessage::kType_Select)));
        if (!IsNone(record->mClickTarget))
            button->AddButtonEntry(
                new ButtonEntry(controller, i, MenuMessage(name, record->mClickTarget.Text(), MenuMessage::kType_GoTo)));
        if (!IsNone(record->mHoverTarget))
            button->AddHoverEntry(new ButtonEntry(
                controller, i, MenuMessage(name, record->mHoverTarget.Text(), MenuMessage::kType_ShowTransient)));
        // The action goes to the action handler, not the controller, and takes the controller
        // along as its argument.
        if (!IsNone(record->mAction))
            button->AddActionEntry(new ButtonEntry(
                actionHandler, i, MenuMessage(name, record->mAction.Text(), MenuMessage::kType_GoTo, argument)));
        mWidgets.SetAt(i, button);
    }
}

// The cast to Record is unchecked, so the type given by the caller must be the one the table
// creates for that section.
template <typename Record, typename Make>
void MenuScreen::MakeEach(MenuSection section, Make make)
{
    const int end = mTable->SectionEnd(section);
    for (int i = mTable->SectionFirst(section); i >= 0 && i < end; ++i)
        mWidgets.SetAt(i, make(*static_cast<const Record*>(mTable->GetRecord(i))));
}

void MenuScreen::MakeTextBoxes()
{
    MakeEach<MenuTextBoxRecord>(kMenuSection_TextBoxes, [](const MenuTextBoxRecord& r) -> UIWindow* {
        return new MenuTextBox(r.mFont.Text(), WindowPoint{r.mX, r.mY}, ScreenRect(r.mRect),
                               static_cast<char>(r.mAlignment), r.mTextKey.Text());
    });
    MakeEach<MenuScrollTextBoxRecord>(kMenuSection_ScrollTextBoxes, [](const MenuScrollTextBoxRecord& r) -> UIWindow* {
        return new MenuScrollTextBox(r.mFont.Text(), WindowPoint{r.mX, r.mY}, ScreenRect(r.mRect),
                                     static_cast<char>(r.mAlignment), r.mTextKey.Text());
    });
    MakeEach<MenuTransparentBoxRecord>(kMenuSection_TransparentBoxes,
                                       [](const MenuTransparentBoxRecord& r) -> UIWindow* {
                                           return new MenuTransparentBox(r.mColor, ScreenRect(r.mRect), r.mBlend);
                                       });
}

void MenuScreen::MakeSprites()
{
    MakeEach<MenuSpriteRecord>(kMenuSection_Sprites, [](const MenuSpriteRecord& r) -> UIWindow* {
        return new MenuSprite(r.mSprite.Text(), WindowPoint{r.mX, r.mY}, r.mFrames);
    });
}

void MenuScreen::MakeVariableWidgets()
{
    MakeEach<MenuVariableTextBoxRecord>(kMenuSection_VariableTextBoxes,
                                        [](const MenuVariableTextBoxRecord& r) -> UIWindow* {
                                            return new MenuVariableTextBox(
                                                r.mFont.Text(), WindowPoint{r.mX, r.mY}, ScreenRect(r.mRect),
                                                static_cast<char>(r.mAlignment), r.mGroup.Text(), r.mVariable.Text());
                                        });
    MakeEach<MenuVariableScrollTextBoxRecord>(
        kMenuSection_VariableScrollTextBoxes, [](const MenuVariableScrollTextBoxRecord& r) -> UIWindow* {
            return new MenuVariableScrollTextBox(r.mFont.Text(), WindowPoint{r.mX, r.mY}, ScreenRect(r.mRect),
                                                 static_cast<char>(r.mAlignment), r.mGroup.Text(), r.mVariable.Text());
        });
    MakeEach<MenuVariableSpriteRecord>(kMenuSection_VariableSprites, [](const MenuVariableSpriteRecord& r) -> UIWindow* {
        return new MenuVariableSprite(WindowPoint{r.mX, r.mY}, r.mGroup.Text(), r.mVariable.Text());
    });
    MakeEach<MenuVariableFrameSpriteRecord>(
        kMenuSection_VariableFrameSprites, [](const MenuVariableFrameSpriteRecord& r) -> UIWindow* {
            return new MenuVariableFrameSprite(r.mSprite.Text(), WindowPoint{r.mX, r.mY}, r.mFrames, r.mGroup.Text(),
                                               r.mVariable.Text());
        });
}

void MenuScreen::MakeEntryBoxes(MenuController* controller, UIObject* actionHandler)
{
    const char* name = mName.Text();
    const auto argument = reinterpret_cast<intptr_t>(static_cast<UIObject*>(controller));
    const int end = mTable->SectionEnd(kMenuSection_TextEntryBoxes);
    for (int i = mTable->SectionFirst(kMenuSection_TextEntryBoxes); i >= 0 && i < end; ++i) {
        const auto& r = *static_cast<const MenuTextEntryBoxRecord*>(mTable->GetRecord(i));
        auto* box = new MenuTextEntryBox(r.mFont1.Text(), r.mFont2.Text(), r.mFont3.Text(), WindowPoint{r.mX, r.mY},
                                         ScreenRect(r.mRect), static_cast<char>(r.mAlignment), r.mGroup.Text(),
                                         r.mVariable.Text(), r.mColor1, r.mColor2, r.mKeyCapture);
        // Selecting the box tells the controller, as with a button, while committing the text
        // tells the action handler. Both messages name this screen and carry the slot.
        box->SetSelectionEntry(new ButtonEntry(controller, i, MenuMessage(name, name, MenuMessage::kType_Select)));
        box->SetCommitEntry(
            new ButtonEntry(actionHandler, i, MenuMessage(name, name, MenuMessage::kType_Select, argument)));
        mWidgets.SetAt(i, box);
    }
}

void MenuScreen::MakeMedia(MenuController* controller, UIObject* actionHandler)
{
    const char* name = mName.Text();
    const auto argument = reinterpret_cast<intptr_t>(static_cast<UIObject*>(controller));
    MakeEach<MenuMovieRecord>(kMenuSection_Movies, [](const MenuMovieRecord& r) -> UIWindow* {
        return new MenuMovie(WindowPoint{r.mX, r.mY}, r.mMovie.Text());
    });
    MakeEach<MenuVoiceOverRecord>(kMenuSection_VoiceOvers, [controller](const MenuVoiceOverRecord& r) -> UIWindow* {
        auto* voice = new MenuVoiceOver(r.mGroup.Text(), r.mVariable.Text(), r.mStop, r.mDelay);
        voice->SetReceiver(controller);
        return voice;
    });
    const int end = mTable->SectionEnd(kMenuSection_VariableMovies);
    for (int i = mTable->SectionFirst(kMenuSection_VariableMovies); i >= 0 && i < end; ++i) {
        const auto& r = *static_cast<const MenuVariableMovieRecord*>(mTable->GetRecord(i));
        auto* movie = new MenuVariableMovie(WindowPoint{r.mX, r.mY}, r.mGroup.Text(), r.mVariable.Text());
        // Two parties hear of the end of the movie: the controller gets the name "None", the
        // action handler gets the record's group and the controller pointer.
        movie->AddFinishedEntry(
            new ButtonEntry(controller, i, MenuMessage(name, "None", MenuMessage::kType_ChooseMovie)));
        movie->AddFinishedEntry(new ButtonEntry(
            actionHandler, i, MenuMessage(name, r.mGroup.Text(), MenuMessage::kType_ChooseMovie, argument)));
        mWidgets.SetAt(i, movie);
    }
}

UIWindow* MenuScreen::GetWidget(int slot) const
{
    // Slots of -1 are normal here, from PageSlot or an overlay not yet chosen. They yield null,
    // and SendTo, ShowSlot and HideSlot then do nothing.
    return slot >= 0 && slot < mWidgets.GetCount() ? mWidgets.Get(slot) : nullptr;
}

int MenuScreen::PageSlot(const char* name) const
{
    if (!mTable || mPageFirst < 0)
        return -1;
    Select();
    const int index = mTable->FindIndex(name);
    // The name may belong to another kind of record of this entry; only an index inside the page
    // range counts. With pages in records 0 to 2, index 0 gives slot 2.
    if (index < mPageFirst || index >= mPageEnd)
        return -1;
    return mPageEnd - 1 - index;
}

void MenuScreen::SendTo(int slot, int code, void* message, int size)
{
    if (UIWindow* widget = GetWidget(slot))
        widget->HandleMessage(code, message, size);
}

void MenuScreen::SendToAll(int code, void* message, int size)
{
    for (int k = 0; k < mWidgets.GetCount(); ++k)
        SendTo(k, code, message, size);
}

void MenuScreen::ShowSlot(int slot)
{
    if (UIWindow* widget = GetWidget(slot))
        widget->Show();
}

void MenuScreen::HideSlot(int slot)
{
    if (UIWindow* widget = GetWidget(slot))
        widget->Hide();
}

void MenuScreen::SelectSlot(int code)
{
    // A code that matches no slot leaves every widget deselected.
    for (int k = 0; k < mWidgets.GetCount(); ++k)
        SendTo(k, code, k == code ? &mSelected : &mDeselected, MenuMessage::kPayloadSize);
}

int MenuScreen::HandleMessage(int code, void* data, int size)
{
    // The refresh goes out even when data is null. It must come before Select below, since child
    // pages handling it may select themselves in the table.
    SendToAll(code, &mRefresh, size);
    auto* message = static_cast<MenuMessage*>(data);
    if (!message || !mTable)
        return 0;
    const char* action = message->mAction.Text();
    const bool mine = message->mAction.EqualsNoCase(mName.Text());
    Select();
    const int buttons = mTable->SectionFirst(kMenuSection_Buttons);
    const int buttonCount = buttons < 0 ? 0 : mTable->SectionEnd(kMenuSection_Buttons) - buttons;
    switch (message->mType) {
    case MenuMessage::kType_GoTo:
        if (const int slot = PageSlot(action); slot >= 0) {
            // Hides all page slots but the highest, mPageEnd - 1, so the base page stays visible
            // beneath the new overlay. With page slots 0 to 2, slots 0 and 1 are hidden.
            for (int k = mPageFirst; k <= mPageEnd - 2; ++k)
                HideSlot(k);
            mOverlaySlot = slot;
            ShowSlot(slot);
        } else {
            // The name is no page of this screen, so the overlay and base pages get the message
            // and can look among their own pages.
            SendTo(mOverlaySlot, code, data, size);
            SendTo(mBaseSlot, code, data, size);
        }
        break;
    case MenuMessage::kType_ShowTransient:
        if (const int slot = PageSlot(action); slot >= 0) {
            // Draw hides the page again after one drawing, so it stays up only if the message is
            // repeated before each drawing.
            mTransient.push_back(slot);
            ShowSlot(slot);
        }
        break;
    case MenuMessage::kType_Select:
        if (mine)
            SelectSlot(code);
        else
            SendTo(PageSlot(action), code, data, size);
        break;
    case MenuMessage::kType_Refresh: SendToAll(code, data, size); break;
    case MenuMessage::kType_ShowButton:
        // Here code counts from the first button and is not a slot: with buttons in records 4 to
        // 6, code 1 means slot 5.
        if (code >= 0 && code < buttonCount)
            ShowSlot(buttons + code);
        break;
    case MenuMessage::kType_HideButton:
        if (!mine)
            SendTo(PageSlot(action), code, data, size);
        else if (code >= 0 && code < buttonCount)
            HideSlot(buttons + code);
        break;
    case MenuMessage::kType_HidePages:
        // The base page is spared as in the GoTo case. mOverlaySlot keeps its value, so a later
        // Show brings that page back.
        for (int k = mPageEnd - 2; k >= mPageFirst && mPageFirst >= 0; --k)
            HideSlot(k);
        break;
    // Other types are handed on unchanged, to the widget in slot code when the message names this
    // screen, otherwise to the page it names.
    default: SendTo(mine ? code : PageSlot(action), code, data, size); break;
    }
    return 0;
}

void MenuScreen::Show()
{
    mVisible = 1;
    if (mTable) {
        Select();
        const int count = mTable->GetCount();
        if (mPageFirst >= 0) {
            for (int k = 0; k < mPageFirst; ++k)
                ShowSlot(k);
            for (int k = mPageEnd; k < count; ++k)
                ShowSlot(k);
            // Set only here, so until the first Show the base slot is -1 and a GoTo passed down
            // does not reach the base page.
            mBaseSlot = mPageEnd - 1;
            ShowSlot(mBaseSlot);
            ShowSlot(mOverlaySlot);
        } else {
            for (int k = 0; k < count; ++k)
                ShowSlot(k);
        }
    }
    // Posted after the widgets are shown, and also when there is no table.
    mShowAnnouncement->Post();
}

void MenuScreen::Hide()
{
    mVisible = 0;
    mWidgets.HideAll();
}

void MenuScreen::Draw()
{
    // A hidden screen returns before the cleanup below, so its transient pages stay listed until
    // it is drawn again.
    if (!mVisible)
        return;
    GEngine* engine = GetMenuDisplay();
    if (mHasBackground && engine && engine->mScreenSprite) {
        const WindowPoint corner{0, 0};
        engine->BlitSprite(engine->mScreenSprite, mBackground, &corner, nullptr);
    }
    mWidgets.DrawAll();
    // Hiding must follow DrawAll, or the transient pages would never appear. A slot listed twice
    // is simply hidden twice.
    for (int slot : mTransient)
        HideSlot(slot);
    mTransient.clear();
}
