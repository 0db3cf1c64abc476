// Broken files as a modder ships them: one file of the game's data changed, packed by the zip
// tool, and read by the loaders the program reads them with (the data-table manager, the objective
// loader, the texture and picture readers). Each broken file stops the program with its message.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/ZipFileManager.h"
#include "game/tables/DataTableManager.h"
#include "game/tables/ObjectiveTables.h"
#include "game/tables/TableResources.h"
#include "objects/ClassRegistrations.h"
#include "objects/PluginRegistry.h"
#include "support/DisplayFixture.h"
#include "support/FatalCapture.h"
#include "support/TempDir.h"
#include "support/ZipTool.h"
#include "tests/game/tables/GameTableFixture.h"
#include "tools/lib/ImageWriter.h"

namespace {

// The engine on the fake display, with the game's tables registered and its data served by one
// archive that the zip tool packed.
class ModdedArchive : public DisplayFixture {
protected:
    // The base fixture has to come first, since the engine must be running before its flags are
    // set. If Start fails, the assertion leaves SetUp and gtest skips the test body but still runs
    // TearDown.
    void SetUp() override
    {
        DisplayFixture::SetUp();
        ASSERT_TRUE(Start(GEngine::kRasterizer_Primary, 0));
        // As the game runs: a missing picture is replaced by "default".
        engine->mDebugFlags = GEngine::kDebugFlag_MissingFileFallback;
        RegisterAllClasses();
        RegisterGameTables(PluginRegistry::Global());
        // The previous resources are kept because mResources belongs to this fixture and the
        // global setting outlives it.
        mPreviousResources = SetTableResources(&mResources);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order, so the global pointer no longer refers to mResources when
        // the fixture is destroyed.
        SetTableResources(mPreviousResources);
        DisplayFixture::TearDown();
    }

    // Packs the files (name and bytes) with a default picture, and serves the archive.
    bool Pack(const std::vector<std::pair<std::string, std::string>>& files)
    {
        // This tree is local to the call, so the files of one case don't end up in the archive of
        // the next.
        TempDir tree;
        tree.Write("pictures/default.bmp", EncodeBmp24(RgbaImage(8, 8)));
        for (const auto& [name, bytes] : files)
            tree.Write(name, bytes);
        // The archive lies in the fixture's own directory, not in the local tree, because the
        // loads read it after Pack has returned.
        const std::string archive = mArchiveDir / "mod.zip";
        if (!ZipDirectoryWithTool(tree.Path().string(), archive))
            return false;
        auto* zip = new ZipFileManager;
        // OpenArchive needs both sets as arguments; their contents are not looked at here. Fresh
        // sets for each call keep names from an earlier archive out of this one.
        NameSet seen;
        NameSet duplicates;
        if (!zip->OpenArchive(archive.c_str(), seen, duplicates)) {
            // Until the list takes it over, zip belongs to this function and must be deleted by
            // hand on failure. The file system installed before then stays in place.
            delete zip;
            return false;
        }
        auto* list = new FileManagerList;
        list->Add(zip);
        // The list in use is deleted before its successor is installed, so nothing may read a file
        // between these two lines.
        delete EngineGlobals::mFileManagers;
        engine->SetFileSystem(list);
        return true;
    }

