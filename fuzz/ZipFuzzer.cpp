// The resource archive as the file list opens it from "Paths": the directory, then every
// indexed entry opened whole and raw.

#include <memory>

#include "engine/FileManager.h"
#include "engine/Stream.h"
#include "engine/ZipFileManager.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteInputFile("fuzz.res", data, size);
    ZipFileManager zip;
    NameSet seen;
    NameSet duplicates;
    if (!zip.OpenArchive(path.c_str(), seen, duplicates))
        return 0;
    for (int i = 0; i < zip.GetEntryCount(); ++i) {
        const char* name = zip.GetEntry(i)->mName;
        std::unique_ptr<MemoryStream> whole(zip.Open(name));
        uint32_t offset = 0;
        uint32_t length = 0;
        std::unique_ptr<Stream> raw(zip.OpenRaw(name, &offset, &length, true));
    }
    return 0;
}
