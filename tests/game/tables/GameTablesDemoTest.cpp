/*
 * Loads the demo's own data files through the engine's file manager list and checks that they hold
 * the entries and values expected of them. The fixture scans the content directory, and its Get
 * asks a table manager for a class and file, turning a fatal into a test failure. Many lookups
 * answer a fallback entry on a miss, so the tests compare the index, name or key of the answer
 * instead of trusting that something came back. Several files are read by more than one table
 * class, each taking its own part.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/DirFileManager.h"
#include "engine/EngineGlobals.h"
#include "ai/AIParameters.h"
#include "engine/FileManager.h"
#include "game/tables/CharacterDataTables.h"
#include "game/tables/DataTableManager.h"
#include "game/tables/DialogDataTable.h"
#include "game/tables/MapDataTable.h"
#include "game/tables/ObjectiveTables.h"
#include "game/tables/OfficerDataTable.h"
#include "game/tables/PresentationDataTables.h"
#include "game/tables/SoundDataTables.h"
#include "game/tables/StringDataTable.h"
#include "game/tables/WeaponDataTables.h"
#include "objects/ClassRegistrations.h"
#include "objects/PluginRegistry.h"
#include "support/FatalCapture.h"
#include "tests/game/tables/GameTableFixture.h"

namespace {

// The demo's content directory served the way the game serves it: a directory source of the
// engine's file manager list.
class DemoTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registration has to come before the first Get, because the manager creates tables from
        // their class names.
        RegisterAllClasses();
        RegisterGameTables(PluginRegistry::Global());
        auto* source = new DirFileManager;
        // Scan requires both sets; the test does not look at what it puts into them.
        NameSet seen;
        NameSet duplicates;
        source->Scan(TROV_SOURCE_DIR "/content/demo", seen, duplicates);
        mFiles.Add(source);
        mPrevious = EngineGlobals::mFileManagers;
        EngineGlobals::mFileManagers = &mFiles;
    }

    void TearDown() override
    {
        // The tables go first, while the file manager list they were loaded through is still
        // installed.
        mTables.ReleaseAll();
        EngineGlobals::mFileManagers = mPrevious;
    }

    template <class Table>
    Table* Get(const char* fileName)
    {
        // Stays null if the load ends in a fatal. The failure recorded below does not stop the
        // calling test, so callers assert the pointer before using it.
        Table* table = nullptr;
        // The cast relies on kClassName naming the very class given as Table.
        std::string fatal = CaptureFatal([&] { table = static_cast<Table*>(mTables.Get(Table::kClassName, fileName)); });
        EXPECT_EQ(fatal, "") << Table::kClassName << " " << fileName;
        return table;
    }

    FileManagerList mFiles;
    FileManagerList* mPrevious = nullptr;
    DataTableManager mTables;
};

const char* const kButtons[] = {
    "rmouse", "lmouse", "mmouse", "crouch", "stand", "llean", "rlean", "nolean", "up", "down", "right", "left",
    "usegeneric", "reload", "flashlight", "gun1", "gun2", "ammo1", "ammo2", "flashbang", "csgas", "chemlite",
    "semtex", "toolkit", "handcuffs", "optiwand", "optionsmenu", "console", "dynamic", "stealth", "remoteview",
    "weaponstatus", "uicommand0", "uicommand1", "uicommand2", "uicommand3", "uicommand4", "uicommand5",
    "uicommand6", "uicommand7", "uicommand8", "uicommand9", "cmdmenu", "collapsecmdmenu", "remotered1",
    "remotered2", "remoteblue1", "remoteblue2", "mstatusprompt", "quitprompt", "incviewsize", "decviewsize",
};

TEST_F(DemoTables, StringsNameEveryButtonAndHoldTheStartUpSettings)
{
    StringDataTable* strings = Get<StringDataTable>("strings.dat");
    ASSERT_NE(strings, nullptr);
    // Catches a lost or added name at compile time, and also a missing comma, which would silently
    // join two neighbouring strings into one.
    static_assert(sizeof kButtons / sizeof kButtons[0] == 52);
    for (const char* button : kButtons) {
        // Index 0 is what a miss answers, so it is treated as absent. It follows that a button's
        // text must not be the first entry of strings.dat.
        int index = 0;
        strings->Get(("btn_" + std::string(button)).c_str(), &index);
        EXPECT_NE(index, 0) << button;
    }
    EXPECT_STREQ(strings->Get("btn_reload"), "Reload");
    EXPECT_STREQ(strings->Get("prog_loading"), "Loading");

    StringDataTable* config = Get<StringDataTable>("config.dat");
    ASSERT_NE(config, nullptr);
    // The fallback arguments here differ from the expected values, 1 against 24000000 or 0, so a
    // key missing from the file cannot pass by way of its fallback.
    EXPECT_EQ(config->GetConfigInt("SpriteMemLimit2D", 1), 24000000);
    EXPECT_EQ(config->GetConfigInt("LightmapCacheSize", 1), 0);
    EXPECT_FLOAT_EQ(config->GetConfigFloat("C2ApplyTime", 0.0f), 2.5f);
}

TEST_F(DemoTables, ConfigListsEveryAIKeyWithItsDefault)
{
    StringDataTable* config = Get<StringDataTable>("config.dat");
    ASSERT_NE(config, nullptr);
    // A key left out would answer the sentinel, not its default.
    constexpr int kAbsent = -123456;
#define TROV_AI_PARAMETER_LISTED(name, defaultValue, Conversion) \
    EXPECT_EQ(config->GetConfigInt(#name, kAbsent), defaultValue) << #name;
    // The list macro expands the check above once per parameter, with the parameter's name turned
    // into the key. A parameter added to the list therefore needs a line in config.dat with the
    // same default, or this test fails.
    TROV_AI_PARAMETERS(TROV_AI_PARAMETER_LISTED)
#undef TROV_AI_PARAMETER_LISTED
}

TEST_F(DemoTables, MapsStartWithTheOfficeAndItsEntryPoints)
{
    MapDataTable* maps = Get<MapDataTable>("Maps.dat");
    ASSERT_NE(maps, nullptr);
    // Asserted before entry 0 is used, since the index of an empty table answers null.
    ASSERT_GE(maps->Count(), 1);
    MapEntry* office = maps->GetEntry(0);
    // The position matters as well as the name: office has to be the first map in the file.
    EXPECT_STREQ(office->name.Text(), "office");
    EXPECT_STREQ(office->loadouts[2].rifle.Text(), "Benelli");
    EXPECT_EQ(office->loadouts[0].counts[0], 4);

    // The same file is read again by another class, which gives a second, separate table.
    MapLoadDataTable* loads = Get<MapLoadDataTable>("Maps.dat");
    ASSERT_NE(loads, nullptr);
    EXPECT_EQ(loads->CountEntries("OFFICE"), 2);
    // The index counts from 0 within the map's own entries, so 1 is the second of the two.
    EXPECT_STREQ(loads->GetEntry("office", 1)->text.Text(), "office_brief_back");
}

TEST_F(DemoTables, OfficersOneToSixtySixHaveNamesFromTheirStrings)
{
    OfficerDataTable* officers = Get<OfficerDataTable>("Officers.dat");
    ASSERT_NE(officers, nullptr);
    for (int number = 1; number <= 66; ++number) {
        OfficerEntry* officer = officers->Lookup(number);
        // Compares the number because a lookup might answer another officer's entry, and the name
        // check after it would then pass for the wrong one.
        ASSERT_EQ(officer->number, number);
        // A name text containing "not found" counts as a string the officer's entry could not be
        // given.
        EXPECT_EQ(std::string(officer->firstName.Text()).find("not found"), std::string::npos) << number;
    }
    EXPECT_STREQ(officers->Lookup(12)->lastName.Text(), "Ashby");
    EXPECT_EQ(officers->Lookup(1)->rank, 0);
    EXPECT_EQ(officers->Lookup(66)->squad, 5);

    CharDataTable* characters = Get<CharDataTable>("characters.dat");
    ASSERT_NE(characters, nullptr);
    for (int number = 1; number <= 66; ++number) {
        int index = 0;
        // Builds "Officer1" to "Officer66". As with the buttons, index 0 means a miss, so the
        // first entry of characters.dat must be something other than an officer.
        characters->FindByName(("Officer" + std::to_string(number)).c_str(), &index);
        EXPECT_NE(index, 0) << number;
    }
}

TEST_F(DemoTables, WeaponsAmmunitionAndCharacterKindsLoad)
{
    GunDataTable* guns = Get<GunDataTable>("guns.dat");
    ASSERT_NE(guns, nullptr);
    for (const char* gun : {"m4", "mp5", "benelli", "mp5s", "1911"}) {
        int index = 0;
        guns->FindByName(gun, &index);
        EXPECT_NE(index, 0) << gun;
    }
    // Found with a capital letter here and without one above: gun names match in any case.
    EXPECT_EQ(guns->FindByName("Benelli")->primaryAmmo.type, 5);

    AmmoDataTable* solid = Get<AmmoDataTable>("solidammo.dat");
    ASSERT_NE(solid, nullptr);
    // The two ammunition files divide the location numbers at 12: 0 to 11 are checked in this one,
    // 12 up to kLocationCount - 1 in the body file. Comparing the stored location shows that the
    // answer is the entry asked for and not a substitute.
    for (int material = 0; material < 12; ++material)
        EXPECT_EQ(solid->LookupId(material)->location, material);
    AmmoDataTable* body = Get<AmmoDataTable>("default_ammo.dat");
    ASSERT_NE(body, nullptr);
    for (int location = 12; location < kLocationCount; ++location)
        EXPECT_EQ(body->LookupId(location)->location, location);

    // Each of the three files feeds three classes, so this loop makes nine tables.
    for (const char* kind : {"TRV_data.dat", "BG1_data.dat", "FH1_data.dat"}) {
        ItemDataTable* items = Get<ItemDataTable>(kind);
        AnimDataTable* anims = Get<AnimDataTable>(kind);
        TransDataTable* trans = Get<TransDataTable>(kind);
        ASSERT_TRUE(items && anims && trans) << kind;
        // First entries are worth fixing because a failed name lookup may answer them: "none" for
        // items, the looping standing idle for animations.
        EXPECT_STREQ(items->GetEntry(0)->className.Text(), "none");
        EXPECT_EQ(anims->GetEntry(0)->loops, 1) << kind;
        EXPECT_STREQ(anims->GetEntry(0)->name.Text(), "StandIdle_0") << kind;
        // Transitions have a direction: from walk to idle takes 0.2, from idle to walk 0.15. The
        // 1.0 passed along equals neither, so getting it back would fail.
        EXPECT_FLOAT_EQ(trans->Lookup("Walk_F_Slow", "StandIdle_0", 1.0f), 0.2f);
        EXPECT_FLOAT_EQ(trans->Lookup("StandIdle_0", "Walk_F_Slow", 1.0f), 0.15f);
    }
}

TEST_F(DemoTables, PresentationSoundAndDialogTablesLoad)
{
    SkinDataTable* skins = Get<SkinDataTable>("skins.dat");
    ASSERT_NE(skins, nullptr);
    for (const char* skin : {"trv_elem", "trv_red", "trv_blue"})
        EXPECT_STREQ(skins->Lookup(skin)->name.Text(), skin);

    SpriteDataTable* sprites = Get<SpriteDataTable>("sprites.dat");
    ASSERT_NE(sprites, nullptr);
    EXPECT_EQ(sprites->FindByName("lamp_corona")->blendMode, kSpriteBlend_Corona);

    EffectDataTable* effects = Get<EffectDataTable>("effects.dat");
    ASSERT_NE(effects, nullptr);
    EXPECT_STREQ(effects->Lookup("flashbang_smoke")->name.Text(), "flashbang_smoke");

    EntDataTable* templates = Get<EntDataTable>("EntTemplates.dat");
    ASSERT_NE(templates, nullptr);
    // What is checked is that looking the template up raises no fatal; the entry it answers is not
    // examined.
    for (const char* name : {"Flashbang", "CSGrenade", "Chemlite", "Gun_M4", "LinkedGun_MP5", "Gun_Glock_Hip"})
        EXPECT_EQ(CaptureFatal([&] { templates->Lookup(name); }), "") << name;

    SoundDataTable* sounds = Get<SoundDataTable>("sounds.dat");
    SoundEnvDataTable* envs = Get<SoundEnvDataTable>("sounds.dat");
    ASSERT_TRUE(sounds && envs);
    EXPECT_EQ(sounds->Lookup("amb_office_quiet")->loop, 1);
    EXPECT_EQ(envs->FindByName("stairwell")->delay, 3307u);

    DialogDataTable* dialog = Get<DialogDataTable>("Dialog.dat");
    ASSERT_NE(dialog, nullptr);
    DialogMessage* stack = dialog->Lookup("element", "stack", "entry");
    ASSERT_EQ(stack->lines.size(), 2u);
    EXPECT_STREQ(stack->lines[1]->soundName.Text(), "A1002");
    // Upper case here and lower case above reach the same kind of key, so the case of the words
    // does not matter.
    EXPECT_EQ(dialog->Lookup("ELEMENT", "BREACH", "ENTRY2")->lines[0]->marker, 1);
    // A message that does not exist answers the default one, which is why the next test has to
    // look at keys.
    EXPECT_STREQ(dialog->Lookup("nobody", "says", "this")->key.Text(), "default.default.default");
}

// Every line the officers and their elements speak is found under each of the three team nouns
// with each case it is spoken with, and each key (each slot word for "DOWN", each of "ARMED" and
// "UNARMED" for an order to comply) has a sound of its own that the other nouns and cases share.
TEST_F(DemoTables, EveryOfficerLineIsFoundUnderEachTeamNounWithASoundOfItsOwn)
{
    DialogDataTable* dialog = Get<DialogDataTable>("Dialog.dat");
    ASSERT_NE(dialog, nullptr);
    const std::vector<std::string> defaults = {"STEALTH", "DYNAMIC"};
    const std::vector<std::string> all = {"ALL"};
    const std::vector<std::string> armed = {"ARMED"};
    const std::vector<std::string> unarmed = {"UNARMED"};
    // One row stands for one sound. Cases listed together in a row must share it, while rows that
    // repeat a key, such as the four for "DOWN" or the armed and unarmed pairs, must differ.
    const struct {
        const char* key;
        std::vector<std::string> cases;
    } lines[] = {
        {"DOWN", {"RED_1"}}, {"DOWN", {"RED_2"}}, {"DOWN", {"BLUE_1"}}, {"DOWN", {"BLUE_2"}},
        {"SHOT_OFFICER", {"OFF_HIM"}}, {"COMPROMISED", defaults}, {"SUS_COMPLIED", all},
        {"SUSPECT_NEUT", {"STEALTH"}}, {"SUSPECT_DOWN", {"STEALTH"}}, {"SUS_SECURED", all},
        {"HOST_CONTACT", defaults}, {"CIVI_CONTACT", defaults}, {"HOST_COMPLIED", all}, {"CIVI_COMPLIED", all},
        {"HOST_NEUT", all}, {"HOST_DOWN", all}, {"HOST_SECURED", all}, {"CIVI_NEUT", all}, {"CIVI_DOWN", all},
        {"CIVI_SECURED", all}, {"MULTI_DOWN", all}, {"SUS_COMPLY_1", armed}, {"SUS_COMPLY_1", unarmed},
        {"SUS_COMPLY_2", armed}, {"SUS_COMPLY_2", unarmed}, {"SUS_COMPLY_3", armed}, {"SUS_COMPLY_3", unarmed},
        {"HOST_COMPLY_1", armed}, {"HOST_COMPLY_1", unarmed}, {"HOST_COMPLY_2", armed}, {"HOST_COMPLY_2", unarmed},
        {"HOST_COMPLY_3", armed}, {"HOST_COMPLY_3", unarmed}, {"CIVI_COMPLY_1", armed}, {"CIVI_COMPLY_1", unarmed},
        {"CIVI_COMPLY_2", armed}, {"CIVI_COMPLY_2", unarmed}, {"CIVI_COMPLY_3", armed}, {"CIVI_COMPLY_3", unarmed},
        {"HOST_RELEASE", all}, {"DYNAMIC_ENTRY", {"RANDOM_1", "RANDOM_2", "RANDOM_3"}},
        {"OPEN_DOOR_CENTE", defaults}, {"OPEN_DOOR_RIGHT", defaults}, {"OPEN_DOOR_LEFT", defaults},
        {"PIE_CLEAR", defaults}, {"STK_EXT_DOROPEN", defaults}, {"STK_INT_DOROPEN", defaults},
        {"DISABLE_YES", all}, {"RESTRAIN_NOT", all}, {"MIRROR_THR_WEAP", defaults}, {"MIRROR_THR_+1", defaults},
        {"MIRROR_CIVI_THR", defaults}, {"MIRROR_C_T_+", defaults}, {"MIRROR_C_T_++", defaults},
        {"MIRROR_HOST_THR", defaults}, {"MIRROR_H_T_++", defaults}, {"MIRROR_H_T_+", defaults},
        {"MIRROR_SUS", defaults}, {"MIRROR_CIV_SUS", defaults}, {"MIRROR_HOST_SUS", defaults},
        {"MIRROR_CLEAR", defaults}, {"MIRROR_CIVI", defaults}, {"MIRROR_CIVI_+1", defaults},
        {"MIRROR_HOST", defaults}, {"MIRROR_HOST_+1", defaults}, {"DEPLOY_NO_BANG", defaults},
        {"DEPLOY_NO_GAS", defaults}, {"DEPLOY_NO_CHEM", defaults}, {"DEPLOY_NO_C2", defaults},
        {"DEPLOY_NO_1OZ", defaults}, {"FALL_IN_REMIND", {"RANDOM_1", "RANDOM_2"}}, {"STK_INT_DONE", defaults},
        {"STK_EXT_DONE", defaults}, {"CLEARED", defaults}, {"FALL_IN_REPLY", defaults},
        {"OFFICER_DOWN", defaults},
    };
    // Collects one sound name per row, so that a name used by two rows is noticed.
    std::set<std::string> sounds;
    for (const auto& line : lines) {
        // Set by the first lookup of the row and compared with the rest. "COMPROMISED" has two
        // cases under three nouns, so six lookups must give one name.
        std::string sound;
        for (const char* noun : {"ELEMENT", "RED_TEAM", "BLUE_TEAM"}) {
            for (const std::string& c : line.cases) {
                const DialogMessage* m = dialog->Lookup(noun, line.key, c.c_str());
                ASSERT_NE(m, nullptr);
                // A missing line would come back as the default message, whose sound would look
                // valid, hence the check of the key before the sound.
                ASSERT_STRNE(m->key.Text(), "default.default.default") << noun << " " << line.key << " " << c;
                ASSERT_FALSE(m->lines.empty());
                const std::string name = m->lines[0]->soundName.Text();
                EXPECT_NE(name, "") << noun << " " << line.key << " " << c;
                if (sound.empty())
                    sound = name;
                EXPECT_EQ(name, sound) << noun << " " << line.key << " " << c;
            }
        }
        // The insertion reports false if an earlier row already used the name. Reading cases[0]
        // relies on a row having at least one case.
        EXPECT_TRUE(sounds.insert(sound).second) << line.key << " " << line.cases[0] << " shares its sound";
    }
}

// Every character skin names a footstep prefix whose steps the sound table holds for both gaits,
// the default floor, carpet and wood, three of each; makesounds draws each its own sound.
TEST_F(DemoTables, EachCharacterSkinsFootstepPrefixHasItsStepSounds)
{
    SkinDataTable* skins = Get<SkinDataTable>("skins.dat");
    SoundDataTable* sounds = Get<SoundDataTable>("sounds.dat");
    ASSERT_TRUE(skins && sounds);
    const char* const characterSkins[] = {"trv_elem",    "trv_red",  "trv_blue",   "bg1_jacket",
                                          "bg1_overall", "fh1_suit", "fh1_courier"};
    for (const char* skin : characterSkins) {
        // The skin's third texture field holds the footstep prefix here.
        const char* prefix = skins->Lookup(skin)->thirdTexture.Text();
        ASSERT_STRNE(prefix, "") << skin;
        // Holds whole file contents, not names, so two differently named sounds with the same
        // bytes count once.
        std::set<std::string> data;
        for (const char* gait : {"walk", "run"})
            for (const char* material : {"", "Carpet_", "Wood_"})
                for (int variant = 0; variant < 3; ++variant) {
                    // The default floor adds no word: "walk" with variant 0 gives prefix_walk_0,
                    // carpet gives prefix_walk_Carpet_0.
                    const std::string name =
                        std::string(prefix) + "_" + gait + "_" + material + std::to_string(variant);
                    SoundEntry* entry = sounds->FindByName(name.c_str());
                    ASSERT_NE(entry, nullptr) << name;
                    // FindByName answers the first entry on a miss, so a non-null result proves
                    // nothing until the name is compared. This comparison is exact, letter case
                    // included.
                    ASSERT_STREQ(entry->name.Text(), name.c_str()) << skin;
                    // The file is opened directly from disk, not through the file manager list,
                    // and the table's data name comes without its extension.
                    std::ifstream file(std::string(TROV_DEMO_DIR "/data/") + entry->dataName.Text() + ".wav",
                                       std::ios::binary);
                    std::stringstream bytes;
                    bytes << file.rdbuf();
                    // A file that cannot be opened leaves the text empty and fails here.
                    EXPECT_GT(bytes.str().size(), 44u) << entry->dataName.Text();
                    data.insert(bytes.str());
                }
        // Two gaits, three floors and three variants make 18 files; one recording used twice would
        // leave 17.
        EXPECT_EQ(data.size(), 18u) << skin;
    }
}

TEST_F(DemoTables, ObjectivesAndMissionRulesLoad)
{
    StringDataTable* texts = Get<StringDataTable>("objectives.dat");
    ASSERT_NE(texts, nullptr);
    // The text keeps its "%s" for a name to be filled in later, so the placeholder is part of what
    // is checked.
    EXPECT_STREQ(texts->Get("ArrestNamedSuspect"), "Arrest %s.");

    // Built directly because it needs a section name besides the file name, and the manager's Get
    // takes just a class and a file.
    MODataTable objectives;
    EXPECT_EQ(CaptureFatal([&] { EXPECT_EQ(objectives.Load("objectives.dat", "Objectives_office"), 1); }), "");
    EXPECT_NE(objectives.Get("KilledNonThreat", kObjective_PreventEvents), nullptr);

    ExcMissionDataTable exclusions;
    ValorDataTable valor;
    // Both sections have to be present, as the result 1 shows, yet hold no entries. An empty
    // section is a successful load.
    EXPECT_EQ(exclusions.LoadSection("objectives.dat", "ExcludeMission"), 1);
    EXPECT_EQ(valor.LoadSection("objectives.dat", "ValorEvents"), 1);
    EXPECT_EQ(exclusions.EntryCount(), 0);
    EXPECT_EQ(valor.EntryCount(), 0);
}

} // namespace
