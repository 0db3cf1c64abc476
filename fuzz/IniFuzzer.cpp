// The ini file as the program reads its "Paths" at start-up.

#include "engine/FileManager.h"
#include "engine/IniFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteInputFile("fuzz.ini", data, size);
    char paths[FileManagerList::kPathsBufferSize];
    IniFile ini(path.c_str());
    ini.ReadString("Trov3Demo", "Paths", "", paths, sizeof paths);
    ini.ReadString("trov3demo", "paths", "default", paths, 8);
    return 0;
}
