/*
 * Exercises the settings record together with a console and its key and button names: reading,
 * limiting, binding, stepping, writing and applying to an engine. SetUp loads the demo's string
 * table and attaches the record, so each test starts fresh. A bound control shows both in the
 * record's mControlKeys and in the console's press and release bindings, so the binding tests look
 * at one or both.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/SoundManager.h"
#include "engine/SystemInfo.h"
#include "game/Console.h"
#include "game/tables/DataTable.h"
#include "game/GameServices.h"
#include "game/NameTable.h"
#include "game/Preferences.h"
#include "game/tables/StringDataTable.h"
#include "objects/ClassRegistrations.h"
#include "objects/PluginRegistry.h"
#include "support/EngineStub.h"
#include "support/TempDir.h"

namespace {

// SetStringTableSources takes a plain function, which cannot carry the fixture, so the table SetUp
// loads is reached through this pointer.
StringDataTable* gStrings = nullptr;
StringDataTable* Strings() { return gStrings; }

// The demo's strings table (for the button names), a console with its key names and a
// preferences record attached to both, working in a temporary directory.
class PreferencesTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllClasses();
        // The clock speed chooses the default detail, so it is fixed: at 300 a file without a
        // usable detail line gives detail 1 on whatever machine runs the tests.
        SetFixedCpuClock(300);
        std::string ini = dir.Write("paths.ini", "[Test]\nPaths=" TROV_SOURCE_DIR "/content/demo\n");
        files = std::make_unique<FileManagerList>();
        files->AddPathsFrom(ini.c_str(), "Test");
        // The list must be in place before strings.dat is loaded by its bare name. The global only
        // borrows it; the fixture's unique_ptr keeps ownership.
        EngineGlobals::mFileManagers = files.get();
        strings.reset(PluginRegistry::Global().CreateAs<DataTable>(kPluginType_DataTable, "StringDataTable", 0));
        strings->Load("strings.dat", 1);
        gStrings = static_cast<StringDataTable*>(strings.get());
        SetStringTableSources(&Strings, nullptr);
        buttons = std::make_unique<ButtonNameTable>();
        console = std::make_unique<Console>(WindowRect{0, 400, 800, 600}, &keys);
        prefs.Attach(console.get(), buttons.get());
    }
    void TearDown() override
    {
        prefs.Attach(nullptr, nullptr);
        // The global hooks are cleared here because the members they lead to are destroyed after
        // TearDown returns.
        SetStringTableSources(nullptr, nullptr);
        EngineGlobals::mFileManagers = nullptr;
        SetFixedCpuClock(0);
    }

    int Button(const char* name) const { return buttons->FindCode(name); }
    void ReadText(const std::string& text) { prefs.Read(dir.Write("prefs.cfg", text).c_str(), 0); }

    // Members are destroyed in reverse order, so the console goes before the key names it was
    // given a pointer to.
    TempDir dir;
    std::unique_ptr<FileManagerList> files;
    std::unique_ptr<DataTable> strings;
    KeyNameTable keys;
    std::unique_ptr<ButtonNameTable> buttons;
    std::unique_ptr<Console> console;
    Preferences prefs;
};

struct LineCase {
    const char* line;
    int32_t Preferences::*field;
    int expected;
};

TEST_F(PreferencesTest, ValuesAreLimitedAsRead)
{
    // Detail and the volumes are pulled to the nearest end of their range (7 becomes 2, 250
    // becomes 100), but blood=2 gives 0, not 1. Leading blanks are skipped and trailing text
    // ignored, so 40xyz reads as 40. The last row has no detail line, so that field comes from the
    // clock speed.
    const LineCase cases[] = {
        {"detail=7", &Preferences::mDetail, 2},
        {"detail=-3", &Preferences::mDetail, 0},
        {"difficulty=-1", &Preferences::mDifficulty, 0},
        {"blood=2", &Preferences::mBlood, 0},
        {"blood=1", &Preferences::mBlood, 1},
        {"invertmouse=1", &Preferences::mInvertMouse, 1},
        {"sound=250", &Preferences::mSoundVolume, 100},
        {"music=-5", &Preferences::mMusicVolume, 0},
        {"dialog=  40xyz", &Preferences::mDialogVolume, 40},
        {"brightness=abc", &Preferences::mBrightness, 0},
        {"sound=99999999999999999999", &Preferences::mSoundVolume, 100},
        {"DETAIL=1", &Preferences::mDetail, 1},
        {"detail =0", &Preferences::mDetail, 1},  // untrimmed key: dropped; 300 MHz chooses 1
        {"sound=50", &Preferences::mDetail, 1},
    };
    for (const LineCase& c : cases) {
        Preferences fresh;
        fresh.Attach(console.get(), buttons.get());
        fresh.Read(dir.Write("one.cfg", std::string(c.line) + "\n").c_str(), 0);
        EXPECT_EQ(fresh.*c.field, c.expected) << c.line;
        fresh.Attach(nullptr, nullptr);
    }
}

TEST_F(PreferencesTest, ControlLinesNeedAKeyCodeAndAKnownButton)
{
    console->Execute("mapkey +R clearcon");  // nothing from pcontrol.con in this directory
    // 82 is R, so the file takes that key over from the clearcon binding made above. The other
    // lines are dropped: 0 and 300 are not usable key codes, and the last names no button.
    ReadText("82=reload\n0=crouch\n300=stand\n65=nosuchbutton\n");
    EXPECT_EQ(prefs.mControlKeys[Button("reload")], 82);
    EXPECT_EQ(prefs.mControlKeys[Button("crouch")], 0);
    EXPECT_EQ(prefs.mControlKeys[Button("stand")], 0);
    EXPECT_STREQ(console->GetKeyBinding(82, 1), "btn +reload");
    EXPECT_STREQ(console->GetKeyBinding(82, 0), "btn -reload");
}

TEST_F(PreferencesTest, BindingRules)
{
    struct BindCase {
        int key;
        int expected;
    };
    const BindCase cases[] = {
        {'5', 0}, {116 /* F5 */, 0}, {9, 0}, {27, 0}, {42, 0}, {91, 0}, {192, 0},
        {0, 0},   {256, 0},          {-1, 0}, {'K', 1}, {124 /* F13 */, 1},
    };
    int reload = Button("reload");
    for (const BindCase& c : cases)
        EXPECT_EQ(prefs.BindKey(c.key, reload), c.expected) << c.key;
    // K was accepted for reload just above, so only the control index can cause these refusals;
    // kControlCount is one past the last index.
    EXPECT_EQ(prefs.BindKey('K', -1), 0);
    EXPECT_EQ(prefs.BindKey('K', Preferences::kControlCount), 0);
}