    FakeResources mResources;
    TableResources* mPreviousResources = nullptr;
    TempDir mArchiveDir;
};

// Copies by range, not from a C string, because encoded pictures contain zero bytes that would end
// the text early.
std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A text as an editor saves it in UTF-16 with the high byte first.
std::string Utf16BigEndian(const std::string& text)
{
    // Each character becomes a zero byte followed by itself, so "KO" turns into 00 4B 00 4F. This
    // holds for plain ASCII text, and no byte order mark is written. The zero is built with a
    // count because a "\0" literal would convert to an empty string.
    std::string out;
    for (char c : text)
        out += std::string(1, '\0') + c;
    return out;
}

// Runs one table of cases through the real loaders. The loads are stored as functions and not run
// while the table is built, since the archive with the broken file must be in place first.
TEST_F(ModdedArchive, EachBrokenFileStopsTheProgramWithItsMessage)
{
    if (!HaveZipTool())
        GTEST_SKIP() << "the zip tool is not installed (scripts/deps.sh installs it)";
    DataTableManager tables;
    // The returned function runs long after this call has ended, so it copies the two pointers,
    // which point to string literals, and refers to the manager that lives for the whole test.
    auto table = [&](const char* className, const char* file) {
        return [&tables, className, file] { tables.Get(className, file); };
    };
    // Uses a new table on every run, so no objective carries over from one case to another.
    auto objectives = [] {
        MODataTable table;
        table.Load("objectives.dat", "Objectives_office");
    };
    // The name has neither directory nor extension; the expected messages show which file was
    // picked, wall.bmp or glass.tga.
    auto texture = [&](const char* name) { return [this, name] { engine->LoadTexture(name, 1); }; };
    auto picture = [&](const char* name) { return [this, name] { engine->LoadSprite(name, 1); }; };
    // Valid pictures to cut from. With the usual 54-byte BMP header, the first 60 bytes keep the
    // header and two of the 64 pixels. With the 18-byte TGA header, 30 bytes keep three pixels.
    // The header can therefore be read, and it is the pixel data that runs out.
    const std::string picture8x8 = Bytes(EncodeBmp24(RgbaImage(8, 8)));
    const std::string glass8x8 = Bytes(EncodeTga32(RgbaImage(8, 8)));
    const std::string dialog = "KOL Message Editor   radio lines\nProject: office\n-----\n\n"
                               "ELEMENT  ENTRY\n  STACK\n   1 RED_TEAM     Stacked up.\n   A 1001\n";
    struct Case {
        const char* what;
        const char* file;
        // A std::string and not a C string, since several cases hold zero bytes or no bytes at
        // all.
        std::string bytes;
        std::function<void()> load;
        // The complete message expected, or empty if the file must load without stopping the
        // program.
        std::string fatal;
    };
    const Case cases[] = {
        {"sounds.dat, a sentence among the sounds", "sounds.dat",
         "Sounds\n{\ndoor_open  snd_door  100  64  2048  0\nthis is not a sound line\n}\n",
         table("SoundDataTable", "sounds.dat"), "Error reading 'sounds.dat', line 4  Invalid parameter"},
        {"sounds.dat, words behind the last field", "sounds.dat",
         "Sounds\n{\nstep  snd_step  40  16  500  0  -1  -1  1  loud\n}\n", table("SoundDataTable", "sounds.dat"),
         "Error reading 'sounds.dat', line 3  Invalid parameter"},
        {"sounds.dat, a number glued to a word", "sounds.dat", "Sounds\n{\nstep  snd_step  40x  16  500\n}\n",
         table("SoundDataTable", "sounds.dat"), "Error reading 'sounds.dat', line 3  Invalid parameter"},
        {"sounds.dat, name and sound alone", "sounds.dat", "Sounds\n{\nstep  snd_step\n}\n",
         table("SoundDataTable", "sounds.dat"), ""},
        {"Maps.dat without the \"}\" of its maps", "Maps.dat",
         "Maps\n{\noffice 0 (MP5,4,2,1) (M4,3,2,0) (MP5,3,2,0) (Benelli,2,3,1) (MP5S,3,2,0) (1,0,1,0)\n\n"
         "MapLoadData\n{\noffice 0 0 0 0 0 0 0\n}\n",
         table("MapDataTable", "Maps.dat"), "Error reading 'Maps.dat', line 5  "},
        {"Maps.dat without its last \"}\"", "Maps.dat", "MapLoadData\n{\noffice 0 0 0 0 0 0 0\n",
         table("MapLoadDataTable", "Maps.dat"), "Error reading 'Maps.dat', line 3  "},
        // "{" is not required: the section still reads up to its "}".
        {"objectives.dat without its \"{\"", "objectives.dat",
         "Objectives_office\nKilledNonThreat PreventEvents 1 obj_no_civ_losses\n}\n", objectives, ""},
        {"objectives.dat without its \"}\"", "objectives.dat",
         "Objectives_office\n{\nKilledNonThreat PreventEvents 1 obj_no_civ_losses\n", objectives,
         "Error reading 'objectives.dat', line 3  "},
        {"Dialog.dat replaced by zero bytes", "Dialog.dat", std::string(4096, '\0'), table("DialogDataTable", "Dialog.dat"),
         "Error reading 'Dialog.dat', line 1 "},
        {"Dialog.dat saved as UTF-16", "Dialog.dat", Utf16BigEndian(dialog), table("DialogDataTable", "Dialog.dat"),
         "Error reading 'Dialog.dat', line 1 "},
        {"Dialog.dat replaced by a picture", "Dialog.dat", picture8x8, table("DialogDataTable", "Dialog.dat"),
         "Error reading 'Dialog.dat', line 1 "},
        {"Dialog.dat with a binary line among its messages", "Dialog.dat", dialog + std::string("  \0\x01\x02\n", 6),
         table("DialogDataTable", "Dialog.dat"), "Error reading 'Dialog.dat', line 9 "},
        {"sprites.dat, a negative width", "sprites.dat",
         "Sprite\n{\nspark  spr_spark  1  facing  0.05  0  -3  3  0  255  add\n}\n", table("SpriteDataTable", "sprites.dat"),
         "Error reading 'sprites.dat', line 3  invalid size"},
        {"sprites.dat, a negative height", "sprites.dat",
         "Sprite\n{\nspark  spr_spark  1  facing  0.05  0  3  -3  0  255  add\n}\n", table("SpriteDataTable", "sprites.dat"),
         "Error reading 'sprites.dat', line 3  invalid size"},
        {"a texture of 0 bytes", "textures/wall.bmp", "", texture("wall"), "Error reading wall.bmp"},
        {"a texture cut short", "textures/wall.bmp", picture8x8.substr(0, 60), texture("wall"), "Error reading wall.bmp"},
        {"an alpha texture of 0 bytes", "textures/glass.tga", "", texture("glass"), "Error reading glass.tga"},
        {"an alpha texture cut short", "textures/glass.tga", glass8x8.substr(0, 30), texture("glass"),
         "Error reading glass.tga"},
        {"a picture of 0 bytes", "pictures/title.bmp", "", picture("title"), "Error reading title.bmp"},
        {"a picture cut short", "pictures/title.bmp", picture8x8.substr(0, 60), picture("title"),
         "Error reading title.bmp"},
    };
    for (const Case& c : cases) {
        // A failed pack ends the whole test, as the load would otherwise read the archive of the
        // case before.
        ASSERT_TRUE(Pack({{c.file, c.bytes}})) << c.what;
        // Several cases ask for the same table, texture or picture name. Whatever an earlier case
        // left loaded is dropped after the new archive is in place, so that the load has to read
        // the new bytes.
        tables.ReleaseAll();
        engine->UnloadAllTextures();
        engine->UnloadAllSprites();
        EXPECT_EQ(CaptureFatal(c.load), c.fatal) << c.what;
    }
}

} // namespace
