#pragma once

#include "engine/String.h"
#include "ui/UIWindow.h"

// The root window of the front-end menus, built from a menu file. Its posted-message operation
// takes (0, MenuMessage*, 4) and opens the named screen of the named menu.
class MenuController : public UIWindow {
public:
    explicit MenuController(const char* menuFile);
    ~MenuController() override;

    int HandleMessage(int code, void* data, int size) override;

    const char* GetMenuFile() const { return mMenuFile.Text(); }

private:
    String mMenuFile;
};
