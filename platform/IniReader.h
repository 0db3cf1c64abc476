#pragma once

// Reads the value of `key` in the section `section` of an ini file ("[section]" lines and
// "key=value" lines; section and key compared without regard to case; blanks around key and value
// dropped, then one pair of quotes, single or double, that encloses the value; the first
// occurrence wins). A missing file, section or key yields the default text.
// Copies at most size - 1 characters into out, always terminated, and returns the number copied.
int PlatformReadIniString(const char* path, const char* section, const char* key,
                          const char* defaultText, char* out, int size);
