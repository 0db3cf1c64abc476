// Sound data and playable sounds through the engine's handle operations: the file search order,
// the WAV chunk walk and the .cmp header, malformed files, the volume, distance and pan rules,
// the sound's own clock (pause, out of range, looping resume), the echo stream, buffers, and
// malformed .cmp files that play silence, and WAV files of python3's wave module and of sox.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "engine/ByteOrder.h"
#include "engine/GEngine.h"
#include "engine/Sound.h"
#include "engine/SoundManager.h"
#include "engine/Stream.h"
#include "engine/UIEvent.h"
#include "support/FatalCapture.h"
#include "support/MalformedCmp.h"
#include "support/SoundFixture.h"
#include "support/TempDir.h"
#include "tools/lib/SoundWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Samples = std::vector<int16_t>;

// Values run from 1 to 20000 and then start again at 1, so no sample is zero and each still fits
// 16 bits. Padding or silence in a result can therefore be told from sound: Ramp(44100)[11025] is
// 11026.
Samples Ramp(std::size_t count)
{
    Samples out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<int16_t>(i % 20000 + 1);
    return out;
}

// Exactly four characters are copied and no terminator, so the tag must have at least four; that
// is why the format tag is written "fmt " with its space.
void Tag(Bytes& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(tag[i]));
}
void U32(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
// The default of UINT32_MAX means the true size is written; another value goes into the header as
// it is while the contents stay the same, which is how the tests build headers that promise too
// much. The pad byte follows the true size: 7 bytes of contents give 8 + 7 + 1 = 16 bytes.
void Chunk(Bytes& out, const char* tag, const Bytes& contents, uint32_t declared = UINT32_MAX)
{
    Tag(out, tag);
    U32(out, declared == UINT32_MAX ? static_cast<uint32_t>(contents.size()) : declared);
    for (uint8_t byte : contents)
        out.push_back(byte);
    if (contents.size() % 2)
        out.push_back(0);
}
// The size field is left at 0 whatever chunks follow, so the layouts that must load also show that
// the loader does not depend on it. The first chunk starts at offset 12.
Bytes Riff(const std::vector<Bytes>& chunks)
{
    Bytes out;
    Tag(out, "RIFF");
    U32(out, 0);
    Tag(out, "WAVE");
    for (const Bytes& chunk : chunks)
        for (uint8_t byte : chunk)
            out.push_back(byte);
    return out;
}
Bytes ChunkOf(const char* tag, const Bytes& contents, uint32_t declared = UINT32_MAX)
{
    Bytes out;
    Chunk(out, tag, contents, declared);
    return out;
}
Bytes Pcm(const Samples& samples)
{
    Bytes out;
    for (int16_t s : samples) {
        out.push_back(static_cast<uint8_t>(s));
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
    return out;
}
// The 16 bytes of format contents from the tool's own writer, which follow the 12-byte RIFF header
// and the 8-byte chunk header. Hand-built files thus state the same format as those of MakeWav.
const Bytes kFmt = [] {
    Bytes fmt = sound_writer::MakeWav({});
    return Bytes(fmt.begin() + 20, fmt.begin() + 36);
}();

// A WAV file made by another program from known 16-bit samples.
struct ForeignWav {
    const char* what;
    int channels;
    int rate;
    // Either 16 or 24: Widened treats whatever is not 16 as 24.
    int bits;
    // Whether the format tag must be 0xFFFE, the extensible form, in place of a plain one.
    bool extensible;
};

// The input both writers take: 16-bit little-endian samples, every byte pair its own.
Bytes KnownPcm(std::size_t samples)
{
    Samples known(samples);
    // 37 shares no factor with 30000, so the first 30000 samples all differ and a search for the
    // data cannot match early. The cast to int comes before the subtraction because size_t would
    // wrap below zero.
    for (std::size_t i = 0; i < samples; ++i)
        known[i] = static_cast<int16_t>(static_cast<int>(i * 37 % 30000) - 15000);
    return Pcm(known);
}

// What the data chunk holds: the input, widened to 24 bits with a low zero byte when asked.
Bytes Widened(const Bytes& pcm, int bits)
{
    if (bits == 16)
        return pcm;
    Bytes out;
    // 24-bit samples are little-endian too, so the zero goes first: 0x1234, stored as 34 12,
    // becomes 00 34 12.
    for (std::size_t i = 0; i + 1 < pcm.size(); i += 2)
        out.insert(out.end(), {0, pcm[i], pcm[i + 1]});
    return out;
}

// Pairs up raw bytes whatever the sample width, so 24-bit data can be compared with what Head
// returns; an odd last byte is dropped.
Samples AsSamples(const Bytes& bytes)
{
    Samples out(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(GetU16(&bytes[2 * i]));
    return out;
}

// Asks the shell, whose exit status is 0 only when it finds the command.
bool HaveSox() { return std::system("command -v sox > /dev/null 2>&1") == 0; }

class SoundTest : public ::testing::Test, public SoundFixture {
protected:
    SoundRes* Data(const char* name) { return mEngine->GetSoundRes(mEngine->LoadSoundRes(name, 1)); }
    // The first samples of a playback stream of the data.
    Samples Head(SoundRes* data, int count, SoundEcho echo = {})
    {
        double duration = 0.0;
        uint32_t start = 0;
        uint32_t length = 0;
        // The stream belongs to the caller, so each call opens one and deletes it, and two calls
        // on the same data both read from the start. The byte buffer starts as zeros, so whatever
        // Read leaves unfilled comes out as silence.
        Stream* stream = data->OpenStream(echo, &duration, &start, &length);
        Bytes bytes(static_cast<std::size_t>(count) * 2);
        stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
        delete stream;
        Samples out(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            out[static_cast<std::size_t>(i)] = static_cast<int16_t>(GetU16(&bytes[2 * static_cast<std::size_t>(i)]));
        return out;
    }
    // A sound is found again by its name, so a test that needs two at once must give them
    // different names; with the default, the second call would put new data into the first sound.
    ResourceHandle PlayableOf(const char* file, const Samples& samples, const char* name = "instance")
    {
        mFiles->Put(file, sound_writer::MakeWav(samples));
        return mEngine->LoadSound(mEngine->LoadSoundRes(file, 0), name);
    }
    // Null while the sound holds no buffer: when paused, out of range or waiting for a free one.
    // Fetch it again after a frame, since an update can take the buffer away or give one.
    StreamingSoundBuffer* BufferOf(ResourceHandle sound) { return mEngine->GetSound(sound)->GetBuffer(); }

    TempDir mDir;
    // Numbers the loaded files, so that two cases in one test do not share a resource name.
    int mForeign = 0;
    // Loads each file as sound data: a WAV whose data chunk is found where the writer put it,
    // taken whole, byte for byte.
    void ExpectLoadsAsWritten(const ForeignWav& wav, const std::string& path, const Bytes& data)
    {
        Bytes file = ReadWholeFile(path);
        ASSERT_FALSE(file.empty()) << wav.what;
        // Both writers put "fmt " first: the file is what the case says it is.
        ASSERT_GE(file.size(), 36u) << wav.what;
        // The format contents start at offset 20, after the RIFF header and the chunk header: tag
        // at 20, channels at 22, rate at 24, bits at 34. The last field ends at byte 36, hence the
        // size check before.
        EXPECT_EQ(GetU16(&file[20]) == 0xFFFE, wav.extensible) << wav.what;
        EXPECT_EQ(GetU16(&file[22]), wav.channels) << wav.what;
        EXPECT_EQ(GetU32(&file[24]), static_cast<uint32_t>(wav.rate)) << wav.what;
        EXPECT_EQ(GetU16(&file[34]), wav.bits) << wav.what;
        // The place of the data is found by its bytes, without a chunk walk, so the offset the
        // loader reports is checked against something independent of it.
        auto at = std::search(file.begin(), file.end(), data.begin(), data.end());
        ASSERT_NE(at, file.end()) << wav.what;
        std::string name = std::string("foreign") + std::to_string(mForeign++);
        mFiles->Put(name + ".wav", file);
        SoundRes* res = Data(name.c_str());
        EXPECT_FALSE(res->IsCompressed()) << wav.what;
        EXPECT_EQ(res->GetDataOffset(), static_cast<uint32_t>(at - file.begin())) << wav.what;
        EXPECT_EQ(res->GetPcmBytes(), data.size()) << wav.what;
        // Length is counted at 44100 bytes a second, 16-bit mono at 22050 Hz, whatever the file's
        // header says: 6000 bytes are about 0.136 s even for a 44100 Hz stereo file.
        EXPECT_DOUBLE_EQ(res->GetLength(), data.size() / 44100.0) << wav.what;
        EXPECT_EQ(Head(res, static_cast<int>(data.size() / 2)), AsSamples(data)) << wav.what;
    }
    // What the sound's buffer holds from its start.
    Samples Ring(ResourceHandle sound, uint32_t bytes)
    {
        // The sound must hold a buffer. A failed lock gives an empty result, which fails the
        // caller's comparison. No second region is asked for, so only the bytes reported in the
        // first one are read.
        void* first = nullptr;
        uint32_t got = 0;
        Samples out;
        AudioBuffer* ring = BufferOf(sound)->GetDeviceBuffer();
        if (!ring->Lock(0, bytes, &first, &got, nullptr, nullptr))
            return out;
        for (uint32_t i = 0; i < got / 2; ++i)
            out.push_back(static_cast<int16_t>(GetU16(static_cast<uint8_t*>(first) + 2 * i)));
        ring->Unlock();
        return out;
    }
};

TEST(SoundFilesTest, FileSearchOrder)
{
    struct Case {
        const char* name;
        std::vector<std::string> present;
        std::vector<std::string> asked;
        // True where the search has to fall back on default.wav, which sets mResourceMissing.
        bool reported;
    };
    const Case cases[] = {
        {"door", {}, {"door.cmp", "door.wav", "default.wav"}, true},
        {"door.wav", {}, {"door.wav", "door.wav", "default.wav"}, true},
        {"door", {"door.wav"}, {"door.cmp", "door.wav"}, false},
        {"door", {"door.cmp", "door.wav"}, {"door.cmp"}, false},
    };
    // Each case gets a fixture of its own, because the list of asked files and the missing mark
    // would otherwise carry over from the case before.
    for (const Case& c : cases) {
        SoundFixture fixture;
        // The fallback has to exist here; without it the load ends in a fatal error, as the check
        // after the loop shows.
        fixture.mFiles->Put("default.wav", sound_writer::MakeWav(Ramp(10)));
        for (const std::string& name : c.present)
            fixture.mFiles->Put(name, name.ends_with(".cmp") ? sound_writer::MakeCmp(Ramp(10)) : sound_writer::MakeWav(Ramp(10)));
        fixture.mEngine->LoadSoundRes(c.name, 1);
        EXPECT_EQ(fixture.mFiles->mRawAsked, c.asked) << c.name;
        EXPECT_EQ(fixture.mEngine->mResourceMissing, c.reported ? 1 : 0) << c.name;
    }
    SoundFixture empty;
    EXPECT_EQ(CaptureFatal([&] { empty.mEngine->LoadSoundRes("door", 1); }), "Error opening default.wav");
}

TEST_F(SoundTest, WaveChunkWalkAndCompressedHeader)
{
    Samples ramp = Ramp(300);
    Bytes data = Pcm(ramp);
    Bytes odd(7, 0x55);
    Bytes silentFmt(16, 0);
    struct Case {
        const char* what;
        Bytes file;
        uint32_t pcmBytes;
        uint32_t dataOffset;
    };
    // Offsets add up from 12 bytes of RIFF header, 24 of format chunk and 8 of data header, which
    // makes 44. The LIST chunk takes 16 with its pad byte; a walk that forgot the pad would miss
    // the data at 60. An overlong data chunk is cut to the 600 bytes present.
    const Case cases[] = {
        {"plain", sound_writer::MakeWav(ramp), 600, 44},
        {"data before fmt", Riff({ChunkOf("data", data), ChunkOf("fmt ", kFmt)}), 600, 20},
        {"no fmt", Riff({ChunkOf("data", data)}), 600, 20},
        {"odd chunk first", Riff({ChunkOf("fmt ", kFmt), ChunkOf("LIST", odd), ChunkOf("data", data)}), 600, 12 + 24 + 16 + 8},
        {"zero fmt does not count", Riff({ChunkOf("fmt ", silentFmt), ChunkOf("data", data), ChunkOf("fmt ", kFmt)}), 600, 44},
        {"data longer than the file", Riff({ChunkOf("fmt ", kFmt), ChunkOf("data", data, 1000000)}), 600, 44},
        {"compressed", sound_writer::MakeCmp(ramp), 600, 32},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string name = "layout" + std::to_string(n++);
        // The compressed case is stored under .wav as well, so it is the contents and not the
        // extension that must decide how a file is read.
        mFiles->Put(name + ".wav", c.file);
        SoundRes* res = Data(name.c_str());
        EXPECT_EQ(res->GetPcmBytes(), c.pcmBytes) << c.what;
        EXPECT_EQ(res->GetDataOffset(), c.dataOffset) << c.what;
        Samples head = Head(res, 300);
        // The compressed form loses precision, so its samples may be off by up to 17; plain PCM
        // must match exactly.
        for (std::size_t i = 0; i < ramp.size(); ++i)
            EXPECT_NEAR(head[i], ramp[i], res->IsCompressed() ? 17 : 0) << c.what << " " << i;
        EXPECT_DOUBLE_EQ(res->GetLength(), c.pcmBytes / 44100.0) << c.what;
        // After preloading, the same samples must come out as before it, so the two ways of
        // reading are held to each other.
        res->Preload();
        EXPECT_TRUE(res->IsPreloaded()) << c.what;
        EXPECT_EQ(Head(res, 300), head) << c.what;
    }
}

TEST_F(SoundTest, WaveFilesOfPythonsWaveModule)
{
    // Arguments are the output path, the raw input, the channels and the rate, in that order. The
    // sample width stays at 2 bytes, so the data chunk is the input unchanged; stereo only means
    // that 3000 samples make 1500 frames.
    const char* script = "import sys, wave\n"
                         "w = wave.open(sys.argv[1], 'wb')\n"
                         "w.setnchannels(int(sys.argv[3])); w.setsampwidth(2); w.setframerate(int(sys.argv[4]))\n"
                         "w.writeframes(open(sys.argv[2], 'rb').read())\n"
                         "w.close()\n";
    std::string writer = mDir.Write("write_wav.py", std::string(script));
    Bytes pcm = KnownPcm(3000);
    std::string input = mDir.Write("known.raw", pcm);
    for (ForeignWav wav : {ForeignWav{"16-bit mono 22050 Hz", 1, 22050, 16, false},
                           ForeignWav{"16-bit stereo 44100 Hz", 2, 44100, 16, false}}) {
        std::string path = mDir / (std::to_string(wav.channels) + "_" + std::to_string(wav.rate) + ".wav");
        std::string command = "python3 '" + writer + "' '" + path + "' '" + input + "' " + std::to_string(wav.channels) +
                              " " + std::to_string(wav.rate);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        ExpectLoadsAsWritten(wav, path, pcm);
    }
}

TEST_F(SoundTest, WaveFilesOfSox)
{
    // Without sox the test is skipped, not failed; the Python test has no such way out and fails
    // if its command does.
    if (!HaveSox())
        GTEST_SKIP() << "sox is not installed (scripts/deps.sh installs it)";
    Bytes pcm = KnownPcm(3000);
    std::string input = mDir.Write("known.raw", pcm);
    for (ForeignWav wav : {ForeignWav{"16-bit mono 22050 Hz", 1, 22050, 16, false},
                           ForeignWav{"16-bit stereo 44100 Hz", 2, 44100, 16, false},
                           ForeignWav{"24-bit stereo 48000 Hz, extensible", 2, 48000, 24, true}}) {
        std::string path = mDir / (std::to_string(wav.bits) + "_" + std::to_string(wav.rate) + ".wav");
        // Input and output share rate and channel count, so only the sample width can change. That
        // is what lets the data chunk be compared byte for byte.
        std::string command = "sox -t raw -e signed -b 16 -r " + std::to_string(wav.rate) + " -c " +
                              std::to_string(wav.channels) + " '" + input + "' -b " + std::to_string(wav.bits) + " '" +
                              path + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        ExpectLoadsAsWritten(wav, path, Widened(pcm, wav.bits));
    }
}

TEST_F(SoundTest, MalformedFilesEndWithTheReadingError)
{
    Bytes data = Pcm(Ramp(10));
    Bytes riffOnly;
    Tag(riffOnly, "RIFF");
    U32(riffOnly, 4);
    Tag(riffOnly, "WAVE");
    Bytes wrongTag = sound_writer::MakeWav(Ramp(10));
    wrongTag[3] = 'X';
    // 13 bytes is one below the smallest format chunk accepted.
    Bytes shortFmt = Riff({ChunkOf("fmt ", Bytes(13, 1)), ChunkOf("data", data)});
    // The chunk claims 200 bytes where only 16 follow, so the format runs past the end of the
    // file.
    Bytes cutFmt = Riff({ChunkOf("fmt ", kFmt, 200)});
    struct Case {
        const char* what;
        Bytes file;
    };
    // In the last case the chunk's contents start at 20, and 20 + 0xFFFFFFF0 wraps to 4 in 32
    // bits. A walk that added so would step back into the header instead of stopping.
    const Case cases[] = {
        {"empty", {}},
        {"eight bytes", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0}},
        {"RIFX", wrongTag},
        {"no first chunk", riffOnly},
        {"fmt below 14 bytes", shortFmt},
        {"fmt past the end", cutFmt},
        {"no data chunk", Riff({ChunkOf("fmt ", kFmt)})},
        {"huge chunk before data", Riff({ChunkOf("junk", Bytes(4, 0), 0xFFFFFFF0u), ChunkOf("data", data)})},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string name = "bad" + std::to_string(n++);
        mFiles->Put(name + ".wav", c.file);
        // The error names the resource as it was asked for, without the extension.
        EXPECT_EQ(CaptureFatal([&] { Data(name.c_str()); }), "Error reading " + name) << c.what;
    }
    // A .cmp header that promises more than the file holds: what is there is kept, and reading
    // past it stays inside the copy.
    Bytes cmp = sound_writer::MakeCmp(Ramp(100));
    // The size claimed here is far beyond the file, yet GetCompressedSize must give only what
    // follows the 32-byte header.
    PutU32(&cmp[8], 0x7FFFFFFF);
    PutU32(&cmp[12], 5000);
    mFiles->Put("cut.cmp", cmp);
    SoundRes* res = Data("cut");
    EXPECT_EQ(res->GetCompressedSize(), cmp.size() - 32);
    res->Preload();
    EXPECT_TRUE(res->IsPreloaded());
    // 2500 samples are the 5000 bytes written at offset 12, so the read covers the whole promised
    // length although the file was made from 100 samples.
    EXPECT_EQ(Head(res, 2500).size(), 2500u);
}

TEST_F(SoundTest, MalformedCompressedFilesPlaySilenceAndEnd)
{
    struct Case {
        std::string what;
        Bytes file;
        Samples samples;
    };
    std::vector<Case> cases = {{"the file that hung", kEscapeRunCmpFile, {}}};
    // 44100 bytes of PCM are 22050 samples, one second of sound.
    for (const MalformedCmp& c : MalformedCmpCases())
        cases.push_back({c.what, sound_writer::MakeCmpFile(c.coded, 44100), c.samples});
    int n = 0;
    for (const Case& c : cases) {
        // The .cmp is found before a .wav of the same name.
        std::string name = "crafted" + std::to_string(n++);
        mFiles->Put(name + ".cmp", c.file);
        // One second of ramp, never zero: if this file were taken instead, the ring would show it
        // at once.
        mFiles->Put(name + ".wav", sound_writer::MakeWav(Ramp(22050)));
        ResourceHandle sound = mEngine->LoadSound(mEngine->LoadSoundRes(name.c_str(), 0), name.c_str());
        mEngine->PlaySound(sound, 0, new UIEvent(*mEngine, 9));
        ASSERT_NE(BufferOf(sound), nullptr) << c.what;
        Samples expected = c.samples;
        // What decodes before the fault is still heard; the rest of the second must be zeros.
        expected.resize(22050, 0);
        EXPECT_EQ(Ring(sound, 44100), expected) << c.what;
        EXPECT_EQ(mEngine->GetSound(sound)->GetEndTime() - mEngine->GetSound(sound)->GetStartTime(), 1000u) << c.what;
        Frame(1000);
        EXPECT_TRUE(mEngine->IsSoundDone(sound)) << c.what;
        // The count of messages builds up over the loop, and n was already raised for this case,
        // so each sound must have sent exactly one.
        EXPECT_EQ(Messages(9), n) << c.what;
    }
}

TEST_F(SoundTest, VolumeDistanceAndPanRules)
{
    struct Volume {
        int group, volume;
        int32_t attenuation;
    };
    // The two percentages multiply, and the values fit 8000 * log10 of the product, cut toward
    // zero and held between -10000 and 0. 50 % gives -2408 and 99 % gives -34; 5 % would give
    // -10408 and stops at -10000.
    for (Volume v : {Volume{100, 100, 0}, Volume{100, 50, -2408}, Volume{100, 10, -8000}, Volume{100, 5, -10000},
                     Volume{50, 100, -2408}, Volume{100, 99, -34}, Volume{200, 100, 0}, Volume{100, 0, -10000},
                     Volume{100, -20, -10000}, Volume{0, 100, -10000}})
        EXPECT_EQ(Sound::VolumeToAttenuation(v.group, v.volume), v.attenuation) << v.group << " " << v.volume;
    struct Distance {
        float d, nearD, farD;
        int factor;
    };
    // Between the two distances the factor falls in a straight line: (50 - 30) / (50 - 10) is 50
    // %. At the near distance or closer it is 100, at the far one or beyond 0. With both at 10 the
    // answer must be 100 although the span to divide by is 0.
    for (Distance d : {Distance{30, 10, 50, 50}, Distance{5, 10, 50, 100}, Distance{10, 10, 50, 100},
                       Distance{20, 10, 50, 75}, Distance{50, 10, 50, 0}, Distance{60, 10, 50, 0},
                       Distance{10, 10, 10, 100}})
        EXPECT_EQ(Sound::DistanceFactor(d.d, d.nearD, d.farD), d.factor) << d.d;
    constexpr float pi = std::numbers::pi_v<float>;
    struct Pan {
        float dx, dz, yaw;
        int32_t pan;
    };
    // Pan follows the angle, not its sine: 45 degrees gives half of 2500, and a source behind pans
    // like its mirror image in front. A yaw of pi / 2 faces +x, so a source at +z is then fully
    // left; whole turns change nothing.
    for (Pan p : {Pan{1, 0, 0, 2500}, Pan{-1, 0, 0, -2500}, Pan{0, 1, 0, 0}, Pan{0, -1, 0, 0}, Pan{1, 1, 0, 1250},
                  Pan{1, -1, 0, 1250}, Pan{-1, -1, 0, -1250}, Pan{1, 0, pi / 2, 0}, Pan{0, 1, pi / 2, -2500},
                  Pan{0, 1, 4 * pi, 0}})
        EXPECT_NEAR(Sound::PanFor(p.dx, p.dz, p.yaw), p.pan, 1) << p.dx << " " << p.dz << " " << p.yaw;
}

TEST_F(SoundTest, PositionalSoundGetsDistanceVolumeAndPan)
{
    ResourceHandle sound = PlayableOf("long.wav", Samples(22050 * 4, 100));
    mEngine->SetSoundPositional(sound, 1);
    mEngine->SetSoundRange(sound, 10.0f, 50.0f);
    mEngine->SetSoundPosition(sound, Vector3{-30.0f, 0.0f, 0.0f});
    // A sound that was never started counts as done.
    EXPECT_TRUE(mEngine->IsSoundDone(sound));
    mEngine->PlaySound(sound, 0, nullptr);
    ASSERT_NE(BufferOf(sound), nullptr);
    EXPECT_EQ(BufferOf(sound)->GetDeviceBuffer()->GetVolume(), -2408);
    EXPECT_EQ(BufferOf(sound)->GetDeviceBuffer()->GetPan(), -2500);
    // The group's volume applies on top: 50 % of a factor of 50 is 25 %.
    mEngine->SetGroupVolume(0, 50);
    // New volumes and positions reach the device buffer in an update, so a frame has to pass
    // before the check.
    Frame(10);
    EXPECT_EQ(BufferOf(sound)->GetDeviceBuffer()->GetVolume(), Sound::VolumeToAttenuation(100, 25));
    // Out of range the buffer goes back; the clock keeps running.
    mEngine->SetSoundPosition(sound, Vector3{0.0f, 0.0f, 60.0f});
    Frame(10);
    EXPECT_EQ(BufferOf(sound), nullptr);
    EXPECT_FALSE(mEngine->IsSoundDone(sound));
    // The buffer must be back among the free ones, not just detached from the sound.
    EXPECT_EQ(Manager().GetFreeCount(), 1);
}

TEST_F(SoundTest, TheSoundsClockPauseAndLoopingResume)
{
    // A 3 s sound paused after 1 s for 10 s ends 13 s after its start, with its message.
    ResourceHandle three = PlayableOf("three.wav", Samples(22050 * 3, 0), "three");
    mEngine->PlaySound(three, 0, new UIEvent(*mEngine, 7));
    Frame(1000);
    mEngine->PauseSounds();
    EXPECT_EQ(BufferOf(three), nullptr);
    Frame(10000);
    mEngine->ResumeSounds();
    EXPECT_NE(BufferOf(three), nullptr);
    // 1000 ms before the pause and 1999 after it make 2999, one short of the end; the next single
    // millisecond must finish the sound.
    Frame(1999);
    EXPECT_EQ(Messages(7), 0);
    EXPECT_FALSE(mEngine->IsSoundDone(three));
    Frame(1);
    EXPECT_EQ(Messages(7), 1);
    EXPECT_TRUE(mEngine->IsSoundDone(three));
    // Another second goes by to show that the message is not sent twice.
    Frame(1000);
    EXPECT_EQ(Messages(7), 1);

    // A looping 2 s sound that comes into hearing 10.5 s after its start plays from 0.5 s.
    Samples ramp = Ramp(44100);
    ResourceHandle loop = PlayableOf("loop.wav", ramp, "loop");
    mEngine->SetSoundPositional(loop, 1);
    mEngine->SetSoundRange(loop, 10.0f, 100.0f);
    mEngine->SetSoundPosition(loop, Vector3{0.0f, 0.0f, 500.0f});
    mEngine->PlaySound(loop, 1, nullptr);
    EXPECT_EQ(BufferOf(loop), nullptr);
    Frame(10500);
    mEngine->SetSoundPosition(loop, Vector3{0.0f, 0.0f, 50.0f});
    // A frame of no length applies the new position without moving the clock, so the start stays
    // at exactly 10500 ms. 10.5 s modulo 2 s is 0.5 s, which is sample 11025.
    Frame(0);
    StreamingSoundBuffer* buffer = BufferOf(loop);
    ASSERT_NE(buffer, nullptr);
    void* first = nullptr;
    uint32_t bytes = 0;
    ASSERT_TRUE(buffer->GetDeviceBuffer()->Lock(0, 4, &first, &bytes, nullptr, nullptr));
    EXPECT_EQ(static_cast<int16_t>(GetU16(static_cast<uint8_t*>(first))), ramp[11025]);
    buffer->GetDeviceBuffer()->Unlock();

    // A looping sound has no end at which a message could be sent, so asking for one is a fatal
    // error.
    EXPECT_EQ(CaptureFatal([&] { mEngine->PlaySound(loop, 1, new UIEvent(*mEngine, 8)); }),
              "Cannot send notifications for looping sound");
}

TEST_F(SoundTest, EchoStreamOfAShortSound)
{
    Samples ramp = Ramp(500);
    mFiles->Put("short.wav", sound_writer::MakeWav(ramp));
    SoundRes* res = Data("short");
    SoundEcho echo{2, 0, 2, 1000};
    double duration = 0.0;
    uint32_t start = 0;
    uint32_t length = 0;
    // Opened only for the values it reports. Two repeats 1000 samples apart stretch 500 samples to
    // 2500, which is 5000 bytes.
    delete res->OpenStream(echo, &duration, &start, &length);
    EXPECT_EQ(length, 5000u);
    EXPECT_DOUBLE_EQ(duration, 5000 / 44100.0);
    Samples mixed = Head(res, 2500, echo);
    // The first repeat is shifted right by 6 and the second by 2 more; the gaps between them are
    // silent. The last sample, 500, returns as 7 and then as 1.
    for (int i = 0; i < 2500; ++i) {
        int16_t expected = 0;
        if (i < 500)
            expected = ramp[static_cast<std::size_t>(i)];
        else if (i >= 1000 && i < 1500)
            expected = static_cast<int16_t>(ramp[static_cast<std::size_t>(i - 1000)] >> 6);
        else if (i >= 2000)
            expected = static_cast<int16_t>(ramp[static_cast<std::size_t>(i - 2000)] >> 8);
        ASSERT_EQ(mixed[static_cast<std::size_t>(i)], expected) << i;
    }
    // A file whose data chunk is empty (one the fuzzer found) echoes only silence.
    mFiles->Put("empty.wav", ReadWholeFile(TROV_SOURCE_DIR "/tests/data/fuzz/wav-empty-data.wav"));
    SoundRes* empty = Data("empty");
    EXPECT_EQ(empty->GetPcmBytes(), 0u);
    EXPECT_EQ(Head(empty, 2000, echo), Samples(2000, 0));
    // A playing instance with the echo ends when the echo has died away.
    ResourceHandle sound = mEngine->LoadSound(mEngine->LoadSoundRes("short", 0), "echoing");
    mEngine->SetSoundEcho(sound, echo);
    mEngine->PlaySound(sound, 0, nullptr);
    Sound* playing = mEngine->GetSound(sound);
    // Sound and echo tail are cut to whole milliseconds separately: 1000 bytes last 22.7 ms and
    // 4000 last 90.7 ms, giving 112 where the sum cut once would give 113.
    EXPECT_EQ(playing->GetEndTime() - playing->GetStartTime(), 22u + 90u);
}

TEST_F(SoundTest, APlaybackTakesBackTheStreamOfAnEndedOneWithTheSameEcho)
{
    const Samples ramp = Ramp(2205);
    mFiles->Put("again.wav", sound_writer::MakeWav(ramp));
    const ResourceHandle data = mEngine->LoadSoundRes("again", 0);
    SoundRes* res = mEngine->GetSoundRes(data);
    const ResourceHandle plain = mEngine->LoadSound(data, "plain");
    const ResourceHandle echoing = mEngine->LoadSound(data, "echoing");
    mEngine->SetSoundEcho(echoing, SoundEcho{1, 0, 2, 300});
    // Counts how often the file was asked for, which shows whether a playback opened it again.
    auto opens = [&] { return std::count(mFiles->mRawAsked.begin(), mFiles->mRawAsked.end(), "again.wav"); };
    // 2505 samples are the 2205 of the sound and the 300 by which its one repeat lags, so the
    // whole echo is compared.
    auto heard = [&](ResourceHandle sound) { return Ring(sound, 2 * 2505); };

    mEngine->PlaySound(plain, 0, nullptr);
    mEngine->PlaySound(echoing, 0, nullptr);
    Stream* plainStream = mEngine->GetSound(plain)->GetStream();
    Stream* echoStream = mEngine->GetSound(echoing)->GetStream();
    ASSERT_NE(plainStream, echoStream);
    const Samples plainFirst = heard(plain);
    const Samples echoFirst = heard(echoing);
    EXPECT_EQ(Samples(plainFirst.begin(), plainFirst.begin() + 2205), ramp);
    EXPECT_NE(echoFirst, plainFirst);
    // Both sounds last little more than 100 ms, so this frame ends them and their streams become
    // spares.
    Frame(500);
    EXPECT_EQ(res->GetSpareStreamCount(), 2);

    // Played again, each takes the stream of its own echo and the file is not opened again.
    const auto before = opens();
    // Started in the opposite order to the first time, so a stream handed out by order and not by
    // echo would be the wrong one.
    mEngine->PlaySound(echoing, 0, nullptr);
    mEngine->PlaySound(plain, 0, nullptr);
    EXPECT_EQ(opens(), before);
    EXPECT_EQ(mEngine->GetSound(plain)->GetStream(), plainStream);
    EXPECT_EQ(mEngine->GetSound(echoing)->GetStream(), echoStream);
    EXPECT_EQ(heard(plain), plainFirst);
    EXPECT_EQ(heard(echoing), echoFirst);
    EXPECT_EQ(res->GetSpareStreamCount(), 0);

    // A stopped sound gives its stream back too; more ended streams than the spares hold go.
    std::vector<ResourceHandle> many;
    for (int i = 0; i < SoundRes::kSpareStreams + 2; ++i) {
        many.push_back(mEngine->LoadSound(data, ("many" + std::to_string(i)).c_str()));
        mEngine->PlaySound(many.back(), 0, nullptr);
    }
    mEngine->StopSound(plain, 0);
    // Only the stopped sound has given its stream back; the others are still playing with theirs.
    EXPECT_EQ(res->GetSpareStreamCount(), 1);
    Frame(500);
    EXPECT_EQ(res->GetSpareStreamCount(), SoundRes::kSpareStreams);

    // Unloaded data keeps no streams.
    mEngine->UnloadAllSounds();
    // The sounds made from the data are unloaded first, then the data itself, which must drop its
    // spares.
    res->Unload();
    EXPECT_EQ(res->GetSpareStreamCount(), 0);

    // Nor does a sound longer than five seconds.
    mFiles->Put("long.wav", sound_writer::MakeWav(Samples(SoundRes::kSpareStreamMaxBytes / 2 + 1, 7)));
    // The file is one sample, two bytes, over the limit for keeping a stream.
    const ResourceHandle longData = mEngine->LoadSoundRes("long", 0);
    const ResourceHandle longSound = mEngine->LoadSound(longData, "long");
    mEngine->PlaySound(longSound, 0, nullptr);
    Frame(6000);
    EXPECT_TRUE(mEngine->IsSoundDone(longSound));
    EXPECT_EQ(mEngine->GetSoundRes(longData)->GetSpareStreamCount(), 0);
}

TEST_F(SoundTest, ExistingNamesTakeNewDataAnd129SoundsShare128Buffers)
{
    ResourceHandle first = PlayableOf("a.wav", Ramp(100), "same");
    ResourceHandle again = PlayableOf("b.wav", Ramp(100), "same");
    EXPECT_EQ(first, again);
    EXPECT_STREQ(mEngine->GetSound(first)->GetData()->GetName(), "b.wav");

    mFiles->Put("tone.wav", sound_writer::MakeWav(Samples(22050 * 5, 1)));
    ResourceHandle data = mEngine->LoadSoundRes("tone.wav", 0);
    std::vector<ResourceHandle> sounds;
    // The bound is inclusive, so one sound more is started than there are buffers. Each lasts 5 s,
    // so none ends by itself during the test.
    for (int i = 0; i <= SoundManager::kMaxBuffers; ++i) {
        sounds.push_back(mEngine->LoadSound(data, ("many" + std::to_string(i)).c_str()));
        mEngine->PlaySound(sounds.back(), 0, nullptr);
    }
    EXPECT_EQ(Manager().GetInUseCount(), SoundManager::kMaxBuffers);
    Sound* last = mEngine->GetSound(sounds.back());
    EXPECT_EQ(last->GetBuffer(), nullptr);
    EXPECT_NE(last->GetFlags() & Sound::kFlag_Waiting, 0u);
    // When one stops, the waiting sound takes its buffer in the next frame.
    mEngine->StopSound(sounds.front(), 0);
    Frame(10);
    EXPECT_NE(last->GetBuffer(), nullptr);
    EXPECT_EQ(Manager().GetInUseCount(), SoundManager::kMaxBuffers);
    // Switching output off stops every sound, once.
    Manager().SetEnabled(0);
    EXPECT_TRUE(mEngine->IsSoundDone(sounds.back()));
    EXPECT_EQ(Manager().GetPlayingCount(), 0);
    // The second call must not hand the buffers back again; the free count stays at the maximum
    // and does not pass it.
    Manager().SetEnabled(0);
    EXPECT_EQ(Manager().GetFreeCount(), SoundManager::kMaxBuffers);
}

} // namespace
