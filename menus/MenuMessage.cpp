/*
 * Builds menu messages and queues each posted one in an envelope that owns it, so that delivery, a
 * dropped envelope and the early exit each free it once.
 */
#include "menus/MenuMessage.h"

#include "engine/EngineGlobals.h"
#include "engine/ObjectRegistry.h"

MenuMessage::MenuMessage(const char* context, const char* action, int type, intptr_t argument, int deleteAfter)
    : mContext(context), mAction(action), mType(type), mArgument(argument),
      mDeleteAfter(static_cast<uint8_t>(deleteAfter))
{
}

MenuMessageEvent::MenuMessageEvent(const UIObject& target, int code, MenuMessage* message)
    : UIEvent(target, code, message, MenuMessage::kPayloadSize, 0), mMessage(message)
{
    // A receiver deletes a message flagged 1, and the destructor would then free it again.
    mMessage->mDeleteAfter = 0;
}

MenuMessageEvent::~MenuMessageEvent() { delete mMessage; }

void PostMenuMessage(UIObject* receiver, int code, MenuMessage* message)
{
    ObjectRegistry* registry = EngineGlobals::mObjectRegistry;
    if (!receiver || !registry) {
        delete message;
        return;
    }
    registry->PostMessage(new MenuMessageEvent(*receiver, code, message));
}
