/*
 * Reads a text list of menu pictures into items and paints each item into an image by simple
 * per-pixel rules. ReadList checks every line before it stores an item, and Draw relies on that:
 * it picks the painter by kind and passes on sizes and frame counts it does not test again.
 * Colours travel as 0xRRGGBB words, dimmed and blended by small integer helpers, and are split
 * into channels only when a pixel is stored. Nothing is kept between calls, so the same list gives
 * the same pictures.
 */
#include "tools/lib/MenuArtWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <sstream>

namespace menu_art {

namespace {

uint8_t Channel(uint32_t colour, int shift) { return static_cast<uint8_t>((colour >> shift) & 0xFF); }

// Works channel by channel in whole numbers, so results round down: 0x80 at 55 percent is 128 * 55
// / 100 = 70. The cap at 255 stops a brightened channel from spilling into its neighbour, and the
// word's top byte is dropped.
uint32_t Scaled(uint32_t colour, int percent)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= static_cast<uint32_t>(std::min(255, Channel(colour, shift) * percent / 100)) << shift;
    return out;
}

// percentB must lie within 0 to 100, as there is no cap here. 0x40 mixed with 0xFF at 60 percent
// gives (64 * 40 + 255 * 60) / 100 = 178.
uint32_t Mixed(uint32_t a, uint32_t b, int percentB)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= static_cast<uint32_t>((Channel(a, shift) * (100 - percentB) + Channel(b, shift) * percentB) / 100)
               << shift;
    return out;
}

void Put(RgbaImage& image, int x, int y, uint32_t colour)
{
    image.Set(x, y, Channel(colour, 16), Channel(colour, 8), Channel(colour, 0));
}

// Coordinates are local to one frame. In a frame 100 wide and 30 high, (3, 26) is cut, because 3 <
// 4 and 26 >= 30 - 4, while (3, 25) is not.
bool InCorner(int x, int y, int width, int height)
{
    const bool left = x < kCornerCut, right = x >= width - kCornerCut;
    const bool top = y < kCornerCut, bottom = y >= height - kCornerCut;
    return (left || right) && (top || bottom);
}

// Keeps a range to a bounded number of items and the printed number to three digits.
constexpr int kMaxPortraitNumber = 999;
// Six skins and seven hair colours share no factor, so the same pair returns only after 42
// numbers. Changing the length of either table changes that and the look of portraits already
// numbered.
const uint32_t kSkins[] = {0xE2BA9E, 0xDEB496, 0xE6C0A6, 0x6E4832, 0xE8C89C, 0xBE8C64};
const uint32_t kHair[] = {0x2A1A10, 0x6A4020, 0xC8A050, 0x101010, 0x803010, 0x9A9A9A, 0x403020};

bool ParseColour(const std::string& text, uint32_t* colour)
{
    // The digits are checked first because std::stoul would throw on a word without digits and
    // would accept a sign or a 0x prefix.
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    *colour = static_cast<uint32_t>(std::stoul(text, nullptr, 16));
    return true;
}

// The portraits of a "portraits" line: numbered names, skins and hair stepping with the number.
bool ReadPortraits(std::istringstream& words, std::vector<Item>& items)
{
    std::string prefix;
    int first = 0, last = 0, width = 0, height = 0;
    if (!(words >> prefix >> first >> last >> width >> height) || first < 0 || last < first ||
        last > kMaxPortraitNumber || width < 1 || height < 1)
        return false;
    for (int n = first; n <= last; ++n) {
        Item item;
        item.kind = Kind::kPortrait;
        char number[16];
        std::snprintf(number, sizeof number, "%02d", n);
        item.name = prefix + number;
        item.width = width;
        item.height = height;
        // Number 8 takes hair 8 % 7 = 1 and skin 8 % 6 = 2. A number keeps its look whatever range
        // it is listed in.
        item.colour = kHair[n % std::size(kHair)];
        item.skin = kSkins[n % std::size(kSkins)];
        items.push_back(item);
    }
    return true;
}

} // namespace

// Stops at the first bad line and returns the items read before it, so the caller must look at
// error, which must not be null and is emptied on success. Words after the last expected field are
// not read.
std::vector<Item> ReadList(std::istream& in, std::string* error)
{
    std::vector<Item> items;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        line = line.substr(0, line.find("//"));
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind))
            continue;
        Item item;
        std::string colour;
        bool ok = false;
        if (kind == "portraits") {
            // A good range has already added its items, so the loop moves on. A bad one has added
            // none and falls through with ok still false to the shared error.
            if (ReadPortraits(words, items))
                continue;
        } else if (kind == "portrait") {
            item.kind = Kind::kPortrait;
            ok = static_cast<bool>(words >> item.name >> item.width >> item.height >> colour);
        } else if (kind == "background") {
            ok = static_cast<bool>(words >> item.name >> item.width >> item.height >> colour);
        } else if (kind == "strip") {
            item.kind = Kind::kStrip;
            int frameWidth = 0;
            ok = static_cast<bool>(words >> item.name >> frameWidth >> item.height >> item.frames >> colour);
            item.width = frameWidth * item.frames;
        }
        ok = ok && ParseColour(colour, &item.colour);
        if (!ok || item.width < 1 || item.height < 1 || item.frames < 1) {
            *error = "line " + std::to_string(number) + ": expected \"background NAME WIDTH HEIGHT RRGGBB\", "
                     "\"strip NAME FRAME_WIDTH HEIGHT FRAMES RRGGBB\", \"portrait NAME WIDTH HEIGHT RRGGBB\" or "
                     "\"portraits PREFIX FIRST LAST WIDTH HEIGHT\" with sizes and frames of at least 1";
            return items;
        }
        items.push_back(item);
    }
    error->clear();
    return items;
}

