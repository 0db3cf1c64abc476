/*
 * Classifies a byte by fixed Windows-1252 ranges and single codes, independent of the C locale.
 */
#include "platform/CharClass.h"

bool IsCharAlphaNumeric1252(unsigned char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    switch (c) {
    case 0x83: case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F:
    case 0xAA: case 0xB5: case 0xBA:
        return true;
    default:
        break;
    }
    // From 0xC0 up only the multiplication and division signs are not letters.
    return c >= 0xC0 && c != 0xD7 && c != 0xF7;
}
