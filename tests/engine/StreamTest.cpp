/*
 * Checks byte streams over memory, stdio files and mapped files, and the line reading, bit packing
 * and copying they share. Most tests put a stream over a vector, run a few calls and compare the
 * return values, the position and the vector's bytes, since the stream works directly on that
 * storage. Short transfers are reported by count and refused operations by false or 0. Line
 * splitting and bit packing run from tables, one named case per rule.
 */
#include "engine/EngineGlobals.h"
#include "engine/Stream.h"
#include "engine/SystemInfo.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A stream that takes every write whole and remembers the size of each.
class ChunkRecorder : public Stream {
public:
    std::vector<uint32_t> chunks;
    uint32_t Tell() override { return 0; }
    bool Seek(uint32_t) override { return false; }
    uint32_t Read(void*, uint32_t) override { return 0; }
    // Claiming the full count keeps CopyBytes going, as a short write ends the copy.
    uint32_t Write(const void*, uint32_t n) override
    {
        chunks.push_back(n);
        return n;
    }
    uint32_t Size() override { return 0; }
};

TEST(MemoryStream, ReadsAndSeeksAreClippedAtTheSize)
{
    std::vector<uint8_t> data = Bytes("0123456789");
    MemoryStream stream;
    // The vector keeps the storage, so it has to outlive the stream, and what is written shows up
    // in it at once.
    stream.SetBuffer(data.data(), 10, false, kStreamMode_ReadWrite);
    ASSERT_TRUE(stream.Seek(8));
    char buffer[8] = {};
    // Only bytes 8 and 9 remain, so a request for 5 gives 2.
    EXPECT_EQ(stream.Read(buffer, 5), 2u);
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_TRUE(stream.Seek(10));
    // The end itself is a valid position but one past it is not, and a refused seek leaves the
    // position at 10.
    EXPECT_FALSE(stream.Seek(11));
    EXPECT_EQ(stream.Tell(), 10u);
    ASSERT_TRUE(stream.Seek(7));
    // From 7 there is room for 3 of the 6 bytes; the buffer does not grow.
    EXPECT_EQ(stream.Write("abcdef", 6), 3u);
    EXPECT_EQ(stream.Size(), 10u);
    EXPECT_EQ(std::string(data.begin(), data.end()), "0123456abc");
}

TEST(MemoryStream, WithoutDataEverythingAnswersZero)
{
    MemoryStream stream;
    char buffer[4];
    EXPECT_EQ(stream.Tell(), 0u);
    // Even offset 0 is refused without a buffer, although a stream with data accepts a seek to its
    // own size.
    EXPECT_FALSE(stream.Seek(0));
    EXPECT_EQ(stream.Read(buffer, 4), 0u);
    EXPECT_EQ(stream.Write(buffer, 4), 0u);
    EXPECT_FALSE(stream.ReadLine(buffer, 3));
    stream.Close();
    // A second Close must do no harm.
    stream.Close();
}

TEST(MemoryStream, LoadSucceedsOnlyWithEveryByte)
{
    std::vector<uint8_t> data = Bytes("hello");
    MemoryStream source;
    source.SetBuffer(data.data(), 5, false, kStreamMode_Read);
    MemoryStream whole;
    ASSERT_TRUE(whole.Load(&source, 5));
    EXPECT_EQ(whole.GetMode(), kStreamMode_Read);
    EXPECT_EQ(std::memcmp(whole.GetData(), "hello", 5), 0);
    EXPECT_TRUE(whole.OwnsData());

    // From offset 2 the source has only 3 of the 5 bytes wanted. The load fails and leaves the
    // stream closed, yet the buffer of 5 stays allocated and owned, so Size still says 5.
    source.Seek(2);
    MemoryStream partial;
    EXPECT_FALSE(partial.Load(&source, 5));
    EXPECT_EQ(partial.GetMode(), kStreamMode_Closed);
    EXPECT_TRUE(partial.OwnsData());
    EXPECT_EQ(partial.Size(), 5u);
}

// One text and the lines it must split into. The limit max counts characters without the
// terminator, and endAtLineFeed picks ReadTextLine over ReadLine.
struct LineCase {
    const char* name;
    std::string data;
    uint32_t max;
    bool endAtLineFeed;
    std::vector<std::string> lines; // then one false result with an empty buffer
};

class ReadLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(ReadLineTest, SplitsAsSpecified)
{
    const LineCase& c = GetParam();
    std::vector<uint8_t> data = Bytes(c.data);
    MemoryStream stream;
    stream.SetBuffer(data.data(), static_cast<uint32_t>(data.size()), false, kStreamMode_Read);
    // One byte more than max for the terminator. The filler is not zero, so an empty result proves
    // that the reader wrote the terminator itself.
    std::vector<char> buffer(c.max + 1, '#');
    auto read = [&] {
        return c.endAtLineFeed ? stream.ReadTextLine(buffer.data(), c.max) : stream.ReadLine(buffer.data(), c.max);
    };
    for (const std::string& expected : c.lines) {
        ASSERT_TRUE(read());
        EXPECT_EQ(std::string(buffer.data()), expected);
    }
    EXPECT_FALSE(read());
    EXPECT_STREQ(buffer.data(), "");
}

