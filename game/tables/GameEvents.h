#pragma once

#include <cstdint>

// Game event numbers 0 to 28: "none", "ShotThreat", ... "BombExploded", "BlownUpSelf",
// "Custom0" ... "Custom7".
constexpr int kGameEventCount = 29;

// The id of the first event named without regard to case; 0 ("none") when none is.
int GetGameEventId(const char* name);

// The name of event id, which must be 0 to kGameEventCount - 1; "" outside.
const char* GetGameEventName(int id);
