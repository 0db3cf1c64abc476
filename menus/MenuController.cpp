/*
 * Runs a menu file's screens, one of them current, and routes messages, input, updates and drawing
 * to it. Screens are built on the first visit and kept until the controller is destroyed.
 * HandleMessage takes screen changes, music and voice-overs itself and hands other types to the
 * current screen. A voice-over is only scheduled when its message arrives; Update loads and starts
 * it once its time has passed.
 */
#include "menus/MenuController.h"

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "game/GameServices.h"
#include "game/tables/DialogDataTable.h"
#include "menus/ControlDataTable.h"
#include "menus/MenuMessage.h"
#include "menus/MenuScreen.h"
#include "platform/Clock.h"

MenuController::MenuController(const char* menuFile) : mMenuFile(menuFile), mTable(GetMenuData(menuFile))
{
    mScreens.SetOwnsElements(1);
    if (!mTable)
        return;
    mTable->SetCurrent(-1);
    const int count = mTable->GetCount();
    if (count <= 0)
        return;
    // One slot per table record, so a record's index is also its screen's index. EnsureScreen
    // fills the slots on demand.
    mScreens.SetSize(count);
    SwitchToScreen(0);
}

MenuController::~MenuController()
{
    if (GEngine* engine = EngineGlobals::mApplication) {
        if (mMusicSound)
            engine->StopSound(mMusicSound, 0);
        if (mVoiceSound)
            engine->StopSound(mVoiceSound, 0);
    }
    // The screens were given the address of mActionHandler, a member, so they are deleted here,
    // before the members are destroyed.
    mScreens.DeleteAll(1);
}

// Null means either an index out of range or a screen that has not been built yet, so callers must
// test the result.
MenuScreen* MenuController::GetScreen(int index) const
{
    return index >= 0 && index < mScreens.GetCount() ? mScreens.Get(index) : nullptr;
}

MenuScreen* MenuController::GetCurrentScreen() const { return GetScreen(mCurrent); }

// Gives the screen's index, building the screen if its slot is empty, or -1 without a table, for
// an unknown name or for an index beyond the slots. A later visit gets the same screen object
// back.
int MenuController::EnsureScreen(const char* name)
{
    if (!mTable)
        return -1;
    mTable->SetCurrent(-1);
    const int index = mTable->FindIndex(name);
    if (index < 0 || index >= mScreens.GetCount())
        return -1;
    if (!mScreens.Get(index))
        mScreens.SetAt(index, new MenuScreen(mMenuFile.Text(), name, this, &mActionHandler));
    return index;
}

// Shows the new screen but does not hide the old one; callers do that first, while mCurrent still
// names it. The screen is built at the index its name finds but shown at the given index, so names
// in the table must be unique.
void MenuController::SwitchToScreen(int index)
{
    if (!mTable || index < 0 || index >= mScreens.GetCount())
        return;
    mTable->SetCurrent(-1);
    String name(mTable->GetRecord(index)->mName);
    if (EnsureScreen(name.Text()) < 0)
        return;
    mCurrent = index;
    mScreens.Get(index)->Show();
}

void MenuController::StopVoiceOver()
{
    if (mVoiceSound && EngineGlobals::mApplication)
        EngineGlobals::mApplication->StopSound(mVoiceSound, 0);
    mVoiceName = "None";
}

void MenuController::GoTo(MenuMessage& message, int code, int size)
{
    // mStopOnChange comes from the latest voice-over message. The voice stops before the name is
    // looked up, so it falls silent even when no screen has that name.
    if (mStopOnChange)
        StopVoiceOver();
    if (!mTable)
        return;
    mTable->SetCurrent(-1);
    const int found = mTable->FindIndex(message.mAction.Text());
    if (found >= 0) {
        if (MenuScreen* current = GetCurrentScreen())
            current->Hide();
        SwitchToScreen(found);
        return;
    }
    // A name that is no screen of this table is left to the current screen, with the table set
    // back to that screen's record.
    mTable->SetCurrent(mCurrent);
    if (MenuScreen* current = GetCurrentScreen())
        current->HandleMessage(code, &message, size);
}

int MenuController::HandleMessage(int code, void* data, int size)
{
    auto* message = static_cast<MenuMessage*>(data);
    if (!message)
        return 0;
    switch (message->mType) {
    case MenuMessage::kType_GoTo: GoTo(*message, code, size); break;
    case MenuMessage::kType_Normal:
        if (MenuScreen* current = GetCurrentScreen())
            current->Hide();
        SwitchToScreen(0);
        break;
    case MenuMessage::kType_Music: PlayMusic(message->mAction.Text()); break;
    case MenuMessage::kType_VoiceOver: ScheduleVoiceOver(*message); break;
    case MenuMessage::kType_StopVoiceOver: StopVoiceOver(); break;
    default:
        if (MenuScreen* current = GetCurrentScreen())
            current->HandleMessage(code, message, size);
        break;
    }
    // Deletion comes last because the handlers above use the message by reference. A flag of 1
    // requires a message made with new; one held inside a ButtonEntry must not carry it.
    if (message->mDeleteAfter == 1)
        delete message;
    return 0;
}

