#include "ui/hud/HUD.h"

HUD::HUD(GameEntity* character) : mCharacter(character) {}

HUD::~HUD() = default;

void HUD::OnWindowResize() {}

int HUD::HandleCommand(int, int)
{
    return 0;
}

int HUD::CollectDrawables(RenderObject**, int)
{
    return 0;
}
