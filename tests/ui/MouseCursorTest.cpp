// The game's cursor window on the fake display: the nested show count, following the mouse
// without taking events, the tooltip sprite, and the sprite drawn onto the screen sprite.

#include "ui/MouseCursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/BitmapSurface.h"
#include "engine/FileManager.h"
#include "engine/Sprite.h"
#include "support/DirectorySource.h"
#include "support/DisplayFixture.h"
#include "support/RecordingScreen.h"
#include "support/TempDir.h"
#include "tools/lib/ImageWriter.h"
#include "ui/WindowList.h"

namespace {

// Serves a small bitmap from a temporary directory and owns one cursor for the length of a test. A
// test may delete the cursor early if it sets the pointer to null.
class MouseCursorTest : public DisplayFixture {
protected:
    // The picture is written and its directory handed to the engine before the cursor is built, so
    // the cursor finds cursor.bmp whenever it looks for it. If the display fails to start, the
    // assertion leaves here with the cursor still null, which TearDown can delete without harm.
    void SetUp() override
    {
        DisplayFixture::SetUp();
        ASSERT_TRUE(Start(GEngine::kRasterizer_Primary, 0));
        auto* files = new FileManagerList;
        files->Add(new DirectorySource(dir.Path()));
        engine->SetFileSystem(files);
        // A 3 x 2 pointer: red, green and magenta over blue, magenta and blue.
        RgbaImage picture(3, 2);
        // 248 is 31 x 8 and 62 x 4, so channels of five or six bits hold it without rounding and
        // the pixel checks below can compare exactly.
        picture.Set(0, 0, 248, 0, 0);
        picture.Set(1, 0, 0, 248, 0);
        picture.Set(2, 0, 248, 0, 248);
        picture.Set(0, 1, 0, 0, 248);
        picture.Set(1, 1, 248, 0, 248);
        picture.Set(2, 1, 0, 0, 248);
        dir.Write("cursor.bmp", EncodeBmp24(picture));
        cursor = new MouseCursor;
    }
    void TearDown() override
    {
        // The cursor has to go before the engine does, because its destructor unlocks the tooltip
        // sprite.
        delete cursor;
        DisplayFixture::TearDown();
    }
    DDSurface* Screen() { return engine->GetSprite(engine->mScreenSprite)->GetSurface(); }

    // Destroyed with the fixture object, after TearDown, so the directory is still there while the
    // engine runs.
    TempDir dir;
    MouseCursor* cursor = nullptr;
    std::vector<std::string> log;
};

TEST_F(MouseCursorTest, ShowsAndHidesNest)
{
    // The cursor is visible only while the count is above zero, and the count may go below it.
    // "shhs" runs 1, 0, -1, 0 and stays hidden; it takes one more show, "shhss", to reach 1.
    const struct {
        const char* steps; // s show, h hide, from a fresh cursor
        bool visible;
        int count;
    } cases[] = {{"", false, 0},   {"s", true, 1},     {"ss", true, 2},      {"ssh", true, 1},
                 {"sh", false, 0}, {"shh", false, -1}, {"shhs", false, 0},   {"shhss", true, 1},
                 {"h", false, -1}, {"hs", false, 0},   {"hss", true, 1}};
    for (const auto& c : cases) {
        // A new cursor for each row, because the count would otherwise carry over from the row
        // before.
        MouseCursor fresh;
        for (const char* s = c.steps; *s; ++s)
            *s == 's' ? fresh.Show() : fresh.Hide();
        EXPECT_EQ(fresh.IsVisible(), c.visible) << c.steps;
        EXPECT_EQ(fresh.GetShowCount(), c.count) << c.steps;
    }
}

TEST_F(MouseCursorTest, FollowsTheMouseAndLetsEveryClickReachTheWindowBelow)
{
    RecordingScreen button("button", log, 1);
    WindowList list;
    // Both windows are in one list, so a cursor that took an event would keep it from the button.
    list.AddWindow(cursor);
    list.AddWindow(&button);
    EXPECT_EQ(list.DispatchMouseMove({40, 50}), 1) << "the button takes it";
    EXPECT_EQ(cursor->GetPosition().x, 0) << "a hidden cursor stays";
    cursor->Show();
    // The handlers run while this table is built, in the order written, so the move to 300, 200
    // has already happened when the position is checked below. Each must answer 0, meaning the
    // event is not taken.
    const struct {
        const char* name;
        int answer;
    } answers[] = {
        {"move", cursor->OnMouseMove({300, 200})}, {"ldown", cursor->OnLButtonDown({300, 200})},
        {"rdown", cursor->OnRButtonDown({300, 200})}, {"key", cursor->OnKeyDown('A', 0)},
    };
    for (const auto& a : answers)
        EXPECT_EQ(a.answer, 0) << a.name;
    EXPECT_EQ(cursor->GetPosition().x, 300);
    EXPECT_EQ(cursor->GetPosition().y, 200);
    // Drops the first move, which the button logged while the cursor was still hidden.
    log.clear();
    EXPECT_EQ(list.DispatchLButtonDown({300, 200}), 1);
    EXPECT_EQ(list.DispatchMouseMove({310, 210}), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"button ldown 300", "button move 310"}));
    // The move that the button took also reached the cursor: following the mouse and letting the
    // event pass happen in one dispatch.
    EXPECT_EQ(cursor->GetPosition().x, 310);
}