TEST_F(PreferencesTest, BindingAKeyInUseSwapsTheTwoControls)
{
    int reload = Button("reload");
    int crouch = Button("crouch");
    ASSERT_EQ(prefs.BindKey('R', reload), 1);
    ASSERT_EQ(prefs.BindKey('C', crouch), 1);
    // C already belongs to crouch, so crouch receives reload's old key: reload goes from R to C
    // and crouch from C to R, for press and release alike.
    ASSERT_EQ(prefs.BindKey('C', reload), 1);
    EXPECT_EQ(prefs.mControlKeys[reload], 'C');
    EXPECT_EQ(prefs.mControlKeys[crouch], 'R');
    EXPECT_STREQ(console->GetKeyBinding('C', 1), "btn +reload");
    EXPECT_STREQ(console->GetKeyBinding('R', 1), "btn +crouch");
    EXPECT_STREQ(console->GetKeyBinding('R', 0), "btn -crouch");
}

TEST_F(PreferencesTest, BindingClearsEveryOtherKeyOfTheButtonKeyZeroIncluded)
{
    int reload = Button("reload");
    // These leftovers are planted straight in the console: one at key 0, which BindKey itself
    // refuses, and one in capitals on the release side of T. Clearing them takes a search that
    // starts at key 0 and ignores case.
    console->SetKeyBinding(0, 1, "btn +reload");
    console->SetKeyBinding('T', 0, "BTN -RELOAD");
    ASSERT_EQ(prefs.BindKey('K', reload), 1);
    EXPECT_STREQ(console->GetKeyBinding(0, 1), "");
    EXPECT_STREQ(console->GetKeyBinding('T', 0), "");
    EXPECT_STREQ(console->GetKeyBinding('K', 1), "btn +reload");
}

