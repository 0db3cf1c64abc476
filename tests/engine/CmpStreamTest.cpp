// The compressed sound codec: the step table and its inverse, the decoder's bit order (escapes,
// fields split over two words), wrap-around, seeking, odd reads, and the step index kept inside
// the table; malformed codes end in silence; the tools' encoder decodes back to within the
// codec's error.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/ByteOrder.h"
#include "engine/CmpStream.h"
#include "engine/Sound.h"
#include "support/MalformedCmp.h"
#include "support/TempDir.h"
#include "tools/lib/SoundWriter.h"

namespace {

MemoryStream* StreamOf(const std::vector<uint8_t>& bytes)
{
    auto* stream = new MemoryStream;
    stream->SetBuffer(nullptr, static_cast<uint32_t>(bytes.size()), true, kStreamMode_Read);
    std::copy(bytes.begin(), bytes.end(), stream->GetData());
    return stream;
}

uint32_t Size(const std::vector<uint8_t>& bytes) { return static_cast<uint32_t>(bytes.size()); }

std::vector<uint8_t> Words(const std::vector<uint32_t>& words)
{
    std::vector<uint8_t> bytes(words.size() * 4);
    for (std::size_t i = 0; i < words.size(); ++i)
        PutU32(&bytes[4 * i], words[i]);
    return bytes;
}

std::vector<int16_t> Decode(CmpStream& decoder, int samples)
{
    std::vector<uint8_t> bytes(static_cast<std::size_t>(samples) * 2);
    decoder.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    std::vector<int16_t> out(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<int16_t>(GetU16(&bytes[2 * static_cast<std::size_t>(i)]));
    return out;
}

TEST(QuantTableTest, StepsAndInverseLookup)
{
    const QuantTable& table = GetQuantTable();
    struct Step {
        int index;
        int32_t value;
    };
    for (Step step : {Step{0, -65535}, Step{1, -65502}, Step{2, -65470}, Step{2046, -32}, Step{2047, 0},
                      Step{2048, 32}, Step{2049, 64}, Step{2050, 96}, Step{3071, 32783}, Step{4093, 65502},
                      Step{4094, 65535}, Step{4095, 65535}})
        EXPECT_EQ(table.Entry(step.index), step.value) << step.index;
    struct Inverse {
        int32_t value;
        int32_t index;
    };
    for (Inverse inverse : {Inverse{0, 2047}, Inverse{16, 2047}, Inverse{17, 2048}, Inverse{-16, 2046},
                            Inverse{-65535, 0}, Inverse{65535, 4094}, Inverse{70000, 4094}})
        EXPECT_EQ(table.Inverse(inverse.value), inverse.index) << inverse.value;
}

TEST(CmpStreamTest, BitSequencesDecodeToTheirSamples)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> words;
        std::vector<int16_t> samples;
        int32_t stepIndex;
    };
    const Case cases[] = {
        // 1 (escape), 1010 (width 5), then 0 and d = 3, then 0 and d = 0.
        {"escape then deltas", {0xCBu}, {96, 192}, 2050},
        // Zero bits with width 0 repeat the step of 0: silence.
        {"zero bits are silence", {0u}, {0, 0, 0, 0}, 2047},
        // 29 silent samples, an escape at bit 29; the width's high bits end word 0, its low bits
        // start word 1 (width 5), then 0 and d = 3.
        {"width split over two words",
         {0x60000000u, 0x19u},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 96},
         2050},
        // Width 12, then d = 2047 to the step 65535: 0 + 65535 wraps to -1.
        {"a full step wraps", {0x1FFD9u}, {-1}, 4094},
        // Then d = 4095 more: the index stays at the table's end and the sample wraps again.
        {"index clamped at the top", {0x1FFD9u | (4095u << 19)}, {-1, -2}, 4095},
        // Width 12, then 1 and d = 4095 below the start: the index stays at 0; 0 - 65535 wraps to 1.
        {"index clamped at the bottom", {0x19u | (1u << 5) | (4095u << 6)}, {1}, 0},
    };
    for (const Case& c : cases) {
        CmpStream decoder(GetQuantTable());
        decoder.Attach(StreamOf(Words(c.words)), 0, static_cast<uint32_t>(c.words.size() * 4));
        EXPECT_EQ(Decode(decoder, static_cast<int>(c.samples.size())), c.samples) << c.what;
        EXPECT_EQ(decoder.GetStepIndex(), c.stepIndex) << c.what;
    }
}

