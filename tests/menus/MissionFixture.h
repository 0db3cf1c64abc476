/*
 * Gives mission tests a career that reads its objectives from a file the test writes, and a record
 * to send events to. WriteObjectives puts the lines in the temporary directory and builds the
 * career anew; Start then fills a record with the cast and loads the lines. Send packs one event
 * into a word for the career, and Evaluate asks what the career makes of an objective afterwards.
 * SetUp swaps the engine's global file list for the fixture's own and TearDown puts the former one
 * back.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "game/GameServices.h"
#include "game/tables/StringDataTable.h"
#include "menus/Career.h"
#include "objects/PluginRegistry.h"
#include "support/DirectorySource.h"
#include "support/FatalCapture.h"
#include "support/TempDir.h"
#include "tests/game/GameAppFixture.h"

// The demo's strings with the test's "objectives.dat" in front; a mission record made of a fixed
// cast: the player and the four element officers, three suspects, two hostages, a civilian, and
// the suspects "Kessler" and "Gone", who starts dead.
class MissionFixture : public GameAppFixture {
protected:
    // The ids of the cast are also packed into the bytes of an event word, so they must stay below
    // 256. Start numbers the officers from kRed1 up to 11, which ends just below kSuspect1.
    enum : int {
        kPlayer = 0,
        kRed1 = 8,
        kSuspect1 = 12,
        kSuspect2 = 13,
        kSuspect3 = 14,
        kHostage1 = 15,
        kHostage2 = 16,
        kCivilian = 17,
        kKessler = 18,
        kGone = 19,
    };

    void SetUp() override
    {
        GameAppFixture::SetUp();
        mFiles.Add(new DirectorySource(std::filesystem::path(mDir.Path())));
        mFiles.AddPathsFrom("vedidadu.ini", "Trov3Demo");
        mPrevious = EngineGlobals::mFileManagers;
        EngineGlobals::mFileManagers = &mFiles;
    }
    void TearDown() override
    {
        // These settings live outside the fixture object. The string table sources go back to the
        // application's before gTestConfig is cleared and before mConfig is destroyed with the
        // fixture.
        SetDebugFlagWord(0);
        if (mConfig)
            SetStringTableSources(&AppStrings, &AppConfig);
        gTestConfig = nullptr;
        delete app->mCareer;
        app->mCareer = nullptr;
        EngineGlobals::mFileManagers = mPrevious;
        GameAppFixture::TearDown();
    }

    // Writes "objectives.dat" with the texts below and the section's lines, and makes the career
    // read it.
    void WriteObjectives(const std::string& lines, const std::string& strings = kStrings)
    {
        // The unnamed stream is destroyed at the end of this statement, which closes the file
        // before the new career reads it.
        std::ofstream(std::filesystem::path(mDir.Path()) / "objectives.dat")
            << "Strings\n{\n" << strings << "}\nObjectives_office\n{\n" << lines << "}\n";
        delete app->mCareer;
        // Cleared so that TearDown does not delete the old career again if the constructor below
        // does not finish.
        app->mCareer = nullptr;
        app->mCareer = new Career;
    }

    // The record of the cast with the objectives of the lines; the fatal text, "" when none.
    std::string Start(const std::string& lines)
    {
        // Outside the capture, so a fatal error in the career's constructor is not part of the
        // returned text.
        WriteObjectives(lines);
        return CaptureFatal([&] {
            MissionRecord& r = career().StartMissionRecord();
            r.AddCharacter("Petrov", kPlayer, kCharType_Officer, 100);
            for (int id = kRed1; id <= 11; ++id)
                r.AddCharacter(("officer" + std::to_string(id)).c_str(), id, kCharType_Officer, 100);
            r.AddCharacter("guard1", kSuspect1, kCharType_Suspect, 60);
            r.AddCharacter("guard2", kSuspect2, kCharType_Suspect, 60);
            r.AddCharacter("guard3", kSuspect3, kCharType_Suspect, 60);
            r.AddCharacter("host1", kHostage1, kCharType_Hostage, 100);
            r.AddCharacter("host2", kHostage2, kCharType_Hostage, 100);
            r.AddCharacter("clerk", kCivilian, kCharType_Civilian, 100);
            r.AddCharacter("Kessler", kKessler, kCharType_Suspect, 100);
            r.AddCharacter("Gone", kGone, kCharType_Suspect, 0);
            career().LoadObjectiveTable("office");
        });
    }

    // A configuration table of the key lines in place of the demo's.
    void UseConfig(const std::string& lines)
    {
        std::ofstream(std::filesystem::path(mDir.Path()) / "config.dat") << "Strings\n{\nnone 0\n" << lines << "}\n";
        mConfig.reset(PluginRegistry::Global().CreateAs<DataTable>(kPluginType_DataTable, "StringDataTable", 0));
        ASSERT_TRUE(mConfig->Load("config.dat", 1));
        // Set before the sources change, because the function installed next returns whatever this
        // pointer holds.
        gTestConfig = static_cast<StringDataTable*>(mConfig.get());
        SetStringTableSources(&AppStrings, &TestConfig);
    }
    static StringDataTable* AppStrings() { return gGameApp->GetStringTable(); }
    static StringDataTable* AppConfig() { return gGameApp->GetConfigTable(); }
    static StringDataTable* TestConfig() { return gTestConfig; }
    // Static because the sources are plain functions with no fixture through which to reach
    // mConfig, which keeps the ownership.
    static inline StringDataTable* gTestConfig = nullptr;

    // Packs the event id into bits 0 to 7, the other character into bits 8 to 15 and the subject
    // from bit 16 up. A kill as a threat (5) of guard1 (12) by the player (0) gives 0x0C0005. The
    // subject is the one harmed in a kill, but the shooter in a fired shot.
    static uint32_t Event(int id, int other, int subject)
    {
        return static_cast<uint32_t>(id) | static_cast<uint32_t>(other) << 8 | static_cast<uint32_t>(subject) << 16;
    }
    void Send(int id, int other, int subject) { career().OnGameEvent(Event(id, other, subject)); }

    Career& career() { return *app->mCareer; }
    MissionRecord& record() { return *career().mRecord; }
    const ObjectiveEntry* Objective(const char* target, int kind) { return record().FindObjective(target, kind); }

    // The result, description and status of one objective.
    struct Evaluation {
        int result;
        std::string description;
        std::string status;
    };
    Evaluation Evaluate(const char* target, int kind)
    {
        const ObjectiveEntry* o = Objective(target, kind);
        // The -1 keeps a missing objective apart from the results 0, 1 and 2 that the tests expect
        // of an evaluation.
        if (!o)
            return {-1, "", "(none)"};
        String description;
        String status;
        int result = career().EvaluateObjective(record(), *o, description, status);
        return {result, description.Text(), status.Text()};
    }

    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& box : platform.messageBoxes.boxes)
            texts.push_back(box.text);
        return texts;
    }

    static inline const std::string kStrings =
        "none x\nComplete Complete\nInProgress In progress\nFailed Failed\nNeutralized neutralized\n"
        "Downed downed\nEscaped escaped\nDetained detained\nArrested arrested\nSecured secured\n"
        "Rescued rescued\nSaved saved\nDefused defused\nRequiredEventsOccurred happened\n"
        "PreventEventsOccurred occurred\nWhatALlama llama\nArrestNamedSuspect Arrest %s.\n"
        "ArrestSuspect Arrest the suspect.\nArrestSuspects Arrest %d suspects.\n"
        "RescueHostages Rescue %d hostages.\nPreventEvent Harm nobody.\nown_text Own %s text.\n";

    TempDir mDir;
    std::unique_ptr<DataTable> mConfig;
    FileManagerList mFiles;
    FileManagerList* mPrevious = nullptr;
};


inline uint32_t E(int id, int other, int subject)
{
    return static_cast<uint32_t>(id) | static_cast<uint32_t>(other) << 8 | static_cast<uint32_t>(subject) << 16;
}
