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
#include "characters/Char.h"
#include "support/CommandRecorder.h"
#include "support/DemoMapPeople.h"
#include "support/TempDir.h"

// The real game on the demo map with its characters, a clock stepped by 100 ms ticks,
// and every trace text written down.
class MapLogicTest : public OfficeGameFixture {
protected:
    void SetUp() override
    {
        CommandRecorder::Register();
        sTraces.clear();
        mPreviousHook = SetDebugTraceHook([](const char* text) { sTraces.emplace_back(text); });
        OfficeGameFixture::SetUp();
    }
    void TearDown() override
    {
        OfficeGameFixture::TearDown();
        SetDebugTraceHook(mPreviousHook);
    }
    // The characters of each test are the only ones.
    void AfterStart() override { RemoveDemoMapPeople(); }

    // A server entity made from "key=value" texts and post-spawned.
    template <class T = GameEntity>
    T* Make(const char* className, std::initializer_list<std::string> pairs)
    {
        std::vector<const char*> texts;
        for (const std::string& pair : pairs)
            texts.push_back(pair.c_str());
        return static_cast<T*>(CreateEntity(className, texts.data(), static_cast<int>(texts.size())));
    }
    // A character of the kind by its name, number ("Position"), type and whether a client
    // controls it.
    Char* MakeChar(const std::string& name, int id, int type, int controlled = 0, const char* kind = "BG1",
                   const std::string& origin = "0 0 0")
    {
        Char* c = Make<Char>(kind, {"TargetName=" + name, "Position=" + std::to_string(id),
                                    "Type=" + std::to_string(type), "Origin=" + origin});
        if (c)
            c->mIsClientControlled = static_cast<uint8_t>(controlled);
        return c;
    }
    // A recorder of the commands sent to that name.
    CommandRecorder* MakeRecorder(const std::string& name)
    {
        return Make<CommandRecorder>("recorder", {"TargetName=" + name});
    }
    // From now on the character's state machine traces what it is posted (its "debugon"); the
    // earlier traces are dropped.
    void RecordEvents(Char* c)
    {
        c->ExecuteCommandString("debugon", nullptr);
        sTraces.clear();
    }
    // The events a recording state machine was posted since the last call, in order, handled or
    // not; the traces are dropped.
    std::vector<std::string> PostedEvents()
    {
        std::vector<std::string> events;
        // "state=S, event=E, calling ... handler=H" or "state=S, msg=E: (no handler specified)".
        for (const std::string& t : sTraces) {
            if (t.rfind("state=", 0) != 0)
                continue;
            size_t from = t.find(", event=");
            if (from != std::string::npos)
                events.push_back(t.substr(from + 8, t.find(',', from + 8) - from - 8));
            else if ((from = t.find(", msg=")) != std::string::npos)
                events.push_back(t.substr(from + 6, t.find(':', from + 6) - from - 6));
        }
        sTraces.clear();
        return events;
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
