/*
 * Edits one line of text and draws it with an outline and a caret. Clicks and moves only set
 * mActive and mHover; OnChar changes the text while the box is active, and Update() times the
 * caret that Draw() appends. Text is rebuilt in fixed local buffers, so kMaxDrawn bounds each
 * copy.
 */
#include "ui/TextEntryBox.h"

#include <algorithm>
#include <cstring>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "platform/CharClass.h"
#include "platform/Clock.h"
#include "ui/Font.h"

namespace {

// Character codes as OnChar gets them.
constexpr int kBackspace = 8;
constexpr int kEnter = 13;

} // namespace

// Owns the font made here. The caret clock starts now, so the first "on" phase lasts its full
// time.
TextEntryBox::TextEntryBox(const char* fontName, WindowPoint position, const WindowRect& box,
                           uint32_t activeColour, uint32_t hoverColour, int maxLength)
    : UIWindow(position), mFont(new Font(fontName)), mBox(box), mActiveColour(activeColour),
      mHoverColour(hoverColour), mMaxLength(maxLength), mCaretTime(GetClock().GetTime())
{
}

TextEntryBox::~TextEntryBox() { delete mFont; }

bool TextEntryBox::Inside(WindowPoint p) const
{
    return p.x > mBox.left && p.x < mBox.right && p.y > mBox.top && p.y < mBox.bottom;
}

// A click outside does not make the box inactive. The answer is 0 even on a hit, so the owner goes
// on offering the click to its other children.
int TextEntryBox::OnLButtonDown(WindowPoint point)
{
    if (Inside(point))
        mActive = 1;
    return 0;
}

int TextEntryBox::OnMouseMove(WindowPoint point)
{
    mHover = Inside(point) ? 1 : 0;
    return 0;
}

int TextEntryBox::OnChar(int code, int /*keyData*/)
{
    if (!mActive)
        return 0;
    const int length = static_cast<int>(std::strlen(mText.Text()));
    if (code == kBackspace) {
        if (length > 0) {
            char shorter[kMaxDrawn + 1];
            // SetText() sets no length limit, so the copy is capped to fit the buffer with its
            // closing zero.
            const int kept = std::min(length - 1, kMaxDrawn);
            std::memcpy(shorter, mText.Text(), static_cast<size_t>(kept));
            shorter[kept] = '\0';
            mText = shorter;
        }
        return 1;
    }
    if (code == kEnter)
        return 1;
    const auto c = static_cast<unsigned char>(code);
    // The comparison with c refuses codes above 255: 321 would be cut to 65 and typed as 'A'. A
    // refused character is still taken.
    if (length < mMaxLength && length < kMaxDrawn && code == c && (IsCharAlphaNumeric1252(c) || c == ' ')) {
        char longer[kMaxDrawn + 2];
        std::memcpy(longer, mText.Text(), static_cast<size_t>(length));
        longer[length] = static_cast<char>(c);
        longer[length + 1] = '\0';
        mText = longer;
    }
    return 1;
}

void TextEntryBox::Update()
{
    const uint32_t now = GetClock().GetTime();
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFF00 to 0x100 gives 512
    // ms. A long pause flips the caret once, not several times.
    if (now - mCaretTime > (mCaretOn ? kCaretOnMs : kCaretOffMs)) {
        mCaretOn = !mCaretOn;
        mCaretTime = now;
    }
}

void TextEntryBox::Draw()
{
    GEngine* engine = EngineGlobals::mApplication;
    if (!mVisible || !engine || !engine->mScreenSprite)
        return;
    if (mActive)
        engine->DrawSpriteFrame(engine->mScreenSprite, mActiveColour, &mBox);
    else if (mHover)
        engine->DrawSpriteFrame(engine->mScreenSprite, mHoverColour, &mBox);
    // Room for 255 characters, the caret and the closing zero.
    char shown[kMaxDrawn + 2];
    const int length = std::min(static_cast<int>(std::strlen(mText.Text())), kMaxDrawn);
    std::memcpy(shown, mText.Text(), static_cast<size_t>(length));
    shown[length] = '\0';
    if (mActive && mCaretOn)
        shown[length] = '_', shown[length + 1] = '\0';
    mFont->DrawText(shown, engine->mScreenSprite, GetPosition(), mBox, Font::kAlign_Left, 0);
}