RgbaImage DrawBackground(int width, int height, uint32_t colour)
{
    constexpr int kInset = 8;
    RgbaImage image(width, height);
    const uint32_t rim = Mixed(colour, 0xFFFFFF, 60);
    for (int y = 0; y < height; ++y) {
        // The brightness falls from 100 percent by up to 60: at height 480, row 240 gets 100 - 30
        // = 70 and the last row 100 - 59 = 41.
        const uint32_t row = Scaled(colour, 100 - 60 * y / std::max(1, height));
        for (int x = 0; x < width; ++x) {
            const bool onRim = (x == kInset || x == width - 1 - kInset) && y >= kInset && y < height - kInset;
            const bool onTop = (y == kInset || y == height - 1 - kInset) && x >= kInset && x < width - kInset;
            Put(image, x, y, onRim || onTop ? rim : row);
        }
    }
    return image;
}

uint32_t FrameColour(uint32_t colour, int frame, int frames)
{
    switch (frame) {
    case 0: return Scaled(colour, 55);
    case 1: return colour;
    case 2: return Scaled(colour, 30);
    case 3: return 0x707070;
    default: {
        // The blend towards white grows from 20 percent and stays below 80: a strip of 8 frames
        // has 4 steps, so frames 4 to 7 get 20, 35, 50 and 65. The minimum of 1 prevents a
        // division by zero when there are 4 frames or fewer.
        const int steps = std::max(1, frames - 4);
        return Mixed(colour, 0xFFFFFF, 20 + 60 * (frame - 4) / steps);
    }
    }
}

RgbaImage DrawStrip(int frameWidth, int height, int frames, uint32_t colour)
{
    RgbaImage image(frameWidth * frames, height);
    for (int k = 0; k < frames; ++k) {
        const uint32_t panel = FrameColour(colour, k, frames);
        const uint32_t edge = Mixed(panel, 0xFFFFFF, 50);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < frameWidth; ++x) {
                const int px = k * frameWidth + x;
                // The test uses x within the frame, not px, so that each frame loses its own
                // corners. It comes before the edge test, as corner pixels would otherwise get the
                // edge colour.
                if (InCorner(x, y, frameWidth, height))
                    image.Set(px, y, kKeyRed, kKeyGreen, kKeyBlue);
                else
                    Put(image, px, y, x == 0 || y == 0 || x == frameWidth - 1 || y == height - 1 ? edge : panel);
            }
    }
    return image;
}

RgbaImage DrawPortrait(int width, int height, uint32_t hair, uint32_t skin)
{
    RgbaImage image(width, height);
    const double cx = width / 2.0, cy = height * 0.42, rx = width * 0.3, ry = height * 0.3;
    const uint32_t panel = 0x283848, shirt = Scaled(hair, 70), eye = 0x181818;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Distances run from the pixel's centre in units of the head's radii, so the head is
            // where dx * dx + dy * dy <= 1 at any picture size.
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            const bool head = dx * dx + dy * dy <= 1.0;
            const bool hairline = head && dy < -0.45;
            const bool shoulders = y >= height * 0.78 && std::abs(x + 0.5 - cx) < width * 0.45;
            // The inner absolute value mirrors one eye to both sides. At 64 x 80, pixel (40, 33)
            // has dx = 8.5 / 19.2 = 0.44 and dy near 0, so it is an eye; (32, 33) has dx = 0.03
            // and is skin.
            const bool eyes = std::abs(dy + 0.05) < 0.1 && std::abs(std::abs(dx) - 0.4) < 0.12;
            uint32_t colour = panel;
            if (shoulders)
                colour = shirt;
            if (head)
                colour = hairline ? hair : eyes ? eye : skin;
            Put(image, x, y, colour);
        }
    return image;
}

RgbaImage Draw(const Item& item)
{
    switch (item.kind) {
    case Kind::kBackground: return DrawBackground(item.width, item.height, item.colour);
    case Kind::kPortrait: return DrawPortrait(item.width, item.height, item.colour, item.skin);
    // The division is exact for items from ReadList, which stores frame width times frames; frames
    // must not be 0.
    default: return DrawStrip(item.width / item.frames, item.height, item.frames, item.colour);
    }
}

} // namespace menu_art
