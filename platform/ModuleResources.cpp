/*
 * Keeps a string table in memory, filled by SetStringResource and read by LoadStringResource, and
 * answers icon and accelerator requests with fixed results.
 */
#include "platform/ModuleResources.h"

#include <cstring>
#include <map>
#include <string>

struct PlatformIcon {
    int id;
};

namespace {

std::map<int, std::string>& StringTable()
{
    // Created on first use, so strings can be registered while other static objects are still
    // being constructed.
    static std::map<int, std::string> table;
    return table;
}

constexpr PlatformIcon kApplicationIcon{0};

} // namespace

void SetStringResource(int id, const char* text) { StringTable()[id] = text ? text : ""; }

int LoadStringResource(int id, char* buffer, int size)
{
    if (size <= 0)
        return 0;
    buffer[0] = '\0';
    auto it = StringTable().find(id);
    if (it == StringTable().end())
        return 0;
    int length = static_cast<int>(it->second.size());
    // One place is kept for the terminator: "Settings" into a size of 5 copies "Sett" and returns
    // 4.
    if (length > size - 1)
        length = size - 1;
    std::memcpy(buffer, it->second.data(), static_cast<size_t>(length));
    buffer[length] = '\0';
    return length;
}

IconHandle LoadIconResource(int id) { return id == 0 ? &kApplicationIcon : nullptr; }

AcceleratorHandle LoadAcceleratorResource(int) { return nullptr; }

bool TranslateAcceleratorMessage(AcceleratorHandle, const WindowMessage&) { return false; }
