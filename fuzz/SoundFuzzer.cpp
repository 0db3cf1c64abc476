// A sound file (FUZZ_SOUND_FILE: the .cmp or the .wav) as the program plays it: the data loaded
// by name, then its playback stream read to the end, plain and with an echo.

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/Sound.h"
#include "engine/Stream.h"
#include "fuzz/FuzzSupport.h"

namespace {

// About 24 s of sound: a header may promise hours, which are silence past the coded data.
constexpr uint32_t kMaxBytesRead = 1u << 20;

void ReadToTheEnd(SoundRes& data, const SoundEcho& echo)
{
    double duration = 0.0;
    uint32_t start = 0;
    uint32_t length = 0;
    std::unique_ptr<Stream> stream(data.OpenStream(echo, &duration, &start, &length));
    std::vector<uint8_t> buffer(8192);
    const uint32_t total = std::min(length, kMaxBytesRead);
    for (uint32_t done = 0; done < total;) {
        const uint32_t want = std::min<uint32_t>(uint32_t(buffer.size()), total - done);
        const uint32_t got = stream->Read(buffer.data(), want);
        if (got == 0)
            break;
        done += got;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEngine& engine = FuzzEngine::Get();
    engine.Serve(FUZZ_SOUND_FILE, data, size);
    SoundRes sound("fuzz");
    RunReader([&] {
        sound.Load();
        ReadToTheEnd(sound, SoundEcho{});
        ReadToTheEnd(sound, SoundEcho{2, 1, 1, 300});
        sound.Preload();
    });
    return 0;
}
