#include "world/Skybox.h"

#include "engine/TextUtils.h"

Skybox::Skybox(const char* name) { StrCopyN(mName, name, kNameSize); }

uint32_t Skybox::MemoryUsage(uint32_t* secondary) const
{
    if (secondary)
        *secondary = 0;
    return sizeof(*this);
}
