// makemenuart LIST OUTPUT_DIR: draws the menus' backgrounds and button strips named in the list
// (content/demo/menuart.txt) and writes each as NAME.bmp.

#include <cstdio>
#include <fstream>
#include <string>

#include "tools/lib/MenuArtWriter.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: makemenuart LIST OUTPUT_DIR\n");
        return 2;
    }
    std::ifstream list(argv[1]);
    if (!list) {
        std::fprintf(stderr, "makemenuart: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string error;
    const auto items = menu_art::ReadList(list, &error);
    if (!error.empty()) {
        std::fprintf(stderr, "makemenuart: %s, %s\n", argv[1], error.c_str());
        return 1;
    }
    for (const menu_art::Item& item : items) {
        const std::string path = std::string(argv[2]) + "/" + item.name + ".bmp";
        if (!WriteBytes(path, EncodeBmp24(menu_art::Draw(item)))) {
            std::fprintf(stderr, "makemenuart: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
