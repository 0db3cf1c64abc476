/*
 * Spawns sprite entities on the server from key=value pairs and checks both the fields parsed
 * there and the sprite that the client's copy builds from them. A test changes only the server's
 * entity, by keys or command strings, then runs Rounds before it reads the copy. The sprite
 * travels as a number, and the copy's last index tells which number its current sprite was built
 * for. Pointers into the copy are kept across rounds on purpose, to show that a sprite object
 * survives.
 */
#include "entities/MapLogicFixture.h"

#include <cmath>

#include "entities/SpriteEntity.h"
#include "game/GameServices.h"
#include "game/tables/PresentationDataTables.h"
#include "world/Sprite3D.h"

namespace {

class SpriteEntityTest : public MapLogicTest {
protected:
    spriteent* MakeSprite(std::initializer_list<std::string> pairs) { return Make<spriteent>("spriteent", pairs); }
    spriteent* Copy(spriteent* s) { return static_cast<spriteent*>(ClientCopyOf(s)); }
    void Rounds()
    {
        Tick();
        Tick();
    }
};

int SpriteNumber(const char* name)
{
    // Entities hold the table index plus one: entry 0 is stored as 1, which leaves 0 for an entity
    // without a sprite.
    int index = 0;
    GetSpriteData(name, &index);
    return index + 1;
}

TEST_F(SpriteEntityTest, SpawnKeys)
{
    spriteent* s = MakeSprite({"TargetName=s1", "origin=1 2 3", "angle=90", "Sprite=spark"});
    // Degrees from the map become radians, so 90 is stored as about 1.5708; the -2 below is stored
    // unconverted.
    EXPECT_NEAR(s->mAngle.Get(), 1.5707964f, 1e-5f);
    EXPECT_EQ(s->mSpriteIndex.Get(), SpriteNumber("spark"));
    EXPECT_EQ(s->mVisible.Get(), 1);
    EXPECT_EQ(s->mPos.Get().z, 3.0f);
    EXPECT_EQ(MakeSprite({"angle=-2", "Sprite=spark"})->mAngle.Get(), -2.0f);
    EXPECT_EQ(MakeSprite({"Sprite=spark"})->mAngle.Get(), 0.0f);
    EXPECT_EQ(MakeSprite({"Sprite=spark", "Visible=0"})->mVisible.Get(), 0);
    sTraces.clear();
    EXPECT_EQ(MakeSprite({})->mSpriteIndex.Get(), 0);
    EXPECT_TRUE(Traced("Error: no sprite name specified."));
}

TEST_F(SpriteEntityTest, TransformPlacedSpritesLieFlatOrTurnAboutTheVerticalAxis)
{
    struct Case {
        const char* angle;
        bool flat;
    };
    // Only -1 and -2 among these lay the quad flat; -5 shows that a negative angle alone is not
    // enough.
    for (const Case& c : {Case{"-1", true}, Case{"-2", true}, Case{"45", false}, Case{"-5", false}}) {
        SCOPED_TRACE(c.angle);
        spriteent* s = MakeSprite({"origin=192 1 160", std::string("angle=") + c.angle, "Sprite=floor_mark"});
        Rounds();
        spriteent* copy = Copy(s);
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy->mSprite.GetEntry(), nullptr);
        ASSERT_EQ(copy->mSprite.GetEntry()->type, kSpriteType_Xform);
        auto* quad = static_cast<XformSprite*>(copy->mSprite.GetSprite());
        ASSERT_NE(quad, nullptr);
        // A flat quad's normal points along y, up or down, hence the absolute value.
        EXPECT_EQ(std::fabs(quad->mPlane.normal.y) > 0.99f, c.flat);
        if (c.flat) {
            // Flat corners all keep the origin's height, here 1.
            for (const Vector3& corner : quad->mCorners)
                EXPECT_NEAR(corner.y, 1.0f, 1e-3f);
        }
    }
}

TEST_F(SpriteEntityTest, CommandsShowHideAndChangeTheSprite)
{
    spriteent* s = MakeSprite({"TargetName=mark", "origin=192 40 160", "Sprite=spark"});
    Rounds();
    spriteent* copy = Copy(s);
    ASSERT_NE(copy, nullptr);
    Sprite3D* first = copy->mSprite.GetSprite();
    ASSERT_NE(first, nullptr);
    RenderObject* objects[4];
    EXPECT_EQ(copy->GetRenderObjects(objects, 4), 1);
    EXPECT_EQ(copy->mLastIndex.Get(), SpriteNumber("spark"));

    s->ExecuteCommandString("Hide", nullptr);
    Rounds();
    EXPECT_EQ(copy->GetRenderObjects(objects, 4), 0);
    s->ExecuteCommandString("trigger", nullptr);
    Rounds();
    EXPECT_EQ(copy->mVisible.Get(), 1);
    // The sprite is already visible here, so Show must leave it at 1 and not toggle it.
    s->ExecuteCommandString("Show", nullptr);
    EXPECT_EQ(s->mVisible.Get(), 1);

    s->ExecuteCommandString("SetSprite spark", nullptr);
    Rounds();
    // Comparing the pointers proves reuse, which an equal sprite number could not.
    EXPECT_EQ(copy->mSprite.GetSprite(), first) << "the same sprite is not built again";
    s->ExecuteCommandString("SetSprite smoke_puff", nullptr);
    Rounds();
    EXPECT_EQ(copy->mLastIndex.Get(), SpriteNumber("smoke_puff"));
    sTraces.clear();
    s->ExecuteCommandString("SetSprite", nullptr);
    EXPECT_TRUE(Traced("No name specified for SetSprite"));
    // A SetSprite without a name leaves the previous sprite in place.
    EXPECT_EQ(s->mSpriteIndex.Get(), SpriteNumber("smoke_puff"));
}

TEST_F(SpriteEntityTest, ATextSpriteShowsTheMapsTextAndFollowsItsChanges)
{
    UseDisplay(); // the font's glyphs are a sprite
    spriteent* s = MakeSprite({"TargetName=label", "origin=192 40 160", "Sprite=door_label", "Text=EXIT"});
    EXPECT_STREQ(s->mText.Get(), "EXIT");
    Rounds();
    spriteent* copy = Copy(s);
    ASSERT_NE(copy, nullptr);
    auto* text = dynamic_cast<TextSprite*>(copy->mSprite.GetSprite());
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->mText.Text(), "EXIT");
    s->ExecuteCommandString("set Text Lobby", nullptr);
    Rounds();
    // This reads through the pointer taken before the change, so new text has to reach the
    // existing sprite object without replacing it.
    EXPECT_STREQ(text->mText.Text(), "Lobby");
    // Other kinds take no text, and a text sprite without one draws nothing.
    spriteent* plain = MakeSprite({"origin=192 40 160", "Sprite=spark", "Text=EXIT"});
    spriteent* blank = MakeSprite({"origin=192 40 160", "Sprite=door_label"});
    Rounds();
    ASSERT_NE(Copy(plain), nullptr);
    EXPECT_EQ(dynamic_cast<TextSprite*>(Copy(plain)->mSprite.GetSprite()), nullptr);
    ASSERT_NE(Copy(blank), nullptr);
    auto* empty = dynamic_cast<TextSprite*>(Copy(blank)->mSprite.GetSprite());
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty->mText.Text(), "");
}

}  // namespace
