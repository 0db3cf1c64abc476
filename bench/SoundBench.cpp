// Sound: mixing 32 playing buffers for one second of output (target: under 5 ms), and decoding
// .cmp data (target: at least 50 million samples per second).

#include "engine/CmpStream.h"
#include "engine/Sound.h"
#include "engine/Stream.h"
#include "platform/AudioDevice.h"
#include "tools/lib/SoundWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kBuffers = 32;
// Room for 66,150 16-bit samples. The copy below takes as many bytes as Lock returns, so the tone
// must be at least this long.
constexpr uint32_t kRingBytes = 132300;

void MixThirtyTwoBuffers(benchmark::State& state)
{
    AudioDevice device;
    std::vector<std::unique_ptr<AudioBuffer>> buffers;
    std::vector<int16_t> tone = sound_writer::Tone(440.0, 3.0, 8000);
    for (int i = 0; i < kBuffers; ++i) {
        buffers.emplace_back(device.CreateBuffer(kRingBytes));
        void* data = nullptr;
        uint32_t bytes = 0;
        buffers.back()->Lock(0, kRingBytes, &data, &bytes, nullptr, nullptr);
        std::memcpy(data, tone.data(), bytes);
        buffers.back()->Unlock();
        // Volume steps from 0 down to -3100 and pan from -9000 up to 9600, so each buffer is mixed
        // with its own settings.
        buffers.back()->SetVolume(-100 * i);
        buffers.back()->SetPan(i * 600 - 9000);
        buffers.back()->Play(true);
    }
    // Two samples, left and right, for each of the kRate frames that Mix is asked for.
    std::vector<int16_t> out(2 * AudioDevice::kRate);
    for (auto _ : state) {
        device.Mix(out.data(), AudioDevice::kRate);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * AudioDevice::kRate);
    state.SetLabel("one second of output per iteration");
}
BENCHMARK(MixThirtyTwoBuffers)->Unit(benchmark::kMillisecond);

void DecodeCmp(benchmark::State& state)
{
    std::vector<int16_t> tone = sound_writer::Tone(440.0, 10.0, 12000);
    std::vector<uint8_t> coded = sound_writer::EncodeCmp(tone);
    std::vector<uint8_t> pcm(tone.size() * 2);
    for (auto _ : state) {
        // A new stream and decoder each time start the decoding from the first byte again; their
        // set-up is part of the measured time.
        auto* source = new MemoryStream;
        source->SetBuffer(coded.data(), static_cast<uint32_t>(coded.size()), false, kStreamMode_Read);
        CmpStream decoder(GetQuantTable());
        decoder.Attach(source, 0, static_cast<uint32_t>(coded.size()));
        decoder.Read(pcm.data(), static_cast<uint32_t>(pcm.size()));
        benchmark::DoNotOptimize(pcm.data());
    }
    // Counts decoded samples, not bytes: pcm holds two bytes for each, and a single Read asks for
    // the whole tone.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tone.size()));
    state.SetLabel("items are samples");
}
BENCHMARK(DecodeCmp)->Unit(benchmark::kMillisecond);

} // namespace
