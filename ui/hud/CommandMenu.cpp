#include "ui/hud/CommandMenu.h"

CommandMenu::CommandMenu(int, int) { SetAnchor(kAnchor_TopLeft); }

void CommandMenu::SetPlayer(Char* player) { mPlayer = player; }

void CommandMenu::SetLook(const Vector3& position, float heading, float pitch)
{
    mLookPosition = position;
    mLookHeading = heading;
    mLookPitch = pitch;
}
