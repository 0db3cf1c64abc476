#pragma once

#include <memory>
#include <vector>

#include "engine/KeyIndex.h"
#include "engine/String.h"

// One code of a name table: the internal name that commands, scripts and the preferences use,
// and the display name the option screens show.
struct NameTableEntry {
    int code = 0;
    String name;
    String displayName;
};

// Entries in code order (entry i has code i) with a name index compared without regard to case;
// of two equal names the earlier entry is found.
class NameTable {
public:
    virtual ~NameTable() = default;

    int Count() const { return static_cast<int>(mEntries.size()); }
    // The entry of a code; null outside 0..Count()-1.
    const NameTableEntry* GetEntry(int code) const;
    // The code whose name equals the text without regard to case, or -1.
    int FindCode(const char* name) const;
    // The entry's name; "" outside the table.
    const char* GetName(int code) const;

protected:
    void Append(const char* name, const char* displayName);

private:
    std::vector<std::unique_ptr<NameTableEntry>> mEntries;
    KeyIndex mIndex;
};

// The 256 key codes the console can bind: virtual-key codes, with 1, 2 and 4 for the left,
// right and middle mouse buttons. Unnamed codes are called "??<code>".
class KeyNameTable : public NameTable {
public:
    static constexpr int kKeyCount = 256;
    KeyNameTable();
};

// The 52 game buttons the client keeps pressed or released. A button whose "btn_<name>" text is
// missing from the strings table is called "??<code>" and cannot be reached by its name.
class ButtonNameTable : public NameTable {
public:
    static constexpr int kButtonCount = 52;
    ButtonNameTable();
};
