#include "ui/hud/UIOptiwand.h"

void UIOptiwand::ResetAim()
{
    mHeadingOffset = 0.0f;
    mPitchOffset = 0.0f;
}
