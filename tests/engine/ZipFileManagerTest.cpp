/*
 * Builds zip archives with ZipWriter or other tools, opens them from a temporary directory and
 * checks which entries ZipFileManager finds and what bytes they give. The malformed cases start
 * from one two-entry archive, damage it at positions computed by Central and its neighbours, and
 * state whether the archive, the stored entry and the deflated entry should still open. Later
 * tests cover name rules, raw access, extra fields and error codes. Streams returned by Open and
 * OpenRaw belong to the caller, which is why they go straight into unique pointers.
 */
#include "engine/ByteOrder.h"
#include "engine/FileManager.h"
#include "engine/Stream.h"
#include "engine/ZipFileManager.h"
#include "support/PythonZip.h"
#include "support/TempDir.h"
#include "support/ZipTool.h"
#include "tools/lib/ZipWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

std::string Repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

const std::string kStoredText = "hello, stored world";
// Repetition makes this 8800-byte text shrink when deflated, so the compressed and uncompressed
// sizes of its entry differ.
const std::string kDeflatedText = Repeat("deflated line of text\n", 400);

std::string Contents(MemoryStream* stream)
{
    return std::string(reinterpret_cast<const char*>(stream->GetData()), stream->Size());
}

// An archive opened on its own, as the list opens its sources.
struct OpenedArchive {
    std::unique_ptr<ZipFileManager> zip = std::make_unique<ZipFileManager>();
    NameSet seen;
    NameSet duplicates;
    // What OpenArchive answered; after a refusal zip is still there to be asked for its error.
    bool opened = false;
};

std::unique_ptr<OpenedArchive> OpenArchive(const std::string& path)
{
    auto archive = std::make_unique<OpenedArchive>();
    archive->opened = archive->zip->OpenArchive(path.c_str(), archive->seen, archive->duplicates);
    return archive;
}

// The base archive of the malformed cases: a stored "Dir/A.txt" and a deflated "b.txt".
Bytes BaseArchive()
{
    // The order matters: First and Second pick the records by position, and DeflatedData counts on
    // the five-character name b.txt.
    ZipWriter writer;
    writer.Add("Dir/A.txt", kStoredText, ZipWriter::kMethod_Stored);
    writer.Add("b.txt", kDeflatedText, ZipWriter::kMethod_Deflated);
    return writer.Build();
}

// Positions inside the base archive.
uint32_t EndRecord(const Bytes& b) { return static_cast<uint32_t>(b.size()) - ZipFileManager::kEndRecordSize; }
uint32_t Central(const Bytes& b, int record)
{
    // Field 16 of the end record holds the directory's offset. A record is a fixed header followed
    // by a name, an extra field and a comment, whose lengths are at 28, 30 and 32; all of it is
    // skipped for each record before the one asked for.
    uint32_t at = GetU32(&b[EndRecord(b) + 16]);
    for (int i = 0; i < record; ++i)
        at += ZipFileManager::kCentralHeaderSize + GetU16(&b[at + 28]) + GetU16(&b[at + 30]) + GetU16(&b[at + 32]);
    return at;
}
// Field 42 of a central record is the offset of the local header. That header takes 30 bytes and
// the name b.txt 5, so the data follows directly, provided the local header has no extra field.
uint32_t DeflatedData(const Bytes& b) { return GetU32(&b[Central(b, 1) + 42]) + 30 + 5; }
uint32_t FirstLocal(const Bytes& b) { return GetU32(&b[Central(b, 0) + 42]); }

// The three flags are the expected results after damage has run. If opens is false the test ends
// there and the other two are not looked at.
struct MalformedCase {
    const char* name;
    std::function<void(Bytes&)> damage;
    bool opens;
    bool storedOpens;
    bool deflatedOpens;
};

class MalformedArchiveTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedArchiveTest, YieldsNoSourceOrNoStreamButNeverCrashes)
{
    const MalformedCase& c = GetParam();
    Bytes bytes = BaseArchive();
    c.damage(bytes);
    // Declared before the archive, so the directory is destroyed last and outlives the archive
    // that reads from it.
    TempDir dir;
    std::unique_ptr<OpenedArchive> archive = OpenArchive(dir.Write("damaged.zip", bytes));
    ASSERT_EQ(archive->opened, c.opens);
    if (!c.opens)
        return;
    // Stored as Dir/A.txt, found as a.txt: entries are asked for without their folder and in any
    // case.
    std::unique_ptr<MemoryStream> stored(archive->zip->Open("a.txt"));
    std::unique_ptr<MemoryStream> deflated(archive->zip->Open("B.TXT"));
    EXPECT_EQ(stored != nullptr, c.storedOpens);
    EXPECT_EQ(deflated != nullptr, c.deflatedOpens);
    if (stored) {
        EXPECT_EQ(Contents(stored.get()), kStoredText);
    }
    if (deflated) {
        EXPECT_EQ(Contents(deflated.get()), kDeflatedText);
    }
    // Raw access to the stored entry must fail in exactly the cases where Open fails.
    uint32_t offset = 0;
    uint32_t size = 0;
    std::unique_ptr<Stream> raw(archive->zip->OpenRaw("a.txt", &offset, &size, true));
    EXPECT_EQ(raw != nullptr, c.storedOpens);
}

// Makes a damage function that writes one field. The position is computed when the function runs,
// from the bytes as they are then, so where must still find its way through them.
auto SetU16 = [](uint32_t (*where)(const Bytes&), uint32_t field, uint16_t value) {
    return [=](Bytes& b) { PutU16(&b[where(b) + field], value); };
};
auto SetU32 = [](uint32_t (*where)(const Bytes&), uint32_t field, uint32_t value) {
    return [=](Bytes& b) { PutU32(&b[where(b) + field], value); };
};
// Central takes a record number, which the one-argument function pointer of SetU16 and SetU32
// cannot pass, so these two fix it.
uint32_t First(const Bytes& b) { return Central(b, 0); }
uint32_t Second(const Bytes& b) { return Central(b, 1); }

