// Movies of menu length: a ten-minute movie (MPEG-4 video with a key frame every two seconds, a
// PCM sound track of 26 MB) loads without decoding its sound track, and a seek anywhere in it
// starts at the key frame before the frame, not at the first frame. Reports the time of a load,
// the memory it takes (resident and peak growth) and the time of a seek.

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/DirFileManager.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/Movie.h"
#include "platform/MovieDecoder.h"
#include "support/TempDir.h"
#include "tools/lib/SoundWriter.h"

namespace {

constexpr int kFramesPerSecond = 15;
constexpr int kSeconds = 10 * 60;
constexpr int kFrames = kSeconds * kFramesPerSecond;
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A bar that sweeps across a dark field, one column a frame.
void SweepFrame(int frame, std::vector<uint16_t>& pixels)
{
    pixels.assign(static_cast<std::size_t>(kWidth) * kHeight, 0x0841);
    for (int y = 0; y < kHeight; ++y)
        pixels[static_cast<std::size_t>(y) * kWidth + frame % kWidth] = 0xFFFF;
}

// Kilobytes of the process's resident memory ("VmRSS") or its peak since the last reset ("VmHWM").
long StatusKilobytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::strlen(key) + 1));
    return 0;
}

// Starts the peak again from the resident memory of now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The movie, written once for the program, found through a directory source.
struct TenMinuteMovie {
    TempDir dir;
    FileManagerList files;
    bool written = false;

    TenMinuteMovie()
    {
        std::vector<int16_t> track = sound_writer::Tone(220.0, kSeconds, 6000);
        written = WriteMovieFile((dir / "ten.avi").c_str(), kWidth, kHeight, kFramesPerSecond, kFrames, SweepFrame,
                                 track, MovieFormat{kMovieCodec_Mpeg4, 2 * kFramesPerSecond});
        auto* directory = new DirFileManager;
        NameSet seen;
        NameSet duplicates;
        directory->Scan(dir.Path().string().c_str(), seen, duplicates);
        files.Add(directory);
        EngineGlobals::mFileManagers = &files;
    }
};

TenMinuteMovie& Fixture()
{
    static TenMinuteMovie movie;
    return movie;
}

void BM_LoadTenMinuteMovie(benchmark::State& state)
{
    if (!Fixture().written) {
        state.SkipWithError("the movie could not be written");
        return;
    }
    long resident = 0;
    long peak = 0;
    uint32_t soundBytes = 0;
    for (auto _ : state) {
        Movie movie("ten.avi", 0);
        ResetPeak();
        const long before = StatusKilobytes("VmRSS:");
        movie.Load();
        resident = std::max(resident, StatusKilobytes("VmRSS:") - before);
        peak = std::max(peak, StatusKilobytes("VmHWM:") - before);
        soundBytes = movie.GetSoundBytes();
    }
    state.counters["resident_MB"] = resident / 1024.0;
    state.counters["peak_MB"] = peak / 1024.0;
    state.counters["sound_track_MB"] = soundBytes / (1024.0 * 1024.0);
    state.SetLabel("load and unload; memory is the growth over the load, the worst of the iterations");
}
BENCHMARK(BM_LoadTenMinuteMovie)->Unit(benchmark::kMillisecond);

// A seek to a random frame while paused, which decodes and shows that frame.
void BM_SeekTenMinuteMovie(benchmark::State& state)
{
    if (!Fixture().written) {
        state.SkipWithError("the movie could not be written");
        return;
    }
    Movie movie("ten.avi", 1);
    movie.Play(nullptr, WindowPoint{0, 0}, 0, nullptr, 0, 0);
    movie.Pause();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> frames(0, kFrames - 1);
    for (auto _ : state) {
        int frame = frames(random);
        movie.Seek(frame);
        if (movie.GetFrameNumber() != frame) {
            state.SkipWithError("the seek showed another frame");
            break;
        }
    }
    movie.Stop(0);
    state.SetLabel("paused: seek and decode the frame");
}
BENCHMARK(BM_SeekTenMinuteMovie)->Unit(benchmark::kMillisecond);

// The sound track from a random time: a seek, then the first second a streaming buffer reads.
void BM_SoundTrackSeekAndSecond(benchmark::State& state)
{
    if (!Fixture().written) {
        state.SkipWithError("the movie could not be written");
        return;
    }
    MovieSoundDecoder track;
    if (!track.Open((Fixture().dir / "ten.avi").c_str())) {
        state.SkipWithError("no sound track");
        return;
    }
    std::vector<int16_t> second(MovieDecoder::kAudioRate);
    std::mt19937 random(11);
    std::uniform_int_distribution<uint32_t> samples(0, track.GetSampleCount() - MovieDecoder::kAudioRate);
    for (auto _ : state) {
        track.Seek(samples(random));
        benchmark::DoNotOptimize(track.Read(second.data(), static_cast<uint32_t>(second.size())));
    }
    state.SetLabel("seek, then one second of sound");
}
BENCHMARK(BM_SoundTrackSeekAndSecond)->Unit(benchmark::kMillisecond);

} // namespace
