// maketextures DIRECTORY: writes the demo's textures into the directory: opaque BMPs for the
// walls, floor, ceiling and door, the figures, the gun and the crate, TGAs with alpha for the
// glass and the grille, and the fallback "default.bmp". All are drawn here from simple patterns.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "tools/lib/ImageWriter.h"

namespace {

using Painter = std::function<void(RgbaImage&, int, int)>;

struct TextureRecipe {
    const char* name;
    int side;
    bool alpha;
    Painter paint;
    // 0: as high as wide.
    int height = 0;
};

uint8_t Noise(int x, int y, int seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<uint8_t>((h ^ (h >> 16)) & 0x1F);
}

// Bricks of 32 x 16 with mortar lines, rows offset by half a brick.
void Bricks(RgbaImage& img, int x, int y)
{
    const int row = y / 16;
    const int bx = (x + (row & 1) * 16) % 32;
    const bool mortar = (y % 16) < 2 || bx < 2;
    const uint8_t n = Noise(x, y, 1);
    if (mortar)
        img.Set(x, y, 150 + n, 145 + n, 135 + n);
    else
        img.Set(x, y, 140 + n, 60 + n / 2, 40 + n / 2);
}

// Floor tiles of 32 x 32 in two greys.
void Tiles(RgbaImage& img, int x, int y)
{
    const bool dark = ((x / 32) + (y / 32)) & 1;
    const bool grout = (x % 32) == 0 || (y % 32) == 0;
    const uint8_t n = Noise(x, y, 2);
    const uint8_t base = grout ? 40 : dark ? 90 : 170;
    img.Set(x, y, base + n, base + n, base + n / 2);
}

// Ceiling panels: pale with a grid every 64 texels.
void Panels(RgbaImage& img, int x, int y)
{
    const bool line = (x % 64) < 2 || (y % 64) < 2;
    const uint8_t n = Noise(x, y, 3) / 2;
    const uint8_t base = line ? 120 : 215;
    img.Set(x, y, base + n, base + n, base + 10 + n);
}

// A wooden door: vertical planks with a frame and a handle.
void Door(RgbaImage& img, int x, int y)
{
    const int side = img.width;
    const bool frame = x < 8 || x >= side - 8 || y < 8;
    const bool seam = (x % 24) == 0;
    const bool handle = x >= side - 28 && x < side - 20 && y >= side / 2 - 4 && y < side / 2 + 4;
    const uint8_t n = Noise(x / 2, y, 4);
    if (handle)
        img.Set(x, y, 220, 190, 60);
    else if (frame)
        img.Set(x, y, 70 + n, 45 + n / 2, 20);
    else if (seam)
        img.Set(x, y, 60, 35, 15);
    else
        img.Set(x, y, 130 + n, 85 + n / 2, 40 + n / 4);
}

// Translucent bluish glass, more opaque towards the frame.
void Glass(RgbaImage& img, int x, int y)
{
    const int side = img.width;
    const int edge = std::min(std::min(x, side - 1 - x), std::min(y, side - 1 - y));
    const bool frame = edge < 3;
    if (frame)
        img.Set(x, y, 90, 90, 100, 255);
    else
        img.Set(x, y, 150, 200, 230, static_cast<uint8_t>(edge < 8 ? 160 : 96));
}

// A grille: solid bars every 8 texels, fully transparent holes.
void Grille(RgbaImage& img, int x, int y)
{
    const bool bar = (x % 8) < 2 || (y % 8) < 2;
    if (bar)
        img.Set(x, y, 110, 110, 115, 255);
    else
        img.Set(x, y, 0, 0, 0, 0);
}

// The fallback: a magenta and black checkerboard that stands out.
void Missing(RgbaImage& img, int x, int y)
{
    if (((x / 8) + (y / 8)) & 1)
        img.Set(x, y, 255, 0, 255);
    else
        img.Set(x, y, 0, 0, 0);
}

// A room's hue laid over a pattern, so pictures tell the demo map's rooms apart.
Painter Tinted(Painter base, int r, int g, int b)
{
    return [=](RgbaImage& img, int x, int y) {
        base(img, x, y);
        uint8_t* p = img.At(x, y);
        const int hue[3] = {r, g, b};
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>(std::min(255, (p[c] + 40) * hue[c] / 255));
    };
}

// Cloth of the figures and the skins of props: one colour with a darker seam around the edge.
Painter Cloth(uint8_t r, uint8_t g, uint8_t b)
{
    return [=](RgbaImage& img, int x, int y) {
        const bool seam = x < 2 || y < 2 || x >= img.width - 2 || y >= img.height - 2;
        const uint8_t n = Noise(x, y, 5) / 2;
        const int shade = seam ? 2 : 1;
        img.Set(x, y, static_cast<uint8_t>((r + n) / shade), static_cast<uint8_t>((g + n) / shade),
                static_cast<uint8_t>((b + n) / shade));
    };
}

// A round glow for the effects' sprites: the colour at the centre falling off to black at
// `reach` of the half side (additive sprites show black as nothing).
Painter Glow(uint8_t r, uint8_t g, uint8_t b, float reach)
{
    return [=](RgbaImage& img, int x, int y) {
        const float half = img.width * 0.5f;
        const float dx = (x + 0.5f - half) / half;
        const float dy = (y + 0.5f - half) / half;
        const float k = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / reach);
        img.Set(x, y, static_cast<uint8_t>(r * k), static_cast<uint8_t>(g * k), static_cast<uint8_t>(b * k));
    };
}

