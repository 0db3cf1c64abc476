#include "ui/MovieWindow.h"

#include "engine/EngineGlobals.h"
#include "engine/ObjectRegistry.h"
#include "engine/UIEvent.h"
#include "game/GameApp.h"
#include "ui/MouseCursor.h"

namespace {

void HideCursorTwice()
{
    if (gGameApp && gGameApp->mCursor) {
        gGameApp->mCursor->Hide();
        gGameApp->mCursor->Hide();
    }
}

void ShowCursorTwice()
{
    if (gGameApp && gGameApp->mCursor) {
        gGameApp->mCursor->Show();
        gGameApp->mCursor->Show();
    }
}

} // namespace

MovieWindow::MovieWindow(const char* movieFile, UIObject* target, int endCode, int skipCode)
    : StackScreen({}, 1), mTarget(target), mEndCode(endCode), mSkipCode(skipCode)
{
    if (gGameApp)
        mMovie = gGameApp->LoadMovie(movieFile, 1, 0);
    HideCursorTwice();
}

MovieWindow::~MovieWindow()
{
    ShowCursorTwice();
    if (gGameApp && mMovie) {
        gGameApp->StopMovie(mMovie, 0);
        gGameApp->UnloadMovie(mMovie);
    }
}

void MovieWindow::Show()
{
    if (mVisible)
        return;
    StackScreen::Show();
    if (gGameApp && mMovie)
        gGameApp->PlayMovie(mMovie, 0, WindowPoint{0, 0}, 0, new UIEvent(*this, mEndCode), 0, 0);
}

void MovieWindow::Hide()
{
    if (!mVisible)
        return;
    StackScreen::Hide();
    if (gGameApp && mMovie)
        gGameApp->StopMovie(mMovie, 0);
}

void MovieWindow::Draw()
{
    if (mVisible && gGameApp && mMovie)
        gGameApp->UpdateMovie(mMovie);
}

int MovieWindow::OnKeyDown(int key, int)
{
    if (mVisible && (key == kKey_Escape || key == kKey_Space))
        HandleMessage(mSkipCode, nullptr, 0);
    return 1;
}

int MovieWindow::OnLButtonDown(WindowPoint) { return mVisible ? 1 : 0; }

int MovieWindow::HandleMessage(int code, void*, int)
{
    // The end can arrive in the frame of a skip; the screen must close once.
    if (mClosed)
        return 0;
    mClosed = 1;
    if (gGameApp && mMovie)
        gGameApp->StopMovie(mMovie, 0);
    if (EngineGlobals::mObjectRegistry) {
        if (gGameApp)
            EngineGlobals::mObjectRegistry->PostMessage(new UIEvent(*gGameApp, GameApp::kAppEvent_CloseScreen));
        if (mTarget)
            EngineGlobals::mObjectRegistry->PostMessage(new UIEvent(*mTarget, code));
    }
    return 0;
}
