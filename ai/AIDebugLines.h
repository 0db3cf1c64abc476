#pragma once

#include <cstdint>
#include <vector>

#include "engine/ByteOrder.h"
#include "engine/Vector3.h"

// Segments as the engine's debug-line records (GEngine::SetDebugLines), two records a segment:
// the point, then the colour word at byte 16 of 32.
class AIDebugLines {
public:
    static constexpr int kRecordBytes = 32;
    static constexpr int kColourOffset = 16;

    void Add(const Vector3& a, const Vector3& b, uint32_t colour)
    {
        Put(a, colour);
        Put(b, colour);
    }
    const uint8_t* Records() const { return mBytes.data(); }
    int Count() const { return int(mBytes.size() / kRecordBytes); }

private:
    void Put(const Vector3& p, uint32_t colour)
    {
        uint8_t record[kRecordBytes] = {};
        PutF32(record, p.x);
        PutF32(record + 4, p.y);
        PutF32(record + 8, p.z);
        PutU32(record + kColourOffset, colour);
        mBytes.insert(mBytes.end(), record, record + kRecordBytes);
    }
    std::vector<uint8_t> mBytes;
};
