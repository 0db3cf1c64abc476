#include "menus/MenuActionHandler.h"

#include "menus/MenuMessage.h"

int MenuActionHandler::HandleMessage(int, void* data, int)
{
    auto* message = static_cast<MenuMessage*>(data);
    if (message && message->mDeleteAfter == 1)
        delete message;
    return 0;
}
