/*
 * Builds mono 16-bit WAV files and compressed .cmp files in memory, makes test tones and saves
 * bytes to disk. For .cmp, EncodeCmp turns each sample into a change of step index in the
 * quantiser table, packs it through CmpBitWriter, and MakeCmpFile puts the header in front. The
 * encoder tracks the decoder's state, namely step index, output value and code width, so a change
 * to one side needs the same change on the other.
 */
#include "tools/lib/SoundWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/CmpStream.h"
#include "engine/Sound.h"

namespace sound_writer {

namespace {

void Append(std::vector<uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(tag[i]));
}

void Append32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void Append16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Counts the bits up to the highest one set: 5 gives 3, and 0 gives 0.
int BitsFor(uint32_t value)
{
    int bits = 0;
    while (value) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

// Narrower codes pay off after this many samples that fit them.
constexpr int kShrinkAfter = 32;

} // namespace

// The value must fit in n bits, with n at most 32, because higher bits are not masked off and
// would spill into the next fields.
void CmpBitWriter::Put(uint32_t value, int n)
{
    if (n == 0)
        return;
    int room = 32 - mUsed;
    if (n <= room) {
        mWord |= value << mUsed;
        mUsed += n;
        if (mUsed == 32)
            Flush();
        return;
    }
    // At least one bit is free here, since a full word is flushed at once, so low is 1 to 31 and
    // the shifts stay defined. Example: with 30 bits used, the 5-bit value 22 (10110) puts 10 in
    // the top two bits, and 110 opens the next word with mUsed at 3.
    int low = n - room;
    mWord |= (value >> low) << mUsed;
    mUsed = 32;
    Flush();
    mWord = value & ((1u << low) - 1);
    mUsed = low;
}

std::vector<uint8_t> CmpBitWriter::Finish()
{
    if (mUsed)
        Flush();
    return mBytes;
}

void CmpBitWriter::Flush()
{
    Append32(mBytes, mWord);
    mWord = 0;
    mUsed = 0;
}

std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> out;
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    Append(out, "RIFF");
    // The RIFF size counts what follows its own field: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's header, 36 in all. Three samples give 42, in a file of 50 bytes.
    Append32(out, 36 + dataBytes);
    Append(out, "WAVE");
    Append(out, "fmt ");
    Append32(out, 16);
    Append16(out, 1);
    Append16(out, 1);
    Append32(out, kRate);
    Append32(out, kRate * 2);
    Append16(out, 2);
    Append16(out, 16);
    Append(out, "data");
    Append32(out, dataBytes);
    for (int16_t sample : samples)
        Append16(out, static_cast<uint16_t>(sample));
    return out;
}

std::vector<uint8_t> EncodeCmp(const std::vector<int16_t>& samples)
{
    const QuantTable& table = GetQuantTable();
    CmpBitWriter bits;
    int32_t index = table.Inverse(0);
    int16_t current = 0;
    int width = 0;
    int narrowRun = 0;
    for (int16_t target : samples) {
        // The difference is taken from the decoder's output so far, not from the previous input
        // sample, so rounding errors do not add up.
        int32_t wanted = table.Inverse(static_cast<int32_t>(target) - current);
        // The nearest step may overshoot the 16-bit range, which would wrap: take its neighbour.
        if (current + table.Entry(wanted) > 32767)
            --wanted;
        else if (current + table.Entry(wanted) < -32768)
            ++wanted;
        int32_t delta = wanted - index;
        uint32_t magnitude = static_cast<uint32_t>(delta < 0 ? -delta : delta);
        int needed = BitsFor(magnitude);
        // Counts samples in a row that need at least two bits less than the current width. At
        // width 6, codes of up to 4 bits count, and the 32nd in a row switches to the width that
        // sample needs.
        narrowRun = needed < width - 1 ? narrowRun + 1 : 0;
        if (needed > width || narrowRun >= kShrinkAfter) {
            // Escape: a set first bit with a zero code, then the new width.
            bits.Put(1, 1);
            // A zero difference is sent with a clear first bit, which leaves this pattern free as
            // the mark. At the starting width of 0 the zero code takes no bits, so the set bit
            // alone is the escape.
            bits.Put(0, width);
            width = std::max(needed, 1);
            bits.Put(static_cast<uint32_t>(width), CmpStream::kWidthBits);
            narrowRun = 0;
        }
        if (delta < 0) {
            bits.Put(1, 1);
            bits.Put(magnitude, width);
        } else {
            bits.Put(0, 1);
            bits.Put(magnitude, width);
        }
        index = wanted;
        current = static_cast<int16_t>(static_cast<uint16_t>(current + table.Entry(index)));
    }
    return bits.Finish();
}

std::vector<uint8_t> MakeCmp(const std::vector<int16_t>& samples)
{
    return MakeCmpFile(EncodeCmp(samples), static_cast<uint32_t>(samples.size() * 2));
}

std::vector<uint8_t> MakeCmpFile(const std::vector<uint8_t>& coded, uint32_t pcmBytes)
{
    std::vector<uint8_t> out;
    Append32(out, kCmpMagic);
    Append32(out, kCmpVersion);
    Append32(out, static_cast<uint32_t>(coded.size()));
    Append32(out, pcmBytes);
    // Four words fill 16 bytes; the rest of the header is zero.
    out.resize(kCmpHeaderSize, 0);
    out.insert(out.end(), coded.begin(), coded.end());
    return out;
}

std::vector<int16_t> Tone(double frequency, double seconds, int amplitude)
{
    // The count is cut to whole samples: 0.5 seconds gives 11025.
    std::size_t count = static_cast<std::size_t>(seconds * kRate);
    std::vector<int16_t> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / kRate)));
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a short write. Its
    // result counts too, because buffered bytes may reach the disk only then.
    return std::fclose(file) == 0 && ok;
}

} // namespace sound_writer
