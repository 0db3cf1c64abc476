#pragma once

#include "game/tables/DataTable.h"
#include "engine/String.h"

struct StringEntry : DataEntry {
    String key;
    String text; // escapes already replaced
};

// Key-to-text tables: the "Strings" section of "strings.dat", "config.dat", "objectives.dat" and
// "MenuStrings.dat". An entry is one line "key text" or a "[key]" line, text lines and "[end]".
class StringDataTable : public DataTableOf<StringEntry> {
public:
    static constexpr const char* kClassName = "StringDataTable";
    static constexpr unsigned kClassId = 1202;

    int Load(const char* fileName, int required) override;
    const char* GetClassName() const override { return kClassName; }

    // The text of the key. The index of its entry, or 0 when absent, goes to *index (may be null).
    // The first entry of the section counts as absent. A miss answers "<string 'KEY' not found>"
    // from one shared buffer that the next miss overwrites. Never null.
    const char* Get(const char* key, int* index = nullptr) const;

    // The key's text read with atoi / atof; the default when the key is absent (index 0).
    int GetConfigInt(const char* key, int defaultValue) const;
    float GetConfigFloat(const char* key, float defaultValue) const;

    // Replaces, in place, a tab or a backslash-t escape by one blank and a backslash-n escape
    // (with one blank directly behind it) by a line break.
    // The text never grows.
    static void ReplaceEscapes(char* text);

protected:
    bool ParseEntry(DataEntry& entry, const char* line, DataFileReader& reader, const char** reason) override;
    const char* EntryKey(const DataEntry& entry) const override;
};
