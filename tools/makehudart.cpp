// makehudart LIST OUTPUT_DIR: draws the HUD's sprites and the briefing's pictures named in the
// list (content/demo/hudart.txt) and writes each as NAME.bmp.

#include <cstdio>
#include <fstream>
#include <string>

#include "tools/lib/HudArtWriter.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: makehudart LIST OUTPUT_DIR\n");
        return 2;
    }
    std::ifstream list(argv[1]);
    if (!list) {
        std::fprintf(stderr, "makehudart: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string error;
    const auto items = hud_art::ReadList(list, &error);
    if (!error.empty()) {
        std::fprintf(stderr, "makehudart: %s, %s\n", argv[1], error.c_str());
        return 1;
    }
    for (const hud_art::Item& item : items) {
        const std::string path = std::string(argv[2]) + "/" + item.name + ".bmp";
        if (!WriteBytes(path, EncodeBmp24(hud_art::Draw(item)))) {
            std::fprintf(stderr, "makehudart: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
