#pragma once

#include <string>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "support/MemorySource.h"

// The data files of the character kinds "TRV" and "BG1" as far as making and spawning read them
// (one looping idle, no transitions, empty hands, a "StateTable" whose one row keeps a standing character
// standing), for tests that spawn characters without the demo's data. While it lives, it is the
// program's file managers.
class KindFiles {
public:
    // The text of each kind's data file.
    static constexpr const char* kText = "Animation\n{\n"
                                         "StandIdle_0 StandIdle_0 full 0 0 (0,0,0,0,0,0,0,0,0) 0 0 0 0 0\n"
                                         "}\nTransition\n{\n}\n"
                                         "InventoryItems\n{\nNone 0 0 0 0 0 0 0 0 0 0 0 0\n}\n"
                                         "StateTable\n{\nstanding stop DoNothing\n}\n";

    KindFiles()
    {
        const std::string text = kText;
        auto* source = new MemorySource;
        for (const char* kind : {"TRV", "BG1"})
            source->Put(std::string(kind) + "_data.dat", std::vector<uint8_t>(text.begin(), text.end()));
        mFiles.Add(source);
        mPrevious = EngineGlobals::mFileManagers;
        EngineGlobals::mFileManagers = &mFiles;
    }
    ~KindFiles() { EngineGlobals::mFileManagers = mPrevious; }
    KindFiles(const KindFiles&) = delete;
    KindFiles& operator=(const KindFiles&) = delete;

private:
    FileManagerList mFiles;
    FileManagerList* mPrevious = nullptr;
};
