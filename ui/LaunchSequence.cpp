#include "ui/LaunchSequence.h"

LaunchSequence::LaunchSequence() = default;
LaunchSequence::~LaunchSequence() = default;

void LaunchSequence::SetProgress(int, int) {}

void LaunchSequence::LoadGameData(int, int) {}
