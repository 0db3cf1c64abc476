#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "tools/lib/ImageWriter.h"

// The in-game HUD's pictures: flat panels and backgrounds as the menus draw them, the aim
// brackets, and traces (the heart monitor's beats, the red lines of its death sequence). What
// is not drawn is the magenta key colour of the menus' art, which the HUD switches on.
namespace hud_art {

enum class Kind { kPanel, kBackground, kBracket, kTrace, kReticle };

// One line of the list:
// A NAME with spaces is written in double quotes.
//   "panel NAME FRAME_WIDTH HEIGHT FRAMES RRGGBB"   frames side by side, each its own shade
//   "background NAME WIDTH HEIGHT RRGGBB"
//   "bracket NAME WIDTH HEIGHT left|right RRGGBB"   a square bracket opening to the given side
//   "trace NAME FRAME_WIDTH HEIGHT FRAMES RRGGBB BASELINE AMPLITUDE panel|keyed"
//   "reticle NAME WIDTH HEIGHT RRGGBB"   a cross of four arms with an open middle, keyed around
// A trace is a line of the colour at height BASELINE with one spike of AMPLITUDE pixels per frame;
// the spike moves along with the frame, so that no two frames are alike. "panel" lays it on a dark
// panel, "keyed" on the key colour.
struct Item {
    Kind kind = Kind::kPanel;
    std::string name;
    int width = 0; // the whole picture's width: frames x frame width
    int height = 0;
    int frames = 1;
    uint32_t colour = 0; // 0xRRGGBB
    bool right = false; // a bracket opening to the left (its bar on the right)
    int baseline = 0;
    int amplitude = 0;
    bool keyed = false;
};

// The items of the list, "//" comments and empty lines skipped. A line that does not parse, has
// sizes or frames below 1, or a trace whose baseline lies outside its height, sets error (the line
// number and what is wrong) and ends the read.
std::vector<Item> ReadList(std::istream& in, std::string* error);

RgbaImage DrawBracket(int width, int height, bool right, uint32_t colour);
RgbaImage DrawTrace(const Item& item);
RgbaImage DrawReticle(int width, int height, uint32_t colour);
// The picture an item names.
RgbaImage Draw(const Item& item);

} // namespace hud_art
