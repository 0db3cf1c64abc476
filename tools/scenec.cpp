// scenec DESCRIPTION SCENE: compiles a map description (see tools/lib/SceneCompiler.h) into a
// scene file the game reads.

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/lib/SceneCompiler.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: scenec DESCRIPTION SCENE\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "scenec: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    SceneData scene;
    std::string error;
    if (!CompileScene(text.str(), scene, error)) {
        std::fprintf(stderr, "scenec: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!WriteSceneFile(argv[2], scene)) {
        std::fprintf(stderr, "scenec: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
