/*
 * Checks how text data tables are read, searched and shared. ItemTable brings a section name, a
 * line parser and a key; the loading, indexing and lookup under test come from its base class. The
 * tests write a data file into the fixture's temporary directory, load it, compare the captured
 * fatal text and then inspect entries by index or name. The manager tests work one level up and
 * ask for tables by class and file name, so the framework classes must be registered before the
 * first Get.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "game/tables/DataTable.h"
#include "game/tables/DataTableManager.h"
#include "game/tables/StringDataTable.h"
#include "objects/ClassRegistrations.h"
#include "objects/PluginRegistry.h"
#include "support/FatalCapture.h"
#include "tests/game/tables/DataFileFixture.h"

namespace {

struct ItemEntry : DataEntry {
    std::string name;
    int value = 0;
};

// A small table of lines "name kind value", kind "int" or "neg"; the "Items" section compares
// four characters, so any line beginning with "Item" opens it.
class ItemTable : public DataTableOf<ItemEntry> {
public:
    int Load(const char* fileName, int required) override
    {
        return LoadSection(fileName, required, DataSection{"Items", 4, nullptr});
    }
    const char* GetClassName() const override { return "ItemTable"; }

protected:
    // Returning false refuses the line and ends the load in a fatal that names file and line,
    // followed by the reason if one was set. "lonely" fills one of three fields and leaves the
    // reason empty; "b float 2" fills all three and gives "Invalid parameter".
    bool ParseEntry(DataEntry& base, const char* line, DataFileReader&, const char** reason) override
    {
        auto& entry = static_cast<ItemEntry&>(base);
        // The width 63 in the format leaves room for the terminator. A longer word is split: 70
        // characters put 63 into name and 7 into kind, so the number is looked for at the real
        // kind word and the line is refused.
        char name[64];
        char kind[64];
        int value = 0;
        if (std::sscanf(line, "%63s %63s %d", name, kind, &value) != 3)
            return false;
        if (std::strcmp(kind, "int") != 0 && std::strcmp(kind, "neg") != 0) {
            *reason = "Invalid parameter";
            return false;
        }
        entry.name = name;
        entry.value = std::strcmp(kind, "neg") == 0 ? -value : value;
        return true;
    }
    const char* EntryKey(const DataEntry& entry) const override
    {
        // The pointer leads into the entry's own string, so it holds good just as long as the
        // entry lives and its name is unchanged.
        return static_cast<const ItemEntry&>(entry).name.c_str();
    }
};

class DataTableTest : public DataFileFixture {
protected:
    // Loads items.dat from the text; the fatal text, or "" when it loaded.
    std::string LoadItems(const std::string& text)
    {
        // Opening for output truncates, so a second call within a test replaces the earlier file.
        Write("items.dat", text);
        return CaptureFatal([&] { mTable.Load("items.dat", 1); });
    }

    ItemTable mTable;
};

struct MalformedCase {
    const char* what;
    std::string text;
    const char* fatal;
};

TEST_F(DataTableTest, MalformedFilesEndInTheFatalTextWithThePhysicalLine)
{
    // 6 + 3000 = 3006 characters, past the limit of 2999 that one of the cases below tests.
    const std::string longLine = "a int " + std::string(3000, '7');
    const MalformedCase cases[] = {
        {"missing section", "Other\n{\na int 1\n}\n", "Section 'Items' not found"},
        {"section name too short", "Ite\n{\n}\n", "Section 'Items' not found"},
        {"missing closing brace", "Items\n{\na int 1\n\n// end\n", "Error reading 'items.dat', line 5  "},
        {"line over 2999 characters", "Items\n{\n" + longLine + "\n}\n", "Error reading 'items.dat', line 3  line too long"},
        {"line over the reader's buffer", "Items\n{\na int 1 //" + std::string(7000, 'x') + "\nb int 2\n}\n",
         "Error reading 'items.dat', line 3  line too long"},
        {"over-long line before the section", std::string(7000, 'x') + "\nItems\n{\nlonely\n}\n",
         "Error reading 'items.dat', line 4  "},
        {"over-long line ending in blanks before the header", std::string(5999, 'x') + "   \nItems\n{\nlonely\n}\n",
         "Error reading 'items.dat', line 4  "},
        {"over-long header line", "Items" + std::string(7000, 'x') + "\n{\nlonely\n}\n",
         "Error reading 'items.dat', line 3  "},
        {"unknown kind word after comments", "// items\nItems\n\n{\n  // first\na int 1\nb float 2\n}\n",
         "Error reading 'items.dat', line 7  Invalid parameter"},
        {"rejected without a reason", "Items\n{\nlonely\n}\n", "Error reading 'items.dat', line 3  "},
        {"CR LF line ends", "Items\r\n{\r\n\r\na int 1\r\nb kind 2\r\n}\r\n",
         "Error reading 'items.dat', line 5  Invalid parameter"},
        {"CR line ends", "Items\r{\r\ra int 1\rb kind 2\r}\r", "Error reading 'items.dat', line 5  Invalid parameter"},
    };
    for (const MalformedCase& c : cases) {
        // A fresh table per case keeps entries of one file from showing up in the next.
        ItemTable table;
        Write("items.dat", c.text);
        EXPECT_EQ(CaptureFatal([&] { table.Load("items.dat", 1); }), c.fatal) << c.what;
    }
}

TEST_F(DataTableTest, MissingFileIsFatalOnlyWhenRequired)
{
    EXPECT_EQ(CaptureFatal([&] { mTable.Load("absent.dat", 1); }), "Error opening absent.dat");
    // With required 0 a missing file is no fatal: Load returns 0 and the table stays empty.
    EXPECT_EQ(CaptureFatal([&] { EXPECT_EQ(mTable.Load("absent.dat", 0), 0); }), "");
    EXPECT_EQ(mTable.Count(), 0);
}

TEST_F(DataTableTest, LineOfExactlyTheReadersBufferKeepsTheLineCount)
{
    // 5999 characters fill ReadDataLine's buffer exactly; the line end after them is not a line.
    std::string exact = "a int 1 //" + std::string(5999 - 10, 'c');
    // "a int 1 //" is 10 characters, hence the 5999 - 10 of padding; the assertion guards that
    // sum, since one character more or less would miss the edge being tested.
    ASSERT_EQ(exact.size(), 5999u);
    EXPECT_EQ(LoadItems("Items\n{\n" + exact + "\nb oops 2\n}\n"), "Error reading 'items.dat', line 4  Invalid parameter");
}

TEST_F(DataTableTest, SectionGrammar)
{
    // "not even an entry" would be refused by ParseEntry, so an empty fatal text proves that
    // reading stopped at the closing brace. The braces of "Other" are skipped along with its line
    // "x int 9".
    ASSERT_EQ(LoadItems("Other\n{\nx int 9\n}\n"
                        "   ITEMSANDMORE trailing words\n"
                        "{ text after the brace is ignored\n"
                        "a int 1\n"
                        "b neg 2 // comment\n"
                        "} and this still closes\n"
                        "c int 3\n"
                        "not even an entry\n"),
              "");
    ASSERT_EQ(mTable.Count(), 2);
    EXPECT_EQ(mTable.GetEntry(0)->name, "a");
    EXPECT_EQ(mTable.GetEntry(1)->value, -2);
    // With two entries the valid indices are 0 and 1; one past the end and a negative index both
    // answer null.
    EXPECT_EQ(mTable.GetEntry(2), nullptr);
    EXPECT_EQ(mTable.GetEntry(-1), nullptr);
}

TEST_F(DataTableTest, LaterEntryReplacesEarlierAtItsIndexInAnyCase)
{
    // "b" is the root with children on both sides when its replacement relinks it.
    ASSERT_EQ(LoadItems("Items\n{\nb int 1\na int 2\nc int 3\nB int 4\nd int 5\nA int 6\n}\n"), "");
    // Six lines give four entries: "B" takes over index 0 from "b" and "A" index 1 from "a", so
    // "d" lands at index 3.
    ASSERT_EQ(mTable.Count(), 4);
    const struct {
        const char* name;
        int index;
        int value;
    } expected[] = {{"b", 0, 4}, {"A", 1, 6}, {"c", 2, 3}, {"D", 3, 5}};
    for (const auto& e : expected) {
        // Starts at a value that is no index, so a lookup that leaves it unset fails the check.
        int index = -1;
        ItemEntry* entry = mTable.FindByName(e.name, &index);
        ASSERT_NE(entry, nullptr) << e.name;
        EXPECT_EQ(index, e.index) << e.name;
        EXPECT_EQ(entry->value, e.value) << e.name;
        EXPECT_EQ(mTable.IndexOfName(e.name), e.index) << e.name;
    }
}

TEST_F(DataTableTest, MissAnswersEntryZeroAndEmptyTableAnswersNone)
{
    ASSERT_EQ(LoadItems("Items\n{\nfirst int 1\nsecond int 2\n}\n"), "");
    int index = -1;
    // A miss looks the same as finding "first": both answer entry 0 and index 0. A caller that
    // must tell them apart has to compare the name.
    EXPECT_EQ(mTable.FindByName("third", &index), mTable.GetEntry(0));
    EXPECT_EQ(index, 0);
    index = -1;
    EXPECT_EQ(mTable.LookupByName("third", &index), mTable.GetEntry(0));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(mTable.IndexOfName("third"), 0);

    ItemTable empty;
    // Called for the file it writes; the load into mTable is a by-product, and the table under
    // test is the fresh one loaded next.
    ASSERT_EQ(LoadItems("Items\n{\n}\n"), "");
    ASSERT_EQ(CaptureFatal([&] { empty.Load("items.dat", 1); }), "");
    index = -1;
    EXPECT_EQ(empty.FindByName("first", &index), nullptr);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(empty.LookupByName("first"), nullptr);
    EXPECT_EQ(empty.IndexOfName("first"), 0);
}

class DataTableManagerTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        // The base comes first because Write needs the directory it creates.
        DataFileFixture::SetUp();
        RegisterFrameworkTables(PluginRegistry::Global());
        Write("strings.dat", "Strings\n{\nzero 0\none 1\n}\n");
    }

    DataTableManager mManager;
};

TEST_F(DataTableManagerTest, LoadsEachClassAndFileOnce)
{
    DataTable* table = mManager.Get("StringDataTable", "strings.dat");
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(table->GetClassName(), "StringDataTable");
    EXPECT_STREQ(table->GetFileName(), "strings.dat");
    // The file changes on disk; a second Get must not read it again.
    Write("strings.dat", "Strings\n{\nzero 0\none 2\n}\n");
    // Class and file name match in any case, and the old value "1" below shows that the file was
    // not read again.
    EXPECT_EQ(mManager.Get("stringdatatable", "STRINGS.DAT"), table);
    EXPECT_STREQ(static_cast<StringDataTable*>(table)->Get("one"), "1");
    EXPECT_EQ(mManager.LoadedCount(), 1);

    // Once unloaded, the pair is read afresh by the next Get, which therefore sees the "2" written
    // above. The earlier table pointer is not used past this point.
    mManager.Unload("StringDataTable", "Strings.dat");
    EXPECT_EQ(mManager.LoadedCount(), 0);
    auto* reloaded = static_cast<StringDataTable*>(mManager.Get("StringDataTable", "strings.dat"));
    EXPECT_STREQ(reloaded->Get("one"), "2");
    mManager.Unload("StringDataTable", "other.dat"); // absent: nothing happens
    EXPECT_EQ(mManager.LoadedCount(), 1);

    mManager.ReleaseAll();
    EXPECT_EQ(mManager.LoadedCount(), 0);
    EXPECT_NE(mManager.Get("StringDataTable", "strings.dat"), nullptr);
}

TEST_F(DataTableManagerTest, KeepsATableItsUserBuiltAsItKeepsTheOnesItLoads)
{
    Write("items.dat", "Items\n{\nbolt int 3\n}\n");
    // Find does not load: it answers null for a pair the manager does not hold, even though the
    // file exists.
    EXPECT_EQ(mManager.Find("ItemTable", "items.dat"), nullptr);
    auto built = std::make_unique<ItemTable>();
    built->SetFileName("items.dat");
    ASSERT_EQ(built->Load("items.dat", 1), 1);
    // Ownership moves to the manager, so from here on the table is reached through the returned
    // pointer.
    DataTable* kept = mManager.Keep(std::move(built));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(mManager.Find("itemtable", "ITEMS.DAT"), kept);
    EXPECT_EQ(mManager.LoadedCount(), 1);

    // A second table of the pair: the first stays.
    auto again = std::make_unique<ItemTable>();
    // This table is never loaded; its class name and the file name set here are enough for Keep to
    // recognise the pair.
    again->SetFileName("items.dat");
    EXPECT_EQ(mManager.Keep(std::move(again)), kept);
    EXPECT_EQ(mManager.LoadedCount(), 1);
    // Get answers it without a class of that name in the registry.
    EXPECT_EQ(mManager.Get("ItemTable", "items.dat"), kept);

    mManager.ReleaseAll();
    EXPECT_EQ(mManager.Find("ItemTable", "items.dat"), nullptr);
}

TEST_F(DataTableManagerTest, TablesOfOneFileAndOfOneClassAreKeptApart)
{
    // One file with two sections serves two classes. The key is the pair of class and file, so the
    // three pairs asked for below make three tables, and asking again in another case adds none.
    Write("Test.dat", "Script\n{\nsay hi\n}\nStrings\n{\nzero 0\n}\n");
    DataTable* strings = mManager.Get("StringDataTable", "strings.dat");
    DataTable* other = mManager.Get("StringDataTable", "Test.dat");
    DataTable* script = mManager.Get("ScriptDataTable", "Test.dat");
    EXPECT_NE(strings, other);
    EXPECT_NE(other, script);
    EXPECT_EQ(mManager.Get("ScriptDataTable", "test.dat"), script);
    EXPECT_EQ(mManager.Get("StringDataTable", "strings.dat"), strings);
    EXPECT_EQ(mManager.LoadedCount(), 3);
}

TEST_F(DataTableManagerTest, MissingFileSectionOrClassIsFatal)
{
    EXPECT_EQ(CaptureFatal([&] { mManager.Get("StringDataTable", "absent.dat"); }), "Error opening absent.dat");
    Write("empty.dat", "nothing here\n");
    EXPECT_EQ(CaptureFatal([&] { mManager.Get("ScriptDataTable", "empty.dat"); }), "Section 'Script' not found");
    EXPECT_EQ(CaptureFatal([&] { mManager.Get("NoSuchTable", "strings.dat"); }), "Unknown data table class NoSuchTable");
    // None of the three failed calls may leave a table behind, or a later Get would be answered
    // with one that never loaded.
    EXPECT_EQ(mManager.LoadedCount(), 0);
}

} // namespace
