// packres ARCHIVE INPUT...: packs files, and directories with everything below them, into a ZIP
// resource archive the engine reads. Entries are deflated unless deflating does not make them
// smaller. Entry names are the paths relative to the directory given (a file given by itself goes
// in under its own name).

#include "tools/lib/ZipWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool ReadFile(const fs::path& path, std::vector<uint8_t>& data)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

bool AddFile(ZipWriter& writer, const fs::path& path, const std::string& name)
{
    std::vector<uint8_t> data;
    if (!ReadFile(path, data)) {
        std::fprintf(stderr, "packres: cannot read %s\n", path.string().c_str());
        return false;
    }
    bool deflate = !data.empty() && ZipWriter::Deflate(data).size() < data.size();
    writer.Add(name, data, deflate ? ZipWriter::kMethod_Deflated : ZipWriter::kMethod_Stored);
    return true;
}

bool AddDirectory(ZipWriter& writer, const fs::path& directory)
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        if (!AddFile(writer, file, fs::relative(file, directory).generic_string()))
            return false;
    }
    return true;
}

}

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: packres ARCHIVE INPUT...\n");
        return 2;
    }
    ZipWriter writer;
    for (int i = 2; i < argc; ++i) {
        fs::path input = argv[i];
        std::error_code error;
        bool ok = fs::is_directory(input, error) ? AddDirectory(writer, input)
                                                 : AddFile(writer, input, input.filename().string());
        if (!ok)
            return 1;
    }
    if (writer.GetEntryCount() > 0xFFFF) {
        std::fprintf(stderr, "packres: more than 65535 entries\n");
        return 1;
    }
    if (!writer.WriteFile(argv[1])) {
        std::fprintf(stderr, "packres: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
