#pragma once

// Character classes of the single-byte Windows-1252 character set that the console and the key
// names use.

// True for the digits and for the letters of Windows-1252 (ASCII letters, the accented letters
// and the few letters above 0x80 such as S with caron).
bool IsCharAlphaNumeric1252(unsigned char c);
