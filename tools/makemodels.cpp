// makemodels DESCRIPTION OUTDIR: builds the skinned models (.gsm) and animations (.gsa) of a
// model description into the directory.

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/lib/FigureBuilder.h"

// Reads the whole description into memory, lets one FigureBuilder parse it, then writes out what
// that builder produces; wrong usage returns 2, a failed read, parse or write 1.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: makemodels DESCRIPTION OUTDIR\n");
        return 2;
    }
    std::ifstream file(argv[1]);
    if (!file) {
        std::fprintf(stderr, "makemodels: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    // An empty file only sets the failbit of text, so Parse still runs, on an empty string.
    text << file.rdbuf();
    FigureBuilder builder;
    std::string error;
    if (!builder.Parse(text.str(), &error)) {
        std::fprintf(stderr, "makemodels: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    for (const auto& [name, bytes] : builder.BuildAll()) {
        // No extension is added here, so name must already carry it.
        std::string path = std::string(argv[2]) + "/" + name;
        // A failed write ends the run and leaves the files written before it in place.
        if (!WriteBytesToFile(path, bytes)) {
            std::fprintf(stderr, "makemodels: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
