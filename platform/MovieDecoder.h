#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MovieDecoderState;

// Our stand-in for multimedia streaming of AVI movies: FFmpeg reads the file, decodes one video
// frame at a time into 16-bit RGB565 pixels, seeks by frame number, and decodes the sound track
// whole as mono 16-bit PCM at 22050 samples per second.
class MovieDecoder {
public:
    static constexpr int kAudioRate = 22050;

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
    // Makes frame the next one DecodeNext delivers. False when the stream cannot seek.
    bool Seek(int64_t frame);
    // The whole sound track resampled to mono 16-bit PCM at kAudioRate; empty without one or
    // in a format it does not take.
    std::vector<int16_t> DecodeAudio(const char* path);

private:
    bool ReadFrame();
    void Convert();

    MovieDecoderState* mState = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    double mFrameRate = 0.0;
    int64_t mPosition = 0;
    std::vector<uint16_t> mPixels;
};

// Writes an AVI of uncompressed 24-bit frames (RGB565 pixels given, expanded) and, when
// samples are given, a mono 16-bit PCM sound track at kAudioRate, through FFmpeg's muxer and
// encoders. The content tools and tests make their movies with it. False on failure.
bool WriteMovieFile(const char* path, int width, int height, int framesPerSecond,
                    const std::vector<std::vector<uint16_t>>& frames, const std::vector<int16_t>& samples);
