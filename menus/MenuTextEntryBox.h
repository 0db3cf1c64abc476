#pragma once

#include <cstdint>

#include "engine/String.h"
#include "ui/UIWindow.h"

class Font;
struct ButtonEntry;

// A field of a menu screen in which the player types a name (or, as a key-capture box, presses
// the key to bind): selected by a click or a type-14 message, it edits until it is committed by
// Tab, Enter or the selection of another widget, and posts what changed to the action handler as
// {context = variable, action = text} (a key-capture box: event code = key, {group, variable}).
class MenuTextEntryBox : public UIWindow {
public:
    static constexpr int kMaxLength = 15;
    static constexpr uint32_t kCursorShownMs = 650;
    static constexpr uint32_t kCursorHiddenMs = 350;
    enum { kChar_Backspace = 8, kChar_Tab = 9, kChar_Enter = 13, kChar_Escape = 27 };

    // Font 1 idle, font 2 under the pointer, font 3 while editing; colour 1 outlines the box
    // while editing, colour 2 while hovered. rect: left, top, right, bottom.
    MenuTextEntryBox(const char* font1, const char* font2, const char* font3, WindowPoint position,
                     const WindowRect& rect, char alignment, const char* group, const char* variable,
                     uint32_t colour1, uint32_t colour2, int keyCapture);
    ~MenuTextEntryBox() override;

    // Each is taken once; the box owns them. Selection: its receiver gets the Tab / Enter move.
    void SetSelectionEntry(ButtonEntry* entry);
    void SetCommitEntry(ButtonEntry* entry);

    int HandleMessage(int code, void* data, int size) override;
    int OnLButtonDown(WindowPoint point) override;
    int OnMouseMove(WindowPoint point) override;
    int OnKeyDown(int key, int keyData) override;
    int OnChar(int code, int keyData) override;
    void Update() override;
    void Hide() override {}
    void Show() override;
    void Draw() override;

    const char* GetCommitted() const { return mCommitted.Text(); }
    const char* GetEdited() const { return mEdited.Text(); }
    bool IsEditing() const { return mEditing != 0; }
    bool IsHovered() const { return mHover != 0; }
    bool IsCursorVisible() const { return mCursorVisible != 0; }

private:
    bool Inside(WindowPoint point) const;
    // Reads the committed text from the variable again and starts a fresh edit.
    void Reload();
    // Back to the committed text: a fresh edit with the cursor shown now.
    void Restart();
    void Commit();
    Font* FontOf(int which);

    String mFontNames[3];
    Font* mFonts[3] = {};
    WindowRect mRect;
    int32_t mAlignment = 0;
    String mCommitted;
    String mEdited;
    String mGroup;
    String mVariable;
    uint8_t mEditing = 0;
    uint8_t mHover = 0;
    uint8_t mFresh = 1;
    uint32_t mColour1 = 0;
    uint32_t mColour2 = 0;
    uint8_t mCursorVisible = 1;
    uint32_t mNextCursorChange = 0;
    ButtonEntry* mSelection = nullptr;
    ButtonEntry* mCommit = nullptr;
    uint8_t mChanged = 0;
    uint8_t mKeyCapture = 0;
};
