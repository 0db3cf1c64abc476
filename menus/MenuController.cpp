#include "menus/MenuController.h"

MenuController::MenuController(const char* menuFile) : mMenuFile(menuFile) {}

MenuController::~MenuController() = default;

int MenuController::HandleMessage(int, void*, int) { return 0; }
