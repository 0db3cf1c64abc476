/*
 * Builds the tables that turn key and button codes into names and display texts, and names back
 * into codes. The constructors append one entry per code in rising order, so an entry's position
 * is its code. Beside the entries, an index of codes ordered by name serves FindCode, ignoring
 * case. Display texts are read from the strings table during construction, so it must be available
 * by then.
 */
#include "game/NameTable.h"

#include <cstdio>

#include "engine/TextUtils.h"
#include "game/GameServices.h"

namespace {

// Covers the codes that the ranges in FixedKeyName do not; the list is scanned from the start, so
// its order carries no meaning.
struct KeyName {
    int code;
    const char* name;
};

// Single-byte Windows-1252 texts.
const KeyName kKeyNames[] = {
    {1, "LMOUSE"}, {2, "RMOUSE"}, {3, "CANCEL"}, {4, "MMOUSE"}, {8, "BACKSPACE"}, {9, "TAB"},
    {12, "CLEAR"}, {13, "RETURN"}, {16, "SHIFT"}, {17, "CTRL"}, {18, "MENU"}, {19, "PAUSE"},
    {20, "CAPSLOCK"}, {27, "ESC"}, {32, "SPACE"}, {33, "PRIOR"}, {34, "NEXT"}, {35, "END"},
    {36, "HOME"}, {37, "LEFT"}, {38, "UP"}, {39, "RIGHT"}, {40, "DOWN"}, {41, "SELECT"},
    {43, "EXECUTE"}, {44, "PRTSCN"}, {45, "INS"}, {46, "DEL"}, {47, "HELP"},
    {91, "LWIN"}, {92, "RWIN"}, {93, "APPS"}, {106, "*"}, {107, "PLUS"}, {108, "SEPARATOR"},
    {109, "MINUS"}, {111, "DIVIDE"}, {144, "NUMLOCK"}, {145, "SCRLOCK"}, {161, "\xA1"},
    {186, ";"}, {187, "+"}, {188, ","}, {189, "-"}, {190, "."}, {191, "/"}, {192, "~"},
    {199, "\xC7"}, {209, "\xD1"}, {217, "\xD9"}, {218, "\xDA"}, {219, "["}, {220, "\\"},
    {221, "]"}, {222, "'"}, {223, "\xDF"}, {224, "\xE0"}, {227, "\xE3"}, {228, "\xE4"},
    {232, "\xE8"}, {233, "\xE9"}, {236, "\xEC"}, {239, "\xEF"}, {242, "\xF2"}, {246, "\xF6"},
    {249, "\xF9"}, {252, "\xFC"},
};

// The position is the button's code, so inserting or moving a name renumbers those after it.
const char* const kButtonNames[ButtonNameTable::kButtonCount] = {
    "rmouse", "lmouse", "mmouse", "crouch", "stand", "llean", "rlean", "nolean", "up", "down",
    "right", "left", "usegeneric", "reload", "flashlight", "gun1", "gun2", "ammo1", "ammo2",
    "flashbang", "csgas", "chemlite", "semtex", "toolkit", "handcuffs", "optiwand", "optionsmenu",
    "console", "dynamic", "stealth", "remoteview", "weaponstatus", "uicommand0", "uicommand1",
    "uicommand2", "uicommand3", "uicommand4", "uicommand5", "uicommand6", "uicommand7",
    "uicommand8", "uicommand9", "cmdmenu", "collapsecmdmenu", "remotered1", "remotered2",
    "remoteblue1", "remoteblue2", "mstatusprompt", "quitprompt", "incviewsize", "decviewsize",
};

// The fixed name of a key code, or null for the codes without one.
const char* FixedKeyName(int code, char* scratch)
{
    // Digits and capital letters have their own character as key code. `scratch` needs 16 bytes,
    // and a name built in it lasts only until the buffer is reused.
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) {
        scratch[0] = static_cast<char>(code);
        scratch[1] = 0;
        return scratch;
    }
    // Code 101 gives "NUM_5".
    if (code >= 96 && code <= 105) {
        std::snprintf(scratch, 16, "NUM_%d", code - 96);
        return scratch;
    }
    // Code 112 gives "F1" and 135 gives "F24".
    if (code >= 112 && code <= 135) {
        std::snprintf(scratch, 16, "F%d", code - 111);
        return scratch;
    }
    for (const KeyName& key : kKeyNames)
        if (key.code == code)
            return key.name;
    return nullptr;
}

} // namespace

const NameTableEntry* NameTable::GetEntry(int code) const
{
    if (code < 0 || code >= Count())
        return nullptr;
    return mEntries[code].get();
}

const char* NameTable::GetName(int code) const
{
    const NameTableEntry* entry = GetEntry(code);
    return entry ? entry->name.Text() : "";
}

int NameTable::FindCode(const char* name) const
{
    // -1 is no valid code, so GetEntry answers null for it and GetName "".
    if (!name)
        return -1;
    return mIndex.Find([&](int item) { return StrCompareNoCase(mEntries[item]->name.Text(), name); });
}

void NameTable::Append(const char* name, const char* displayName)
{
    auto entry = std::make_unique<NameTableEntry>();
    // Taken before the entry is added, so the count is still the new entry's position.
    entry->code = Count();
    entry->name = name;
    entry->displayName = displayName;
    mEntries.push_back(std::move(entry));
    // The comparison reads mEntries at the new code, so the entry must already be stored when the
    // index takes it.
    mIndex.Insert(Count() - 1, [&](int a, int b) {
        return StrCompareNoCase(mEntries[a]->name.Text(), mEntries[b]->name.Text());
    });
}

KeyNameTable::KeyNameTable()
{
    for (int code = 0; code < kKeyCount; ++code) {
        char scratch[16];
        const char* name = FixedKeyName(code, scratch);
        if (!name) {
            char unnamed[16];
            std::snprintf(unnamed, sizeof unnamed, "??%d", code);
            Append(unnamed, "");
            continue;
        }
        String key = String::Concat("key_", name);
        // Code 65 looks up "key_A" and shows plain "A" when the strings table lacks it.
        Append(name, HasString(key.Text()) ? GetString(key.Text()) : name);
    }
}

ButtonNameTable::ButtonNameTable()
{
    for (int code = 0; code < kButtonCount; ++code) {
        String key = String::Concat("btn_", kButtonNames[code]);
        if (HasString(key.Text())) {
            Append(kButtonNames[code], GetString(key.Text()));
        } else {
            char unnamed[16];
            std::snprintf(unnamed, sizeof unnamed, "??%d", code);
            Append(unnamed, "");
        }
    }
}
