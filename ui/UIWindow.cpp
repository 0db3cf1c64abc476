/*
 * Supplies the defaults that a concrete window overrides. Each event entry answers 0, which a
 * dispatcher reads as not taken, so an event a window does not override goes on to the next one.
 * Showing and hiding only switch the flag and do not touch the children.
 */
#include "ui/UIWindow.h"

UIWindow::UIWindow(WindowPoint position) : mX(position.x), mY(position.y)
{
    // From here on the children are deleted with this window, so each must come from new and must
    // not be deleted elsewhere while it is still listed.
    mChildren.SetOwnsElements(1);
}

UIWindow::~UIWindow() = default;

int UIWindow::HandleMessage(int /*code*/, void* /*data*/, int /*size*/)
{
    return 0;
}

void UIWindow::OnMessage(uint32_t /*session*/, int32_t /*destination*/, int32_t /*sender*/,
                         uint32_t /*type*/, const void* /*data*/, uint32_t /*size*/)
{
}

int UIWindow::OnLButtonDown(WindowPoint /*point*/) { return 0; }
int UIWindow::OnMButtonDown(WindowPoint /*point*/) { return 0; }
int UIWindow::OnRButtonDown(WindowPoint /*point*/) { return 0; }
int UIWindow::OnMouseMove(WindowPoint /*point*/) { return 0; }
int UIWindow::OnLButtonUp(WindowPoint /*point*/) { return 0; }
int UIWindow::OnMButtonUp(WindowPoint /*point*/) { return 0; }
int UIWindow::OnRButtonUp(WindowPoint /*point*/) { return 0; }
int UIWindow::OnKeyDown(int /*key*/, int /*keyData*/) { return 0; }
int UIWindow::OnKeyUp(int /*key*/, int /*keyData*/) { return 0; }
int UIWindow::OnChar(int /*code*/, int /*keyData*/) { return 0; }

void UIWindow::Update()
{
}

void UIWindow::Hide()
{
    mVisible = 0;
}

void UIWindow::Show()
{
    mVisible = 1;
}

void UIWindow::SetPosition(WindowPoint point)
{
    mX = point.x;
    mY = point.y;
}

void UIWindow::Draw()
{
}

int UIWindow::Reserved(int /*first*/, int /*second*/) { return 0; }
