#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Resource.h"
#include "engine/String.h"
#include "menus/ControlDataTable.h"
#include "menus/MenuButton.h"
#include "menus/MenuMessage.h"
#include "ui/UIWindow.h"
#include "ui/WindowList.h"

class MenuController;
class UIObject;

// The shared table of a menu data file, loaded on first use through the game's data-table
// manager; null without a game application. Its holders keep it alive across a game stop, which
// empties the manager while the menus are up.
std::shared_ptr<ControlDataTable> GetMenuData(const char* menuFile);

// One screen or nested page of the menu data file brought to life: one widget per record of its
// entry, each in the slot of its record index, except that page i sits in slot
// (page end - 1 - i), so the first page (the base page) takes the highest page slot. Pages are
// child screens; the first is shown at once. Every message it handles is preceded by a refresh
// (type 5) to every widget. The table's selection is shared, so the screen selects itself before
// each question it asks.
class MenuScreen : public UIWindow {
public:
    // Builds the widgets of the entry named screenName in menuFile (the controller's own table
    // when there is a controller); the controller receives the buttons' selections and targets,
    // the action handler their actions and the Show announcement. Neither is owned.
    MenuScreen(const char* menuFile, const char* screenName, MenuController* controller, UIObject* actionHandler);
    ~MenuScreen() override;

    // (slot of the sender, MenuMessage*, 4): the types of the menu message vocabulary that a
    // screen acts on; a name that is neither this screen nor one of its pages goes nowhere.
    int HandleMessage(int code, void* data, int size) override;
    int OnLButtonDown(WindowPoint point) override { return mWidgets.DispatchLButtonDown(point); }
    int OnMButtonDown(WindowPoint point) override { return mWidgets.DispatchMButtonDown(point); }
    int OnRButtonDown(WindowPoint point) override { return mWidgets.DispatchRButtonDown(point); }
    int OnMouseMove(WindowPoint point) override { return mWidgets.DispatchMouseMove(point); }
    int OnLButtonUp(WindowPoint point) override { return mWidgets.DispatchLButtonUp(point); }
    int OnMButtonUp(WindowPoint point) override { return mWidgets.DispatchMButtonUp(point); }
    int OnRButtonUp(WindowPoint point) override { return mWidgets.DispatchRButtonUp(point); }
    int OnKeyDown(int key, int keyData) override { return mWidgets.DispatchKeyDown(key, keyData); }
    int OnKeyUp(int key, int keyData) override { return mWidgets.DispatchKeyUp(key, keyData); }
    int OnChar(int code, int keyData) override { return mWidgets.DispatchChar(code, keyData); }
    void Update() override { mWidgets.UpdateAll(); }
    // Hides every widget.
    void Hide() override;
    // Shows the widgets that are not pages, the base page and the overlay page, then announces
    // the showing to the action handler.
    void Show() override;
    void SetPosition(WindowPoint) override {}
    // The background, then the widgets from the last slot to slot 0; then hides the pages shown
    // for this drawing only and forgets them.
    void Draw() override;

    const char* GetName() const { return mName.Text(); }
    int GetSlotCount() const { return mWidgets.GetCount(); }
    // The widget in the slot, null for an empty slot or one out of range.
    UIWindow* GetWidget(int slot) const;
    int GetOverlaySlot() const { return mOverlaySlot; }
    int GetBaseSlot() const { return mBaseSlot; }
    int GetTransientCount() const { return static_cast<int>(mTransient.size()); }

private:
    void Select() const;
    // The slot of this screen's page of that name, -1 when the name is no page of it.
    int PageSlot(const char* name) const;
    void SendTo(int slot, int code, void* message, int size);
    void SendToAll(int code, void* message, int size);
    // Type 3 naming this screen: the sender's slot is activated, every other widget normal.
    void SelectSlot(int code);
    void ShowSlot(int slot);
    void HideSlot(int slot);
    void MakePages(MenuController* controller, UIObject* actionHandler);
    void MakeWidgets(MenuController* controller, UIObject* actionHandler);
    void MakeButtons(MenuController* controller, UIObject* actionHandler);
    // One widget per record of the section, in the record's slot.
    template <typename Record, typename Make>
    void MakeEach(MenuSection section, Make make);
    void MakeTextBoxes();
    void MakeSprites();
    void MakeVariableWidgets();
    void MakeEntryBoxes(MenuController* controller, UIObject* actionHandler);
    void MakeMedia(MenuController* controller, UIObject* actionHandler);

    // Owns the widgets, pages included.
    WindowList mWidgets;
    uint8_t mHasBackground = 0;
    ResourceHandle mBackground = 0;
    std::shared_ptr<ControlDataTable> mTable;
    String mMenuFile;
    String mName;
    // The pages shown until the end of the next drawing; emptied by that drawing.
    std::vector<int32_t> mTransient;
    int32_t mOverlaySlot = -1;
    ButtonEntry* mShowAnnouncement = nullptr;
    int32_t mBaseSlot = -1;
    int32_t mPageFirst = -1;
    int32_t mPageEnd = -1;
    // The messages the screen sends its widgets, built once.
    MenuMessage mRefresh{"None", "None", MenuMessage::kType_Refresh};
    MenuMessage mSelected{"None", "None", MenuMessage::kType_ToSlot};
    MenuMessage mDeselected{"None", "None", MenuMessage::kType_Normal};
};
