#pragma once

#include "engine/UIObject.h"

// The receiver of the menus' actions and of the screens' Show announcements, embedded in the menu
// controller. The actions themselves come later: for now it only frees the messages whose
// delete-after-handling flag is set.
class MenuActionHandler : public UIObject {
public:
    // (code, MenuMessage*, 4); answers 0.
    int HandleMessage(int code, void* data, int size) override;
};