void MenuController::PlayMusic(const char* name)
{
    GEngine* engine = EngineGlobals::mApplication;
    // Asking for the music already chosen, in any letter case, does not restart it, so screens can
    // share a track without a break. Without an engine the name is not recorded, and a later
    // request still starts the music.
    if (!engine || mMusicName.EqualsNoCase(name))
        return;
    if (mMusicSound)
        engine->StopSound(mMusicSound, 0);
    mMusicData = engine->LoadSoundRes(name, 0);
    mMusicSound = engine->LoadSound(mMusicData, name);
    mMusicName = name;
    engine->SetSoundGroup(mMusicSound, kSoundGroup_Music);
    engine->PlaySound(mMusicSound, 1, nullptr);
}

void MenuController::ScheduleVoiceOver(const MenuMessage& message)
{
    int index = 0;
    const DialogMessage* line = GetDialogLine(message.mNoun.Text(), message.mVerb.Text(), message.mCase.Text(), &index);
    // Taken over before the checks below, so a message that yields no line still decides whether
    // the next screen change stops the voice.
    mStopOnChange = message.mStopOnChange;
    if (!line || index == 0 || line->lines.empty())
        return;
    // Only the first sample of the dialog line is used.
    const String& sample = line->lines.front()->soundName;
    // A sample whose name is still in mVoiceName is not scheduled again. StopVoiceOver and a key
    // press put "None" there, after which the same line is accepted.
    if (sample.EqualsNoCase(mVoiceName.Text()))
        return;
    if (mVoiceSound && EngineGlobals::mApplication)
        EngineGlobals::mApplication->StopSound(mVoiceSound, 0);
    mVoiceName = sample;
    mVoiceScheduled = 1;
    // With the clock at 5000 and a delay of 300 the due time is 5300, and Update starts the sample
    // at its first call after that. There is one pending slot, so a new line replaces one still
    // waiting.
    mVoiceDue = GetClock().GetTime() + static_cast<uint32_t>(message.mDelay);
}

void MenuController::Update()
{
    GEngine* engine = EngineGlobals::mApplication;
    if (mVoiceScheduled && engine && GetClock().GetTime() > mVoiceDue) {
        // Cleared first so that the sample starts once; without an engine it stays pending.
        mVoiceScheduled = 0;
        mVoiceData = engine->LoadSoundRes(mVoiceName.Text(), 0);
        mVoiceSound = engine->LoadSound(mVoiceData, kVoiceSound);
        engine->SetSoundGroup(mVoiceSound, kSoundGroup_Dialogue);
        engine->PlaySound(mVoiceSound, 0, nullptr);
    } else if (mVoiceSound && engine && engine->IsSoundDone(mVoiceSound)) {
        mVoiceName = "None";
    }
    if (mVisible)
        if (MenuScreen* current = GetCurrentScreen())
            current->Update();
}

void MenuController::Draw()
{
    if (mVisible)
        if (MenuScreen* current = GetCurrentScreen())
            current->Draw();
}

int MenuController::PassMouse(MouseOperation operation, WindowPoint point)
{
    if (!mVisible)
        return 0;
    if (MenuScreen* current = GetCurrentScreen())
        (current->*operation)(point);
    // A visible menu takes every mouse event, whatever the screen answers and even with no current
    // screen. PassKey differs: it returns the screen's own answer.
    return 1;
}

int MenuController::PassKey(int (UIWindow::*operation)(int, int), int key, int keyData)
{
    // A key no widget takes is left to the console's key bindings, which work in the menus too.
    MenuScreen* current = mVisible ? GetCurrentScreen() : nullptr;
    return current ? (current->*operation)(key, keyData) : 0;
}

int MenuController::OnLButtonDown(WindowPoint point) { return PassMouse(&UIWindow::OnLButtonDown, point); }
int MenuController::OnMButtonDown(WindowPoint point) { return PassMouse(&UIWindow::OnMButtonDown, point); }
int MenuController::OnRButtonDown(WindowPoint point) { return PassMouse(&UIWindow::OnRButtonDown, point); }
int MenuController::OnMouseMove(WindowPoint point) { return PassMouse(&UIWindow::OnMouseMove, point); }
int MenuController::OnLButtonUp(WindowPoint point) { return PassMouse(&UIWindow::OnLButtonUp, point); }
int MenuController::OnMButtonUp(WindowPoint point) { return PassMouse(&UIWindow::OnMButtonUp, point); }
int MenuController::OnRButtonUp(WindowPoint point) { return PassMouse(&UIWindow::OnRButtonUp, point); }

int MenuController::OnKeyDown(int key, int keyData)
{
    // The key only makes the controller forget the sample's name; a voice already playing goes on.
    if (mVisible)
        mVoiceName = "None";
    return PassKey(&UIWindow::OnKeyDown, key, keyData);
}

int MenuController::OnKeyUp(int key, int keyData) { return PassKey(&UIWindow::OnKeyUp, key, keyData); }
int MenuController::OnChar(int code, int keyData) { return PassKey(&UIWindow::OnChar, code, keyData); }
