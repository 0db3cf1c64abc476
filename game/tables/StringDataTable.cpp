#include "game/tables/StringDataTable.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/DebugLog.h"
#include "engine/TextUtils.h"

namespace {

constexpr const char* kKeyDelimiters = " ,\t";

// The text answered for a missing key; the next miss overwrites it.
std::string gMissText;

bool IsKeyDelimiter(char c) { return c && std::strchr(kKeyDelimiters, c); }

} // namespace

int StringDataTable::Load(const char* fileName, int required)
{
    return LoadSection(fileName, required, DataSection{"Strings", 7, nullptr, kStringLineSize});
}

const char* StringDataTable::EntryKey(const DataEntry& entry) const
{
    return static_cast<const StringEntry&>(entry).key.Text();
}

void StringDataTable::ReplaceEscapes(char* text)
{
    // One pass equal to applying, until none is left, the first of these that occurs: a tab to a
    // blank, backslash-n-blank to a line break, backslash-n to a line break, backslash-t to a tab.
    // Tabs turn into blanks before any backslash-n is replaced, so one swallows a tab behind it;
    // the blank that a backslash-t ends as comes too late to be swallowed.
    char* out = text;
    for (const char* in = text; *in; ++in) {
        if (*in == '\t') {
            *out++ = ' ';
        } else if (in[0] == '\\' && in[1] == 'n') {
            *out++ = '\n';
            ++in;
            if (in[1] == ' ' || in[1] == '\t')
                ++in;
        } else if (in[0] == '\\' && in[1] == 't') {
            *out++ = ' ';
            ++in;
        } else {
            *out++ = *in;
        }
    }
    *out = '\0';
}

bool StringDataTable::ParseEntry(DataEntry& base, const char* line, DataFileReader& reader, const char** reason)
{
    StringEntry& entry = static_cast<StringEntry&>(base);
    *reason = nullptr;
    if (line[0] != '[') {
        const char* key = line;
        while (IsKeyDelimiter(*key))
            ++key;
        const char* keyEnd = key;
        while (*keyEnd && !IsKeyDelimiter(*keyEnd))
            ++keyEnd;
        if (keyEnd == key)
            return false;
        entry.key = std::string(key, keyEnd).c_str();
        std::string text = SkipSpaces(*keyEnd ? keyEnd + 1 : keyEnd);
        ReplaceEscapes(text.data());
        entry.text = text.c_str();
        return true;
    }

    const char* close = std::strchr(line, ']');
    if (!close)
        return false;
    // The key must be kept before the next line overwrites the reader's buffer.
    entry.key = std::string(line + 1, close).c_str();
    std::string text;
    while (const char* next = reader.NextLine()) {
        std::string part = next;
        ReplaceEscapes(part.data());
        if (StrEqualNoCase(part.c_str(), "[end]")) {
            entry.text = text.c_str();
            return true;
        }
        text += part.c_str();
    }
    *reason = "Error reading multiline text";
    return false;
}

const char* StringDataTable::Get(const char* key, int* index) const
{
    int found = IndexOfName(key);
    if (index)
        *index = found;
    if (found != 0)
        return GetEntry(found)->text.Text();
    gMissText = std::string("<string '") + (key ? key : "") + "' not found>";
    DebugLog("%s", gMissText.c_str());
    return gMissText.c_str();
}

int StringDataTable::GetConfigInt(const char* key, int defaultValue) const
{
    int found = 0;
    const char* text = Get(key, &found);
    return found ? std::atoi(text) : defaultValue;
}

float StringDataTable::GetConfigFloat(const char* key, float defaultValue) const
{
    int found = 0;
    const char* text = Get(key, &found);
    return found ? static_cast<float>(std::atof(text)) : defaultValue;
}
