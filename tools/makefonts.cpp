// makefonts FONTS.TXT DIRECTORY: writes one bitmap font "<name>.bmp" for every name of the list
// (one a line, "//" comments), rasterised from the DejaVu faces in the size and colour its name
// gives. Names are kept as written; the program finds them without regard to case.

#include <cstdio>
#include <fstream>
#include <string>

#include "tools/lib/FontWriter.h"

namespace {

std::string Trimmed(std::string line)
{
    const size_t comment = line.find("//");
    if (comment != std::string::npos)
        line.erase(comment);
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    const size_t last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: makefonts FONTS.TXT DIRECTORY\n");
        return 2;
    }
    std::ifstream list(argv[1]);
    if (!list) {
        std::fprintf(stderr, "makefonts: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string line;
    while (std::getline(list, line)) {
        const std::string name = Trimmed(line);
        if (name.empty())
            continue;
        FontImage font;
        if (!RasterizeFont(StyleOfFontName(name), &font)) {
            std::fprintf(stderr, "makefonts: no face for %s\n", name.c_str());
            return 1;
        }
        const std::string path = std::string(argv[2]) + "/" + name + ".bmp";
        if (!WriteBytes(path, EncodeBmp24(font.Paint()))) {
            std::fprintf(stderr, "makefonts: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
