/*
 * Decodes sound on demand: Read takes each sample from DecodeSample, which pulls bit fields
 * through ReadBits, NextWord and FillBuffer from the source. The decoder can only run forwards, so
 * Seek goes back by resetting and decoding again from the first word. Reset does not move the
 * source; Attach and Seek do that after calling it. The QuantTable is held by reference and must
 * outlive the stream.
 */
#include "engine/CmpStream.h"

#include <algorithm>

#include "engine/ByteOrder.h"

QuantTable::QuantTable(int32_t maximum, int32_t steps)
    : mMaximum(maximum), mSteps(steps), mEntries(static_cast<std::size_t>(steps) + 1, 0),
      mInverse(static_cast<std::size_t>(2 * maximum + 1), 0)
{
    const int32_t half = steps >> 1;
    for (int32_t i = 0; i <= half; ++i) {
        int32_t v = static_cast<int32_t>(static_cast<int64_t>(maximum) * i / half);
        mEntries[static_cast<std::size_t>(half + i)] = v;
        mEntries[static_cast<std::size_t>(half - i)] = -v;
    }
    mEntries[0] = -maximum;
    // An odd step count leaves one entry the loop does not reach: for 4095, half is 2047 and
    // indices 0 to 4094 are filled, so the last is set here.
    mEntries[static_cast<std::size_t>(steps)] = maximum;

    int32_t index = 0;
    for (int32_t x = -maximum; x <= maximum; ++x) {
        // Both x and the entries rise, so index never has to go back. Between entries 0 and 32 the
        // midpoint is 16: x = 16 stays on 0, and 17 moves up.
        while (index < steps && x > (mEntries[static_cast<std::size_t>(index)] + mEntries[static_cast<std::size_t>(index) + 1]) / 2)
            ++index;
        mInverse[static_cast<std::size_t>(x + maximum)] = index;
    }
}

int32_t QuantTable::Inverse(int32_t value) const
{
    value = std::clamp(value, -mMaximum, mMaximum);
    return mInverse[static_cast<std::size_t>(value + mMaximum)];
}

// ---- CmpStream

CmpStream::CmpStream(const QuantTable& table) : mTable(table) { Reset(); }

CmpStream::~CmpStream() { CmpStream::Close(); }

void CmpStream::Attach(Stream* source, uint32_t dataOffset, uint32_t codedSize)
{
    delete mSource;
    mSource = source;
    mDataOffset = dataOffset;
    mCodedSize = codedSize;
    // Reset copies mCodedSize into mCodedLeft, so the new size must be stored first.
    Reset();
    if (mSource)
        mSource->Seek(dataOffset);
    SetMode(kStreamMode_Read);
}

void CmpStream::Close()
{
    delete mSource;
    mSource = nullptr;
    Stream::Close();
}

void CmpStream::Reset()
{
    mStepIndex = mTable.Inverse(0);
    mSample = 0;
    mWidth = 0;
    mWord = 0;
    mBitsLeft = 0;
    mBufferIndex = 0;
    mBufferWords = 0;
    mCodedLeft = mCodedSize;
    mDecoded = 0;
    mEnded = false;
}

bool CmpStream::FillBuffer()
{
    uint8_t bytes[kBufferWords * 4];
    // Rounded down to whole words, so a tail of 1 to 3 bytes is not read.
    uint32_t want = std::min<uint32_t>(sizeof(bytes), mCodedLeft) & ~3u;
    uint32_t got = mSource && want ? std::min(mSource->Read(bytes, want), want) : 0;
    // A short read ends the data: no more is asked for, though the whole words it gave are still
    // decoded.
    mCodedLeft = got == want ? mCodedLeft - got : 0;
    mBufferWords = static_cast<int>(got / 4);
    for (int i = 0; i < mBufferWords; ++i)
        mBuffer[i] = GetU32(bytes + 4 * i);
    mBufferIndex = 0;
    return mBufferWords > 0;
}

bool CmpStream::NextWord(uint32_t* word)
{
    if (mBufferIndex == mBufferWords && !FillBuffer())
        return false;
    *word = mBuffer[mBufferIndex++];
    return true;
}

bool CmpStream::ReadBits(int n, uint32_t* value)
{
    if (mBitsLeft == 0) {
        if (!NextWord(&mWord))
            return false;
        mBitsLeft = 32;
    }
    if (mBitsLeft >= n) {
        *value = mWord & ((1u << n) - 1);
        mWord = n == 32 ? 0 : mWord >> n;
        mBitsLeft -= n;
        return true;
    }
    // A field split over two words: its high part ends the current word.
    int low = n - mBitsLeft;
    // With n = 5 and 2 bits left, low is 3: the 2 old bits become the top of the value, the next
    // word supplies the lower 3 and keeps 29.
    uint32_t next = 0;
    if (!NextWord(&next))
        return false;
    *value = (mWord << low) | (next & ((1u << low) - 1));
    mWord = next >> low;
    mBitsLeft = 32 - low;
    return true;
}

int16_t CmpStream::DecodeSample()
{
    for (int escapes = 0; !mEnded;) {
        uint32_t escape = 0;
        uint32_t delta = 0;
        if (!ReadBits(1, &escape) || (mWidth && !ReadBits(mWidth, &delta)))
            break;
        // Minus zero would say nothing as a step, so it marks a width change: the next 4 bits give
        // the new width, 0 to 15, and the loop tries again for a sample.
        if (escape && delta == 0) {
            uint32_t width = 0;
            if (++escapes > kMaxEscapes || !ReadBits(kWidthBits, &width))
                break;
            mWidth = static_cast<int>(width);
            continue;
        }
        int32_t step = static_cast<int32_t>(delta);
        mStepIndex = std::clamp(mStepIndex + (escape ? -step : step), 0, mTable.GetSteps());
        // With the 65535/4095 table, a code of -3 at index 2047 moves to 2044, whose entry is -96,
        // so a sample of 1000 becomes 904. The sum wraps to 16 bits.
        mSample = static_cast<int16_t>(static_cast<uint16_t>(mSample + mTable.Entry(mStepIndex)));
        return mSample;
    }
    mEnded = true;
    return 0;
}

uint32_t CmpStream::Read(void* buffer, uint32_t n)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint32_t samples = n / 2;
    for (uint32_t i = 0; i < samples; ++i)
        PutU16(out + 2 * i, static_cast<uint16_t>(DecodeSample()));
    mDecoded += samples * 2;
    return n;
}

bool CmpStream::Seek(uint32_t position)
{
    if (position == 0 || position < mDecoded) {
        Reset();
        if (mSource)
            mSource->Seek(mDataOffset);
    }
    uint8_t scratch[kSeekPiece];
    // Stops at the sample boundary at or below the position: a seek to 5 leaves mDecoded at 4.
    while (mDecoded + 1 < position) {
        // Silence needs no decoding to skip.
        if (mEnded) {
            mDecoded = position & ~1u;
            break;
        }
        uint32_t piece = std::min(kSeekPiece, position - mDecoded);
        Read(scratch, piece);
        if (piece < 2)
            break;
    }
    return true;
}
