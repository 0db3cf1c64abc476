#pragma once

#include <cstdint>
#include <memory>

#include "engine/PtrArray.h"
#include "engine/Resource.h"
#include "engine/String.h"
#include "menus/MenuActionHandler.h"
#include "menus/MenuScreen.h"
#include "ui/UIWindow.h"

class ControlDataTable;
struct MenuMessage;

// The root window of the front-end menus, built from a menu data file: it makes the file's
// screens on demand, keeps one current, passes input, updates and drawing to it, plays the menu
// music and schedules the menu voice-overs. Its HandleMessage takes (code, MenuMessage*, 4).
class MenuController : public UIWindow {
public:
    static constexpr const char* kVoiceSound = "MenuDialog";
    enum { kSoundGroup_Music = 1, kSoundGroup_Dialogue = 2 };

    // Loads (or shares) the file's table and builds and shows its first screen; the controller
    // itself starts hidden.
    explicit MenuController(const char* menuFile);
    // Stops the music and the voice-over and deletes the screens.
    ~MenuController() override;

    // By type: 1 goes to the top-level screen named by the action, or hands the message to the
    // current screen; 8 returns to the file's first screen; 10 plays the music of the action's
    // name; 11 schedules a voice-over; 12 stops it; the rest go to the current screen. A message
    // whose delete flag is 1 is deleted afterwards, whatever its type. Answers 0.
    int HandleMessage(int code, void* data, int size) override;
    // While visible, mouse events are passed to the current screen and taken (1); else 0. Keys
    // are passed while visible and taken only when a widget takes them. A key down first forgets
    // the pending voice-over, so the same line can be scheduled again.
    int OnLButtonDown(WindowPoint point) override;
    int OnMButtonDown(WindowPoint point) override;
    int OnRButtonDown(WindowPoint point) override;
    int OnMouseMove(WindowPoint point) override;
    int OnLButtonUp(WindowPoint point) override;
    int OnMButtonUp(WindowPoint point) override;
    int OnRButtonUp(WindowPoint point) override;
    int OnKeyDown(int key, int keyData) override;
    int OnKeyUp(int key, int keyData) override;
    int OnChar(int code, int keyData) override;
    // Starts a due voice-over, forgets one that has ended, then updates the current screen.
    void Update() override;
    void Draw() override;

    // Makes sure the screen exists, makes it current and shows it.
    void SwitchToScreen(int index);
    // The index of the top-level screen of that name, its screen made when missing; -1 when the
    // file has no such screen.
    int EnsureScreen(const char* name);
    // Loops the sample in the music group; the name already playing goes on undisturbed.
    void PlayMusic(const char* name);
    // Schedules the dialog line of the message's three words after its delay, unless it is the
    // line already pending; words that name no line are skipped.
    void ScheduleVoiceOver(const MenuMessage& message);
    void StopVoiceOver();

    const char* GetMenuFile() const { return mMenuFile.Text(); }
    const std::shared_ptr<ControlDataTable>& GetTable() const { return mTable; }
    int GetCurrentIndex() const { return mCurrent; }
    MenuScreen* GetCurrentScreen() const;
    // The screen made for the index, null when not made (yet) or out of range.
    MenuScreen* GetScreen(int index) const;
    MenuActionHandler& GetActionHandler() { return mActionHandler; }
    const char* GetMusicName() const { return mMusicName.Text(); }
    ResourceHandle GetMusicSound() const { return mMusicSound; }
    const char* GetPendingVoice() const { return mVoiceName.Text(); }
    ResourceHandle GetVoiceSound() const { return mVoiceSound; }
    bool IsVoiceScheduled() const { return mVoiceScheduled != 0; }

private:
    int PassMouse(MouseOperation operation, WindowPoint point);
    int PassKey(int (UIWindow::*operation)(int, int), int key, int keyData);
    void GoTo(MenuMessage& message, int code, int size);

    PtrArrayOf<MenuScreen> mScreens{20};
    int32_t mCurrent = -1;
    String mMenuFile;
    std::shared_ptr<ControlDataTable> mTable;
    MenuActionHandler mActionHandler;
    String mMusicName;
    ResourceHandle mMusicData = 0;
    ResourceHandle mMusicSound = 0;
    String mVoiceName{"None"};
    ResourceHandle mVoiceData = 0;
    ResourceHandle mVoiceSound = 0;
    uint8_t mStopOnChange = 1;
    uint8_t mVoiceScheduled = 0;
    uint32_t mVoiceDue = 0;
};
