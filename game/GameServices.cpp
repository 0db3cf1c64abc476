#include "game/GameServices.h"

#include "game/StringDataTable.h"

namespace {
StringTableSource gStrings = nullptr;
StringTableSource gConfig = nullptr;

StringDataTable* Table(StringTableSource source) { return source ? source() : nullptr; }
}

void SetStringTableSources(StringTableSource strings, StringTableSource config)
{
    gStrings = strings;
    gConfig = config;
}

const char* GetString(const char* key)
{
    StringDataTable* table = Table(gStrings);
    if (!table)
        return "";
    int index = 0;
    const char* text = table->Get(key, &index);
    return index ? text : "";
}

int GetConfigInt(const char* key, int defaultValue)
{
    StringDataTable* table = Table(gConfig);
    return table ? table->GetConfigInt(key, defaultValue) : defaultValue;
}

float GetConfigFloat(const char* key, float defaultValue)
{
    StringDataTable* table = Table(gConfig);
    return table ? table->GetConfigFloat(key, defaultValue) : defaultValue;
}
