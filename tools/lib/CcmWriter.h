#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes a synthetic navigation map (the bytes of a .ccm file) from text patterns. Each cell
// starts with "cell SX SZ [LEVELS]"; each of its levels starts with "level" and has SZ rows
// (z = 0 first) of SX tokens (x = 0 first): a floor height 0..36 on which all nine sub-squares
// stand, or "#" for no floor. A line starting with "//" is a comment. The cubes are linked
// by the navigation cell itself (moves, then crossings) before their records are written, and
// the end marker follows. Returns false with a message naming the line on an error.
bool WriteSyntheticCcm(const std::string& pattern, std::vector<uint8_t>& out, std::string& error);