const TextureRecipe kTextures[] = {
    {"wall_brick", 128, false, Bricks}, {"floor_tile", 128, false, Tiles}, {"ceiling_panel", 128, false, Panels},
    {"door_wood", 64, false, Door},     {"glass_blue", 64, true, Glass},   {"grille", 32, true, Grille},
    {"default", 32, false, Missing},
    // The rooms of the demo map "office": lobby red, hall green, back office blue, dock amber,
    // yard grey.
    {"lobby_wall", 128, false, Tinted(Panels, 255, 150, 140)},
    {"lobby_floor", 128, false, Tinted(Tiles, 230, 140, 130)},
    {"hall_wall", 128, false, Tinted(Panels, 150, 255, 150)},
    {"hall_floor", 128, false, Tinted(Tiles, 140, 230, 140)},
    {"backoffice_wall", 128, false, Tinted(Panels, 150, 170, 255)},
    {"backoffice_floor", 128, false, Tinted(Tiles, 140, 150, 230)},
    {"dock_wall", 128, false, Tinted(Bricks, 255, 220, 120)},
    {"dock_floor", 128, false, Tinted(Tiles, 230, 200, 110)},
    {"yard_wall", 128, false, Tinted(Bricks, 190, 190, 190)},
    {"yard_ground", 128, false, Tinted(Tiles, 170, 170, 160)},
    // The storerooms behind the yard, each its own hue, on one shared floor.
    {"store0_wall", 64, false, Tinted(Panels, 220, 140, 255)},
    {"store1_wall", 64, false, Tinted(Panels, 140, 240, 255)},
    {"store2_wall", 64, false, Tinted(Panels, 255, 180, 90)},
    {"store3_wall", 64, false, Tinted(Panels, 255, 130, 200)},
    {"store4_wall", 64, false, Tinted(Panels, 90, 200, 170)},
    {"store5_wall", 64, false, Tinted(Panels, 190, 200, 90)},
    {"store6_wall", 64, false, Tinted(Panels, 250, 250, 250)},
    {"store_floor", 64, false, Tinted(Tiles, 150, 140, 130)},
    {"skin_officer", 32, false, Cloth(40, 50, 90)}, {"skin_suspect", 32, false, Cloth(120, 80, 50)},
    {"skin_hostage", 32, false, Cloth(170, 170, 160)}, {"w_gun", 16, false, Cloth(45, 45, 50)},
    {"crate_wood", 32, false, Cloth(150, 110, 60)},
    {"skin_shell", 8, false, Cloth(200, 160, 60)}, {"skin_mag", 8, false, Cloth(50, 50, 55)},
    {"skin_missile", 16, false, Cloth(110, 120, 100)}, {"skin_launcher", 16, false, Cloth(70, 80, 60)},
    // The vest's name plate; the face the game paints features into is makefaces' own.
    {"vest_name", 64, false, Cloth(30, 30, 34), 16},
    // The tools and throwables in the hand.
    {"h_flashbang", 8, false, Cloth(70, 90, 60)}, {"h_csgas", 8, false, Cloth(140, 140, 60)},
    {"h_chemlite", 8, false, Cloth(120, 240, 120)}, {"h_semtex", 8, false, Cloth(220, 210, 170)},
    {"h_toolkit", 8, false, Cloth(160, 40, 40)}, {"h_optiwand", 8, false, Cloth(30, 30, 30)},
    {"h_cuffs", 8, false, Cloth(180, 180, 190)},
    // The rats' grey-brown fur.
    {"skin_rat", 16, false, Cloth(95, 85, 75)},
    // The effects' sprite frames: sparks cooling, smoke, splashes, an explosion burning out.
    {"fx_spark0", 16, false, Glow(255, 240, 180, 0.9f)}, {"fx_spark1", 16, false, Glow(255, 180, 80, 0.7f)},
    {"fx_spark2", 16, false, Glow(200, 90, 30, 0.5f)},
    {"fx_smoke0", 32, false, Glow(120, 120, 120, 1.0f)}, {"fx_smoke1", 32, false, Glow(140, 140, 140, 0.9f)},
    {"fx_smoke2", 32, false, Glow(160, 160, 160, 0.8f)}, {"fx_smoke3", 32, false, Glow(180, 180, 180, 0.7f)},
    {"fx_splash0", 16, false, Glow(160, 180, 220, 0.5f)}, {"fx_splash1", 16, false, Glow(130, 150, 200, 0.8f)},
    {"fx_splash2", 16, false, Glow(90, 100, 140, 1.0f)},
    {"fx_explosion0", 32, false, Glow(255, 255, 220, 1.0f)}, {"fx_explosion1", 32, false, Glow(255, 230, 150, 1.0f)},
    {"fx_explosion2", 32, false, Glow(255, 200, 100, 1.0f)}, {"fx_explosion3", 32, false, Glow(255, 160, 60, 0.9f)},
    {"fx_explosion4", 32, false, Glow(230, 120, 40, 0.8f)}, {"fx_explosion5", 32, false, Glow(190, 80, 30, 0.7f)},
    {"fx_explosion6", 32, false, Glow(140, 50, 20, 0.6f)}, {"fx_explosion7", 32, false, Glow(90, 30, 10, 0.5f)},
    {"fx_flame", 16, false, Glow(255, 200, 90, 1.0f)}, {"fx_corona", 32, false, Glow(255, 240, 200, 1.0f)},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: maketextures DIRECTORY\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (const TextureRecipe& t : kTextures) {
        const int height = t.height ? t.height : t.side;
        RgbaImage image(t.side, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < t.side; ++x)
                t.paint(image, x, y);
        const std::string path = dir + "/" + t.name + (t.alpha ? ".tga" : ".bmp");
        if (!WriteBytes(path, t.alpha ? EncodeTga32(image) : EncodeBmp24(image))) {
            std::fprintf(stderr, "maketextures: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
