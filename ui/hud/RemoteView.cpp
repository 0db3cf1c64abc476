#include "ui/hud/RemoteView.h"

#include <cmath>

#include "characters/Char.h"
#include "engine/EngineGlobals.h"
#include "ui/hud/HudState.h"

RemoteView::RemoteView(Char* officer) { SetOfficer(officer); }

void RemoteView::SetOfficer(Char* officer) { mOfficer = officer; }

CameraView::CameraView(Char* player)
    : HudViewport(WindowRect{0, 0, EngineGlobals::mClientWidth, EngineGlobals::mClientHeight}, nullptr, WindowPoint{},
                  1),
      mPlayer(player)
{
    SetAnchor(kAnchor_TopLeft);
    HudState::mPlayer = player;
}

void CameraView::Draw()
{
    if (!mPlayer)
        return;
    const Vector3 from = mPlayer->GetAimPosition();
    float heading = 0.0f;
    mPlayer->GetAimAngles(&heading, nullptr);
    const Vector3 to{from.x + std::sin(heading), from.y, from.z + std::cos(heading)};
    RenderView(from, to, 0.0f);
}

void CameraView::Start() { mStarted = 1; }

void CameraView::SetMode(int mode) { mMode = mode; }
