#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Coded .cmp data that is not what the encoder writes: runs of escapes, codes cut off by the end
// of the data, a width change as the last code. Each decodes to its samples and then silence.
struct MalformedCmp {
    const char* what;
    std::vector<uint8_t> coded;
    // What decodes before the data gives out; every later sample is 0.
    std::vector<int16_t> samples;
};

// A file that hung the game: escapes only (2D 30, then 31 over and over), 64 coded bytes behind a
// header that promises a second of sound.
extern const std::vector<uint8_t> kEscapeRunCmpFile;
// Where a copy of it lies for the readers' fuzzers, below the source tree.
constexpr const char* kEscapeRunCmpPath = "tests/data/sound/escape-run.cmp";

std::vector<MalformedCmp> MalformedCmpCases();
