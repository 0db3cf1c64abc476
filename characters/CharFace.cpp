#include "characters/CharFace.h"

void CharFace::PlayDialog(int, int, int, NotifyProperty*) {}

void CharFace::StopDialog() {}
