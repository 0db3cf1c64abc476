#pragma once

// The free functions through which game code reaches the application's tables and settings,
// so callers need not know which object holds them.

class StringDataTable;

// The text of a key of the strings table as the table answers it (its not-found text for a key
// it lacks); "" when there is no strings table. Never null.
const char* GetString(const char* key);
// Whether the strings table holds the key (its first entry counts as missing).
bool HasString(const char* key);
// The configuration table's value of a key read with atoi / atof; the default when absent.
int GetConfigInt(const char* key, int defaultValue);
float GetConfigFloat(const char* key, float defaultValue);

// Where the two tables come from: the application installs its loaders at construction; tests
// may install their own. A source returning null means the table is not available.
using StringTableSource = StringDataTable* (*)();
void SetStringTableSources(StringTableSource strings, StringTableSource config);
