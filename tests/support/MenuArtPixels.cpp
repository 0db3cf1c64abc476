/*
 * Reads the demo's menu art list and draws single items, so that tests can compare screen pixels
 * with the art tool's own.
 */
#include "support/MenuArtPixels.h"

#include <fstream>

#include <gtest/gtest.h>

std::map<std::string, menu_art::Item> DemoMenuArt()
{
    std::ifstream list(TROV_SOURCE_DIR "/content/demo/menuart.txt");
    std::string error;
    std::map<std::string, menu_art::Item> art;
    for (const menu_art::Item& item : menu_art::ReadList(list, &error))
        art[item.name] = item;
    // A list error fails the running test, but the items read are still returned.
    EXPECT_EQ(error, "");
    return art;
}

uint32_t MenuArtPixel(const menu_art::Item& item, int x, int y)
{
    RgbaImage image = menu_art::Draw(item);
    const uint8_t* p = image.At(x, y);
    return (static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]) & kMenuPixelMask;
}
