#include "ui/hud/CellSoundMixer.h"

void CellSoundMixer::Update(GameEntity* cell, int dynamic)
{
    mCell = cell;
    mDynamic = dynamic;
}
