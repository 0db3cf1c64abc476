#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writers of the two sound formats the engine reads: RIFF WAVE files of mono 16-bit PCM at
// 22050 samples per second, and .cmp files, whose encoder follows the decoder's bit order
// exactly, plus the few signal shapes the demo's sounds are drawn from.
namespace sound_writer {

constexpr int kRate = 22050;

// A plain WAV: "RIFF", "WAVE", a 16-byte "fmt " chunk, then "data".
std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples);

// A .cmp file: the 32-byte header, then the coded words.
std::vector<uint8_t> MakeCmp(const std::vector<int16_t>& samples);
// The coded words alone, as bytes.
std::vector<uint8_t> EncodeCmp(const std::vector<int16_t>& samples);
// The 32-byte header with the coded bytes' size and the PCM byte count given, then the coded bytes.
std::vector<uint8_t> MakeCmpFile(const std::vector<uint8_t>& coded, uint32_t pcmBytes);

// The .cmp bit order: bits go in from the least significant end of each 32-bit word; a field
// that does not fit puts its high part at the end of the current word and its low part at the
// start of the next.
class CmpBitWriter {
public:
    void Put(uint32_t value, int n);
    // The words, the last one filled up with 0 bits.
    std::vector<uint8_t> Finish();

private:
    void Flush();

    std::vector<uint8_t> mBytes;
    uint32_t mWord = 0;
    int mUsed = 0;
};

// A sine of the frequency, seconds long, at the amplitude (0 to 32767).
std::vector<int16_t> Tone(double frequency, double seconds, int amplitude);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace sound_writer
