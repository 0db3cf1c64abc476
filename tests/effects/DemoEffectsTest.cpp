/*
 * Loads the demo's real data and follows the names in it from one table to the next. The fixture
 * registers the effect classes before switching to the demo sources, and the table is then fetched
 * through GetEffectTable. One test looks up a list of effect names, one follows the numbered keys
 * of composite effects to their child entries, and one walks the entries and resolves the sprites,
 * sounds and skins they name. Lookups can answer with entry 0 for an unknown name, so the tests
 * compare names or indices instead of trusting a non-null result.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "effects/Effect.h"
#include "engine/TextUtils.h"
#include "effects/LightEffects.h"
#include "effects/MeshExplosion.h"
#include "effects/MultiEffects.h"
#include "effects/ParticleEffects.h"
#include "effects/SoundEffect.h"
#include "game/GameAppFixture.h"
#include "game/GameServices.h"
#include "game/tables/PresentationDataTables.h"
#include "objects/ClassRegistrations.h"
#include "support/FatalCapture.h"

// The demo's effects table: every entry loads with the registered classes, and every name the
// game's code and tables send is an entry of its own.

namespace {

class DemoEffects : public GameAppFixture {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        RegisterAllClasses();
        UseDemoSources();
    }

    // The entry of exactly that name (not entry 0 standing in for it).
    const EffectEntry* Named(const char* name)
    {
        EffectDataTable* table = GetEffectTable();
        const EffectEntry* entry = table ? table->FindByName(name) : nullptr;
        // Case is ignored here, so an entry that differs from the requested name only in case
        // still counts as found.
        return entry && StrEqualNoCase(entry->name.Text(), name) ? entry : nullptr;
    }
};

TEST_F(DemoEffects, EveryNameTheGameSendsIsAnEntry)
{
    // The table is first fetched inside the capture, so a fatal error while loading becomes text
    // that the next line can report. An empty string means that none was raised.
    std::string fatal = CaptureFatal([&] { GetEffectTable(); });
    ASSERT_EQ(fatal, "");
    ASSERT_NE(GetEffectTable(), nullptr);
    std::vector<std::string> names = {
        "decal", "flashbang_exp", "csg_exp", "Semtex_Generic", "zapper", "missile", "missile_smoke", "rain",
        "trigger_smokepuff", "trigger_small_sparks", "trigger_big_sparks", "bullet_plaster", "blood_spray_lots",
        "blood_spray_little", "dust_grey", "dust_white", "dust_brown", "dust_red", "wood_chips", "glass_shards",
        "sparks_small", "splash_small", "blood_puff", "flashbang_smoke", "flashbang_smoke_med",
        "flashbang_smoke_low", "bullet_smoke", "bullet_spray", "bullet_mud", "bullet_gravel", "bullet_glass",
        "bullet_wood", "bullet_brick", "bullet_sparks"};
    // Gives six names, blood_drop_lg0 to blood_drop_lg2 and blood_drop_sm0 to blood_drop_sm2.
    for (const char* size : {"lg", "sm"})
        for (int i = 0; i < 3; ++i)
            names.push_back(std::string("blood_drop_") + size + std::to_string(i));
    for (const char* gun : {"M4", "MP5", "MP5S", "Benelli", "1911", "Glock_Hip", "UZI"})
        names.push_back(std::string("gunsmoke_") + gun);
    // The same guns as above without the Benelli, for which no magazine entry is expected.
    for (const char* gun : {"M4", "MP5", "MP5S", "1911", "Glock_Hip", "UZI"})
        names.push_back(std::string(gun) + "_mag");
    for (const char* ammo : {"223", "9mmFMJ", "9mmHP", "9mmFMJS", "9mmHPS", "45FMJ", "45HP", "buckshot", "breaching"})
        names.push_back(std::string("shell_") + ammo);
    for (const std::string& name : names)
        EXPECT_NE(Named(name.c_str()), nullptr) << name;
}

TEST_F(DemoEffects, TheFlashBangAndTheChargeAreMadeOfTheirParts)
{
    struct Part {
        const char* entry;
        const char* key;
        uint32_t childClass;
    };
    const Part parts[] = {
        {"flashbang_exp", "0", LightFlash::kClassId},
        {"flashbang_exp", "1", SmokeEffect::kClassId},
        {"flashbang_exp", "2", SoundEffect::kClassId},
        {"Semtex_Generic", "0", MeshExplosion::kClassId},
    };
    for (const Part& p : parts) {
        const EffectEntry* entry = Named(p.entry);
        ASSERT_NE(entry, nullptr) << p.entry;
        EXPECT_EQ(entry->classId, MultiEffects::kClassId) << p.entry;
        // The value under a numbered key is itself the name of an entry, so it goes through the
        // same exact lookup. For flashbang_exp, key 0 must lead to an entry of the LightFlash
        // class.
        const EffectEntry* child = Named(entry->params.GetString(p.key));
        ASSERT_NE(child, nullptr) << p.entry << " " << p.key;
        EXPECT_EQ(child->classId, p.childClass) << p.entry << " " << p.key;
    }
    EXPECT_STREQ(Named("flashbang_sound")->params.GetString("sound"), "flashbang_bang");
    EXPECT_STREQ(Named("semtex_mesh")->params.GetString("mesh"), "explosion");
}

TEST_F(DemoEffects, TheSpritesSoundsAndSkinsTheEntriesNameExist)
{
    EffectDataTable* table = GetEffectTable();
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < table->Count(); ++i) {
        const EffectEntry& entry = *table->GetEntry(i);
        for (const char* key : {"sprite", "splash", "flameA", "flameB", "corona"}) {
            int found = 0;
            const char* name = entry.params.GetString(key, &found);
            // These keys are optional, so an entry without one is skipped and only names actually
            // given are checked.
            if (!found)
                continue;
            int index = 0;
            GetSpriteData(name, &index);
            EXPECT_GT(index, 0) << entry.name.Text() << " " << key << "=" << name;
        }
        for (const char* key : {"sound", "hit_sound"}) {
            int found = 0;
            const char* name = entry.params.GetString(key, &found);
            if (found) {
                EXPECT_EQ(HasSoundData(name), 1) << entry.name.Text() << " " << key << "=" << name;
            }
        }
        int found = 0;
        const char* skin = entry.params.GetString("Skin", &found);
        if (found) {
            // A skin that cannot be fetched shows up as a captured fatal message, and the entry's
            // name is printed with it.
            EXPECT_EQ(CaptureFatal([&] { GetSkinData(skin); }), "") << entry.name.Text();
        }
    }
    for (const char* sprite : {"spark0", "spark3", "big_spark0", "big_spark3", "cs_smoke", "raindrop", "explosion"}) {
        const SpriteEntry* entry = GetSpriteData(sprite);
        ASSERT_NE(entry, nullptr) << sprite;
        EXPECT_STREQ(entry->name.Text(), sprite);
    }
    EXPECT_GT(GetSpriteData("spark0")->frames.size(), 1u);
}

}  // namespace
