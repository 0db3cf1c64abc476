#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What SDL's disk audio driver wrote: 16-bit stereo frames at 22050 Hz, split into channels.
struct SoundCapture {
    static constexpr int kRate = 22050;

    std::vector<int16_t> left;
    std::vector<int16_t> right;

    // The file's frames; empty when it is missing.
    static SoundCapture Read(const std::string& path);
};

// A stretch of samples, both ends included.
struct SampleSpan {
    std::size_t first = 0;
    std::size_t last = 0;
    double Seconds() const { return (last - first + 1) / double(SoundCapture::kRate); }
};

// From the first to the last sample louder than the threshold (both 0 when none is).
SampleSpan LoudSpan(const std::vector<int16_t>& channel, int threshold);
// Zero crossings over the span as a frequency in Hz.
double CrossingFrequency(const std::vector<int16_t>& channel, SampleSpan span);
// Stretches louder than the threshold, joined across gaps shorter than a tenth of a second.
std::vector<SampleSpan> Bursts(const std::vector<int16_t>& channel, int threshold);
// The bursts louder than the threshold whose component at the frequency passes the amplitude: a
// line of the quiet tone series is one burst.
int BurstsWithTone(const std::vector<int16_t>& channel, int threshold, double frequency, double amplitude);
// The amplitude of the frequency's component in the samples.
double ComponentAt(const std::vector<int16_t>& samples, double frequency);
// Root mean square of the samples.
double Rms(const std::vector<int16_t>& samples);
// The samples from first up to (not including) last, clamped to the channel.
std::vector<int16_t> Slice(const std::vector<int16_t>& channel, std::size_t first, std::size_t last);