// ReadLine ends a line at a carriage return, stores it as a line feed and swallows one line feed
// after it, even when that lies beyond max: "abc\r\nx" with max 4 gives "abc\n" and "x". A bare
// line feed is ordinary text to it. ReadTextLine ends at either character or the pair. A line cut
// at max goes on in the next read, so "abcdef\n" with max 3 ends with a line holding only "\n".
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLineTest,
    testing::Values(LineCase{"CrLfSkipsTheLineFeed", "ab\r\ncd", 100, false, {"ab\n", "cd"}},
                    LineCase{"BareLineFeedStaysInside", "ab\ncd\r", 100, false, {"ab\ncd\n"}},
                    LineCase{"MaxSplitsLongLines", "abcdef\r", 4, false, {"abcd", "ef\n"}},
                    LineCase{"LineFeedAfterTheWindow", "abc\r\nx", 4, false, {"abc\n", "x"}},
                    LineCase{"TwoReturns", "\r\r", 10, false, {"\n", "\n"}},
                    LineCase{"TextLineEndsAtLineFeed", "ab\ncd\r\ne\rf", 100, true, {"ab\n", "cd\n", "e\n", "f"}},
                    LineCase{"TextLineMax", "abcdef\n", 3, true, {"abc", "def", "\n"}},
                    LineCase{"Empty", "", 10, false, {}}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(MemoryStream, ClosedStreamReadsNoLine)
{
    std::vector<uint8_t> data = Bytes("ab\r");
    MemoryStream stream;
    // The data is there but the mode is closed, so the read must fail and still empty the caller's
    // buffer, which starts as "x".
    stream.SetBuffer(data.data(), 3, false, kStreamMode_Closed);
    char buffer[8] = "x";
    EXPECT_FALSE(stream.ReadLine(buffer, 7));
    EXPECT_STREQ(buffer, "");
}

TEST(Stream, BaseTextLineReadsAnyStream)
{
    TempDir dir;
    // Holds each kind of line ending and a last line with none; the first three come back with a
    // single line feed, the last without.
    std::string path = dir.Write("lines.txt", "one\r\ntwo\nthree\rfour");
    StdioStream file;
    ASSERT_TRUE(file.Open(path.c_str(), kStreamMode_Read));
    char buffer[16];
    std::vector<std::string> lines;
    while (file.ReadTextLine(buffer, 15))
        lines.push_back(buffer);
    EXPECT_EQ(lines, (std::vector<std::string>{"one\n", "two\n", "three\n", "four"}));
}

// Pairs of value and bit count, and the 32-bit words they must produce. closeFlushes picks write
// mode, in which Close writes out a partly filled word; in read mode it is dropped.
struct BitsCase {
    const char* name;
    std::vector<std::pair<uint32_t, int>> writes;
    bool closeFlushes;
    std::vector<uint32_t> words;
};

class WriteBitsTest : public testing::TestWithParam<BitsCase> {};

TEST_P(WriteBitsTest, PacksFirstValuesIntoLowBits)
{
    const BitsCase& c = GetParam();
    // The filler marks untouched bytes, so a word too many is noticed behind the expected ones.
    std::vector<uint8_t> out(64, 0xEE);
    MemoryStream stream;
    stream.SetBuffer(out.data(), 64, false, c.closeFlushes ? kStreamMode_Write : kStreamMode_Read);
    for (auto [value, n] : c.writes)
        ASSERT_TRUE(stream.WriteBits(value, n));
    stream.Close();
    for (size_t i = 0; i < c.words.size(); ++i) {
        // Words are stored low byte first. The top byte is widened before the shift because a
        // value of 0x80 or more would otherwise move into the sign bit of an int.
        uint32_t word = out[i * 4] | (out[i * 4 + 1] << 8) | (out[i * 4 + 2] << 16) | (static_cast<uint32_t>(out[i * 4 + 3]) << 24);
        EXPECT_EQ(word, c.words[i]) << i;
    }
    EXPECT_EQ(out[c.words.size() * 4], 0xEE) << "more words were written";
}

// Values fill a word from its low end: 5 in 3 bits and then 1 in 29 bits give 5 + (1 << 3) = 0xD.
// A value that does not fit is split with its high bits first: after 16 bits of 0xABCD, the 20-bit
// 0x12345 puts 0x1234 in the upper half of the first word and its last 4 bits, 5, in the next.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteBitsTest,
    testing::Values(BitsCase{"FillsOneWord", {{5, 3}, {1, 29}}, true, {0x0000000Du}},
                    BitsCase{"StraddlesTwoWords", {{0xABCD, 16}, {0x12345, 20}}, true, {0x1234ABCDu, 0x5u}},
                    BitsCase{"CloseFlushesPendingBits", {{6, 3}}, true, {0x6u}},
                    BitsCase{"FullWord", {{0xDEADBEEFu, 32}}, true, {0xDEADBEEFu}},
                    BitsCase{"FullWordAfterPending", {{1, 1}, {0xFFFFFFFFu, 32}}, true, {0xFFFFFFFFu, 0x1u}},
                    BitsCase{"ReadModeCloseDropsPending", {{6, 3}}, false, {}}),
    [](const testing::TestParamInfo<BitsCase>& info) { return std::string(info.param.name); });

