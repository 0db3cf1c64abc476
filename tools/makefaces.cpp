// makefaces DIRECTORY: writes the figures' face texture and the expression atlases the faces
// paint from, all 128 x 128 BMPs drawn here.
//
// The face texture ("figure_face") holds the eyes in the strip at (32, 40) of 64 x 24 and the mouth
// at (48, 88) of 32 x 16, as skins.dat's eye and mouth rectangles say. An atlas
// ("<skin>_face_exp", or "trv_<tone>_face_exp" for the officers) holds six eye frames of 64 x 32
// in three rows (open, narrowed, wide, closed, glancing left, glancing right), their eyes in the
// top 24 rows, and under them four mouth frames of 32 x 32 (closed, parted, open, round), their
// mouths in the top 16 rows; the rest of each frame is skin.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/lib/ImageWriter.h"

namespace {

constexpr int kSide = 128;
constexpr int kEyeStrip = 24;
constexpr int kMouthStrip = 16;

struct Rgb {
    uint8_t r, g, b;
};

struct Look {
    const char* name;
    Rgb skin;
    Rgb iris;
};

// The officers' skin tones by the names the faces ask for, then the other skins' rows.
const Look kOfficerTones[] = {
    {"trv_whtblu", {226, 186, 158}, {60, 110, 200}}, {"trv_whtbrn", {222, 180, 150}, {110, 70, 40}},
    {"trv_whtgrn", {230, 192, 166}, {60, 140, 80}},  {"trv_blk", {110, 72, 50}, {50, 30, 20}},
    {"trv_asian", {232, 200, 156}, {60, 40, 30}},    {"trv_hisp", {190, 140, 100}, {80, 50, 30}},
};
const Look kSkinRows[] = {
    {"bg1_jacket", {200, 150, 120}, {90, 60, 40}},
    {"bg1_overall", {170, 120, 90}, {50, 90, 60}},
    {"fh1_suit", {236, 196, 170}, {70, 100, 170}},
    {"fh1_courier", {150, 100, 70}, {60, 40, 30}},
};
// The figures' own face (their panel "FACE"), before any expression is painted.
const Look kFace = {"figure_face", {200, 160, 130}, {80, 80, 120}};

void Fill(RgbaImage& img, int x0, int y0, int x1, int y1, Rgb c)
{
    for (int y = std::max(y0, 0); y < std::min(y1, img.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, img.width); ++x)
            img.Set(x, y, c.r, c.g, c.b);
}

// An ellipse of half sizes rx, ry around (cx, cy), clipped to the box [x0, x1) x [y0, y1).
void Ellipse(RgbaImage& img, float cx, float cy, float rx, float ry, Rgb c, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float dx = (x + 0.5f - cx) / rx;
            const float dy = (y + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f)
                img.Set(x, y, c.r, c.g, c.b);
        }
}

constexpr Rgb kWhite{245, 245, 240};
constexpr Rgb kDark{30, 20, 20};
constexpr Rgb kLip{150, 60, 60};
constexpr Rgb kMouthInside{80, 20, 25};

// Kinds of eye frame.
enum EyeKind { kOpen, kNarrow, kWide, kClosed, kLeft, kRight };

// Two eyes in the strip whose top-left corner is (x0, y0), 64 wide and kEyeStrip high.
void Eyes(RgbaImage& img, int x0, int y0, EyeKind kind, const Look& look)
{
    const int x1 = x0 + 64;
    const int y1 = y0 + kEyeStrip;
    Fill(img, x0, y0, x1, y1, look.skin);
    const Rgb brow{static_cast<uint8_t>(look.skin.r / 3), static_cast<uint8_t>(look.skin.g / 3),
                   static_cast<uint8_t>(look.skin.b / 3)};
    for (int side = 0; side < 2; ++side) {
        const float cx = static_cast<float>(x0 + 16 + side * 32);
        const float cy = static_cast<float>(y0 + 14);
        // Brows: raised for the wide eyes, slanted down to the nose when narrowed.
        for (int i = -9; i <= 9; ++i) {
            const int inner = side == 0 ? i : -i;
            int by = y0 + (kind == kWide ? 2 : 5);
            if (kind == kNarrow)
                by += inner > 0 ? inner / 3 : 0;
            Fill(img, static_cast<int>(cx) + i, by, static_cast<int>(cx) + i + 1, by + 2, brow);
        }
        if (kind == kClosed) {
            Fill(img, static_cast<int>(cx) - 9, static_cast<int>(cy), static_cast<int>(cx) + 10,
                 static_cast<int>(cy) + 2, kDark);
            continue;
        }
        const float ry = kind == kWide ? 7.0f : 5.0f;
        Ellipse(img, cx, cy, 10.0f, ry, kWhite, x0, y0, x1, y1);
        const float shift = kind == kLeft ? -5.0f : kind == kRight ? 5.0f : 0.0f;
        Ellipse(img, cx + shift, cy, 4.0f, 4.0f, look.iris, x0, y0, x1, y1);
        Ellipse(img, cx + shift, cy, 1.8f, 1.8f, kDark, x0, y0, x1, y1);
        if (kind == kNarrow)
            Fill(img, static_cast<int>(cx) - 10, static_cast<int>(cy - ry), static_cast<int>(cx) + 11,
                 static_cast<int>(cy), look.skin);
    }
}

