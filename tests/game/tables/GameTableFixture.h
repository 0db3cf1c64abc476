#pragma once

// Shared pieces of the game-table tests: a data-file directory, a resource provider that hands
// out one distinct handle per name and records locks, and the loading of one table from text.

#include <map>
#include <string>
#include <vector>

#include "game/tables/TableResources.h"
#include "objects/ClassRegistrations.h"
#include "objects/PluginRegistry.h"
#include "support/FatalCapture.h"
#include "tests/game/tables/DataFileFixture.h"

// Hands out handle n for the n-th distinct name (any kind), and writes down lock calls.
class FakeResources : public TableResources {
public:
    ResourceHandle LoadSprite(const char* name) override { return Handle(name); }
    ResourceHandle LoadAnim(const char* name) override { return Handle(name); }
    ResourceHandle LoadTexture(const char* name) override { return Handle(name); }
    ResourceHandle LoadSoundRes(const char* name) override { return Handle(name); }
    void LockTexture(ResourceHandle h) override { calls.push_back("lock " + NameOf(h)); }
    void UnlockTexture(ResourceHandle h) override { calls.push_back("unlock " + NameOf(h)); }
    void UnlockSoundRes(ResourceHandle h) override { calls.push_back("unlocksound " + NameOf(h)); }
    void PrepareSoundRes(ResourceHandle h) override { calls.push_back("prepare " + NameOf(h)); }
    bool TextureHasAlpha(ResourceHandle h) override { return NameOf(h).find("alpha") != std::string::npos; }
    int GetDetailLevel() override { return detail; }

    ResourceHandle Handle(const std::string& name)
    {
        auto [it, added] = handles.emplace(name, static_cast<ResourceHandle>(handles.size() + 1));
        return it->second;
    }
    std::string NameOf(ResourceHandle h) const
    {
        for (const auto& [name, handle] : handles)
            if (handle == h)
                return name;
        return "?";
    }

    std::map<std::string, ResourceHandle> handles;
    std::vector<std::string> calls;
    int detail = 2;
};

// One malformed-or-edge line case: the lines of the file and the fatal text it must give ("" for
// none).
struct FatalCase {
    const char* name;
    std::string text;
    std::string fatal;
};

class GameTableFixture : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        RegisterAllClasses();
        RegisterGameTables(PluginRegistry::Global());
        mPreviousResources = SetTableResources(&mResources);
    }

    void TearDown() override
    {
        SetTableResources(mPreviousResources);
        DataFileFixture::TearDown();
    }

    // Writes the file and loads it into the table (required); the fatal text, "" when none.
    template <class Table>
    std::string LoadText(Table& table, const std::string& text, const char* fileName = "t.dat")
    {
        Write(fileName, text);
        return CaptureFatal([&] { table.Load(fileName, 1); });
    }

    // Loads each case into a fresh table and checks its fatal text.
    template <class Table>
    void ExpectFatals(const std::vector<FatalCase>& cases)
    {
        for (const FatalCase& c : cases) {
            Table table;
            EXPECT_EQ(LoadText(table, c.text), c.fatal) << c.name;
        }
    }

    FakeResources mResources;
    TableResources* mPreviousResources = nullptr;
};
