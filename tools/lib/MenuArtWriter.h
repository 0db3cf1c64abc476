#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "tools/lib/ImageWriter.h"

// The menus' own pictures: full-screen backgrounds, button strips and officers' portraits. A strip is frames of equal
// width side by side (normal, rollover, pressed, locked, then the animation frames); each frame is
// a flat panel of its own colour with its corners cut out in the magenta key colour, so that the
// corners neither draw nor take clicks.
namespace menu_art {

constexpr uint8_t kKeyRed = 248, kKeyGreen = 0, kKeyBlue = 248;
// The square cut from each corner of a frame.
constexpr int kCornerCut = 4;

enum class Kind { kBackground, kStrip, kPortrait };

// One line of the art list: "background NAME WIDTH HEIGHT RRGGBB",
// "strip NAME FRAME_WIDTH HEIGHT FRAMES RRGGBB", "portrait NAME WIDTH HEIGHT RRGGBB" (a grey
// face under hair of that colour) or "portraits PREFIX FIRST LAST WIDTH HEIGHT", which stands
// for the portraits PREFIX01, PREFIX02 ... (two digits at least), each with its own skin and hair.
struct Item {
    Kind kind = Kind::kBackground;
    std::string name;
    int width = 0; // the whole picture's width; a strip's is frames x frame width
    int height = 0;
    int frames = 1;
    uint32_t colour = 0; // 0xRRGGBB; a portrait's hair
    uint32_t skin = 0x909090; // a portrait's face
};

// The items of the list, "//" comments and empty lines skipped, a "portraits" line expanded into
// its portraits. A line that does not parse, with sizes or frames below 1, or a range whose last
// number is below its first or above 999, sets error (the line number and what is wrong) and ends
// the read.
std::vector<Item> ReadList(std::istream& in, std::string* error);

// A vertical shade of the colour, darker towards the bottom, with a light frame 8 pixels in.
RgbaImage DrawBackground(int width, int height, uint32_t colour);
// The panel colour (0xRRGGBB) of frame k of a strip of that colour: the colour dimmed for
// frame 0, at full strength for the rollover, darker for pressed, grey for locked, and the
// animation frames stepping between the rollover colour and white.
uint32_t FrameColour(uint32_t colour, int frame, int frames);
RgbaImage DrawStrip(int frameWidth, int height, int frames, uint32_t colour);
// A face of the skin colour with hair and shoulders of the hair colour on a dark panel.
RgbaImage DrawPortrait(int width, int height, uint32_t hair, uint32_t skin);
// The picture an item names.
RgbaImage Draw(const Item& item);

} // namespace menu_art
