#include "menus/MenuMessage.h"

MenuMessage::MenuMessage(const char* context, const char* action, int type, intptr_t argument, int deleteAfter)
    : mContext(context), mAction(action), mType(type), mArgument(argument),
      mDeleteAfter(static_cast<uint8_t>(deleteAfter))
{
}
