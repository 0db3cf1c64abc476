/*
 * Checks how the character, animation, transition and skin tables read their sections of a text
 * file and find entries again. Apart from the test of lookups by both names, each test first gives
 * ExpectFatals a list of texts with the error that loading should raise, where an empty string
 * means that the text is accepted. It then loads a good text and reads the entries back. Names are
 * matched without regard to case throughout.
 */
#include <gtest/gtest.h>

#include "game/tables/CharacterDataTables.h"
#include "tests/game/tables/GameTableFixture.h"

namespace {

class CharacterTables : public GameTableFixture {};

std::string Section(const char* word, const std::string& lines) { return std::string(word) + "\n{\n" + lines + "}\n"; }

TEST_F(CharacterTables, CharacterLines)
{
    const char* bad = "Error reading 't.dat', line 3  Invalid parameter";
    // The accepted line sits on several limits: 10 passes where 11 fails, 40 passes where 41
    // fails, and the last number may be negative. The third number may not. A name with four
    // numbers is too short.
    ExpectFatals<CharDataTable>({
        {"six fields", Section("Characters", "a 10 0 5 40 -7\n"), ""},
        {"eleven", Section("Characters", "a 11 0 0 0 0 x\n"), bad},
        {"minus one", Section("Characters", "a 0 0 -1 0 0 x\n"), bad},
        {"years 41", Section("Characters", "a 0 0 0 41 0 x\n"), bad},
        {"five fields", Section("Characters", "a 0 0 0 0\n"), bad},
        {"any word beginning with Character", Section("CharacterList", ""), ""},
        {"missing section", Section("Chars", ""), "Section 'Characters' not found"},
    });

    CharDataTable chars;
    // The text after the numbers loses its leading spaces and ends at a closing brace, but keeps
    // the space before it: "a text ". A lone 0 means no text.
    ASSERT_EQ(LoadText(chars, Section("Characters", "a 1 2 3 4 5\nb 1 2 3 4 5   a text } cut\nc 1 2 3 4 5 0\n")), "");
    EXPECT_TRUE(chars.LookupByName("a")->text.IsEmpty());
    EXPECT_STREQ(chars.LookupByName("B")->text.Text(), "a text ");
    EXPECT_TRUE(chars.LookupByName("c")->text.IsEmpty());
    EXPECT_EQ(chars.LookupByName("b")->fifthValue, 5);
}

std::string Anim(const std::string& line) { return Section("Animation", line + "\n"); }

TEST_F(CharacterTables, AnimationLines)
{
    const std::string pos = "(1,2,3,4,5,6,7,8,9)";
    // Builds an entry of eleven words, position and timers counting as one each because they hold
    // no spaces. That is why "0 extra" makes the twelfth and fails.
    auto line = [&](const std::string& head, const std::string& position, const std::string& timers) {
        return Anim(head + " " + position + " x 0 y 0 " + timers);
    };
    ExpectFatals<AnimDataTable>({
        {"accepted", line("walk Walk lower walk 99", pos, "(0.5=step,1.25=land)"), ""},
        {"no timers", line("walk 0 full 0 0", pos, "()"), ""},
        {"name begins with 0", line("0walk 0 full 0 0", pos, "0"), "Error reading 't.dat', line 3  "},
        {"region", line("walk 0 middle 0 0", pos, "0"), "Error reading 't.dat', line 3  invalid animation region"},
        {"type", line("walk 0 full jog 0", pos, "0"), "Error reading 't.dat', line 3  invalid animation type"},
        {"priority 100", line("walk 0 full 0 100", pos, "0"), "Error reading 't.dat', line 3  invalid animation priority"},
        {"eight numbers", line("walk 0 full 0 0", "(1,2,3,4,5,6,7,8)", "0"),
         "Error reading 't.dat', line 3  invalid position info"},
        {"time only", line("walk 0 full 0 0", pos, "(0.5)"), "Error reading 't.dat', line 3  invalid timer format"},
        {"lone bracket", line("walk 0 full 0 0", pos, "("), "Error reading 't.dat', line 3  invalid timer format"},
        {"twelve words", line("walk 0 full 0 0", pos, "0 extra"), "Error reading 't.dat', line 3  "},
        {"missing section", Section("Transition", ""), "Section 'Animation' not found"},
    });

    AnimDataTable anims;
    // The first name is cut to 31 characters, and the animation's handle is looked up under the
    // cut name. "0x" gives an empty extra name, so a word need not be exactly 0 to mean none. The
    // second entry shows a plain 0 accepted in place of timers.
    ASSERT_EQ(LoadText(anims, Anim("a_name_of_more_than_thirty_one_letters Walk upper ABS 7 " + pos +
                                   " e1 0x e3 e4 (0.5=step,1.25=land)\nwalk WALK lower run 1 " + pos +
                                   " 0 0 0 0 0")),
              "");
    AnimEntry* first = anims.GetEntry(0);
    EXPECT_STREQ(first->name.Text(), "a_name_of_more_than_thirty_one_");
    EXPECT_EQ(first->region, kAnimRegion_Upper);
    EXPECT_EQ(first->kind, kAnimKind_Abs);
    EXPECT_EQ(first->loops, 0);
    EXPECT_FLOAT_EQ(first->position[8], 9.0f);
    EXPECT_STREQ(first->firstExtraName.Text(), "e1");
    EXPECT_TRUE(first->secondExtraName.IsEmpty());
    ASSERT_EQ(first->timedEvents.size(), 2u);
    EXPECT_FLOAT_EQ(first->timedEvents[1].time, 1.25f);
    EXPECT_STREQ(first->timedEvents[1].eventName.Text(), "land");
    EXPECT_EQ(first->anim, mResources.Handle("a_name_of_more_than_thirty_one_"));
    // The loop flag follows the type: it is set for run here and clear for ABS above.
    EXPECT_EQ(anims.FindByName("walk")->loops, 1);
}

TEST_F(CharacterTables, TransitionsFallBackToTheDefaultPair)
{
    ExpectFatals<TransDataTable>({
        {"zero", Section("Transition", "a b 0\n"), ""},
        {"negative", Section("Transition", "a b -0.1\n"), "Error reading 't.dat', line 3  Invalid transition time"},
        {"two words", Section("Transition", "a b\n"), "Error reading 't.dat', line 3  "},
        {"missing section", Section("Animation", ""), "Section 'Transition' not found"},
    });

    TransDataTable trans;
    // Four lines leave three entries, because "A B" names the same pair as "a b" and its 0.75
    // replaces the 0.5.
    ASSERT_EQ(LoadText(trans, Section("Transition", "a b 0.5\na default 0.7\nDEFAULT Default 0.25\nA B 0.75\n")), "");
    EXPECT_EQ(trans.Count(), 3);
    EXPECT_FLOAT_EQ(trans.Lookup("a", "b", 9.0f), 0.75f);
    // The fallback goes straight to the pair default, default: "a default" with 0.7 is not tried
    // on the way.
    EXPECT_FLOAT_EQ(trans.Lookup("a", "c", 9.0f), 0.25f);
    TransDataTable noDefault;
    ASSERT_EQ(LoadText(noDefault, Section("Transition", "a b 0.5\n")), "");
    // Without a default pair the caller's own value comes back.
    EXPECT_FLOAT_EQ(noDefault.Lookup("b", "a", 9.0f), 9.0f);
}

// Pairs that share a first or a second name, or swap them, are told apart by both names.
TEST_F(CharacterTables, TransitionsAreFoundByBothNames)
{
    TransDataTable trans;
    ASSERT_EQ(LoadText(trans, Section("Transition", "walk run 0.1\nwalk idle 0.2\nrun walk 0.3\nidle walk 0.4\n"
                                                    "walk walk 0.5\ndefault default 0.9\n")),
              "");
    // The last two rows are one letter too long and one too short, so a match on part of a name
    // would show. Two empty names also get the default, and 7.0f would appear only if that pair
    // were not found.
    const struct {
        const char* from;
        const char* to;
        float time;
    } cases[] = {
        {"walk", "run", 0.1f},  {"walk", "idle", 0.2f}, {"run", "walk", 0.3f},    {"idle", "walk", 0.4f},
        {"WALK", "Walk", 0.5f}, {"run", "idle", 0.9f},  {"walk", "crouch", 0.9f}, {"", "", 0.9f},
        {"idle", "run", 0.9f},  {"walkx", "run", 0.9f}, {"walk", "ru", 0.9f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(trans.Lookup(c.from, c.to, 7.0f), c.time) << c.from << " " << c.to;
}

TEST_F(CharacterTables, SkinsInTextureCoordinates)
{
    // A name may have up to 29 letters; 30 is refused, not cut as in the animation table.
    ExpectFatals<SkinDataTable>({
        {"two words", Section("Skins", "s t\n"), ""},
        {"29 letters", Section("Skins", std::string(29, 'n') + " t\n"), ""},
        {"30 letters", Section("Skins", std::string(30, 'n') + " t\n"), "Error reading 't.dat', line 3  name is too long"},
        {"one word", Section("Skins", "s\n"), "Error reading 't.dat', line 3  "},
        {"missing section", Section("Skin", ""), "Section 'Skins' not found"},
    });

    SkinDataTable skins;
    // A region is given as left, top, width and height in texels, and the last two numbers are the
    // texture's size, 128 by 256. The first region's top is 64 / 256 = 0.25 and its bottom (64 +
    // 32) / 256 = 0.375; the second's right edge is (0 + 64) / 128 = 0.5.
    ASSERT_EQ(LoadText(skins, Section("Skins", "face tex 0 0 8 64 32 32 0 128 64 64 128 256\nbare tex\n")), "");
    SkinEntry* face = skins.Lookup("FACE");
    EXPECT_STREQ(face->firstDerived.Text(), "face*0");
    EXPECT_TRUE(face->secondDerived.IsEmpty());
    EXPECT_STREQ(face->thirdDerived.Text(), "face*S");
    EXPECT_FLOAT_EQ(face->firstRegion.left, 8.0f / 128.0f);
    EXPECT_FLOAT_EQ(face->firstRegion.top, 0.25f);
    EXPECT_FLOAT_EQ(face->firstRegion.bottom, 0.375f);
    EXPECT_FLOAT_EQ(face->firstRegion.heightRatio, 0.25f);
    EXPECT_FLOAT_EQ(face->secondRegion.right, 0.5f);
    // This entry gives no texture size, so its coordinates must stay 0 and not come from a
    // division by a missing size.
    EXPECT_FLOAT_EQ(skins.Lookup("bare")->secondRegion.bottom, 0.0f);
    // An unknown skin is a fatal error, so callers get no null to check for.
    EXPECT_EQ(CaptureFatal([&] { skins.Lookup("nobody"); }), "SkinDataTable: entry nobody not found");
}

} // namespace
