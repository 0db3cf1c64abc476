#include "ui/MouseCursor.h"

MouseCursor::MouseCursor() = default;
MouseCursor::~MouseCursor() = default;
