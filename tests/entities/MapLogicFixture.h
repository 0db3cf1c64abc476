#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/DirFileManager.h"
#include "engine/FileManager.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "game/OfficeGameFixture.h"
#include "support/FakeCharacters.h"
#include "support/TempDir.h"

// The real game on the demo map with the stand-in characters, a clock stepped by 100 ms ticks,
// and every trace text written down.
class MapLogicTest : public OfficeGameFixture {
protected:
    void SetUp() override
    {
        FakeCharacter::Register();
        sTraces.clear();
        mPreviousHook = SetDebugTraceHook([](const char* text) { sTraces.emplace_back(text); });
        OfficeGameFixture::SetUp();
    }
    void TearDown() override
    {
        OfficeGameFixture::TearDown();
        SetDebugTraceHook(mPreviousHook);
    }

    // A server entity made from "key=value" texts and post-spawned.
    template <class T = GameEntity>
    T* Make(const char* className, std::initializer_list<std::string> pairs)
    {
        std::vector<const char*> texts;
        for (const std::string& pair : pairs)
            texts.push_back(pair.c_str());
        return static_cast<T*>(CreateEntity(className, texts.data(), static_cast<int>(texts.size())));
    }
    // A stand-in character by its name, id, type and whether a client controls it.
    FakeCharacter* MakeChar(const std::string& name, int id, int type, int controlled = 0,
                            const char* className = "Char", const std::string& origin = "0 0 0")
    {
        return Make<FakeCharacter>(className, {"TargetName=" + name, "CharID=" + std::to_string(id),
                                               "CharType=" + std::to_string(type),
                                               "IsClientControlled=" + std::to_string(controlled),
                                               "Origin=" + origin});
    }
    // One tick of 100 ms.
    void Tick() { TickAfter(100); }
    bool Traced(const std::string& text) const
    {
        for (const std::string& t : sTraces)
            if (t == text)
                return true;
        return false;
    }

    // A data file the game finds from now on.
    void WriteSource(const std::string& name, const std::string& text)
    {
        const std::string folder = mSourceDir.Path().string() + "/" + std::to_string(++mSources);
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/" + name) << text;
        auto* source = new DirFileManager;
        NameSet seen, duplicates;
        source->Scan(folder.c_str(), seen, duplicates);
        EngineGlobals::mFileManagers->Add(source);
    }

    static inline std::vector<std::string> sTraces;

private:
    DebugTraceHook mPreviousHook = nullptr;
    TempDir mSourceDir;
    int mSources = 0;
};
