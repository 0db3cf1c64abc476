// ZIP reading: inflating a 4 MiB entry through the archive source next to zlib's own raw inflate
// of the same bytes, opening an archive of 10,000 entries (every local header is read), and
// looking up 10,000 bare names.

#include "engine/FileManager.h"
#include "engine/Stream.h"
#include "engine/ZipFileManager.h"
#include "tools/lib/ZipWriter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kEntrySize = 4u << 20;
constexpr int kNameCount = 10000;

// Text-like data that deflates to about a third.
std::vector<uint8_t> MakeData()
{
    static const char* const words[] = {"door ", "wall ", "suspect ", "hostage ", "officer ", "flashbang ",
                                        "0x3f ", "light ", "\r\n", "cell ", "portal "};
    // The fixed seed yields the same bytes on every run, which keeps timings comparable.
    std::mt19937 random(1234);
    std::vector<uint8_t> data;
    data.reserve(kEntrySize);
    while (data.size() < kEntrySize) {
        const char* word = words[random() % 11];
        data.insert(data.end(), word, word + std::strlen(word));
        if (random() % 4 == 0)
            data.push_back(static_cast<uint8_t>('a' + random() % 26));
    }
    // The last word can run past the end by up to 10 bytes; this cuts the data to exactly
    // kEntrySize, the size that the benchmarks check for.
    data.resize(kEntrySize);
    return data;
}

// The product wraps at 32 bits, and since the multiplier is odd, different i give different names.
// 0 gives Name0.dat, 1 gives Name2654435761.dat and 2 gives Name1013904226.dat.
std::string NameOf(int i) { return "Name" + std::to_string(static_cast<uint32_t>(i) * 2654435761u) + ".dat"; }

struct Fixture {
    Fixture()
    {
        // The random suffix keeps runs at the same time out of each other's directory.
        directory = fs::temp_directory_path() / ("TrovZipBench_" + std::to_string(std::random_device()()));
        fs::create_directories(directory);
        std::vector<uint8_t> data = MakeData();
        compressed = ZipWriter::Deflate(data);
        ZipWriter big;
        big.Add("data/Big.bin", data, ZipWriter::kMethod_Deflated);
        big.WriteFile((directory / "big.zip").string());
        ZipWriter many;
        // Entries of a single stored byte, so that opening this archive costs little beyond
        // reading its headers.
        for (int i = 0; i < kNameCount; ++i)
            many.Add("files/" + NameOf(i), std::string("x"), ZipWriter::kMethod_Stored);
        many.WriteFile((directory / "many.zip").string());
        bigArchive.OpenArchive((directory / "big.zip").string().c_str(), seen, duplicates);
        manyArchive.OpenArchive((directory / "many.zip").string().c_str(), seen, duplicates);
        for (int i = 0; i < kNameCount; ++i)
            names.push_back(NameOf(i));
    }
    ~Fixture()
    {
        // With an error_code, remove_all doesn't throw on failure, which matters in a destructor.
        std::error_code error;
        fs::remove_all(directory, error);
    }

    fs::path directory;
    std::vector<uint8_t> compressed;
    NameSet seen;
    NameSet duplicates;
    ZipFileManager bigArchive;
    ZipFileManager manyArchive;
    std::vector<std::string> names;
};

// Built on the first call and shared by all benchmarks here until the process ends. They call it
// before their loops, so writing the archives is never timed.
Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_ZipOpenInflate(benchmark::State& state)
{
    Fixture& f = GetFixture();
    for (auto _ : state) {
        // The entry was added as data/Big.bin, so this relies on lookup by bare name without
        // regard to case. The stream is freed at the end of each iteration, within the measured
        // time.
        std::unique_ptr<MemoryStream> stream(f.bigArchive.Open("big.bin"));
        if (!stream || stream->Size() != kEntrySize)
            state.SkipWithError("inflation failed");
        benchmark::DoNotOptimize(stream.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kEntrySize));
}
BENCHMARK(BM_ZipOpenInflate)->Unit(benchmark::kMillisecond);

// The baseline: the compressed bytes already in memory, one raw inflate into a new buffer.
void BM_ZlibRawInflate(benchmark::State& state)
{
    Fixture& f = GetFixture();
    for (auto _ : state) {
        // Without parentheses after the brackets the buffer isn't zeroed, so no clearing is added
        // to the inflate time.
        std::unique_ptr<uint8_t[]> output(new uint8_t[kEntrySize]);
        z_stream inflater;
        // Null allocator fields make zlib use its default allocation functions.
        std::memset(&inflater, 0, sizeof inflater);
        // Negative window bits select a raw deflate stream without zlib header or checksum, the
        // form in which ZIP entries are stored.
        inflateInit2(&inflater, -MAX_WBITS);
        inflater.next_in = f.compressed.data();
        inflater.avail_in = static_cast<uInt>(f.compressed.size());
        inflater.next_out = output.get();
        inflater.avail_out = static_cast<uInt>(kEntrySize);
        // One call is enough because the output buffer holds the whole entry; anything but
        // Z_STREAM_END counts as failure.
        int result = inflate(&inflater, Z_SYNC_FLUSH);
        if (result != Z_STREAM_END || inflater.total_out != kEntrySize)
            state.SkipWithError("inflation failed");
        inflateEnd(&inflater);
        benchmark::DoNotOptimize(output.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kEntrySize));
}
BENCHMARK(BM_ZlibRawInflate)->Unit(benchmark::kMillisecond);

// All 10,000 bare names of an archive looked up once, in another case than stored.
void BM_ZipLookup10000Names(benchmark::State& state)
{
    Fixture& f = GetFixture();
    // The upper-case copies are made before the loop, so only the lookups are timed. Name0.dat is
    // asked for as NAME0.DAT.
    std::vector<std::string> asked;
    for (const std::string& name : f.names) {
        std::string upper = name;
        for (char& c : upper)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        asked.push_back(upper);
    }
    for (auto _ : state) {
        int found = 0;
        for (const std::string& name : asked)
            found += f.manyArchive.FindEntry(name.c_str()) != nullptr;
        // A lookup that minded case would miss the names here, so the count also checks the
        // result.
        if (found != kNameCount)
            state.SkipWithError("a name was not found");
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kNameCount);
}
BENCHMARK(BM_ZipLookup10000Names)->Unit(benchmark::kMillisecond);

// Opening the archive of 10,000 entries: the central directory and each entry's local header.
void BM_ZipOpen10000Entries(benchmark::State& state)
{
    Fixture& f = GetFixture();
    std::string path = (f.directory / "many.zip").string();
    for (auto _ : state) {
        // New sets for each iteration, so that no pass meets names recorded by the one before.
        NameSet seen;
        NameSet duplicates;
        ZipFileManager archive;
        if (!archive.OpenArchive(path.c_str(), seen, duplicates) || archive.GetEntryCount() != kNameCount)
            state.SkipWithError("the archive did not open whole");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kNameCount);
}
BENCHMARK(BM_ZipOpen10000Entries)->Unit(benchmark::kMillisecond);

}
