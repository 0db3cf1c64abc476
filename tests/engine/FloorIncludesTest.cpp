#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

// The lower floors reach the higher ones only through hooks and declarations they own: a file of
// platform/ includes only platform/, a file of engine/ only engine/ and platform/.

namespace {

namespace fs = std::filesystem;

// The folder a project include names ("world" for "world/Scene.h"), "" for a bare file name
// beside the including file, ".." for a path that climbs; nothing for a system header.
bool IncludedFolder(const std::string& line, std::string* folder)
{
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]*)")re");
    std::smatch m;
    if (!std::regex_search(line, m, kInclude))
        return false;
    const std::string path = m[1];
    const size_t slash = path.find('/');
    *folder = slash == std::string::npos ? "" : path.substr(0, slash);
    return true;
}

// "file:line: text" for every include of a folder outside the allowed ones.
std::vector<std::string> UpwardIncludes(const fs::path& root, const std::string& floor,
                                        const std::set<std::string>& allowed)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root / floor)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
            continue;
        std::ifstream in(entry.path());
        std::string line, folder;
        for (int n = 1; std::getline(in, line); ++n)
            if (IncludedFolder(line, &folder) && !folder.empty() && !allowed.count(folder))
                found.push_back(fs::relative(entry.path(), root).string() + ":" + std::to_string(n) + ": " + line);
    }
    return found;
}

TEST(FloorIncludesTest, IncludeLinesNameTheirFolder)
{
    const struct {
        const char* line;
        bool include;
        const char* folder;
    } cases[] = {
        {"#include \"world/Scene.h\"", true, "world"},
        {"  #  include \"game/GameApp.h\"  // why", true, "game"},
        {"#include \"../world/Scene.h\"", true, ".."},
        {"#include \"Vector3.h\"", true, ""},
        {"#include <SDL.h>", false, ""},
        {"// #include \"world/Scene.h\" used to be here", false, ""},
    };
    for (const auto& c : cases) {
        std::string folder;
        EXPECT_EQ(IncludedFolder(c.line, &folder), c.include) << c.line;
        if (c.include) {
            EXPECT_EQ(folder, c.folder) << c.line;
        }
    }
}

TEST(FloorIncludesTest, EngineAndPlatformIncludeNoHigherFloor)
{
    const fs::path root = TROV_SOURCE_DIR;
    const struct {
        const char* floor;
        std::set<std::string> allowed;
    } floors[] = {
        {"platform", {"platform"}},
        {"engine", {"engine", "platform"}},
    };
    for (const auto& f : floors) {
        ASSERT_TRUE(fs::is_directory(root / f.floor)) << f.floor;
        std::string list;
        for (const std::string& hit : UpwardIncludes(root, f.floor, f.allowed))
            list += "\n  " + hit;
        EXPECT_TRUE(list.empty()) << f.floor << "/ includes a higher floor:" << list;
    }
}

} // namespace
