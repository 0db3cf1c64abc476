/*
 * Accepts trace calls and drops them; their arguments are still evaluated.
 */
#include "engine/DebugLog.h"

void DebugLog(const char*, ...) {}