TEST(Stream, WriteBitsKeepsTheWordWhenNothingIsWritten)
{
    std::vector<uint8_t> out(4);
    MemoryStream stream;
    stream.SetBuffer(out.data(), 4, false, kStreamMode_Write);
    ASSERT_TRUE(stream.WriteBits(0xFFFFFFFFu, 32));
    EXPECT_TRUE(stream.WriteBits(3, 2));
    // These 30 bits would complete a second word, which has no room. The call fails and the 2 bits
    // pending from before stay as they were.
    EXPECT_FALSE(stream.WriteBits(0, 30)); // the buffer is full
    EXPECT_EQ(stream.GetBitCount(), 2u);
    // Bit counts run from 1 to 32; 0 and 33 are refused.
    EXPECT_FALSE(stream.WriteBits(1, 0));
    EXPECT_FALSE(stream.WriteBits(1, 33));
}

TEST(Stream, CopyBytesGoesInChunks)
{
    std::vector<uint8_t> data(10000, 7);
    MemoryStream source;
    source.SetBuffer(data.data(), 10000, false, kStreamMode_Read);
    ChunkRecorder recorder;
    // The copy moves at most 4096 bytes at a time, so 10000 becomes two full chunks and a rest of
    // 1808.
    EXPECT_EQ(source.CopyBytes(&recorder, 10000), 10000u);
    EXPECT_EQ(recorder.chunks, (std::vector<uint32_t>{4096, 4096, 1808}));

    source.Seek(0);
    std::vector<uint8_t> small(5000);
    MemoryStream destination;
    destination.SetBuffer(small.data(), 5000, false, kStreamMode_Write);
    // The second chunk finds room for only 904 bytes. The copy stops there and counts complete
    // chunks only, so the result is 4096 and not 5000.
    EXPECT_EQ(source.CopyBytes(&destination, 10000), 4096u);

    source.Seek(9000);
    ChunkRecorder rest;
    // The source runs out after 1000 bytes, which is a shorter copy and not an error.
    EXPECT_EQ(source.CopyBytes(&rest, 5000), 1000u);
}

TEST(StdioStream, ModesAndClosedOperations)
{
    TempDir dir;
    std::string path = dir / "Out.BIN";
    StdioStream stream;
    char buffer[8];
    EXPECT_FALSE(stream.Open((dir / "missing/x.bin").c_str(), kStreamMode_Read));
    EXPECT_EQ(stream.GetMode(), kStreamMode_Closed);
    EXPECT_EQ(stream.Read(buffer, 4), 0u);
    EXPECT_EQ(stream.Write("x", 1), 0u);
    EXPECT_EQ(stream.Size(), 0u);
    EXPECT_FALSE(stream.Seek(0));

    ASSERT_TRUE(stream.Open(path.c_str(), kStreamMode_Write));
    EXPECT_EQ(stream.Write("abcdef", 6), 6u);
    ASSERT_TRUE(stream.WriteBits(1, 1));
    stream.Close(); // flushes the pending bit as a word

    // The mode 7 is kept as given but behaves as reading, so the write below is refused.
    ASSERT_TRUE(stream.Open((dir / "out.bin").c_str(), 7)); // found without regard to case, read
    EXPECT_EQ(stream.GetMode(), 7u);
    EXPECT_EQ(stream.Write("zz", 2), 0u);
    ASSERT_TRUE(stream.Seek(2));
    // Six bytes of text plus the 4-byte word for the single pending bit. Tell comes after Size to
    // show that measuring the file does not move the position.
    EXPECT_EQ(stream.Size(), 10u);
    EXPECT_EQ(stream.Tell(), 2u);
    EXPECT_EQ(stream.Read(buffer, 8), 8u);
    EXPECT_EQ(std::string(buffer, 4), "cdef");
    // The flushed word begins with its low byte, which holds the one bit written.
    EXPECT_EQ(buffer[4], 1);
}

