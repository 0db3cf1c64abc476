#include "game/GameServices.h"

#include "game/tables/StringDataTable.h"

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
    return table ? table->Get(key) : "";
}

bool HasString(const char* key)
{
    StringDataTable* table = Table(gStrings);
    int index = 0;
    if (table)
        table->Get(key, &index);
    return index != 0;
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

// The world geometry of subsystem 4 is not in the build yet: no loaded world, no contact.
int WorldCollide(const Vector3&, float, float*, Vector3*)
{
    return 0;
}

int WorldCollideSweep(const Vector3&, float, float, float, float*, Vector3*)
{
    return 0;
}

bool TraceWorldGeometry(const Vector3&, const Vector3&, uint32_t, TraceResult&)
{
    return false;
}