// Bindings made at the console after the controls were applied outlive a rewrite of the
// preferences and a control moved elsewhere: the last binding of a key wins.
TEST_F(PreferencesTest, KeysBoundAtTheConsoleKeepTheirBindings)
{
    ReadText("65=left\n87=up\n");
    struct Rebind {
        const char* mapkey;
        int key;
        int down;
        const char* binding;
    };
    const Rebind rebinds[] = {
        {"mapkey +A savecon a.txt", 'A', 1, "savecon a.txt"},  // a control's key, to another command
        {"mapkey -W clearcon", 'W', 0, "clearcon"},            // only the up binding of a control's key
        {"mapkey +J btn +up", 'J', 1, "btn +up"},              // a second key for a control's button
    };
    for (const Rebind& r : rebinds)
        console->Execute(r.mapkey);
    prefs.mFileName = (dir / "out.cfg").c_str();
    prefs.Write();
    // Moving left from A to K clears only bindings that still run left. A now runs savecon, and J
    // and W serve up or clearcon, so they survive.
    ASSERT_EQ(prefs.BindKey('K', Button("left")), 1);
    for (const Rebind& r : rebinds)
        EXPECT_STREQ(console->GetKeyBinding(r.key, r.down), r.binding) << r.mapkey;
    EXPECT_STREQ(console->GetKeyBinding('W', 1), "btn +up");
    EXPECT_STREQ(console->GetKeyBinding('K', 1), "btn +left");
    EXPECT_EQ(prefs.mControlKeys[Button("up")], 'W');
}

TEST_F(PreferencesTest, StepsStayInRange)
{
    // Options meet their ends differently: sound stops at 100 and brightness goes from 3 to 0, not
    // below, while detail wraps from 0 to 2 and back.
    prefs.mSoundVolume = 100;
    prefs.Increase(Preferences::kOption_SoundVolume);
    EXPECT_EQ(prefs.mSoundVolume, 100);
    prefs.mDetail = 0;
    prefs.Decrease(Preferences::kOption_Detail);
    EXPECT_EQ(prefs.mDetail, 2);
    prefs.Increase(Preferences::kOption_Detail);
    EXPECT_EQ(prefs.mDetail, 0);
    prefs.mBrightness = 3;
    prefs.Decrease(Preferences::kOption_Brightness);
    EXPECT_EQ(prefs.mBrightness, 0);
    prefs.Increase(42);  // no such option
    // The caller owns the returned String, hence the unique_ptr, and each reset frees the previous
    // one. An option without a text gives an empty String, not null.
    std::unique_ptr<String> text(prefs.GetOptionText(Preferences::kOption_Resolution));
    EXPECT_STREQ(text->Text(), "640 X 480");
    text.reset(prefs.GetOptionText(Preferences::kOption_SoundVolume));
    EXPECT_STREQ(text->Text(), "100%");
    text.reset(prefs.GetOptionText(10));
    EXPECT_STREQ(text->Text(), "");
}

TEST_F(PreferencesTest, WrittenFileReadsBackTheSame)
{
    prefs.mSoundVolume = 35;
    prefs.mDifficulty = 2;
    prefs.mInvertMouse = 1;
    ASSERT_EQ(prefs.BindKey('K', Button("reload")), 1);
    prefs.mFileName = (dir / "out.cfg").c_str();
    prefs.Write();
    // This record shares the console and button table but takes its settings from the file alone,
    // so equal values show that the file carries them.
    Preferences again;
    again.Attach(console.get(), buttons.get());
    ASSERT_EQ(again.Read((dir / "out.cfg").c_str(), 0), 1);
    EXPECT_EQ(again.mSoundVolume, 35);
    EXPECT_EQ(again.mDifficulty, 2);
    EXPECT_EQ(again.mInvertMouse, 1);
    EXPECT_EQ(again.mControlKeys[Button("reload")], 'K');
    EXPECT_STREQ(console->GetVariable("UIAimPitchScale", ""), "-0.0050");
    again.Attach(nullptr, nullptr);
}

// The settings go to a file beside the old one first: a write that cannot be finished leaves
// the old file whole, and a finished one leaves nothing beside it.
TEST_F(PreferencesTest, WritingReplacesTheFileWholeOrNotAtAll)
{
    const std::string path = dir.Write("kept.cfg", "detail=1\nsound=40\n");
    prefs.mFileName = path.c_str();
    // A directory under the temporary name keeps Write from creating its file there, so it has to
    // give up before touching kept.cfg.
    std::filesystem::create_directory(path + ".new");
    prefs.mSoundVolume = 90;
    prefs.Write();
    const std::vector<uint8_t> kept = ReadWholeFile(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "detail=1\nsound=40\n");

    std::filesystem::remove(path + ".new");
    prefs.Write();
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
    Preferences again;
    ASSERT_EQ(again.Read(path.c_str(), 0), 1);
    EXPECT_EQ(again.mSoundVolume, 90);
}

struct LineEndCase {
    const char* name;
    const char* end;
};