TEST(CmpStreamTest, MalformedCodesGiveTheirSamplesThenSilence)
{
    constexpr int kSamples = 200;
    for (const MalformedCmp& c : MalformedCmpCases()) {
        std::vector<int16_t> expected = c.samples;
        expected.resize(kSamples, 0);
        CmpStream decoder(GetQuantTable());
        decoder.Attach(StreamOf(c.coded), 0, Size(c.coded));
        EXPECT_EQ(Decode(decoder, kSamples), expected) << c.what;
        EXPECT_TRUE(decoder.IsEnded()) << c.what;
        // Seeking within the silence skips it; seeking back decodes the samples again.
        EXPECT_TRUE(decoder.Seek(0x7FFFFFF0u));
        EXPECT_EQ(Decode(decoder, 4), std::vector<int16_t>(4, 0)) << c.what;
        EXPECT_TRUE(decoder.Seek(0));
        EXPECT_EQ(Decode(decoder, kSamples), expected) << c.what;
    }
    // The coded size bounds the words read: the rest of the source is not sound data.
    std::vector<uint8_t> tone = sound_writer::EncodeCmp(sound_writer::Tone(440.0, 0.1, 12000));
    CmpStream cut(GetQuantTable());
    cut.Attach(StreamOf(tone), 0, 4);
    std::vector<int16_t> head = Decode(cut, 100);
    EXPECT_TRUE(cut.IsEnded());
    EXPECT_EQ(head.back(), 0);
    EXPECT_NE(head[1], 0);
}

TEST(CmpStreamTest, TheEscapeRunFileKeptForTheFuzzersIsTheOneThatHung)
{
    EXPECT_EQ(kEscapeRunCmpFile.size(), 96u);
    EXPECT_EQ(ReadWholeFile(std::string(TROV_SOURCE_DIR) + "/" + kEscapeRunCmpPath), kEscapeRunCmpFile);
}

TEST(CmpStreamTest, OddReadsSeeksAndRestarts)
{
    std::vector<int16_t> tone = sound_writer::Tone(440.0, 0.2, 12000);
    std::vector<uint8_t> coded = sound_writer::EncodeCmp(tone);

    CmpStream whole(GetQuantTable());
    whole.Attach(StreamOf(coded), 0, Size(coded));
    std::vector<int16_t> reference = Decode(whole, 1200);

    // Seven bytes asked: six written, seven answered.
    CmpStream odd(GetQuantTable());
    odd.Attach(StreamOf(coded), 0, Size(coded));
    uint8_t bytes[8];
    std::fill(std::begin(bytes), std::end(bytes), 0xAA);
    EXPECT_EQ(odd.Read(bytes, 7), 7u);
    EXPECT_EQ(static_cast<int16_t>(GetU16(bytes + 4)), reference[2]);
    EXPECT_EQ(bytes[6], 0xAA);

    // Seek(1000) on a fresh decoder discards 500 samples.
    CmpStream seeking(GetQuantTable());
    seeking.Attach(StreamOf(coded), 0, Size(coded));
    EXPECT_TRUE(seeking.Seek(1000));
    EXPECT_EQ(Decode(seeking, 3), (std::vector<int16_t>{reference[500], reference[501], reference[502]}));
    // Backwards and to 0 the decoder starts again from the first coded word.
    EXPECT_TRUE(seeking.Seek(20));
    EXPECT_EQ(Decode(seeking, 1)[0], reference[10]);
    EXPECT_TRUE(seeking.Seek(0));
    EXPECT_EQ(Decode(seeking, 2), (std::vector<int16_t>{reference[0], reference[1]}));
}

TEST(CmpStreamTest, EncodedSoundsDecodeWithinTheStepError)
{
    struct Case {
        const char* what;
        std::vector<int16_t> samples;
    };
    std::vector<int16_t> steps(4000);
    for (std::size_t i = 0; i < steps.size(); ++i)
        steps[i] = static_cast<int16_t>((i / 300) % 2 ? 30000 : -30000);
    std::vector<int16_t> noise(4000);
    uint32_t state = 7;
    for (int16_t& sample : noise) {
        state = state * 1664525u + 1013904223u;
        sample = static_cast<int16_t>(state >> 16);
    }
    const Case cases[] = {
        {"440 Hz", sound_writer::Tone(440.0, 0.5, 20000)},
        {"quiet low tone", sound_writer::Tone(50.0, 0.5, 300)},
        {"square steps", steps},
        {"full-range noise", noise},
        {"silence", std::vector<int16_t>(1000, 0)},
    };
    for (const Case& c : cases) {
        CmpStream decoder(GetQuantTable());
        std::vector<uint8_t> coded = sound_writer::EncodeCmp(c.samples);
        decoder.Attach(StreamOf(coded), 0, Size(coded));
        std::vector<int16_t> decoded = Decode(decoder, static_cast<int>(c.samples.size()));
        int worst = 0;
        for (std::size_t i = 0; i < decoded.size(); ++i)
            worst = std::max(worst, std::abs(decoded[i] - c.samples[i]));
        // Half a step of about 32.
        EXPECT_LE(worst, 17) << c.what;
    }
}

} // namespace
