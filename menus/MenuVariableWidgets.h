#pragma once

#include <cstdint>

#include "engine/String.h"
#include "menus/MenuSprite.h"
#include "menus/MenuTextBox.h"
#include "ui/UIWindow.h"

// The widgets that show a menu variable, a (group, variable) pair of their record. Each asks the
// menu variables again when shown and on every refresh (type 5) that its screen sends before
// each message; none takes input, and none reacts to Hide (their screen stops drawing them).

// A sprite the variable chooses, stepped through its frames while updated; nothing is drawn
// while the variable gives no sprite. The current frame is kept across refreshes.
class MenuVariableSprite : public UIWindow {
public:
    MenuVariableSprite(WindowPoint position, const char* group, const char* variable);

    int HandleMessage(int code, void* data, int size) override;
    void Update() override;
    void Show() override;
    void Hide() override {}
    void Draw() override;

    ResourceHandle GetSprite() const { return mStrip.mSprite; }
    int GetFrame() const { return mStrip.mFrame; }

private:
    void Refresh();

    String mGroup;
    String mVariable;
    MenuSpriteStrip mStrip;
};

// A fixed strip whose frame the variable chooses; a frame past the last shows the last, one
// below 0 shows nothing.
class MenuVariableFrameSprite : public UIWindow {
public:
    MenuVariableFrameSprite(const char* spriteName, WindowPoint position, int frames, const char* group,
                            const char* variable);

    int HandleMessage(int code, void* data, int size) override;
    void Show() override;
    void Hide() override {}
    void Draw() override;

    int GetFrame() const { return mStrip.mFrame; }

private:
    void Refresh();

    String mGroup;
    String mVariable;
    MenuSpriteStrip mStrip;
    String mSpriteName;
};

// The variable's text, drawn as a fixed text box draws its own; a text equal to "None" in any
// case is not drawn.
class MenuVariableTextBox : public MenuTextBox {
public:
    MenuVariableTextBox(const char* fontName, WindowPoint position, const WindowRect& rect, char alignment,
                        const char* group, const char* variable);

    int HandleMessage(int code, void* data, int size) override;
    void Show() override;
    void Draw() override;

private:
    String mGroup;
    String mVariable;
};

// Whether a message handed to a widget is the screen's refresh.
bool IsMenuRefresh(const void* data);
