/*
 * Measures captured sound so that tests can check what was heard, when and at what pitch. Read
 * splits the file into channels; the other functions work on one channel or a slice of it.
 * BurstsWithTone chains them: Bursts finds the loud stretches, Slice cuts each out and ComponentAt
 * measures the tone in it.
 */
#include "support/SoundCapture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "support/TempDir.h"

SoundCapture SoundCapture::Read(const std::string& path)
{
    std::vector<uint8_t> bytes = ReadWholeFile(path);
    SoundCapture capture;
    // Samples are stored low byte first, left before right. An incomplete last frame is dropped,
    // so 10 bytes give two frames.
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
        capture.left.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
        capture.right.push_back(static_cast<int16_t>(bytes[i + 2] | bytes[i + 3] << 8));
    }
    return capture;
}

std::vector<SampleSpan> Bursts(const std::vector<int16_t>& channel, int threshold)
{
    std::vector<SampleSpan> bursts;
    // This is 2205 samples: a loud sample 2205 after the last one extends the burst, one 2206
    // after it starts a new burst.
    const std::size_t joinGap = SoundCapture::kRate / 10;
    for (std::size_t i = 0; i < channel.size(); ++i) {
        if (std::abs(channel[i]) <= threshold)
            continue;
        if (bursts.empty() || i - bursts.back().last > joinGap)
            bursts.push_back({i, i});
        bursts.back().last = i;
    }
    return bursts;
}

int BurstsWithTone(const std::vector<int16_t>& channel, int threshold, double frequency, double amplitude)
{
    int bursts = 0;
    // SampleSpan includes its last sample but Slice stops before its end, hence the + 1.
    for (const SampleSpan& s : Bursts(channel, threshold))
        bursts += ComponentAt(Slice(channel, s.first, s.last + 1), frequency) > amplitude ? 1 : 0;
    return bursts;
}

SampleSpan LoudSpan(const std::vector<int16_t>& channel, int threshold)
{
    SampleSpan span;
    bool found = false;
    for (std::size_t i = 0; i < channel.size(); ++i) {
        if (std::abs(channel[i]) > threshold) {
            if (!found)
                span.first = i;
            span.last = i;
            found = true;
        }
    }
    return span;
}

double CrossingFrequency(const std::vector<int16_t>& channel, SampleSpan span)
{
    int crossings = 0;
    for (std::size_t i = span.first + 1; i <= span.last && i < channel.size(); ++i)
        crossings += (channel[i - 1] < 0) != (channel[i] < 0);
    // Each cycle crosses zero twice, so 100 crossings in half a second are 100 Hz.
    return crossings / 2.0 / span.Seconds();
}

double ComponentAt(const std::vector<int16_t>& samples, double frequency)
{
    double s = 0.0;
    double c = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double phase = 2.0 * M_PI * frequency * double(i) / SoundCapture::kRate;
        s += samples[i] * std::sin(phase);
        c += samples[i] * std::cos(phase);
    }
    // Combining the sine and cosine sums makes the result independent of phase. Over whole cycles,
    // a sine of amplitude 1000 measures about 1000.
    return samples.empty() ? 0.0 : 2.0 * std::hypot(s, c) / double(samples.size());
}

double Rms(const std::vector<int16_t>& samples)
{
    double sum = 0.0;
    for (int16_t s : samples)
        sum += static_cast<double>(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / samples.size());
}

std::vector<int16_t> Slice(const std::vector<int16_t>& channel, std::size_t first, std::size_t last)
{
    // The end is clamped before the start, so a reversed or outlying range gives an empty slice.
    last = std::min(last, channel.size());
    first = std::min(first, last);
    return {channel.begin() + static_cast<std::ptrdiff_t>(first), channel.begin() + static_cast<std::ptrdiff_t>(last)};
}