TEST_F(PreferencesTest, CarriageReturnsEndTheValues)
{
    const LineEndCase cases[] = {{"LF", "\n"}, {"CRLF", "\r\n"}, {"CR", "\r"}};
    for (const LineEndCase& c : cases) {
        // With a bare CR the reader sees one long line, so the adapter is recognised only if its
        // value ends at the first CR instead of running on into 75=crouch.
        std::string text = std::string("adapter=primary") + c.end + "75=crouch" + c.end + "sound=35" + c.end;
        std::string path = dir.Write("ends.cfg", text);
        Preferences fresh;
        fresh.Attach(console.get(), buttons.get());
        fresh.Read(path.c_str(), 1);
        EXPECT_EQ(fresh.mAdapter, Preferences::kAdapter_Primary) << c.name;
        if (std::string(c.name) != "CR") {  // a bare CR does not end a line for the reader
            fresh.Read(path.c_str(), 0);
            EXPECT_EQ(fresh.mControlKeys[Button("crouch")], 75) << c.name;
            EXPECT_EQ(fresh.mSoundVolume, 35) << c.name;
        }
        fresh.Attach(nullptr, nullptr);
    }
}

struct DetailCase {
    int detail;
    int highRes;
    int adapter;
    int lowRes, mirrors, lineSkip;
};

// Apply drives the engine: the texture and mirror switches by detail, and the three volumes.
TEST_F(PreferencesTest, ApplySetsTheEngineSwitchesAndGroupVolumes)
{
    // Low-resolution textures go off only from detail 1 up and where high resolution is possible.
    // Mirrors need detail 2 and the primary adapter, and lines are skipped at detail 0 alone.
    const DetailCase cases[] = {
        {0, 1, Preferences::kAdapter_Primary, 1, 0, 1},
        {1, 0, Preferences::kAdapter_Primary, 1, 0, 0},  // high-resolution not possible: kept low
        {1, 1, Preferences::kAdapter_Primary, 0, 0, 0},
        {2, 0, Preferences::kAdapter_Primary, 1, 1, 0},
        {2, 1, Preferences::kAdapter_Primary, 0, 1, 0},
        {2, 1, Preferences::kAdapter_Software, 0, 0, 0},
    };
    FileManagerList* shared = EngineGlobals::mFileManagers;
    EngineGlobals::mFileManagers = nullptr;  // an engine deletes the list it holds
    for (const DetailCase& c : cases) {
        EngineStub engine;
        engine.mSoundManager = new SoundManager;
        // Starting from 1 makes a 0 afterwards proof that Apply cleared the switch.
        engine.mLowResTextures = 1;
        engine.mHighResTextures = c.highRes;
        Preferences prefs(&engine);
        prefs.mDetail = c.detail;
        prefs.mAdapter = c.adapter;
        prefs.mSoundVolume = 10;
        prefs.mMusicVolume = 20;
        prefs.mDialogVolume = 30;
        prefs.Apply();
        EXPECT_EQ(engine.mLowResTextures, c.lowRes) << c.detail << c.highRes;
        EXPECT_EQ(engine.mMirrors, c.mirrors) << c.detail << c.adapter;
        EXPECT_EQ(EngineGlobals::mLineSkip, c.lineSkip) << c.detail;
        EXPECT_EQ(engine.mSoundManager->GetGroupVolume(0), 10);
        EXPECT_EQ(engine.mSoundManager->GetGroupVolume(1), 20);
        EXPECT_EQ(engine.mSoundManager->GetGroupVolume(2), 30);

        prefs.Increase(Preferences::kOption_MusicVolume);  // a step reaches the engine at once
        EXPECT_EQ(engine.mSoundManager->GetGroupVolume(1), 25);
        // A step is 5, so music went from 20 to 25 and dialog goes from 30 to 25.
        prefs.Decrease(Preferences::kOption_DialogVolume);
        EXPECT_EQ(engine.mSoundManager->GetGroupVolume(2), 25);
    }
    // The line skip is global and outlives the engines, so it is reset for later tests. The file
    // list returns only once the last engine is gone.
    EngineGlobals::mLineSkip = 0;
    EngineGlobals::mFileManagers = shared;
}

TEST_F(PreferencesTest, BrokenFilesChangeNothingHarmful)
{
    std::string longLine(5000, 'x');
    // The text holds a line of 10001 characters, control bytes, empty keys and values, and a name
    // without an equals sign. None of them sets the sound volume, which stays at its default of
    // 100.
    ReadText(longLine + "=" + longLine + "\n\x01\x02\n===\n=\nres=\nres=1 \n" + "sound\n");
    EXPECT_EQ(prefs.mSoundVolume, 100);
    EXPECT_EQ(prefs.Read((dir / "missing.cfg").c_str(), 0), 0);
}

} // namespace