TEST(StdioStream, CreateNewMakesOnlyAFileThatDoesNotExist)
{
    TempDir dir;
    const std::string kept = dir.Write("Kept.bin", "another's");
    // The link's target does not exist, so creating through the link would make a file elsewhere;
    // the check below shows that none appears.
    std::filesystem::create_symlink(dir / "nowhere", dir / "link.bin");
    StdioStream stream;
    // Existing in another spelling, a dangling link, a folder.
    for (const char* name : {"kept.bin", "link.bin", ""}) {
        EXPECT_FALSE(stream.CreateNew((dir / name).c_str())) << name;
        EXPECT_FALSE(stream.IsOpen()) << name;
    }
    EXPECT_EQ(ReadWholeFile(kept), Bytes("another's"));
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));

    ASSERT_TRUE(stream.CreateNew((dir / "fresh.bin").c_str()));
    EXPECT_EQ(stream.GetMode(), kStreamMode_ReadWrite);
    // The new file is open for both directions, so the same stream can go back to the start and
    // read what it wrote.
    EXPECT_EQ(stream.Write("abc", 3), 3u);
    ASSERT_TRUE(stream.Seek(0));
    char buffer[3];
    EXPECT_EQ(stream.Read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
}

// Writes a file of 200000 bytes, long enough for a window that starts beyond 65536. The term i * 7
// alone repeats every 256 bytes; adding i / 256 makes neighbouring blocks differ, so a view
// displaced by one block does not compare equal.
class MappedFileStreamTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (size_t i = 0; i < mBytes.size(); ++i)
            mBytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
        mPath = mDir.Write("Maps/Big.Dat", mBytes);
    }

    TempDir mDir;
    std::vector<uint8_t> mBytes = std::vector<uint8_t>(200000);
    std::string mPath;
};

TEST_F(MappedFileStreamTest, OpenMapsTheWholeFileReadOnly)
{
    MappedFileStream stream;
    // The path differs in case from the one written, in folder and file name alike.
    ASSERT_TRUE(stream.Open((mDir / "MAPS/big.dat").c_str()));
    EXPECT_EQ(stream.GetMode(), kStreamMode_Read);
    EXPECT_EQ(stream.Size(), mBytes.size());
    EXPECT_FALSE(stream.OwnsData());
    EXPECT_EQ(std::memcmp(stream.GetData(), mBytes.data(), mBytes.size()), 0);
    EXPECT_EQ(stream.Write("x", 1), 0u);
    stream.Close();
    EXPECT_EQ(stream.Size(), 0u);
    EXPECT_EQ(stream.GetViewBase(), nullptr);
}

TEST_F(MappedFileStreamTest, WindowStartsAtTheRoundedOffset)
{
    SystemInfo info;
    // Fixes the granularity so the expected distance does not depend on the machine. Offset 70000
    // rounds down to 65536, and the data begins 70000 - 65536 = 4464 bytes into the view.
    info.mProcessor.mAllocationGranularity = 65536;
    SystemInfo* previous = EngineGlobals::mSystemInfo;
    EngineGlobals::mSystemInfo = &info;
    MappedFileStream file;
    ASSERT_TRUE(file.Open(mPath.c_str()));
    {
        MappedFileStream window;
        ASSERT_TRUE(window.MapWindow(&file, 70000, 1000));
        EXPECT_EQ(window.GetData() - window.GetViewBase(), 4464);
        EXPECT_EQ(window.Size(), 1000u);
        EXPECT_EQ(std::memcmp(window.GetData(), mBytes.data() + 70000, 1000), 0);
    }
    EXPECT_EQ(file.GetData()[123], mBytes[123]); // the window did not close the shared file
    // The global points at a local object, so the earlier pointer goes back before that object
    // dies.
    EngineGlobals::mSystemInfo = previous;
}

TEST_F(MappedFileStreamTest, RefusesWhatCannotBeMapped)
{
    MappedFileStream file;
    ASSERT_TRUE(file.Open(mPath.c_str()));
    MappedFileStream window;
    // 199000 + 2000 is 201000, past the 200000 bytes of the file; the window is refused whole, not
    // shortened.
    EXPECT_FALSE(window.MapWindow(&file, 199000, 2000)); // past the end of the file
    EXPECT_EQ(window.GetMode(), kStreamMode_Closed);
    EXPECT_FALSE(window.MapWindow(nullptr, 0, 10));
    MappedFileStream closed;
    EXPECT_FALSE(window.MapWindow(&closed, 0, 10));

    MappedFileStream other;
    EXPECT_FALSE(other.Open((mDir / "nothing.dat").c_str()));
    // An empty file has no bytes to map, so opening it fails like a missing one.
    EXPECT_FALSE(other.Open(mDir.Write("empty.dat", std::string()).c_str()));
    EXPECT_FALSE(other.Open(mDir.Path().string().c_str())); // a directory
}

}
