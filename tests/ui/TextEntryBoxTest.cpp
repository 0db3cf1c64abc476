// The text entry box on the fake display and clock: typing, the hit tests, the caret's blink and
// what it draws (outline, text and caret) on the screen sprite.

#include "ui/TextEntryBox.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/BitmapSurface.h"
#include "engine/FileManager.h"
#include "engine/Sprite.h"
#include "support/DirectorySource.h"
#include "support/DisplayFixture.h"
#include "support/TempDir.h"
#include "tools/lib/FontWriter.h"

namespace {

constexpr int kGlyphWidth = 5;
const WindowRect kBox{100, 50, 300, 80};

class TextEntryBoxTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        ASSERT_TRUE(Start(GEngine::kRasterizer_Primary, 0));
        auto* files = new FileManagerList;
        files->Add(new DirectorySource(dir.Path()));
        engine->SetFileSystem(files);
        // Block glyphs, the blank empty; '_' is a low bar so the caret shows apart from a letter.
        FontImage font;
        font.glyphHeight = 12;
        font.baseline = 10;
        for (int code = 32; code < 127; ++code)
            font.AddGlyph(kGlyphWidth, code != ' ' && code != '_');
        for (int x = 0; x < kGlyphWidth; ++x)
            font.glyphs['_' - 32].coverage[static_cast<size_t>(11) * kGlyphWidth + x] = 255;
        dir.Write("entry.bmp", EncodeBmp24(font.Paint()));
        platform.clock.now = 1000;
        box = new TextEntryBox("entry", WindowPoint{0, 0}, kBox, 0x00FF00, 0xFF0000, 15);
    }
    void TearDown() override
    {
        delete box;
        DisplayFixture::TearDown();
    }
    void Type(const std::string& text)
    {
        for (char c : text)
            box->OnChar(static_cast<unsigned char>(c), 0);
    }
    DDSurface* Screen() { return engine->GetSprite(engine->mScreenSprite)->GetSurface(); }

    TempDir dir;
    TextEntryBox* box = nullptr;
};

TEST_F(TextEntryBoxTest, TakesLettersDigitsAndBlanksUpToTheMaximum)
{
    const struct {
        std::string typed;
        std::string text;
    } cases[] = {
        {"Team 7", "Team 7"},
        {"abcdefghijklmnopq", "abcdefghijklmno"}, // the sixteenth character is ignored
        {"a-b.c", "abc"},
        {"x\b\by", "y"},
        {"\b", ""},
        {"ok\r", "ok"},
        {"\xC9t\xE9", "\xC9t\xE9"},  // accented letters of Windows-1252
        {"\x8A\x80\xA0", "\x8A"},    // S with caron is a letter; the euro sign and no-break space are not
        {"\t!?", ""},
    };
    for (const auto& c : cases) {
        box->SetText("");
        Type(c.typed);
        EXPECT_EQ(std::string(box->GetText()), c.text) << c.typed;
    }
    EXPECT_EQ(box->OnChar('a', 0), 1) << "an active box takes every character";
    EXPECT_EQ(box->OnKeyDown('A', 0), 0);
}

TEST_F(TextEntryBoxTest, HitTestsAreStrictlyInsideTheBox)
{
    const struct {
        WindowPoint point;
        bool inside;
    } points[] = {{{101, 51}, true}, {{299, 79}, true}, {{100, 60}, false}, {{300, 60}, false},
                  {{150, 50}, false}, {{150, 80}, false}, {{20, 20}, false}};
    for (const auto& p : points) {
        EXPECT_EQ(box->OnMouseMove(p.point), 0);
        EXPECT_EQ(box->IsHovered(), p.inside) << p.point.x << "," << p.point.y;
        EXPECT_EQ(box->OnLButtonDown(p.point), 0);
    }
}

TEST_F(TextEntryBoxTest, TheCaretShowsFor650AndHidesFor350Milliseconds)
{
    const struct {
        uint32_t advance;
        bool on;
    } steps[] = {{650, true}, {1, false}, {350, false}, {1, true}, {600, true}, {51, false}, {351, true}};
    for (const auto& s : steps) {
        platform.clock.Advance(s.advance);
        box->Update();
        EXPECT_EQ(box->IsCaretOn(), s.on) << "at " << platform.clock.now;
    }
}

TEST_F(TextEntryBoxTest, DrawsTheOutlineTheTextAndTheCaret)
{
    box->Show();
    box->SetText("ab");
    Screen()->FillRect(0, nullptr, 1.0f);
    box->Draw();
    EXPECT_EQ(Screen()->GetPixel(100, 60), 0x00FC00u) << "the active outline";
    EXPECT_EQ(Screen()->GetPixel(299, 60), 0x00FC00u);
    // Spacing 1 ('D' of width 5): 'a' from 101, 'b' from 107, the caret's bar from 113 on its row.
    const int top = kBox.top;
    EXPECT_NE(Screen()->GetPixel(102, top + 3), 0u);
    EXPECT_NE(Screen()->GetPixel(108, top + 3), 0u);
    EXPECT_EQ(Screen()->GetPixel(114, top + 3), 0u);
    EXPECT_NE(Screen()->GetPixel(114, top + 11), 0u) << "the caret";
    platform.clock.Advance(651);
    box->Update();
    Screen()->FillRect(0, nullptr, 1.0f);
    box->Draw();
    EXPECT_EQ(Screen()->GetPixel(114, top + 11), 0u) << "the caret off";
    EXPECT_NE(Screen()->GetPixel(102, top + 3), 0u);
}

} // namespace
