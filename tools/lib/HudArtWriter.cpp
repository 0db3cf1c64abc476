/*
 * Reads a text list of HUD pictures and draws each one. ReadList turns every line into an Item
 * through ReadItem, and Draw picks the drawing routine by the item's kind, handing panels and
 * backgrounds to menu_art. The checks made while reading are what the drawing relies on: sizes and
 * frame counts of at least 1 keep its divisions valid. Item.width spans all frames, so drawing
 * divides it by frames to get one frame's width back.
 */
#include "tools/lib/HudArtWriter.h"

#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <sstream>

#include "tools/lib/MenuArtWriter.h"

namespace hud_art {

namespace {

constexpr int kStroke = 3;

void Put(RgbaImage& image, int x, int y, uint32_t colour)
{
    image.Set(x, y, static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
              static_cast<uint8_t>(colour));
}

void PutKey(RgbaImage& image, int x, int y)
{
    image.Set(x, y, menu_art::kKeyRed, menu_art::kKeyGreen, menu_art::kKeyBlue);
}

// Exactly six hex digits pass, so std::stoul cannot throw here; on failure *colour is left alone.
bool ParseColour(const std::string& text, uint32_t* colour)
{
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    *colour = static_cast<uint32_t>(std::stoul(text, nullptr, 16));
    return true;
}

// Fills the fields that the kind uses and leaves the others at their defaults, so frames stays 1
// for kinds that do not list it. An unknown kind leaves ok false and is refused like a malformed
// line.
bool ReadItem(const std::string& kind, std::istringstream& words, Item* item)
{
    std::string colour, word;
    int frameWidth = 0;
    bool ok = false;
    if (kind == "panel") {
        item->kind = Kind::kPanel;
        ok = static_cast<bool>(words >> std::quoted(item->name) >> frameWidth >> item->height >> item->frames >> colour);
        // The list gives the width of one frame: 20 wide with 3 frames is stored as 60.
        item->width = frameWidth * item->frames;
    } else if (kind == "background") {
        item->kind = Kind::kBackground;
        ok = static_cast<bool>(words >> std::quoted(item->name) >> item->width >> item->height >> colour);
    } else if (kind == "bracket") {
        item->kind = Kind::kBracket;
        ok = static_cast<bool>(words >> std::quoted(item->name) >> item->width >> item->height >> word >> colour) &&
             (word == "left" || word == "right");
        item->right = word == "right";
    } else if (kind == "trace") {
        item->kind = Kind::kTrace;
        ok = static_cast<bool>(words >> std::quoted(item->name) >> frameWidth >> item->height >> item->frames >> colour >>
                               item->baseline >> item->amplitude >> word) &&
             (word == "panel" || word == "keyed");
        item->width = frameWidth * item->frames;
        item->keyed = word == "keyed";
        ok = ok && item->baseline >= 0 && item->baseline < item->height;
    } else if (kind == "reticle") {
        item->kind = Kind::kReticle;
        ok = static_cast<bool>(words >> std::quoted(item->name) >> item->width >> item->height >> colour);
    }
    return ok && ParseColour(colour, &item->colour) && item->width >= 1 && item->height >= 1 && item->frames >= 1;
}

} // namespace

// On a bad line the items read before it are still returned, so the caller tells success by the
// empty error string.
std::vector<Item> ReadList(std::istream& in, std::string* error)
{
    std::vector<Item> items;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Without a "//" find returns npos and substr keeps the whole line. The cut comes before
        // quotes are read, so a name cannot contain "//".
        line = line.substr(0, line.find("//"));
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind))
            continue;
        Item item;
        if (!ReadItem(kind, words, &item)) {
            *error = "line " + std::to_string(number) +
                     ": expected \"panel NAME FRAME_WIDTH HEIGHT FRAMES RRGGBB\", \"background NAME WIDTH HEIGHT "
                     "RRGGBB\", \"bracket NAME WIDTH HEIGHT left|right RRGGBB\" or \"trace NAME FRAME_WIDTH HEIGHT "
                     "FRAMES RRGGBB BASELINE AMPLITUDE panel|keyed\" or \"reticle NAME WIDTH HEIGHT RRGGBB\" with sizes and frames of at least 1";
            return items;
        }
        items.push_back(item);
    }
    error->clear();
    return items;
}

