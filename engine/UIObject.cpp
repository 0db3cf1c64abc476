/*
 * Enters an object in the global registry for its lifetime, which gives senders an index and magic
 * to address.
 */
#include "engine/UIObject.h"

#include "engine/EngineGlobals.h"
#include "engine/ObjectRegistry.h"

UIObject::UIObject()
{
    if (EngineGlobals::mObjectRegistry)
        mIndex = EngineGlobals::mObjectRegistry->Register(this, &mMagic);
}

UIObject::~UIObject()
{
    // The object leaves the registry while its index and magic are still in place; the magic is
    // cleared afterwards.
    if (EngineGlobals::mObjectRegistry)
        EngineGlobals::mObjectRegistry->Unregister(this);
    mMagic = 0;
}
