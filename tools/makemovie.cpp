// makemovie OUTPUT.avi [RRGGBB]: draws a short original movie (a bar sweeping over a gradient, a
// block per frame counting up) with a tone as its sound track, and writes it as an AVI through the
// platform's movie writer. With a colour, the frames are that colour under the counter (no bar)
// and the movie is silent, so that each film of the menus is told apart on the screen.

#include "platform/MovieDecoder.h"
#include "tools/lib/SoundWriter.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
constexpr int kWidth = 128;
constexpr int kHeight = 96;
constexpr int kFrames = 12;
constexpr int kFramesPerSecond = 12;

uint16_t Rgb565(int r, int g, int b) { return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: makemovie OUTPUT.avi [RRGGBB]\n");
        return 2;
    }
    const bool solid = argc == 3;
    const long colour = solid ? std::strtol(argv[2], nullptr, 16) : 0;
    const uint16_t fill = Rgb565(static_cast<int>(colour >> 16) & 255, static_cast<int>(colour >> 8) & 255,
                                 static_cast<int>(colour) & 255);
    std::vector<std::vector<uint16_t>> frames;
    for (int f = 0; f < kFrames; ++f) {
        std::vector<uint16_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
        int bar = f * kWidth / kFrames;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                bool inBar = !solid && x >= bar && x < bar + kWidth / kFrames;
                bool counter = y < 8 && x < 8 * (f + 1) && (x % 8) < 6;
                pixels[static_cast<std::size_t>(y) * kWidth + x] =
                    counter ? Rgb565(255, 255, 255)
                    : inBar ? Rgb565(255, 64, 0)
                    : solid ? fill
                            : Rgb565(0, y * 2, 128 + y);
            }
        frames.push_back(std::move(pixels));
    }
    std::vector<int16_t> sound;
    if (!solid)
        sound = sound_writer::Tone(330.0, static_cast<double>(kFrames) / kFramesPerSecond, 6000);
    if (!WriteMovieFile(argv[1], kWidth, kHeight, kFramesPerSecond, frames, sound)) {
        std::fprintf(stderr, "makemovie: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