// A mouth in the strip whose top-left corner is (x0, y0), 32 wide and kMouthStrip high.
void Mouth(RgbaImage& img, int x0, int y0, int shape, const Look& look)
{
    const int x1 = x0 + 32;
    const int y1 = y0 + kMouthStrip;
    Fill(img, x0, y0, x1, y1, look.skin);
    const float cx = static_cast<float>(x0 + 16);
    const float cy = static_cast<float>(y0 + 8);
    switch (shape) {
    case 0:
        Fill(img, x0 + 6, y0 + 7, x1 - 6, y0 + 9, kLip);
        break;
    case 1:
        Ellipse(img, cx, cy, 9.0f, 3.0f, kLip, x0, y0, x1, y1);
        Ellipse(img, cx, cy, 7.0f, 1.5f, kMouthInside, x0, y0, x1, y1);
        break;
    case 2:
        Ellipse(img, cx, cy, 11.0f, 6.0f, kLip, x0, y0, x1, y1);
        Ellipse(img, cx, cy, 9.0f, 4.5f, kMouthInside, x0, y0, x1, y1);
        break;
    default:
        Ellipse(img, cx, cy, 6.0f, 7.0f, kLip, x0, y0, x1, y1);
        Ellipse(img, cx, cy, 4.0f, 5.0f, kMouthInside, x0, y0, x1, y1);
        break;
    }
}

RgbaImage Atlas(const Look& look)
{
    RgbaImage img(kSide, kSide);
    Fill(img, 0, 0, kSide, kSide, look.skin);
    for (int e = 0; e < 6; ++e)
        Eyes(img, (e % 2) * 64, (e / 2) * 32, static_cast<EyeKind>(e), look);
    for (int m = 0; m < 4; ++m)
        Mouth(img, m * 32, 96, m, look);
    return img;
}

RgbaImage Face(const Look& look)
{
    RgbaImage img(kSide, kSide);
    Fill(img, 0, 0, kSide, kSide, look.skin);
    const Rgb hair{60, 40, 25};
    Fill(img, 0, 0, kSide, 26, hair);
    Fill(img, 0, 0, 14, 70, hair);
    Fill(img, kSide - 14, 0, kSide, 70, hair);
    Eyes(img, 32, 40, kOpen, look);
    const Rgb shade{static_cast<uint8_t>(look.skin.r * 4 / 5), static_cast<uint8_t>(look.skin.g * 4 / 5),
                    static_cast<uint8_t>(look.skin.b * 4 / 5)};
    Fill(img, 62, 64, 66, 82, shade);
    Mouth(img, 48, 88, 0, look);
    return img;
}

bool Write(const std::string& dir, const std::string& name, const RgbaImage& img)
{
    const std::string path = dir + "/" + name + ".bmp";
    if (WriteBytes(path, EncodeBmp24(img)))
        return true;
    std::fprintf(stderr, "makefaces: cannot write %s\n", path.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makefaces DIRECTORY\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (const Look& look : kOfficerTones)
        if (!Write(dir, std::string(look.name) + "_face_exp", Atlas(look)))
            return 1;
    for (const Look& look : kSkinRows)
        if (!Write(dir, std::string(look.name) + "_face_exp", Atlas(look)))
            return 1;
    return Write(dir, kFace.name, Face(kFace)) ? 0 : 1;
}
