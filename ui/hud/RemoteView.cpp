#include "ui/hud/RemoteView.h"

RemoteView::RemoteView(Char* officer) { SetOfficer(officer); }

void RemoteView::SetOfficer(Char* officer) { mOfficer = officer; }

CameraView::CameraView(Char* player) : mPlayer(player) { SetAnchor(kAnchor_TopLeft); }

void CameraView::Start() { mStarted = 1; }

void CameraView::SetMode(int mode) { mMode = mode; }
