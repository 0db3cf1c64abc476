/*
 * Checks the ammo, gun and item tables and the fixed list of gun models. Small texts are loaded
 * and compared by fatal message or by the entry they produce, with attention to converted units,
 * defaults for omitted parts and names matched without regard to case. The helpers Ammo and Gun
 * assemble otherwise valid lines, so a row varies just the part it is about.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/tables/WeaponDataTables.h"
#include "tests/game/tables/GameTableFixture.h"

namespace {

class WeaponTables : public GameTableFixture {};

// Repeats the same effect group once per ammo type, since a line needs the location and a full set
// of groups. A blank inside either argument therefore adds words and makes the line invalid.
std::string Ammo(const std::string& location, const std::string& effect)
{
    std::string line = location;
    for (int i = 0; i < kAmmoTypeCount; ++i)
        line += " " + effect;
    return "Ammo\n{\n" + line + "\n}\n";
}

TEST_F(WeaponTables, AmmoLines)
{
    ExpectFatals<AmmoDataTable>({
        {"lower-case location", Ammo("head", "(10,20,1.5,a,b,c)"), ""},
        {"third name missing", Ammo("Steel", "(10,20,1.5,a,b)"), ""},
        {"unknown location", Ammo("Knee", "(10,20,1.5,a,b,c)"), "Error reading 't.dat', line 3  invalid location"},
        {"three parts", Ammo("Steel", "(10,20,1.5)"), "Error reading 't.dat', line 3  "},
        {"ten words", "Ammo\n{\nSteel (1,1,1,a,b,c)\n}\n", "Error reading 't.dat', line 3  "},
        {"twelve words", Ammo("Steel x", "(1,1,1,a,b,c)"), "Error reading 't.dat', line 3  "},
        {"header in capitals with more letters", "AMMOTABLE\n{\n}\n", ""},
        {"missing section", "Guns\n{\n}\n", "Section 'Ammo' not found"},
    });

    AmmoDataTable ammo;
    ASSERT_EQ(LoadText(ammo, Ammo("Head", "(10,20,1.5,a,0)")), "");
    AmmoEntry* head = ammo.LookupId(12);
    // LookupId answers a miss with entry 0, which is this same entry, so the stored location has
    // to be checked to prove a real match. Asking for 3 below shows that miss.
    ASSERT_EQ(head->location, 12);
    // The first two numbers are percentages in the file and fractions in the entry: 10 becomes 0.1
    // and 20 becomes 0.2.
    EXPECT_FLOAT_EQ(head->effects[9].firstFraction, 0.1f);
    EXPECT_FLOAT_EQ(head->effects[9].secondFraction, 0.2f);
    EXPECT_FLOAT_EQ(head->effects[9].factor, 1.5f);
    EXPECT_STREQ(head->effects[9].firstName.Text(), "a");
    // Both ways of giving no name end in an empty one: 0 for the second and leaving out the third.
    EXPECT_TRUE(head->effects[9].secondName.IsEmpty());
    EXPECT_TRUE(head->effects[9].thirdName.IsEmpty());
    int index = -1;
    EXPECT_EQ(ammo.LookupId(3, &index), head);
    EXPECT_EQ(index, 0);
}

// Builds the thirteen words a gun line must have; the three arguments fill the skin and the two
// ammo groups.
std::string Gun(const std::string& skin, const std::string& primary, const std::string& secondary)
{
    return "Guns\n{\nM4 0.5 " + skin + " 0.1 90 s1 s2 f1 f2 " + primary + " " + secondary + " s3 7\n}\n";
}

TEST_F(WeaponTables, GunLines)
{
    // Skins run from 0 to 3. The row with an empty primary and an unknown secondary type fixes the
    // order of checks: the missing primary is reported first.
    ExpectFatals<GunDataTable>({
        {"accepted", Gun("3", "(223,30,4)", "()"), ""},
        {"skin 4", Gun("4", "(223,30,4)", "()"), "Error reading 't.dat', line 3  invalid skin index"},
        {"skin -1", Gun("-1", "(223,30,4)", "()"), "Error reading 't.dat', line 3  invalid skin index"},
        {"no primary before a bad secondary", Gun("0", "()", "(556,1,1)"),
         "Error reading 't.dat', line 3  primary ammo must be specified"},
        {"unknown type", Gun("0", "(556,1,1)", "()"), "Error reading 't.dat', line 3  invalid ammo type"},
        {"no bracket", Gun("0", "223,1,1)", "()"), "Error reading 't.dat', line 3  invalid ammo format"},
        {"one count", Gun("0", "(223,1)", "()"), "Error reading 't.dat', line 3  invalid ammo format"},
        {"fourteen words", Gun("0", "(223,1,1)", "() extra"), "Error reading 't.dat', line 3  "},
        {"missing section", "Ammo\n{\n}\n", "Section 'Guns' not found"},
    });

    GunDataTable guns;
    ASSERT_EQ(LoadText(guns, Gun("2", "(9MMFMJ,30,4)", "()")), "");
    GunEntry* gun = guns.LookupByName("m4");
    EXPECT_EQ(gun->skinIndex, 2u);
    // The angle is given in degrees and stored in radians, so 90 becomes half of pi.
    EXPECT_NEAR(gun->angle, 3.14159265f / 2.0f, 1e-5f);
    EXPECT_EQ(gun->primaryAmmo.type, 1);
    // The type is matched in any case, but the entry keeps the table's own spelling, not the one
    // from the file.
    EXPECT_STREQ(gun->primaryAmmo.typeName.Text(), "9mmFMJ");
    EXPECT_EQ(gun->primaryAmmo.firstCount, 30);
    // An empty group is allowed for the secondary ammo and leaves -1 as its type.
    EXPECT_EQ(gun->secondaryAmmo.type, -1);
    EXPECT_STREQ(gun->firstSprite.Text(), "f1");
    EXPECT_STREQ(gun->thirdSound.Text(), "s3");
    EXPECT_EQ(gun->lastValue, 7);
}

TEST_F(WeaponTables, ItemLinesTakeDefaultAnimations)
{
    ExpectFatals<ItemDataTable>({
        {"eleven words", "InventoryItems\n{\nM4 a b c d e f g h i j\n}\n", "Error reading 't.dat', line 3  "},
        {"missing section", "Inventory\n{\n}\n", "Section 'InventoryItems' not found"},
    });

    ItemDataTable items;
    ASSERT_EQ(LoadText(items, "InventoryItems\n{\nMP5 Draw 0 Aim 0 Use 0 0 Reload 0 0 Idle\n}\n"), "");
    ItemEntry* item = items.FindByName("mp5");
    EXPECT_STREQ(item->className.Text(), "mp5");
    // Eleven names fill twelve slots. A 0 takes the name before it, so Use 0 0 gives use three
    // times, and the omitted last slot takes idle. Slot 1 is the exception and stays empty. Names
    // are stored in lower case.
    const char* expected[kItemAnimCount] = {"draw", "", "aim", "aim", "use", "use", "use", "reload", "reload",
                                            "reload", "idle", "idle"};
    for (int i = 0; i < kItemAnimCount; ++i) {
        EXPECT_STREQ(item->animNames[i].Text(), expected[i]) << i;
        // A slot without a name must hold handle 0.
        EXPECT_EQ(item->anims[i], expected[i][0] ? mResources.Handle(expected[i]) : 0u) << i;
    }
}

TEST(GunModels, NamesAndIds)
{
    // Valid ids run from 1 to 16, and names outside them are empty rather than null. An unknown
    // name gives id 0, which leads back to the empty name.
    EXPECT_STREQ(GetGunModelName(0), "");
    EXPECT_STREQ(GetGunModelName(17), "");
    EXPECT_STREQ(GetGunModelName(16), "WIN70");
    EXPECT_EQ(GetGunModelId("glock_hip"), 5);
    EXPECT_EQ(GetGunModelId("Bazooka"), 0);
    EXPECT_TRUE(IsSidearmModel(7));
    EXPECT_FALSE(IsSidearmModel(4));
}

} // namespace