RgbaImage DrawBracket(int width, int height, bool right, uint32_t colour)
{
    RgbaImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Counting columns from the bar's side lets one test serve both directions: at width
            // 10 a right bracket has its bar in columns 7 to 9.
            const int fromBar = right ? width - 1 - x : x;
            const bool bar = fromBar < kStroke;
            const bool arm = y < kStroke || y >= height - kStroke;
            if (bar || arm)
                Put(image, x, y, colour);
            else
                PutKey(image, x, y);
        }
    return image;
}

// Needs frames of at least 1 and at least one column per frame, as both are divisors below.
RgbaImage DrawTrace(const Item& item)
{
    const int frameWidth = item.width / item.frames;
    RgbaImage image(item.width, item.height);
    // Divides each channel by 8; the mask drops the bits shifted in from the channel above.
    // 0x20FF40 becomes 0x041F08.
    const uint32_t panel = (item.colour >> 3) & 0x1F1F1F;
    // With 3 frames of width 30 the peaks fall at columns 10, 17 and 25 of their frames; the
    // remainder wraps a peak that would pass the frame's edge.
    for (int k = 0; k < item.frames; ++k) {
        // The spike's peak: a third of the way along, moved on by each frame.
        const int peak = (frameWidth / 3 + k * frameWidth / std::max(2, item.frames + 1)) % frameWidth;
        for (int x = 0; x < frameWidth; ++x) {
            const int distance = std::abs(x - peak);
            // The spike falls off linearly to nothing 4 columns from its peak: amplitude 8 gives
            // rises of 8, 6, 4, 2 and 0.
            const int rise = item.amplitude * std::max(0, 4 - distance) / 4;
            const int top = std::clamp(item.baseline - rise, 0, item.height - 1);
            for (int y = 0; y < item.height; ++y) {
                const int px = k * frameWidth + x;
                // Each column is filled from top down to the baseline, so the spike is solid, and
                // where rise is 0 a line one pixel thick remains.
                if (y >= top && y <= item.baseline)
                    Put(image, px, y, item.colour);
                else if (item.keyed)
                    PutKey(image, px, y);
                else
                    Put(image, px, y, panel);
            }
        }
    }
    return image;
}

RgbaImage DrawReticle(int width, int height, uint32_t colour)
{
    RgbaImage image(width, height);
    const int cx = width / 2;
    const int cy = height / 2;
    // The arms stop short of the middle, so that what is aimed at stays in sight.
    const int gap = std::max(1, std::min(width, height) / 6);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // At 21 by 21 the centre is 10 and the gap 3, so the arms cover 0 to 6 and 14 to 20 on
            // each axis. The gap of at least 1 keeps the centre pixel keyed at small sizes.
            const bool across = y == cy && std::abs(x - cx) > gap;
            const bool down = x == cx && std::abs(y - cy) > gap;
            if (across || down)
                Put(image, x, y, colour);
            else
                PutKey(image, x, y);
        }
    return image;
}

RgbaImage Draw(const Item& item)
{
    switch (item.kind) {
    case Kind::kBackground: return menu_art::DrawBackground(item.width, item.height, item.colour);
    case Kind::kBracket: return DrawBracket(item.width, item.height, item.right, item.colour);
    case Kind::kTrace: return DrawTrace(item);
    case Kind::kReticle: return DrawReticle(item.width, item.height, item.colour);
    // Panels land here; DrawStrip is given the width of one frame, not of the whole picture.
    default: return menu_art::DrawStrip(item.width / item.frames, item.height, item.frames, item.colour);
    }
}

} // namespace hud_art
