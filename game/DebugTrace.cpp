#include "game/DebugTrace.h"

void DebugTrace(const char*, ...) {}
