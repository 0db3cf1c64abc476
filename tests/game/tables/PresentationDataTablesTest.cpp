/*
 * Checks the tables for sprites, effects and entity templates by loading small texts and comparing
 * either the fatal message or the entries that result. Accepted and refused lines are listed as
 * rows of a label, a file text and the expected fatal text, where an empty text means the load
 * succeeds. Resource calls and the detail level go through the fixture's mResources, so locking
 * and variant choice can be observed. One test uses the running game's preference and the real
 * effects file instead.
 */
#include <gtest/gtest.h>

#include "game/tables/PresentationDataTables.h"
#include "tests/game/GameAppFixture.h"
#include "tests/game/tables/GameTableFixture.h"

namespace {

class PresentationTables : public GameTableFixture {};

std::string Section(const char* word, const std::string& lines) { return std::string(word) + "\n{\n" + lines + "}\n"; }

TEST_F(PresentationTables, SpriteLines)
{
    // Eleven fields are the minimum and a twelfth, the brightness, is optional. A line with ten
    // fails without a reason, so its expected text ends right after the two blanks. The header
    // word Sprite is accepted although the message for a missing section says Sprites.
    ExpectFatals<SpriteDataTable>({
        {"eleven fields", Section("Sprite", "s tex 1 facing 0.1 0 8 8 0 255 normal\n"), ""},
        {"30 letters", Section("Sprite", std::string(30, 's') + " tex 1 facing 0.1 0 8 8 0 255 normal\n"),
         "Error reading 't.dat', line 3  name is too long"},
        {"type", Section("Sprite", "s tex 1 flat 0.1 0 8 8 0 255 normal\n"),
         "Error reading 't.dat', line 3  invalid type: must be facing, upright, xform, corona, shadow, or "
         "volume(_c2 or _c3)"},
        {"alpha mode", Section("Sprite", "s tex 1 facing 0.1 0 8 8 0 255 glow\n"),
         "Error reading 't.dat', line 3  invalid alpha mode: must be normal, add, corona, or blend"},
        {"ten fields", Section("Sprite", "s tex 1 facing 0.1 0 8 8 0 255\n"), "Error reading 't.dat', line 3  "},
        {"missing section", Section("Sprit", ""), "Section 'Sprites' not found"},
    });
}

TEST_F(PresentationTables, SpriteFramesAndBlendModes)
{
    SpriteDataTable sprites;
    ASSERT_EQ(LoadText(sprites, Section("Sprite", "spark spark 3 facing 0.1 1 8 4 2 300 normal 1.5\n"
                                                  "one spark 1 facing 0.1 0 8 8 0 -5 normal\n"
                                                  "lamp spark 0 corona 0 0 8 8 0 255 normal\n"
                                                  "glow spark 0 facing 0 0 8 8 0 255 corona\n"
                                                  "halpha alpha 0 0 0 0 8 8 0 128 normal\n"
                                                  "half plain 0 0 0 0 8 8 0 128 normal\n"
                                                  "add plain 0 0 0 0 8 8 0 128 add\n")),
              "");
    SpriteEntry* spark = sprites.FindByName("spark");
    // A count of 3 appends the frame number to the texture name, giving spark0 to spark2; a count
    // of 1, as in the entry one, uses the plain name.
    EXPECT_EQ(spark->frames, (std::vector<ResourceHandle>{mResources.Handle("spark0"), mResources.Handle("spark1"),
                                                          mResources.Handle("spark2")}));
    // Alpha is limited to 0 through 255: 300 becomes 255 here and -5 becomes 0 below.
    EXPECT_EQ(spark->alpha, 255);
    EXPECT_EQ(spark->blendMode, kSpriteBlend_Normal);
    // Extents are half of the sizes in the file: 8 and 4 give 4 and 2.
    EXPECT_FLOAT_EQ(spark->firstExtent, 4.0f);
    EXPECT_FLOAT_EQ(spark->secondExtent, 2.0f);
    EXPECT_FLOAT_EQ(spark->brightness, 1.5f);
    EXPECT_EQ(spark->loops, 1);
    SpriteEntry* one = sprites.FindByName("one");
    EXPECT_EQ(one->frames, (std::vector<ResourceHandle>{mResources.Handle("spark")}));
    EXPECT_EQ(one->alpha, 0);
    // Normal blending with an alpha below 255 turns into translucent.
    EXPECT_EQ(one->blendMode, kSpriteBlend_Translucent);
    EXPECT_FLOAT_EQ(one->brightness, 1.0f);
    // Corona works in both directions: the type sets the blend mode, and for glow the blend mode
    // replaces the facing type.
    EXPECT_EQ(sprites.FindByName("lamp")->blendMode, kSpriteBlend_Corona);
    EXPECT_EQ(sprites.FindByName("glow")->type, kSpriteType_Corona);
    EXPECT_EQ(sprites.FindByName("glow")->blendMode, kSpriteBlend_Corona);
    // halpha and half have the same numbers and mode but different textures, so it is the texture
    // that selects alpha blending over translucent. An explicit add is kept even at alpha 128.
    EXPECT_EQ(sprites.FindByName("halpha")->blendMode, kSpriteBlend_Alpha);
    EXPECT_EQ(sprites.FindByName("half")->blendMode, kSpriteBlend_Translucent);
    EXPECT_EQ(sprites.FindByName("add")->blendMode, kSpriteBlend_Add);
}

TEST_F(PresentationTables, PreparedFramesAreUnlockedWithTheirEntry)
{
    {
        // The inner scope destroys the table before the calls are compared; the unlocks come from
        // that destruction. Preparing twice must still lock each frame once, or the later unlocks
        // would not balance.
        SpriteDataTable sprites;
        ASSERT_EQ(LoadText(sprites, Section("Sprite", "s f 2 facing 0 0 8 8 0 255 normal\n")), "");
        sprites.PrepareAll();
        sprites.PrepareAll();
    }
    EXPECT_EQ(mResources.calls, (std::vector<std::string>{"lock f0", "lock f1", "unlock f0", "unlock f1"}));
}

TEST_F(PresentationTables, EffectLines)
{
    // Words are split at blanks, so in "Sparks(count=2)" the bracket becomes part of the class
    // name and the class lookup fails before the parameters matter. A class written as 0 counts as
    // not given.
    ExpectFatals<EffectDataTable>({
        {"accepted", Section("Effects", "e Sparks (count=2, speed=8)\n"), ""},
        {"glued class", Section("Effects", "e Sparks(count=2)\n"), "Error reading 't.dat', line 3  class not found"},
        {"one word", Section("Effects", "e\n"), "Error reading 't.dat', line 3  invalid parameters"},
        {"no block", Section("Effects", "e Sparks count=2\n"),
         "Error reading 't.dat', line 3  no parameters section, or section not enclosed by ()"},
        {"no close", Section("Effects", "e Sparks (count=2\n"),
         "Error reading 't.dat', line 3  parameters section missing )"},
        {"class 0", Section("Effects", "e 0 (count=2)\n"), "Error reading 't.dat', line 3  no classname specified"},
        {"key without value", Section("Effects", "e Sparks (count)\n"),
         "Error reading 't.dat', line 3  invalid parameter format"},
        {"missing section", Section("Effect", ""), "Section 'Effects' not found"},
    });
}

TEST_F(PresentationTables, EffectVariantsFollowTheDetailLevel)
{
    EffectDataTable effects;
    ASSERT_EQ(LoadText(effects, Section("Effects", "first Sparks (a=1)\n"
                                                   "smoke SmokeEffect (Count=12)\n"
                                                   "smoke_low SmokeEffect (count=2)\n"
                                                   "smoke_med SmokeEffect (count=6)\n"
                                                   "flash LightFlash (radius=4)\n")),
              "");
    EXPECT_EQ(effects.FindByName("smoke")->params.GetInt("count"), 12);
    int index = -1;
    const char* byDetail[] = {"smoke_low", "smoke_med", "smoke"};
    // Positions follow the order of the lines: first is 0, smoke 1, smoke_low 2 and smoke_med 3.
    // Detail 0 therefore answers 2, detail 1 answers 3 and detail 2 the unsuffixed entry at 1.
    const int byIndex[] = {2, 3, 1};
    for (int detail = 0; detail < 3; ++detail) {
        mResources.detail = detail;
        EXPECT_STREQ(effects.Lookup("smoke", &index)->name.Text(), byDetail[detail]) << detail;
        EXPECT_EQ(index, byIndex[detail]) << detail;
        // Starting from smoke_med must lead to the same entry as starting from smoke, so a stored
        // index stays usable when the detail level changes.
        EXPECT_STREQ(effects.GetVariant(3)->name.Text(), byDetail[detail]) << detail;
        EXPECT_STREQ(effects.Lookup("flash")->name.Text(), "flash") << detail;
    }
    mResources.detail = 0;
    // An unknown name is answered with entry 0 and index 0 instead of a null pointer or a fatal
    // error.
    EXPECT_STREQ(effects.Lookup("nothing", &index)->name.Text(), "first");
    EXPECT_EQ(index, 0);
}

// Without a test provider the effect variants follow the running game's "detail" preference.
class EffectDetailPreference : public GameAppFixture {};

TEST_F(EffectDetailPreference, ChoosesTheVariant)
{
    // Has to come before the load, since an effect line whose class is not found is fatal.
    RegisterAllClasses();
    EffectDataTable effects;
    ASSERT_EQ(CaptureFatal([&] { effects.Load("effects.dat", 1); }), "");
    const char* byDetail[] = {"flashbang_smoke_low", "flashbang_smoke_med", "flashbang_smoke"};
    for (int detail = 0; detail < 3; ++detail) {
        // Changed after the load: the variant is chosen at each lookup, so no reload is needed.
        app->mPreferences.mDetail = detail;
        EXPECT_STREQ(effects.Lookup("flashbang_smoke")->name.Text(), byDetail[detail]) << detail;
    }
}

TEST_F(PresentationTables, TemplateParameterBlocks)
{
    const char* nullField = "Error reading 't.dat', line 3  null field - possibly duplicate comma";
    // Commas are judged by what follows them. One directly before the closing bracket is accepted,
    // two in a row give a parameter without =, and a blank between comma and bracket gives a null
    // field.
    ExpectFatals<EntDataTable>({
        {"empty block", Section("Entities", "t c ()\n"), ""},
        {"trailing comma", Section("Entities", "t c (a=1,)\n"), ""},
        {"double comma", Section("Entities", "t c (a=1,,b=2)\n"), "Error reading 't.dat', line 3  parameter without ="},
        {"blank after comma", Section("Entities", "t c (a=1, )\n"), nullField},
        {"class 0", Section("Entities", "t 0 (a=1)\n"), "Error reading 't.dat', line 3  no classname specified"},
        {"one word", Section("Entities", "t\n"), "Error reading 't.dat', line 3  invalid parameters"},
        {"no close", Section("Entities", "t c (a=1\n"), "Error reading 't.dat', line 3  parameters section missing )"},
        {"missing section", Section("Entity", ""), "Section 'Entities' not found"},
    });

    EntDataTable templates;
    ASSERT_EQ(LoadText(templates, Section("Entities", "Gun_M4 Gun (a = 1 , b=2)\nbare c ()\n")), "");
    EntTemplateEntry* gun = templates.Lookup("gun_m4");
    EXPECT_STREQ(gun->className.Text(), "Gun");
    ASSERT_EQ(gun->params.size(), 2u);
    EXPECT_STREQ(gun->params[0].key.Text(), "a");
    // Blanks around the key and in front of the value are dropped, but the blank before the comma
    // stays part of the value.
    EXPECT_STREQ(gun->params[0].value.Text(), "1 ");
    EXPECT_STREQ(gun->params[1].key.Text(), "b");
    EXPECT_STREQ(gun->params[1].value.Text(), "2");
    EXPECT_TRUE(templates.Lookup("bare")->params.empty());
    // Unlike the effect lookup, a missing template is fatal, and the message keeps the name as the
    // caller spelled it.
    EXPECT_EQ(CaptureFatal([&] { templates.Lookup("Gun_AK"); }), "EntDataTable: entry Gun_AK not found");
}

} // namespace
