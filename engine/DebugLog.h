#pragma once

// The engine's trace call. This build writes the texts nowhere.
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
