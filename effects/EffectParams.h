#pragma once

#include "engine/Vector3.h"

class ParamList;

// The effects' parameter reads: the key's value, or the default when the key is missing. A
// value that is not a finite number counts as missing, so no effect computes with NaN or
// infinity from its table entry.
float ReadFloat(const ParamList& params, const char* key, float defaultValue);
// Degrees in the text, radians in the program.
float ReadAngle(const ParamList& params, const char* key, float defaultRadians);
Vector3 ReadVector(const ParamList& params, const char* key, const Vector3& defaultValue);
int ReadInt(const ParamList& params, const char* key, int defaultValue);
// The text, or the default when missing (an empty value is found).
const char* ReadText(const ParamList& params, const char* key, const char* defaultValue);

// A usable copy of a spawn position or direction: (0, 0, 0) for none or a non-finite one.
Vector3 FiniteOrZero(const Vector3* v);
