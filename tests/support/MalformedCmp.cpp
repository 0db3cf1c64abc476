#include "support/MalformedCmp.h"

#include "engine/CmpStream.h"
#include "tools/lib/SoundWriter.h"

namespace {

// Codes in the decoder's order. Up(1) from the start moves to the step of 32; every Up(0) after
// it adds that step again, so the samples run 32, 64, 96 ...
class Codes {
public:
    Codes& Escape(int width)
    {
        mBits.Put(1, 1);
        mBits.Put(0, mWidth);
        mBits.Put(static_cast<uint32_t>(width), CmpStream::kWidthBits);
        mWidth = width;
        return *this;
    }
    Codes& Escapes(int count, int width)
    {
        for (int i = 0; i < count; ++i)
            Escape(width);
        return *this;
    }
    Codes& Up(uint32_t delta, int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            mBits.Put(0, 1);
            mBits.Put(delta, mWidth);
        }
        return *this;
    }
    // The words, cut to the bytes given (all when 0).
    std::vector<uint8_t> Bytes(std::size_t keep = 0)
    {
        std::vector<uint8_t> bytes = mBits.Finish();
        if (keep)
            bytes.resize(keep);
        return bytes;
    }

private:
    sound_writer::CmpBitWriter mBits;
    int mWidth = 0;
};

std::vector<int16_t> Steps(int count)
{
    std::vector<int16_t> out;
    for (int i = 1; i <= count; ++i)
        out.push_back(static_cast<int16_t>(32 * i));
    return out;
}

std::vector<uint8_t> EscapeRunCoded() { return {kEscapeRunCmpFile.begin() + kCmpHeaderSize, kEscapeRunCmpFile.end()}; }

} // namespace

const std::vector<uint8_t> kEscapeRunCmpFile = [] {
    std::vector<uint8_t> file = {'D', 'N', 'S', 'E', 0x00, 0x01, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x44, 0xAC, 0x00, 0x00};
    file.resize(kCmpHeaderSize, 0);
    file.push_back(0x2D);
    file.push_back(0x30);
    file.resize(96, 0x31);
    return file;
}();

std::vector<MalformedCmp> MalformedCmpCases()
{
    const int most = CmpStream::kMaxEscapes;
    return {
        {"escapes only, the file that hung", EscapeRunCoded(), {}},
        {"no coded data", {}, {}},
        {"a run of escapes after two samples", Codes().Escape(5).Up(1).Up(0).Escapes(most + 1, 5).Up(0, 20).Bytes(),
         Steps(2)},
        // 177 bits: the last word's 15 zero bits are two more samples, then a cut-off code.
        {"the most escapes one sample may take", Codes().Escape(5).Up(1).Escapes(most, 5).Up(0).Bytes(), Steps(4)},
        // The fifth delta has two bits in the first word; the second word is cut off.
        {"a delta cut off inside its code", Codes().Escape(5).Up(1).Up(0, 10).Bytes(4), Steps(4)},
        // Width 3: the second escape's width has three bits in the first word; the second is cut off.
        {"a width cut off inside its code", Codes().Escape(3).Up(1).Up(0, 4).Escape(3).Up(0, 5).Bytes(4), Steps(5)},
        // 5 + 10 * 5 + 9 bits: the data ends right after the width change.
        {"a width change as the last code", Codes().Escape(4).Up(1).Up(0, 9).Escape(4).Bytes(), Steps(10)},
        // 29 bits of codes; the delta the zero bits start needs bits only a whole word gives.
        {"two bytes past the last word", [] {
             std::vector<uint8_t> bytes = Codes().Escape(5).Up(1).Up(0, 3).Bytes();
             bytes.push_back(0xFF);
             bytes.push_back(0xFF);
             return bytes;
         }(),
         Steps(4)},
    };
}
