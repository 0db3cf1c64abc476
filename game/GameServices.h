#pragma once

#include <cstdint>

#include "engine/Vector3.h"

// The free functions through which game code reaches the application's tables, settings, the
// world and the server's service entities, so callers need not know which object holds them.
// Each answers 0, null or nothing when the object it goes through does not exist.

class GameEntity;
class StringDataTable;
struct TraceResult;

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

// World queries of the loaded scene. The world geometry's sphere test and its upright-cylinder
// test (`up` above, `down` below the centre): 1 on contact, with the squared distance and the
// nearest world point written; 0 without contact or without a loaded world.
int WorldCollide(const Vector3& centre, float radius, float* sqDist, Vector3* point);
int WorldCollideSweep(const Vector3& centre, float radius, float up, float down, float* sqDist,
                      Vector3* point);
// The world geometry's line trace into `result` (hit entity null) when the loaded scene's world
// is hit nearer than the result's distance; false when there is no world or no nearer hit.
bool TraceWorldGeometry(const Vector3& start, const Vector3& end, uint32_t contentMask,
                        TraceResult& result);