TEST_F(MouseCursorTest, DrawsItsSpriteWithItsTopLeftAtThePointLeavingMagentaOut)
{
    Screen()->FillRect(0x404040, nullptr, 1.0f);
    cursor->Draw();
    // The cursor still stands at its starting corner, where its 3 x 2 picture would cover 0, 0 but
    // not 5, 5. Equal pixels therefore mean that nothing was drawn.
    EXPECT_EQ(Screen()->GetPixel(0, 0), Screen()->GetPixel(5, 5)) << "hidden: nothing drawn";
    // Read back instead of written as 0x404040, because the surface may store the grey rounded.
    const uint32_t ground = Screen()->GetPixel(5, 5);
    cursor->Show();
    cursor->OnMouseMove({300, 200});
    cursor->Draw();
    // Colours are in Windows order, so the picture's red is 0x0000F8 and its blue 0xF80000. Its
    // magenta pixels 2, 0 and 1, 1 land on 302, 200 and 301, 201 and must show the ground. The
    // last four points lie one pixel outside the left, top, right and bottom edges.
    const struct {
        int x, y;
        uint32_t colour; // 0: the ground left as it was
    } pixels[] = {{300, 200, 0x0000F8}, {301, 200, 0x00F800}, {302, 200, 0},        {300, 201, 0xF80000},
                  {301, 201, 0},        {302, 201, 0xF80000}, {299, 200, 0},        {300, 199, 0},
                  {303, 200, 0},        {300, 202, 0}};
    for (const auto& p : pixels)
        EXPECT_EQ(Screen()->GetPixel(p.x, p.y), p.colour ? p.colour : ground) << p.x << "," << p.y;
}

TEST_F(MouseCursorTest, TheTooltipSpriteIsLockedWhileTheCursorLivesAndItsRectangleFollows)
{
    // The handle is kept in a local because it is needed after the cursor is deleted.
    const ResourceHandle tooltip = cursor->GetTooltipSprite();
    char name[16];
    engine->GetSpriteName(tooltip, name, sizeof name);
    EXPECT_STREQ(name, "(tcursor)");
    WindowPoint size;
    engine->GetSpriteSize(tooltip, &size);
    EXPECT_EQ(size.x, 256);
    EXPECT_EQ(size.y, 20);
    EXPECT_EQ(engine->GetSprite(tooltip)->GetLockCount(), 1);
    const WindowRect empty = cursor->GetTooltipRect();
    EXPECT_EQ(empty.right - empty.left, 3) << "the cursor's width and no text";
    cursor->Show();
    cursor->SetText("a tooltip text that runs past thirty-one characters");
    int width = 0, height = 0;
    // The measured string is the first 31 characters of the text set above, which is as much as
    // the cursor keeps.
    DisplaySurface::MeasureText("a tooltip text that runs past t", &width, &height);
    cursor->OnMouseMove({10, 20});
    const WindowRect r = cursor->GetTooltipRect();
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    // The 3 x 2 picture is added to the text's size, so the rectangle spans 3 + width by 2 +
    // height from the mouse point.
    EXPECT_EQ(r.right, 10 + 3 + width);
    EXPECT_EQ(r.bottom, 20 + 2 + height);
    delete cursor;
    // Keeps TearDown from deleting the cursor a second time.
    cursor = nullptr;
    EXPECT_EQ(engine->GetSprite(tooltip)->GetLockCount(), 0);
}

} // namespace