// A broken end record or a broken walk through the directory closes the whole archive, while a bad
// size, offset, local header or data loses just that entry. Central fields: 20 compressed size, 24
// uncompressed size, 28 name length, 30 extra length, 42 local offset. In a local header the name
// and extra lengths are at 26 and 28.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedArchiveTest,
    testing::Values(
        MalformedCase{"Intact", [](Bytes&) {}, true, true, true},
        MalformedCase{"EmptyFile", [](Bytes& b) { b.clear(); }, false, false, false},
        MalformedCase{"ShorterThanAnEndRecord", [](Bytes& b) { b = Bytes{0x50, 0x4b, 0x05, 0x06, 0, 0}; }, false, false, false},
        MalformedCase{"TruncatedEndRecord", [](Bytes& b) { b.resize(b.size() - 3); }, false, false, false},
        MalformedCase{"ArchiveComment",
                      [](Bytes& b) {
                          // The length is written before the four bytes are added, since EndRecord
                          // measures back from the end. Even with a correct length the archive is
                          // refused: the end record has to be the last thing in the file.
                          PutU16(&b[EndRecord(b) + 20], 4);
                          b.insert(b.end(), {'n', 'o', 't', 'e'});
                      },
                      false, false, false},
        MalformedCase{"BadEndSignature", SetU32(&EndRecord, 0, 0x06054b51), false, false, false},
        MalformedCase{"DirectoryOffsetPastTheEnd", SetU32(&EndRecord, 16, 0x7FFFFFF0), false, false, false},
        MalformedCase{"DirectoryOffsetInsideTheEndRecord",
                      [](Bytes& b) { PutU32(&b[EndRecord(b) + 16], EndRecord(b) + 4); }, false, false, false},
        MalformedCase{"MoreRecordsThanTheDirectoryHolds", SetU16(&EndRecord, 8, 3), false, false, false},
        MalformedCase{"BadCentralSignature", SetU32(&Second, 0, 0x02014b55), false, false, false},
        MalformedCase{"NameLength260", SetU16(&First, 28, 260), false, false, false},
        MalformedCase{"NameLengthPastTheDirectory", SetU16(&Second, 28, 200), false, false, false},
        MalformedCase{"ZeroNameLength", SetU16(&First, 28, 0), false, false, false},
        // The skip of the last record's extra field stops at the end; its entry stays good.
        MalformedCase{"ExtraFieldPastTheDirectory", SetU16(&Second, 30, 60000), true, true, true},
        MalformedCase{"EarlierExtraFieldPastTheDirectory", SetU16(&First, 30, 60000), false, false, false},
        MalformedCase{"StoredSizeLargerThanTheFile",
                      [](Bytes& b) {
                          PutU32(&b[First(b) + 20], 1000000);
                          PutU32(&b[First(b) + 24], 1000000);
                      },
                      true, false, true},
        MalformedCase{"StoredRunsOneBytePastTheEnd",
                      [](Bytes& b) {
                          // The data starts after the 30-byte local header and the nine characters
                          // of Dir/A.txt. With that header at offset 0 the size becomes b.size() -
                          // 38, one more than the bytes left from 39 to the end.
                          uint32_t size = static_cast<uint32_t>(b.size()) - (GetU32(&b[First(b) + 42]) + 30 + 9) + 1;
                          PutU32(&b[First(b) + 24], size);
                      },
                      true, false, true},
        MalformedCase{"StoredLocalOffsetPastTheEnd", SetU32(&First, 42, 0x00FFFFFF), true, false, true},
        MalformedCase{"LocalOffsetOverflows", SetU32(&First, 42, 0xFFFFFFFF), true, false, true},
        MalformedCase{"LocalHeaderCutByTheEnd",
                      [](Bytes& b) { PutU32(&b[First(b) + 42], static_cast<uint32_t>(b.size()) - 10); }, true, false,
                      true},
        MalformedCase{"LocalHeaderWithoutSignature", SetU32(&FirstLocal, 0, 0x04034b51), true, false, true},
        MalformedCase{"LocalExtraRunsPastTheEnd", SetU16(&FirstLocal, 28, 0xFFFF), true, false, true},
        MalformedCase{"LocalNameRunsPastTheEnd", SetU16(&FirstLocal, 26, 0xFFFF), true, false, true},
        // Lengths that stay inside the archive but move the data: the stored entry no longer fits.
        MalformedCase{"LocalExtraMovesTheDataPastTheEnd",
                      [](Bytes& b) { PutU16(&b[FirstLocal(b) + 28], static_cast<uint16_t>(b.size() - 40)); }, true,
                      false, true},
        MalformedCase{"DeflatedCompressedSizeLargerThanTheFile", SetU32(&Second, 20, 5000000), true, true, false},
        MalformedCase{"DeflatedHugeUncompressedSize", SetU32(&Second, 24, 0xFFFFFFFF), true, true, false},
        MalformedCase{"DeflatedClaimsOneByteMore",
                      [](Bytes& b) { PutU32(&b[Second(b) + 24], static_cast<uint32_t>(kDeflatedText.size()) + 1); },
                      true, true, false},
        MalformedCase{"DeflateStreamCorrupt",
                      [](Bytes& b) {
                          // The low three bits of 0xFF announce a final block of type 3, which
                          // deflate reserves, so the data cannot be inflated.
                          for (uint32_t i = 0; i < 16; ++i)
                              b[DeflatedData(b) + i] = 0xFF;
                      },
                      true, true, false},
        MalformedCase{"DeflateStreamEndsEarly",
                      [](Bytes& b) { PutU32(&b[Second(b) + 20], GetU32(&b[Second(b) + 20]) / 2); }, true, true, false},
        MalformedCase{"DeflatedEntryMarkedEmpty", SetU32(&Second, 20, 0), true, true, false}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST(ZipFileManager, NamesUpTo259CharactersAreAccepted)
{
    TempDir dir;
    // The whole stored name counts, folder included: d/ and 257 letters make 259, the longest
    // accepted.
    for (size_t length : {259u, 260u}) {
        ZipWriter writer;
        std::string name = "d/" + std::string(length - 2, 'n');
        writer.Add(name, std::string("x"), ZipWriter::kMethod_Stored);
        writer.WriteFile(dir / "long.zip");
        std::unique_ptr<OpenedArchive> archive = OpenArchive(dir / "long.zip");
        EXPECT_EQ(archive->opened, length < 260) << length;
        if (archive->opened) {
            EXPECT_TRUE(archive->zip->Exists(std::string(length - 2, 'N').c_str(), nullptr, 0));
        }
    }
}

TEST(ZipFileManager, IndexesBareLowerCasedNamesAndSkipsEmptyRecords)
{
    ZipWriter writer;
    // Slash, backslash and the colon of a drive all end the folder part. Both walls therefore
    // become wall.bmp; the first keeps the name and the second goes to duplicates. Folder/ and
    // zero.txt hold no bytes and are not indexed, which leaves two entries.
    writer.Add("Textures/Wall.BMP", std::string("first"), ZipWriter::kMethod_Stored);
    writer.Add("other\\WALL.bmp", std::string("second"), ZipWriter::kMethod_Stored);
    writer.Add("c:Drive.txt", std::string("drive"), ZipWriter::kMethod_Deflated);
    writer.Add("Folder/", std::string(), ZipWriter::kMethod_Stored);
    writer.Add("zero.txt", std::string(), ZipWriter::kMethod_Stored);
    TempDir dir;
    writer.WriteFile(dir / "Pack.zip");
    // Written as Pack.zip and opened as PACK.ZIP: the path on disk is matched without case as
    // well.
    std::unique_ptr<OpenedArchive> archive = OpenArchive(dir / "PACK.ZIP");
    ASSERT_TRUE(archive->opened);
    EXPECT_EQ(archive->zip->GetEntryCount(), 2);
    ASSERT_NE(archive->zip->FindEntry("wall.bmp"), nullptr);
    EXPECT_STREQ(archive->zip->FindEntry("wall.bmp")->mName, "wall.bmp");
    std::unique_ptr<MemoryStream> wall(archive->zip->Open("WALL.BMP"));
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(Contents(wall.get()), "first");
    EXPECT_EQ(archive->duplicates.GetCount(), 1);
    EXPECT_TRUE(archive->seen.Contains("drive.txt"));
    EXPECT_EQ(archive->zip->Open("zero.txt"), nullptr);
    EXPECT_EQ(archive->zip->Open("folder"), nullptr);
    // The empty file is held all the same, so that reading it fails rather than finding it missing.
    EXPECT_TRUE(archive->zip->Exists("ZERO.txt", nullptr, 0));
    EXPECT_FALSE(archive->zip->Exists("folder", nullptr, 0));

    char path[8];
    EXPECT_TRUE(archive->zip->Exists("Drive.TXT", path, sizeof path));
    EXPECT_STREQ(path, "Drive.T"); // the name as asked, cut to the buffer
    EXPECT_FALSE(archive->zip->Exists("none", path, sizeof path));
    EXPECT_STREQ(path, "");
}

TEST(ZipFileManager, OpenRawGivesTheStoredBytesInPlace)
{
    ZipWriter writer;
    writer.Add("Sound.wav", std::string("RIFF data"), ZipWriter::kMethod_Stored);
    writer.Add("Packed.wav", kDeflatedText, ZipWriter::kMethod_Deflated);
    TempDir dir;
    writer.WriteFile(dir / "s.res");
    std::unique_ptr<OpenedArchive> archive = OpenArchive(dir / "s.res");
    ASSERT_TRUE(archive->opened);
    uint32_t offset = 0;
    uint32_t size = 0;
    std::unique_ptr<Stream> raw(archive->zip->OpenRaw("sound.WAV", &offset, &size, true));
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(size, 9u);
    // The archive's first entry has its local header at 0, so the data begins after 30 bytes of
    // header and the nine characters of Sound.wav.
    EXPECT_EQ(offset, 30u + 9u);
    EXPECT_EQ(raw->Tell(), offset);
    char buffer[9];
    ASSERT_EQ(raw->Read(buffer, 9), 9u);
    EXPECT_EQ(std::string(buffer, 9), "RIFF data");

    // Without the seek the stream stays at the start of the archive file, and the caller must move
    // to offset itself.
    std::unique_ptr<Stream> unseeked(archive->zip->OpenRaw("sound.wav", &offset, &size, false));
    ASSERT_NE(unseeked, nullptr);
    EXPECT_EQ(unseeked->Tell(), 0u);

    // A deflated entry cannot be read in place, so the stream holds its inflated bytes alone:
    // offset is 0 and size is the uncompressed length.
    std::unique_ptr<Stream> inflated(archive->zip->OpenRaw("packed.wav", &offset, &size, true));
    ASSERT_NE(inflated, nullptr);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(size, kDeflatedText.size());
    EXPECT_EQ(archive->zip->OpenRaw("none.wav", &offset, &size, true), nullptr);
}

TEST(ZipFileManager, ReadsArchivesOfAnIndependentWriter)
{
    TempDir dir;
    std::string big = Repeat("python deflated text ", 3000);
    ASSERT_TRUE(WritePythonZip(dir / "Py.zip", {{"Py/", "", PythonZipEntry::kFolder},
                                                {"Py/Stored.TXT", "stored by python", PythonZipEntry::kStored},
                                                {"Py/Deep/Deflated.Txt", big, PythonZipEntry::kDeflated},
                                                {"Empty.txt", "", PythonZipEntry::kDeflated}}));
    std::unique_ptr<OpenedArchive> archive = OpenArchive(dir / "py.zip");
    ASSERT_TRUE(archive->opened);
    EXPECT_EQ(archive->zip->GetEntryCount(), 3); // an empty file deflated is two bytes: indexed
    // Its compressed size is not 0, unlike a stored empty file's, so it opens and gives a stream
    // of size 0 instead of null.
    std::unique_ptr<MemoryStream> empty(archive->zip->Open("empty.txt"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Size(), 0u);
    std::unique_ptr<MemoryStream> stored(archive->zip->Open("STORED.txt"));
    std::unique_ptr<MemoryStream> deflated(archive->zip->Open("deflated.txt"));
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(deflated, nullptr);
    EXPECT_EQ(Contents(stored.get()), "stored by python");
    EXPECT_EQ(Contents(deflated.get()), big);
    EXPECT_TRUE(archive->zip->FindEntry("deflated.txt")->mCompressed);
    EXPECT_FALSE(archive->zip->FindEntry("stored.txt")->mCompressed);
}

TEST(ZipFileManager, LocalExtraFieldsOfAnotherLengthThanTheCentralOnesMoveTheData)
{
    // Each field is a two-byte id, a two-byte length and its data: 4 + 9 = 13 bytes here and 4 + 5
    // = 9 in the short one.
    const Bytes timeStamp = {0x55, 0x54, 0x09, 0x00, 0x03, 1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes shortStamp = {0x55, 0x54, 0x05, 0x00, 0x03, 1, 2, 3, 4};
    struct Case {
        const char* name;
        ZipWriter::ExtraFields extra;
    };
    // The first list goes into the local header and the second into the central record.
    const Case cases[] = {
        {"LongerLocal", {Bytes(timeStamp), Bytes(shortStamp)}},
        {"OnlyLocal", {Bytes(timeStamp), {}}},
        {"OnlyCentral", {{}, Bytes(timeStamp)}},
        {"LargeLocal", {Bytes(4000, 0x20), {}}},
    };
    for (const Case& c : cases) {
        ZipWriter writer;
        writer.Add("first/Stored.txt", kStoredText, ZipWriter::kMethod_Stored, c.extra);
        writer.Add("Deflated.txt", kDeflatedText, ZipWriter::kMethod_Deflated, c.extra);
        TempDir dir;
        writer.WriteFile(dir / "extra.zip");
        std::unique_ptr<OpenedArchive> archive = OpenArchive(dir / "extra.zip");
        ASSERT_TRUE(archive->opened) << c.name;
        std::unique_ptr<MemoryStream> stored(archive->zip->Open("stored.txt"));
        std::unique_ptr<MemoryStream> deflated(archive->zip->Open("deflated.txt"));
        ASSERT_NE(stored, nullptr) << c.name;
        ASSERT_NE(deflated, nullptr) << c.name;
        EXPECT_EQ(Contents(stored.get()), kStoredText) << c.name;
        EXPECT_EQ(Contents(deflated.get()), kDeflatedText) << c.name;
        uint32_t offset = 0;
        uint32_t size = 0;
        std::unique_ptr<Stream> raw(archive->zip->OpenRaw("stored.txt", &offset, &size, true));
        ASSERT_NE(raw, nullptr) << c.name;
        // The local length is the one that counts. In LongerLocal the data starts at 30 + 16 + 13
        // = 59; taking the central field's 9 bytes would give 55 and read the text four bytes
        // early.
        EXPECT_EQ(offset, 30u + 16u + c.extra.local.size()) << c.name;
        std::string text(size, '\0');
        ASSERT_EQ(raw->Read(text.data(), size), size) << c.name;
        EXPECT_EQ(text, kStoredText) << c.name;
    }
}

TEST(ZipFileManager, ReadsArchivesOfTheZipTool)
{
    if (!HaveZipTool())
        GTEST_SKIP() << "the zip tool is not installed (scripts/deps.sh installs it)";
    TempDir dir;
    std::string big = Repeat("text the zip tool deflates ", 2000);
    dir.Write("tree/Top.txt", "stored at the top");
    dir.Write("tree/Folder/Deep/Packed.DAT", big);
    dir.Write("tree/Folder/tiny.dat", "x");
    struct Case {
        const char* options;
        bool deflated;  // whether the big file ends up deflated
    };
    // The option -0 stores everything, no option lets the tool deflate, and -X leaves out extra
    // file attributes.
    for (const Case& c : {Case{"-0", false}, Case{"", true}, Case{"-X", true}}) {
        // Each option writes its own file, tool-0.zip, tool.zip or tool-X.zip, beside the tree and
        // not inside it, so no archive packs itself or an earlier one.
        std::string archivePath = dir / (std::string("tool") + c.options + ".zip");
        ASSERT_TRUE(ZipDirectoryWithTool(dir / "tree", archivePath, c.options)) << c.options;
        std::unique_ptr<OpenedArchive> archive = OpenArchive(archivePath);
        ASSERT_TRUE(archive->opened) << c.options;
        EXPECT_EQ(archive->zip->GetEntryCount(), 3) << c.options << ": the folders are not indexed";
        std::unique_ptr<MemoryStream> top(archive->zip->Open("top.txt"));
        std::unique_ptr<MemoryStream> packed(archive->zip->Open("packed.dat"));
        std::unique_ptr<MemoryStream> tiny(archive->zip->Open("TINY.dat"));
        ASSERT_NE(top, nullptr) << c.options;
        ASSERT_NE(packed, nullptr) << c.options;
        ASSERT_NE(tiny, nullptr) << c.options;
        EXPECT_EQ(Contents(top.get()), "stored at the top") << c.options;
        EXPECT_EQ(Contents(packed.get()), big) << c.options;
        EXPECT_EQ(Contents(tiny.get()), "x") << c.options;
        EXPECT_EQ(archive->zip->FindEntry("packed.dat")->mCompressed != 0, c.deflated) << c.options;
    }
}

TEST(ZipFileManager, TheReasonAnArchiveIsSkippedIsKept)
{
    TempDir dir;
    ZipWriter good;
    good.Add("a.txt", kStoredText, ZipWriter::kMethod_Stored);
    Bytes commented = good.Build();
    // Same order as in ArchiveComment: EndRecord finds the record only while it still ends the
    // file.
    PutU16(&commented[EndRecord(commented) + 20], 4);
    commented.insert(commented.end(), {'n', 'o', 't', 'e'});
    Bytes longName;
    {
        ZipWriter writer;
        writer.Add(std::string(260, 'n'), std::string("x"), ZipWriter::kMethod_Stored);
        longName = writer.Build();
    }
    Bytes badRecord = good.Build();
    PutU32(&badRecord[Central(badRecord, 0)], 0x02014b55);
    Bytes truncated = good.Build();
    // With five bytes gone, the last 22 no longer begin with the end record's signature.
    truncated.resize(truncated.size() - 5);
    struct Case {
        const char* file;
        Bytes bytes;
        ZipOpenError error;
    };
    const Case cases[] = {
        {"commented.zip", commented, ZipOpenError::kNoEndRecord},
        {"truncated.zip", truncated, ZipOpenError::kNoEndRecord},
        {"long.zip", longName, ZipOpenError::kNameTooLong},
        {"record.zip", badRecord, ZipOpenError::kBadCentralRecord},
        {"missing.zip", {}, ZipOpenError::kCannotOpen},
    };
    for (const Case& c : cases) {
        std::string path = dir / c.file;
        // missing.zip is never written, so its empty bytes are not used and opening the path must
        // fail.
        if (c.error != ZipOpenError::kCannotOpen)
            dir.Write(c.file, c.bytes);
        std::unique_ptr<OpenedArchive> archive = OpenArchive(path);
        EXPECT_FALSE(archive->opened) << c.file;
        EXPECT_EQ(archive->zip->GetError(), c.error) << c.file;
        EXPECT_STRNE(ZipFileManager::DescribeError(c.error), "") << c.file;
    }
    std::unique_ptr<OpenedArchive> archive = OpenArchive(dir.Write("good.zip", good.Build()));
    EXPECT_TRUE(archive->opened);
    EXPECT_EQ(archive->zip->GetError(), ZipOpenError::kNone);
}

TEST(ZipFileManager, MissingArchiveAndClosedSource)
{
    TempDir dir;
    std::unique_ptr<OpenedArchive> archive = OpenArchive(dir / "none.zip");
    EXPECT_FALSE(archive->opened);
    // OpenArchive is never called on this one: each lookup must answer null or false instead of
    // reaching for an archive.
    ZipFileManager never;
    uint32_t offset = 0;
    uint32_t size = 0;
    EXPECT_EQ(never.Open("a"), nullptr);
    EXPECT_EQ(never.OpenRaw("a", &offset, &size, true), nullptr);
    EXPECT_FALSE(never.Exists("a", nullptr, 0));
}

}
