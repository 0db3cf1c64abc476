#pragma once

#include <cstdint>
#include <vector>

#include "engine/Stream.h"

// The quantised steps of the compressed sound format: S + 1 signed entries from -M to M, linear,
// with the step of 0 in the middle, and the inverse lookup from every value in -M..M to its
// nearest step (a tie to the lower index) that an encoder needs.
class QuantTable {
public:
    static constexpr int32_t kMaximum = 65535;
    static constexpr int32_t kSteps = 4095;

    QuantTable(int32_t maximum, int32_t steps);

    int32_t GetMaximum() const { return mMaximum; }
    int32_t GetSteps() const { return mSteps; }
    int32_t Entry(int index) const { return mEntries[static_cast<std::size_t>(index)]; }
    // The nearest step of a value, clamped to -M..M first.
    int32_t Inverse(int32_t value) const;
    const int32_t* Entries() const { return mEntries.data(); }

private:
    int32_t mMaximum;
    int32_t mSteps;
    std::vector<int32_t> mEntries;
    std::vector<int32_t> mInverse;
};

// The header of a .cmp file: "DNSE", version 0x100, the coded size and the PCM byte count, then
// 16 bytes that are not read; the coded words follow.
constexpr uint32_t kCmpMagic = 0x45534E44;
constexpr uint32_t kCmpVersion = 0x100;
constexpr uint32_t kCmpHeaderSize = 32;

// The decoder of the compressed sound format: a second-order delta coder whose step index moves
// by variable-width codes read from 32-bit little-endian words, least significant bit first.
// Produces 16-bit mono PCM; Read answers every byte asked for (callers ask for no more than the
// PCM byte count): past the end of the coded data, inside a code cut off by that end, or after
// more than kMaxEscapes width changes in one sample, the rest of the stream is silence. Owns its
// source.
class CmpStream : public Stream {
public:
    static constexpr int kBufferWords = 8;
    static constexpr uint32_t kSeekPiece = 512;
    static constexpr int kWidthBits = 4;
    // The encoder changes the width at most once per sample; more in a row is not sound data.
    static constexpr int kMaxEscapes = 16;

    explicit CmpStream(const QuantTable& table);
    ~CmpStream() override;

    // Keeps the source (owned from here on), the position of its first coded word and the number
    // of coded bytes from there, seeks there and sets the read mode. Only whole words are read.
    void Attach(Stream* source, uint32_t dataOffset, uint32_t codedSize);

    void Close() override;
    uint32_t Tell() override { return 0; }
    // A PCM byte position: restarts from the first coded word when it lies before the decoded
    // position (or is 0), then decodes and discards up to it. Always true.
    bool Seek(uint32_t position) override;
    // Decodes n / 2 samples (an odd count writes one byte less) and answers n.
    uint32_t Read(void* buffer, uint32_t n) override;
    uint32_t Write(const void*, uint32_t) override { return 0; }
    uint32_t Size() override { return 0; }

    int32_t GetStepIndex() const { return mStepIndex; }
    int GetWidth() const { return mWidth; }
    // True once the coded data has run out (or was not sound data): the rest is silence.
    bool IsEnded() const { return mEnded; }

private:
    void Reset();
    bool FillBuffer();
    bool NextWord(uint32_t* word);
    bool ReadBits(int n, uint32_t* value);
    // The next sample, or 0 with mEnded set when the coded data cannot give one.
    int16_t DecodeSample();

    const QuantTable& mTable;
    int32_t mStepIndex = 0;
    int16_t mSample = 0;
    int mWidth = 0;
    uint32_t mWord = 0;
    int mBitsLeft = 0;
    uint32_t mBuffer[kBufferWords] = {};
    int mBufferIndex = kBufferWords;
    int mBufferWords = 0;
    Stream* mSource = nullptr;
    uint32_t mDataOffset = 0;
    uint32_t mCodedSize = 0;
    uint32_t mCodedLeft = 0;
    uint32_t mDecoded = 0;
    bool mEnded = false;
};
