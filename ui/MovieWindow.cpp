/*
 * Plays one movie over the whole client area and turns its end or a skip key into a code for the
 * target. Both ways out meet in HandleMessage, which stops the movie, closes the window and posts
 * the code it was given.
 */
#include "ui/MovieWindow.h"

#include "engine/EngineGlobals.h"
#include "engine/UIEvent.h"
#include "game/GameApp.h"
#include "ui/MouseCursor.h"

namespace {

void HideCursorTwice()
{
    // Two hides bring a show count of 2 down to 0, so a cursor shown twice goes too; the two shows
    // in the destructor restore the count.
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

MovieWindow::MovieWindow(const char* movieFile, const UIObject* target, int endCode, int skipCode)
    : PromptScreen(nullptr, 0, nullptr, WindowPoint{EngineGlobals::mClientWidth, EngineGlobals::mClientHeight}, 0, 1),
      mTarget(target), mEndCode(endCode), mSkipCode(skipCode)
{
    if (gGameApp)
        mMovie = gGameApp->LoadMovie(movieFile, 1, 0);
    HideCursorTwice();
}

MovieWindow::~MovieWindow()
{
    ShowCursorTwice();
    StopMovie();
    if (gGameApp && mMovie)
        gGameApp->UnloadMovie(mMovie);
}

void MovieWindow::StopMovie()
{
    if (gGameApp && mMovie)
        gGameApp->StopMovie(mMovie, 0);
}

void MovieWindow::Show()
{
    // A repeated Show must not start the movie again with a second end event.
    if (mVisible)
        return;
    PromptScreen::Show();
    if (gGameApp && mMovie)
        gGameApp->PlayMovie(mMovie, 0, WindowPoint{0, 0}, 0, new UIEvent(*this, mEndCode), 0, 0);
}

void MovieWindow::Hide()
{
    if (!mVisible)
        return;
    PromptScreen::Hide();
    StopMovie();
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
    // Each key is answered with 1, whether or not it skips the movie.
    return 1;
}

int MovieWindow::HandleMessage(int code, void*, int)
{
    StopMovie();
    // The end can arrive in the frame of a skip; the window closes and reports once.
    if (Close())
        mTarget.Post(code);
    return 0;
}
