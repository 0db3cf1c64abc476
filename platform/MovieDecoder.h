#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct MovieDecoderState;
struct MovieSoundDecoderState;

// Our stand-in for multimedia streaming of AVI movies: FFmpeg reads the file and decodes one
// video frame at a time into 16-bit RGB565 pixels, seeking by frame number through the file's
// index; the sound track is read on its own (MovieSoundDecoder).
class MovieDecoder {
public:
    static constexpr int kAudioRate = 22050;
    // A seek this few frames ahead decodes its way there instead of using the index.
    static constexpr int64_t kDecodeAhead = 8;

    MovieDecoder();
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // Opens the file's first video stream. False (closed) when it cannot be read.
    bool Open(const char* path);
    void Close();
    bool IsOpen() const;

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    // The frame decoded last, width * height pixels, rows top down.
    const uint16_t* GetPixels() const { return mPixels.data(); }
    // The number of the frame the next DecodeNext delivers.
    int64_t GetPosition() const { return mPosition; }
    double GetFrameRate() const { return mFrameRate; }

    // Decodes the next frame into the pixels. False at the end of the stream or on an error.
    bool DecodeNext();
    // Makes frame the next one DecodeNext delivers, decoding from the key frame at or before it
    // (a file without a usable index is read again from its first frame). False when the stream
    // cannot be read again.
    bool Seek(int64_t frame);

private:
    bool ReadFrame();
    void Convert();
    void SkipTo(int64_t frame);
    bool SeekByIndex(int64_t frame);
    bool SeekFromStart(int64_t frame);

    MovieDecoderState* mState = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    double mFrameRate = 0.0;
    int64_t mPosition = 0;
    std::vector<uint16_t> mPixels;
};

// The sound track of a movie file, decoded as it is read: mono 16-bit PCM at kAudioRate, the
// channels mixed and the rate converted by linear interpolation. Holds the samples of one decoded
// packet or so, whatever the track's length; a seek takes effect at the next Read, through the
// file's index. Not shared between threads: one user at a time.
class MovieSoundDecoder {
public:
    MovieSoundDecoder();
    ~MovieSoundDecoder();
    MovieSoundDecoder(const MovieSoundDecoder&) = delete;
    MovieSoundDecoder& operator=(const MovieSoundDecoder&) = delete;

    // Opens the file's sound track. False (closed) without one in a format it takes.
    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return mState != nullptr; }

    // The track's length in samples as the file states it; the decoded track may end sooner.
    uint32_t GetSampleCount() const { return mSampleCount; }
    // Makes sample the next one Read delivers.
    void Seek(uint32_t sample) { mWanted = sample; }
    // Up to count samples from the position on; fewer only at the end of the track.
    uint32_t Read(int16_t* out, uint32_t count);

private:
    bool Reposition();
    bool Restart();
    bool Fill(int64_t index);
    bool DecodePacket();

    MovieSoundDecoderState* mState = nullptr;
    uint32_t mSampleCount = 0;
    int64_t mWanted = 0;
};

// The video codecs the movie writer offers.
enum MovieCodec {
    kMovieCodec_Raw,   // uncompressed 24-bit frames
    kMovieCodec_Mjpeg, // every frame a key frame
    kMovieCodec_Mpeg4, // key frames with predicted frames between
};

// What the movie writer makes: the video codec and the sound track's form.
struct MovieFormat {
    MovieCodec codec = kMovieCodec_Raw;
    // For MPEG-4: frames from one key frame to the next.
    int keyFrameInterval = 12;
    // 16-bit PCM frames per second and channels a frame (interleaved in the samples given).
    int soundRate = MovieDecoder::kAudioRate;
    int soundChannels = 1;
};

// Writes an AVI of frameCount frames, each drawn by frameAt into width * height RGB565 pixels,
// and, when samples are given, a PCM sound track, through FFmpeg's muxer and encoders. The
// content tools and tests make their movies with it. False on failure.
bool WriteMovieFile(const char* path, int width, int height, int framesPerSecond, int frameCount,
                    const std::function<void(int frame, std::vector<uint16_t>& pixels)>& frameAt,
                    const std::vector<int16_t>& samples, const MovieFormat& format = {});
// As above, with the frames given.
bool WriteMovieFile(const char* path, int width, int height, int framesPerSecond,
                    const std::vector<std::vector<uint16_t>>& frames, const std::vector<int16_t>& samples,
                    const MovieFormat& format = {});
