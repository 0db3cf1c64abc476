#pragma once

#include <cstdint>

#include "engine/Resource.h"
#include "engine/String.h"
#include "ui/ScreenStack.h"
#include "ui/WindowList.h"

class UIObject;

// The keys every prompt answers to.
enum PromptKey { kPromptKey_Enter = 13, kPromptKey_Escape = 27, kPromptKey_Space = 32, kPromptKey_N = 78, kPromptKey_Y = 89 };

// Enter, Space and Escape: the keys that press a prompt's one way out.
inline bool IsCloseKey(int key) { return key == kPromptKey_Enter || key == kPromptKey_Space || key == kPromptKey_Escape; }

// One record of a prompt's button table: the code the button posts to its prompt when clicked,
// its 2-frame strip, and its place relative to the prompt's top-left corner.
struct PromptButton {
    int32_t code;
    const char* sprite;
    int32_t x;
    int32_t y;
};

// The window a prompt answers, as it was registered when the prompt was made; an answer to a
// window deleted since is dropped by the object registry. None when made from null.
struct PromptTarget {
    explicit PromptTarget(const UIObject* target);
    // Posts the code with no payload; nothing without a target.
    void Post(int code) const;

    int32_t mIndex = -1;
    uint32_t mMagic = 0;
};

// The base of every prompt and stack screen: a picture (or a filled rectangle) centred on the
// screen over a frozen copy of the last frame, with the buttons of its table. While visible it
// takes every click and move, also outside its buttons. It answers by closing: application event
// 6 to the application, then the answer to its target, both posted.
class PromptScreen : public StackScreen {
public:
    static constexpr int kButtonFrames = 2;
    static constexpr const char* kClickSound = "click";
    static constexpr float kFillOpacity = 0.75f;
    static constexpr int kNameSize = 32;

    // The prompt takes the picture's size when a picture is named (size is then ignored), else
    // size, and is centred on the client area. fillColour 0 means no fill. The buttons are made
    // in table order; before the display exists they have no pictures.
    PromptScreen(const PromptButton* buttons, int count, const char* background, WindowPoint size,
                 uint32_t fillColour, int modal);
    // Releases the backdrop and deletes the children.
    ~PromptScreen() override;

    // Every prompt defines its answers.
    int HandleMessage(int code, void* data, int size) override = 0;
    int OnLButtonDown(WindowPoint point) override { return DispatchToChildren(point, &UIWindow::OnLButtonDown); }
    int OnMouseMove(WindowPoint point) override { return DispatchToChildren(point, &UIWindow::OnMouseMove); }
    int OnLButtonUp(WindowPoint point) override { return DispatchToChildren(point, &UIWindow::OnLButtonUp); }
    void Update() override;
    // Only when visible: releases the backdrop sprite, hides the children.
    void Hide() override;
    // Only when hidden: with a picture or a fill, a new backdrop sprite "(Prompt%d)" of the
    // screen's size (the next number of the run) holding the current screen with the picture
    // over it, or the rectangle filled at kFillOpacity; then the children are shown.
    void Show() override;
    // The backdrop at (0, 0), then the children.
    void Draw() override;

    // Posts the close and answers true the first time; later calls post nothing and answer false,
    // so a prompt that gets two answers before the frame ends closes once.
    bool Close();

    const WindowRect& GetRect() const { return mRect; }
    ResourceHandle GetSurface() const { return mSurface; }
    WindowList& GetButtons() { return mButtons; }

    // The number of the last backdrop made in this run.
    static inline int32_t mSurfaceNumber = 0;

protected:
    // When visible the event goes to the children until one takes it, and the prompt takes it
    // whatever they answered; hidden it takes nothing.
    int DispatchToChildren(WindowPoint point, MouseOperation operation);
    // Posts the code to the prompt itself.
    void PostToSelf(int code);
    // Draws the text with the font in the rectangle relative to the prompt's corner.
    void DrawText(const char* text, const char* font, const WindowRect& offsets, int alignment) const;

    WindowList mButtons;
    ResourceHandle mBackground = 0;
    ResourceHandle mSurface = 0;
    WindowRect mRect;
    uint32_t mFillColour = 0;
    uint8_t mClosing = 0;

private:
    void ReleaseSurface();
};

// A message with one Okay button. Enter, Space and Escape press it; any answer closes the prompt
// and posts the answer code to the target.
class OkayPrompt : public PromptScreen {
public:
    static constexpr int kOkayCode = 6000;
    static constexpr const char* kBackground = "Okay_prompt";
    static constexpr uint32_t kFill = 0x808080;
    static constexpr const char* kFont = "Baz_15pt_Lt_BLUE_Prompt";
    // The text's rectangle relative to the prompt.
    static constexpr WindowRect kTextRect{19, 20, 290, 103};

    OkayPrompt(const UIObject* target, const char* text, int modal, int answerCode);

    int HandleMessage(int code, void* data, int size) override;
    int OnKeyDown(int key, int keyData) override;
    void Draw() override;

    const char* GetText() const { return mText.Text(); }

private:
    PromptTarget mTarget;
    String mText;
    int32_t mAnswer = 0;
};

// A question with Yes and No. Enter, Space and Y answer yes; Escape and N answer no.
class YesNoPrompt : public PromptScreen {
public:
    static constexpr int kYesCode = 7000;
    static constexpr int kNoCode = 7001;
    static constexpr const char* kBackground = "YesNoPrompt";

    YesNoPrompt(const UIObject* target, const char* text, int modal, int yesCode, int noCode);

    // Closes; the target gets the yes code for kYesCode and the no code for any other.
    int HandleMessage(int code, void* data, int size) override;
    int OnKeyDown(int key, int keyData) override;
    void Draw() override;

    const char* GetText() const { return mText.Text(); }

private:
    PromptTarget mTarget;
    String mText;
    int32_t mYes = 0;
    int32_t mNo = 0;
};
