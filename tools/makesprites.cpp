// makesprites SPRITES.DAT DIRECTORY [SKYBOX...]: writes a texture for every frame of every entry
// of the sprites table that the directory does not hold yet (one texture under the base name for fewer than two frames, else base0,
// base1, ...) and the six faces of each named sky box. Glows for the additive modes on black,
// grey marks on white for the multiplying "blend" mode, shapes with alpha (TGA) for "normal"
// sprites, a framed board for text sprites; each entry gets its own hue (a shadow and a blood
// stain their natural ones) and each frame a size of its own, so pictures tell them apart.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/lib/ImageWriter.h"

namespace {

constexpr int kSpriteSide = 32;
constexpr int kBoardSide = 64;
constexpr int kSkySide = 64;

struct Hue {
    int r, g, b;
};

// Entries that must look like what they are rather than merely differ.
struct NamedHue {
    const char* name;
    Hue hue;
};
constexpr NamedHue kNamedHues[] = {
    {"shadow", {12, 12, 14}}, {"bleed_preplaced", {120, 6, 6}}, {"flight_corona", {255, 250, 225}},
    {"hole_generic", {40, 38, 36}}, {"hole_mud", {52, 36, 20}}, {"hole_plaster", {70, 68, 64}},
    {"hole_carpet", {34, 30, 30}}, {"hole_glass", {200, 220, 230}}, {"hole_wood", {58, 38, 18}},
    {"hole_brick", {66, 26, 18}}, {"hole_metal", {24, 24, 28}}, {"splatter_sm", {130, 8, 8}},
    {"wound_in", {110, 4, 4}}, {"wound_out", {140, 10, 10}}, {"wound_close", {90, 2, 2}}};

// A bright hue from the name, so entries differ.
Hue HueOf(const std::string& name)
{
    for (const NamedHue& named : kNamedHues)
        if (name == named.name)
            return named.hue;
    uint32_t h = 2166136261u;
    for (char c : name)
        h = (h ^ uint8_t(c)) * 16777619u;
    Hue hue{int(h & 0xFF), int((h >> 8) & 0xFF), int((h >> 16) & 0xFF)};
    const int top = std::max({hue.r, hue.g, hue.b, 1});
    hue.r = 80 + hue.r * 175 / top, hue.g = 80 + hue.g * 175 / top, hue.b = 80 + hue.b * 175 / top;
    return hue;
}

bool Is(const char* word, const char* name) { return strcasecmp(word, name) == 0; }

// 1 at the centre, 0 at and beyond the radius (a share of the half side).
float Falloff(int x, int y, int side, float radius)
{
    const float c = (side - 1) * 0.5f;
    const float d = std::hypot(x - c, y - c) / (c * radius);
    return std::clamp(1.0f - d, 0.0f, 1.0f);
}

RgbaImage PaintSprite(const std::string& name, const char* type, const char* mode, int frame, int frames)
{
    const Hue hue = HueOf(name);
    const float radius = frames > 1 ? 0.5f + 0.5f * float(frame + 1) / float(frames) : 1.0f;
    if (Is(type, "text")) {
        RgbaImage img(kBoardSide, kBoardSide);
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const bool frameLine = x < 2 || y < 2 || x >= img.width - 2 || y >= img.height - 2;
                img.Set(x, y, frameLine ? 40 : 230, frameLine ? 40 : 225, frameLine ? 40 : 200);
            }
        return img;
    }
    RgbaImage img(kSpriteSide, kSpriteSide);
    for (int y = 0; y < kSpriteSide; ++y)
        for (int x = 0; x < kSpriteSide; ++x) {
            const float f = Falloff(x, y, kSpriteSide, radius);
            if (Is(mode, "blend")) {
                const int v = 255 - int(f * 160.0f);
                img.Set(x, y, uint8_t(v), uint8_t(v), uint8_t(v));
            } else if (Is(mode, "normal")) {
                img.Set(x, y, uint8_t(hue.r), uint8_t(hue.g), uint8_t(hue.b), uint8_t(std::min(255.0f, f * 400.0f)));
            } else {
                img.Set(x, y, uint8_t(hue.r * f), uint8_t(hue.g * f), uint8_t(hue.b * f));
            }
        }
    return img;
}

