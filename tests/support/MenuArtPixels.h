#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "tools/lib/MenuArtWriter.h"

// The display keeps five bits of each channel (six of green): compare pixels under this mask.
constexpr uint32_t kMenuPixelMask = 0xF8F8F8;

// The demo's menu art list by item name, as the art tool reads it.
std::map<std::string, menu_art::Item> DemoMenuArt();

// The art tool's pixel of the item, as the display shows it.
uint32_t MenuArtPixel(const menu_art::Item& item, int x, int y);
