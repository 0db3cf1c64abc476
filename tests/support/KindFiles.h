#pragma once

#include <string>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "support/MemorySource.h"

// The data files of the character kinds "TRV" and "BG1" as far as spawning reads them (a
// "StateTable" whose one row keeps a standing character standing), for tests that spawn
// characters without the demo's data. While it lives, it is the program's file managers.
class KindFiles {
public:
    KindFiles()
    {
        static const std::string kText = "StateTable\n{\nstanding stop DoNothing\n}\n";
        auto* source = new MemorySource;
        for (const char* kind : {"TRV", "BG1"})
            source->Put(std::string(kind) + "_data.dat", std::vector<uint8_t>(kText.begin(), kText.end()));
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
