// Movies through the engine's handle operations on AVI files written by FFmpeg's encoder: one
// frame per update with the right pixels, the end message, looping, pause, seek and stop, the
// sound track through the sound manager unless silent, and files that cannot be played; movies of
// compressed video play every frame, and seeks in a longer one give the frame and the sound of
// their time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ByteOrder.h"
#include "engine/DirFileManager.h"
#include "engine/GEngine.h"
#include "engine/Movie.h"
#include "engine/SoundManager.h"
#include "engine/UIEvent.h"
#include "platform/MovieDecoder.h"
#include "support/FatalCapture.h"
#include "support/SoundFixture.h"
#include "support/TempDir.h"
#include "tools/lib/SoundWriter.h"

namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 24;
constexpr int kFrames = 6;
constexpr int kEnd = 5;

using Pixels = std::vector<uint16_t>;

uint16_t Rgb565(int r, int g, int b) { return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }

// Frame f: its left half and right half in colours of its own, a marker in the top row at x = f.
Pixels FramePixels(int f)
{
    Pixels pixels(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels[static_cast<std::size_t>(y * kWidth + x)] =
                (y == 0 && x == f) ? Rgb565(255, 255, 255)
                : x < kWidth / 2   ? Rgb565(40 * f, 200, 16)
                                   : Rgb565(8, 255 - 40 * f, 128 + y * 4);
    return pixels;
}

// Frames of compressed movies carry their number in eight bars, bit 0 leftmost, white for a set
// bit: what lossy coding leaves of them still reads back exactly.
constexpr int kBarsWidth = 64;
constexpr int kBarsHeight = 48;
constexpr int kBarWidth = kBarsWidth / 8;

void DrawNumber(int f, std::vector<uint16_t>& pixels)
{
    pixels.assign(kBarsWidth * kBarsHeight, 0);
    for (int y = 0; y < kBarsHeight; ++y)
        for (int x = 0; x < kBarsWidth; ++x)
            if ((f >> (x / kBarWidth)) & 1)
                pixels[static_cast<std::size_t>(y * kBarsWidth + x)] = Rgb565(255, 255, 255);
}

int NumberIn(const uint16_t* pixels)
{
    int number = 0;
    for (int bit = 0; bit < 8; ++bit) {
        uint16_t pixel = pixels[kBarsHeight / 2 * kBarsWidth + bit * kBarWidth + kBarWidth / 2];
        number |= (((pixel >> 5) & 0x3F) > 32 ? 1 : 0) << bit;
    }
    return number;
}

// The sound track of the longer movie: every sample tells its place.
int16_t TrackSample(std::size_t i) { return static_cast<int16_t>(i % 30000 + 1); }

class MovieTest : public ::testing::Test, public SoundFixture {
protected:
    MovieTest()
    {
        std::vector<Pixels> frames;
        for (int f = 0; f < kFrames; ++f)
            frames.push_back(FramePixels(f));
        std::vector<int16_t> sound = sound_writer::Tone(330.0, 0.5, 8000);
        EXPECT_TRUE(WriteMovieFile((mDir / "clip.avi").c_str(), kWidth, kHeight, 12, frames, sound));
        EXPECT_TRUE(WriteMovieFile((mDir / "quiet.avi").c_str(), kWidth, kHeight, 12, frames, sound));
        EXPECT_TRUE(WriteMovieFile((mDir / "default.avi").c_str(), kWidth, kHeight, 12, {frames[0]}, {}));
        std::vector<uint8_t> clip = ReadWholeFile(mDir / "clip.avi");
        mDir.Write("cut.avi", std::vector<uint8_t>(clip.begin(), clip.begin() + 200));
        std::vector<uint8_t> garbage(4000);
        uint32_t state = 3;
        for (uint8_t& byte : garbage)
            byte = static_cast<uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
        mDir.Write("garbage.avi", garbage);
        mDir.Write("empty.avi", std::string());
        std::vector<uint8_t> header(clip.begin(), clip.begin() + 64);
        header.resize(3000, 0xFF);
        mDir.Write("header.avi", header);
        AddFolder(mDir);
    }

    // A source over the folder as it is now, after those added before.
    static void AddFolder(const TempDir& folder)
    {
        auto* directory = new DirFileManager;
        NameSet seen;
        NameSet duplicates;
        directory->Scan(folder.Path().string().c_str(), seen, duplicates);
        EngineGlobals::mFileManagers->Add(directory);
    }

    Movie* Of(ResourceHandle movie) { return mEngine->GetMovie(movie); }
    Pixels Shown(ResourceHandle movie)
    {
        const uint16_t* pixels = Of(movie)->GetFramePixels();
        return Pixels(pixels, pixels + kWidth * kHeight);
    }
    // The first second that the movie's sound buffer holds (empty without one).
    static std::vector<int16_t> SoundHeld(const Movie* movie)
    {
        std::vector<int16_t> out;
        AudioBuffer* ring = movie->GetSoundBuffer() ? movie->GetSoundBuffer()->GetDeviceBuffer() : nullptr;
        void* bytes = nullptr;
        uint32_t got = 0;
        if (!ring || !ring->Lock(0, 44100, &bytes, &got, nullptr, nullptr))
            return out;
        for (uint32_t i = 0; i < got / 2; ++i)
            out.push_back(static_cast<int16_t>(GetU16(static_cast<uint8_t*>(bytes) + 2 * i)));
        ring->Unlock();
        return out;
    }
    void Update(ResourceHandle movie)
    {
        mEngine->UpdateMovie(movie);
        mRegistry.DispatchMessages();
    }

    TempDir mDir;
};

TEST_F(MovieTest, OneFramePerUpdateWithTheRightPixelsThenTheEndMessageOnce)
{
    ResourceHandle movie = mEngine->LoadMovie("clip.avi", 1, 0);
    EXPECT_TRUE(mEngine->IsMovieDone(movie));
    mEngine->PlayMovie(movie, 0, WindowPoint{0, 0}, 0, new UIEvent(*mEngine, kEnd), 0, 0);
    ASSERT_EQ(Of(movie)->GetFrameWidth(), kWidth);
    ASSERT_EQ(Of(movie)->GetFrameHeight(), kHeight);
    for (int f = 0; f < kFrames; ++f) {
        if (f > 0)
            Update(movie);
        EXPECT_EQ(Of(movie)->GetFrameNumber(), f);
        EXPECT_EQ(Shown(movie), FramePixels(f)) << f;
        EXPECT_FALSE(mEngine->IsMovieDone(movie)) << f;
    }
    EXPECT_EQ(Messages(kEnd), 0);
    Update(movie);
    EXPECT_TRUE(mEngine->IsMovieDone(movie));
    EXPECT_EQ(Messages(kEnd), 1);
    Update(movie);
    EXPECT_EQ(Messages(kEnd), 1);
    EXPECT_EQ(Of(movie)->GetLockCount(), 0);
}

TEST_F(MovieTest, LoopingPostsACopyEachRunAndNeverEnds)
{
    ResourceHandle movie = mEngine->LoadMovie("clip.avi", 0, 1);
    mEngine->PlayMovie(movie, 0, WindowPoint{4, 5}, 1, new UIEvent(*mEngine, kEnd), 0, 0);
    for (int run = 1; run <= 3; ++run) {
        for (int f = 1; f < kFrames; ++f)
            Update(movie);
        Update(movie);
        EXPECT_EQ(Of(movie)->GetFrameNumber(), 0) << run;
        EXPECT_EQ(Shown(movie), FramePixels(0)) << run;
        EXPECT_FALSE(mEngine->IsMovieDone(movie)) << run;
        EXPECT_EQ(Messages(kEnd), run);
    }
    EXPECT_EQ(Of(movie)->GetPoint().x, 4);
    // Stopping with post hands on the message the movie kept.
    mEngine->StopMovie(movie, 1);
    mRegistry.DispatchMessages();
    EXPECT_EQ(Messages(kEnd), 4);
    EXPECT_TRUE(mEngine->IsMovieDone(movie));
}

TEST_F(MovieTest, PauseSeekResumeAndStop)
{
    ResourceHandle movie = mEngine->LoadMovie("clip.avi", 0, 1);
    mEngine->PlayMovie(movie, 0, WindowPoint{0, 0}, 0, new UIEvent(*mEngine, kEnd), 0, 0);
    Update(movie);
    Update(movie);
    mEngine->PauseMovies();
    EXPECT_FALSE(mEngine->IsMovieDone(movie));
    for (int i = 0; i < 3; ++i) {
        Update(movie);
        EXPECT_EQ(Shown(movie), FramePixels(2));
    }
    mEngine->ResumeMovies();
    Update(movie);
    EXPECT_EQ(Shown(movie), FramePixels(3));
    // A seek while paused shows the frame sought; playing goes on after it.
    mEngine->PauseMovies();
    Of(movie)->Seek(1);
    EXPECT_EQ(Shown(movie), FramePixels(1));
    mEngine->ResumeMovies();
    Update(movie);
    EXPECT_EQ(Shown(movie), FramePixels(2));
    // Stopping without post discards the message and goes back to frame 0.
    mEngine->StopMovie(movie, 0);
    mRegistry.DispatchMessages();
    EXPECT_EQ(Messages(kEnd), 0);
    EXPECT_TRUE(mEngine->IsMovieDone(movie));
    mEngine->PlayMovie(movie, 0, WindowPoint{0, 0}, 0, nullptr, 0, 0);
    EXPECT_EQ(Shown(movie), FramePixels(0));
}

TEST_F(MovieTest, TheSoundTrackPlaysUnlessSilent)
{
    ResourceHandle loud = mEngine->LoadMovie("clip.avi", 1, 0);
    ResourceHandle silent = mEngine->LoadMovie("quiet.avi", 1, 1);
    EXPECT_EQ(Of(loud)->GetSoundBytes(), 44100u / 2);
    EXPECT_EQ(Of(silent)->GetSoundBytes(), 0u);
    mEngine->PlayMovie(loud, 0, WindowPoint{0, 0}, 0, nullptr, 0, 0);
    mEngine->PlayMovie(silent, 0, WindowPoint{0, 0}, 0, nullptr, 0, 0);
    EXPECT_TRUE(Of(loud)->IsSoundPlaying());
    EXPECT_FALSE(Of(silent)->IsSoundPlaying());
    EXPECT_EQ(Manager().GetInUseCount(), 1);
    mEngine->PauseMovies();
    EXPECT_EQ(Manager().GetInUseCount(), 0);
    mEngine->ResumeMovies();
    EXPECT_TRUE(Of(loud)->IsSoundPlaying());
    mEngine->StopMovie(loud, 0);
    EXPECT_FALSE(Of(loud)->IsSoundPlaying());
    EXPECT_EQ(Manager().GetFreeCount(), 1);
}

TEST_F(MovieTest, FilesThatCannotBePlayedEndWithTheOpeningError)
{
    for (const char* name : {"cut.avi", "garbage.avi", "empty.avi", "header.avi"})
        EXPECT_EQ(CaptureFatal([&] { mEngine->LoadMovie(name, 1, 0); }), "Error opening " + (mDir / name)) << name;
    EXPECT_EQ(CaptureFatal([&] { mEngine->LoadMovie("missing.avi", 1, 0); }), "Error opening missing.avi");
    // With the missing-file fallback the default movie plays instead.
    mEngine->mDebugFlags |= GEngine::kDebugFlag_MissingFileFallback;
    ResourceHandle fallback = mEngine->LoadMovie("absent.avi", 1, 0);
    EXPECT_EQ(mEngine->mResourceMissing, 1);
    mEngine->PlayMovie(fallback, 0, WindowPoint{0, 0}, 0, nullptr, 0, 0);
    EXPECT_EQ(Shown(fallback), FramePixels(0));
}

TEST_F(MovieTest, CompressedVideoPlaysEveryFrameThenEnds)
{
    constexpr int kCount = 30;
    struct Case {
        const char* what;
        MovieCodec codec;
        int keyFrames;
    };
    const Case cases[] = {{"mjpeg", kMovieCodec_Mjpeg, 1}, {"mpeg4", kMovieCodec_Mpeg4, 10}};
    TempDir folder;
    for (Case c : cases)
        ASSERT_TRUE(WriteMovieFile((folder / (std::string(c.what) + ".avi")).c_str(), kBarsWidth, kBarsHeight, 12,
                                   kCount, DrawNumber, {}, MovieFormat{c.codec, c.keyFrames}))
            << c.what;
    AddFolder(folder);
    int ended = 0;
    for (Case c : cases) {
        std::string name = std::string(c.what) + ".avi";
        ResourceHandle movie = mEngine->LoadMovie(name.c_str(), 1, 1);
        mEngine->PlayMovie(movie, 0, WindowPoint{0, 0}, 0, new UIEvent(*mEngine, kEnd), 0, 0);
        for (int f = 0; f < kCount; ++f) {
            if (f > 0)
                Update(movie);
            EXPECT_EQ(Of(movie)->GetFrameNumber(), f) << c.what;
            EXPECT_EQ(NumberIn(Of(movie)->GetFramePixels()), f) << c.what;
        }
        EXPECT_FALSE(mEngine->IsMovieDone(movie)) << c.what;
        Update(movie);
        EXPECT_TRUE(mEngine->IsMovieDone(movie)) << c.what;
        EXPECT_EQ(Messages(kEnd), ++ended) << c.what;
    }
}

TEST_F(MovieTest, SeeksGiveTheFrameAndTheSoundOfTheirTime)
{
    constexpr int kFps = 12;
    constexpr int kCount = 120;
    std::vector<int16_t> track(static_cast<std::size_t>(kCount) * 22050 / kFps);
    for (std::size_t i = 0; i < track.size(); ++i)
        track[i] = TrackSample(i);
    TempDir folder;
    ASSERT_TRUE(WriteMovieFile((folder / "long.avi").c_str(), kBarsWidth, kBarsHeight, kFps, kCount, DrawNumber, track,
                               MovieFormat{kMovieCodec_Mpeg4, 25}));
    AddFolder(folder);
    ResourceHandle handle = mEngine->LoadMovie("long.avi", 1, 0);
    Movie* movie = Of(handle);
    EXPECT_EQ(movie->GetSoundBytes(), track.size() * 2);
    // The sound buffer holds the track from the frame's time on, silence after its end.
    auto expectSoundFrom = [&](int frame) {
        std::size_t first = static_cast<std::size_t>(frame) * 22050 / kFps;
        std::vector<int16_t> expected(track.begin() + static_cast<std::ptrdiff_t>(first),
                                      track.begin() + static_cast<std::ptrdiff_t>(std::min(first + 22050, track.size())));
        expected.resize(22050, 0);
        EXPECT_EQ(SoundHeld(movie), expected) << frame;
    };
    mEngine->PlayMovie(handle, 0, WindowPoint{0, 0}, 0, nullptr, 0, 0);
    EXPECT_EQ(NumberIn(movie->GetFramePixels()), 0);
    expectSoundFrom(0);
    // Far ahead, back into the middle of a group of predicted frames, a step on, a few ahead,
    // onto a key frame, the last frame, the first.
    for (int frame : {100, 37, 38, 44, 75, 119, 0}) {
        movie->Seek(frame);
        Update(handle);
        EXPECT_EQ(movie->GetFrameNumber(), frame);
        EXPECT_EQ(NumberIn(movie->GetFramePixels()), frame);
        expectSoundFrom(frame);
        if (frame + 1 < kCount) {
            Update(handle);
            EXPECT_EQ(NumberIn(movie->GetFramePixels()), frame + 1);
        }
    }
    // While paused the frame sought shows at once and the sound waits for the resume.
    mEngine->PauseMovies();
    for (int frame : {90, 12, 13, 60}) {
        movie->Seek(frame);
        EXPECT_EQ(NumberIn(movie->GetFramePixels()), frame);
        EXPECT_FALSE(movie->IsSoundPlaying());
    }
    mEngine->ResumeMovies();
    expectSoundFrom(61);
    Update(handle);
    EXPECT_EQ(NumberIn(movie->GetFramePixels()), 61);
}

TEST_F(MovieTest, AStereoTrackAt44100HzPlaysAsMonoAt22050Hz)
{
    constexpr int kFps = 12;
    constexpr std::size_t kSoundFrames = 2 * 44100;
    // Left and right two apart: their mean is odd, so a channel left out or a sample off shows.
    std::vector<int16_t> track;
    for (std::size_t i = 0; i < kSoundFrames; ++i) {
        track.push_back(static_cast<int16_t>(2 * (i % 10000)));
        track.push_back(static_cast<int16_t>(2 * (i % 10000) + 2));
    }
    TempDir folder;
    ASSERT_TRUE(WriteMovieFile((folder / "stereo.avi").c_str(), kBarsWidth, kBarsHeight, kFps, 2 * kFps, DrawNumber,
                               track, MovieFormat{kMovieCodec_Raw, 1, 44100, 2}));
    AddFolder(folder);
    ResourceHandle handle = mEngine->LoadMovie("stereo.avi", 1, 0);
    Movie* movie = Of(handle);
    EXPECT_EQ(movie->GetSoundBytes(), 2u * 44100u);
    auto expectSecond = [&](std::size_t from) {
        std::vector<int16_t> expected;
        for (std::size_t j = from; j < from + 22050; ++j)
            expected.push_back(static_cast<int16_t>(2 * (2 * j % 10000) + 1));
        EXPECT_EQ(SoundHeld(movie), expected) << from;
    };
    mEngine->PlayMovie(handle, 0, WindowPoint{0, 0}, 0, nullptr, 0, 0);
    expectSecond(0);
    movie->Seek(kFps);
    expectSecond(22050);
}

} // namespace
