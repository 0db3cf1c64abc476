#pragma once

#include <cstdint>

// One named DirectX result code.
struct DXErrorRecord {
    uint32_t mCode;
    const char* mName;
};

// The DirectDraw and DirectSound codes with their names, then E_NOINTERFACE, then {0, null}.
// A code listed twice is named by its first record.
constexpr int kDXErrorCount = 103;
extern const DXErrorRecord DXErrorTable[kDXErrorCount + 1];

constexpr uint32_t kDDErr_SurfaceLost = 0x887601C2u;
constexpr int kDXErrorTextSize = 636;

// The name of the code, or null when the table does not hold it.
const char* FindDXErrorName(uint32_t code);

// Raises "DirectX error %s[, file=%s, line=%d]" (the code in hexadecimal when it has no name) as a
// fatal error for a failure code (high bit set) other than the lost-surface code, which callers
// handle by restoring surfaces. Success codes and calls made while no application exists do
// nothing. Callers pass a null file and line 0.
void ReportDXError(uint32_t code, const char* file, int line);