bool Exists(const std::string& dir, const std::string& name)
{
    return std::filesystem::exists(dir + "/" + name + ".bmp") || std::filesystem::exists(dir + "/" + name + ".tga");
}

bool Write(const std::string& dir, const std::string& name, const RgbaImage& img, bool alpha)
{
    // A texture another tool drew for the entry is kept.
    if (Exists(dir, name))
        return true;
    const std::string path = dir + "/" + name + (alpha ? ".tga" : ".bmp");
    if (WriteBytes(path, alpha ? EncodeTga32(img) : EncodeBmp24(img)))
        return true;
    std::fprintf(stderr, "makesprites: cannot write %s\n", path.c_str());
    return false;
}

bool WriteSprites(const char* table, const std::string& dir)
{
    std::ifstream in(table);
    if (!in) {
        std::fprintf(stderr, "makesprites: cannot read %s\n", table);
        return false;
    }
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        const size_t comment = line.find("//");
        if (comment != std::string::npos)
            line.resize(comment);
        char name[64], base[64], type[32], mode[32];
        int frames = 0;
        float skip = 0.0f;
        int loops = 0, alpha = 0;
        if (line.find('{') != std::string::npos) {
            inSection = true;
            continue;
        }
        if (line.find('}') != std::string::npos) {
            inSection = false;
            continue;
        }
        if (!inSection || std::sscanf(line.c_str(), "%63s %63s %d %31s %f %d %f %f %f %d %31s", name, base, &frames,
                                      type, &skip, &loops, &skip, &skip, &skip, &alpha, mode) != 11)
            continue;
        const bool withAlpha = Is(mode, "normal") && !Is(type, "text");
        if (frames < 2) {
            if (!Write(dir, base, PaintSprite(name, type, mode, 0, 1), withAlpha))
                return false;
            continue;
        }
        for (int f = 0; f < frames; ++f)
            if (!Write(dir, std::string(base) + std::to_string(f), PaintSprite(name, type, mode, f, frames), withAlpha))
                return false;
    }
    return true;
}

// A dusk: deep blue overhead, orange at the horizon, dark ground; each side a little warmer
// towards the west, and a pale sun on the front face.
bool WriteSkybox(const std::string& dir, const std::string& name)
{
    static const char* const kSuffixes[6] = {"_lf", "_rt", "_dn", "_up", "_fr", "_bk"};
    for (int face = 0; face < 6; ++face) {
        RgbaImage img(kSkySide, kSkySide);
        for (int y = 0; y < kSkySide; ++y)
            for (int x = 0; x < kSkySide; ++x) {
                const float t = float(y) / float(kSkySide - 1); // 0 top, 1 bottom
                if (face == 2) {
                    img.Set(x, y, 40, 30, 30);
                } else if (face == 3) {
                    img.Set(x, y, 20, 24, 80);
                } else {
                    const int warm = face * 12;
                    img.Set(x, y, uint8_t(std::min(255.0f, 40 + t * (180 + warm))), uint8_t(30 + t * 80),
                            uint8_t(110 - t * 70));
                    if (face == 4 && Falloff(x, y - kSkySide / 4, kSkySide, 0.25f) > 0.0f)
                        img.Set(x, y, 255, 230, 170);
                }
            }
        if (!Write(dir, name + kSuffixes[face], img, false))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: makesprites SPRITES.DAT DIRECTORY [SKYBOX...]\n");
        return 2;
    }
    if (!WriteSprites(argv[1], argv[2]))
        return 1;
    for (int i = 3; i < argc; ++i)
        if (!WriteSkybox(argv[2], argv[i]))
            return 1;
    return 0;
}
