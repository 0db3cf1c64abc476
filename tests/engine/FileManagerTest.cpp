/*
 * Builds real folders and archives in a temporary directory and checks how files are found in them
 * by bare name, whatever its case. AddPaths reads the "Paths" value from the ini section named by
 * the window title and turns each piece into a source: a folder, a folder tree when the piece ends
 * in a star, or an archive. Sources are asked in list order and the first one holding a name
 * serves it. The title therefore has to be set before AddPaths runs, and the fake message boxes
 * have to be installed to catch complaints about invalid directories.
 */
#include "engine/DirFileManager.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/Stream.h"
#include "engine/TextUtils.h"
#include "engine/ZipFileManager.h"
#include "platform/FakeMessageBoxes.h"
#include "support/PythonZip.h"
#include "support/TempDir.h"
#include "tools/lib/ZipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kTitle = "Trov Test";

std::string Repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Long, repetitive texts for the deflated entries: 5 characters 2000 times make 10000 bytes, so a
// result cut short or wrongly unpacked shows up in the comparison.
const std::string kBoom = Repeat("boom ", 2000);
const std::string kMenu = Repeat("Menu line\r\n", 300);
const std::string kPython = Repeat("deflated by python ", 500);

// Installs fake message boxes and the window title for one test.
class FileManagerListTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The previous boxes are restored in TearDown, because mBoxes goes away with the fixture.
        mPreviousBoxes = SetMessageBoxes(&mBoxes);
        StrCopyN(EngineGlobals::mWindowTitle, kTitle, EngineGlobals::kWindowTitleSize);
    }
    void TearDown() override
    {
        SetMessageBoxes(mPreviousBoxes);
        EngineGlobals::mWindowTitle[0] = '\0';
    }

    // Writes "vedidadu.ini" with the section of the window title and the given "Paths" value.
    std::string WriteIni(const std::string& paths) const
    {
        // The first section also has a "Paths" key, leading to Plain. A lookup that ignored the
        // section would pick it up and serve the wrong files. The / operator binds tighter than +,
        // so each path is complete before the texts are joined.
        return mRoot.Write("vedidadu.ini", "[Other]\nPaths=" + mRoot / "Plain" + "\n[" + kTitle + "]\nPaths=" + paths + "\n");
    }

    FakeMessageBoxes mBoxes;
    MessageBoxes* mPreviousBoxes = nullptr;
    TempDir mRoot;
};

std::string Contents(MemoryStream* stream)
{
    // The length comes from the stream, so the data needs no terminating zero and may contain
    // zeros.
    return std::string(reinterpret_cast<const char*>(stream->GetData()), stream->Size());
}

class SourceTreeTest : public FileManagerListTest {
protected:
    void SetUp() override
    {
        // Must come first: it sets the title that WriteIni and AddPaths use, and the boxes that
        // catch the complaint about the Missing folder.
        FileManagerListTest::SetUp();
        mRoot.Write("Plain/Door.BMP", "plain door");
        mRoot.Write("Plain/Shared.TXT", "plain shared");
        mRoot.Write("Plain/Inner/Hidden.txt", "not scanned: no star");
        mRoot.Write("Nested/Top.dat", "top");
        mRoot.Write("Nested/Sub/Deep/Wall.TGA", "deep wall");
        mRoot.Write("Nested/Sub/Deep/door.bmp", "nested door");

        // Names clash on purpose. Shared.txt and DOOR.bmp are already in Plain, and the second
        // stone.bmp differs from the first by folder and case alone, so the earlier one wins in
        // each clash.
        ZipWriter pack;
        pack.Add("textures/Stone.BMP", std::string("stone"), ZipWriter::kMethod_Stored);
        pack.Add("sounds/Boom.WAV", kBoom, ZipWriter::kMethod_Deflated);
        pack.Add("Shared.txt", std::string("zip shared"), ZipWriter::kMethod_Stored);
        pack.Add("ui/DOOR.bmp", std::string("zip door"), ZipWriter::kMethod_Deflated);
        pack.Add("textures/other/stone.bmp", std::string("second stone"), ZipWriter::kMethod_Stored);
        pack.WriteFile(mRoot / "Pack.ZIP");

        ZipWriter more;
        more.Add("menus/Menu.DAT", kMenu, ZipWriter::kMethod_Deflated);
        // Loses to Wall.TGA deep in the Nested tree, which stands earlier in the list.
        more.Add("WALL.tga", std::string("res wall"), ZipWriter::kMethod_Stored);
        more.Add("Only.Res.txt", std::string("only in res"), ZipWriter::kMethod_Stored);
        more.WriteFile(mRoot / "More.RES");

        mRoot.Write("broken.zip", "this is not an archive at all");
        // The folder entry "py/" must not become a file name; the lookup of "py" below checks
        // that.
        ASSERT_TRUE(WritePythonZip(mRoot / "Py.zip", {{"py/", "", PythonZipEntry::kFolder},
                                                      {"py/PyStored.TXT", "stored by python", PythonZipEntry::kStored},
                                                      {"py/PyDeflated.txt", kPython, PythonZipEntry::kDeflated},
                                                      {"py/Door.bmp", "python door", PythonZipEntry::kStored}}));

        // Mixed blanks, an empty piece and upper case: the list is lower-cased and trimmed.
        mIni = WriteIni("  " + mRoot / "Plain" + " ; " + mRoot / "NESTED" + "*;;" + mRoot / "Pack.ZIP" + "\t;" +
                        mRoot / "More.RES" + ";" + mRoot / "Missing" + ";" + mRoot / "broken.zip" + ";" +
                        mRoot / "Py.zip");
        // Succeeds although one folder does not exist and one archive cannot be opened: bad pieces
        // do not spoil the good ones.
        ASSERT_TRUE(mList.AddPaths(mIni.c_str()));
    }

    std::string mIni;
    FileManagerList mList;
};

TEST_F(SourceTreeTest, EveryNameIsServedWholeByTheFirstSourceThatHasIt)
{
    struct Case {
        const char* name;
        std::string expected;
    };
    // Each content tells which source answered. For example wall.tga is in both Nested and
    // More.RES, and "deep wall" shows that the tree, being listed first, was used.
    const Case cases[] = {
        {"door.bmp", "plain door"},      {"DOOR.BMP", "plain door"},    {"shared.txt", "plain shared"},
        {"Top.DAT", "top"},              {"wall.tga", "deep wall"},     {"STONE.bmp", "stone"},
        {"boom.wav", kBoom},             {"menu.dat", kMenu},           {"only.res.TXT", "only in res"},
        {"PyStored.txt", "stored by python"}, {"pydeflated.TXT", kPython},
    };
    for (const Case& c : cases) {
        // The caller owns the returned stream, and the stream owns its data.
        std::unique_ptr<MemoryStream> stream(mList.Open(c.name));
        ASSERT_NE(stream, nullptr) << c.name;
        EXPECT_EQ(Contents(stream.get()), c.expected) << c.name;
        EXPECT_EQ(stream->GetMode(), kStreamMode_Read) << c.name;
        EXPECT_EQ(stream->Tell(), 0u) << c.name;
        EXPECT_TRUE(stream->OwnsData()) << c.name;
    }
    // Reasons differ: hidden.txt lies in a subfolder of a piece without a star, broken.zip is a
    // source and not a file inside one, and textures/stone.bmp fails because a name is looked up
    // without its folder.
    for (const char* missing : {"hidden.txt", "py", "broken.zip", "nothing.dat", "", "textures/stone.bmp"})
        EXPECT_EQ(mList.Open(missing), nullptr) << missing;
}

TEST_F(SourceTreeTest, SourcesStandInListOrderAndBadOnesAreReported)
{
    // Plain, Nested, Pack.ZIP, More.RES, Missing (empty), Py.zip; broken.zip is left out.
    ASSERT_EQ(mList.GetCount(), 6);
    // The cast relies on the list order: the fifth source is the Missing folder, which stays in
    // the list with no files.
    auto* missing = static_cast<DirFileManager*>(mList.GetAt(4));
    EXPECT_EQ(missing->GetFileCount(), 0);
    ASSERT_EQ(missing->GetInvalidCount(), 1);
    ASSERT_EQ(mBoxes.boxes.size(), 1u);
    EXPECT_EQ(mBoxes.boxes[0].caption, "Invalid directories");
    EXPECT_EQ(mBoxes.boxes[0].text, "The following directories are invalid:\n\n" + std::string(missing->GetInvalidAt(0)) + "\n");
    // Pieces are lower-cased as a whole, so the expected path is lowered too, including the
    // temporary directory's part.
    std::string lowered = mRoot / "missing";
    StrLower(lowered.data());
    EXPECT_EQ(std::string(missing->GetInvalidAt(0)), lowered);

    auto* plain = static_cast<DirFileManager*>(mList.GetAt(0));
    EXPECT_EQ(plain->GetFileCount(), 2);
    auto* nested = static_cast<DirFileManager*>(mList.GetAt(1));
    EXPECT_EQ(nested->GetFileCount(), 2); // door.bmp belongs to Plain
}

TEST_F(SourceTreeTest, ExistsGivesTheDiskPathOrTheNameAsAsked)
{
    char path[512];
    // The folder was listed in lower case, yet the path comes back in the spelling used on disk.
    ASSERT_TRUE(mList.Exists("DOOR.bmp", path, sizeof path));
    EXPECT_EQ(std::string(path), mRoot / "Plain/Door.BMP");
    ASSERT_TRUE(mList.Exists("wall.TGA", path, sizeof path));
    EXPECT_EQ(std::string(path), mRoot / "Nested/Sub/Deep/Wall.TGA");
    // An archive entry has no path of its own on disk, so the name is returned exactly as it was
    // asked for.
    ASSERT_TRUE(mList.Exists("Stone.Bmp", path, sizeof path));
    EXPECT_STREQ(path, "Stone.Bmp");
    EXPECT_FALSE(mList.Exists("none.bmp", path, sizeof path));
    // A failed lookup empties the buffer, so the previous path does not linger.
    EXPECT_STREQ(path, "");
}

TEST_F(SourceTreeTest, OpenRawGivesTheFileInPlace)
{
    // Starts at a value other than 0, so the check below proves that the call wrote the offset.
    uint32_t offset = 99;
    uint32_t size = 0;
    std::unique_ptr<Stream> mapped(mList.OpenRaw("door.bmp", &offset, &size, true));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(size, 10u);
    std::unique_ptr<Stream> stored(mList.OpenRaw("pystored.txt", &offset, &size, true));
    ASSERT_NE(stored, nullptr);
    std::string text(size, '\0');
    // Read without a seek first: the stream must already stand at the entry's first byte inside
    // the archive.
    ASSERT_EQ(stored->Read(text.data(), size), size);
    EXPECT_EQ(text, "stored by python");
    EXPECT_EQ(mList.OpenRaw("nothing", &offset, &size, true), nullptr);
}

TEST_F(FileManagerListTest, WithoutAPathsKeyThereIsNoSource)
{
    mRoot.Write("vedidadu.ini", "[" + std::string(kTitle) + "]\nOther=" + mRoot.Path().string() + "\n");
    FileManagerList list;
    // The ini file exists and has the section but no "Paths" key; the absent file further down
    // gives the same result.
    EXPECT_FALSE(list.AddPaths((mRoot / "vedidadu.ini").c_str()));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.AddPaths((mRoot / "absent.ini").c_str()));
    EXPECT_EQ(list.Open("vedidadu.ini"), nullptr);
}

TEST_F(FileManagerListTest, AListOfOnlyBadArchivesHasNoSource)
{
    // An empty file and an absent one both fail to open as archives. Unlike a folder that does not
    // exist, they leave no source behind, so AddPaths returns false.
    mRoot.Write("bad.res", "");
    FileManagerList list;
    EXPECT_FALSE(list.AddPaths(WriteIni(mRoot / "bad.res" + ";" + mRoot / "gone.zip").c_str()));
}

TEST_F(FileManagerListTest, APieceHoldingDotResAnywhereIsAnArchive)
{
    ZipWriter writer;
    writer.Add("Beep.wav", std::string("beep"), ZipWriter::kMethod_Stored);
    // The name ends in .bak, so a test of the extension alone would take this piece for a folder.
    writer.WriteFile(mRoot / "sounds.res.bak");
    FileManagerList list;
    ASSERT_TRUE(list.AddPaths(WriteIni(mRoot / "sounds.res.bak").c_str()));
    std::unique_ptr<MemoryStream> beep(list.Open("beep.wav"));
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(Contents(beep.get()), "beep");
}

TEST_F(FileManagerListTest, PiecesBeyondTheThousandthAreIgnored)
{
    // Short relative pieces, so a thousand of them fit the value's buffer.
    mRoot.Write("P/a.txt", "a");
    mRoot.Write("Last/last.txt", "last");
    std::filesystem::path previous = std::filesystem::current_path();
    // The relative pieces are resolved from the current directory, which is put back after the
    // loop.
    std::filesystem::current_path(mRoot.Path());
    // With 999 copies of "p", "last" is piece 1000 and is still used; with 1000 copies it is piece
    // 1001 and is dropped. The repeated folder counts as a source each time, although its one file
    // is already known.
    for (int kept : {999, 1000}) {
        std::string paths;
        for (int i = 0; i < kept; ++i)
            paths += "p;";
        FileManagerList list;
        ASSERT_TRUE(list.AddPaths(WriteIni(paths + "last").c_str()));
        EXPECT_EQ(list.GetCount(), std::min(kept + 1, FileManagerList::kMaxPathPieces));
        std::unique_ptr<MemoryStream> last(list.Open("last.txt"));
        EXPECT_EQ(last != nullptr, kept + 1 <= FileManagerList::kMaxPathPieces) << kept;
    }
    std::filesystem::current_path(previous);
}

TEST_F(FileManagerListTest, TheSectionIsTheWindowTitle)
{
    mRoot.Write("Plain/a.txt", "a");
    FileManagerList list;
    // Now the [Other] section applies, matched without regard to case. It leads to Plain, whereas
    // the section of the usual title leads to a folder that does not exist.
    StrCopyN(EngineGlobals::mWindowTitle, "other", EngineGlobals::kWindowTitleSize);
    ASSERT_TRUE(list.AddPaths(WriteIni(mRoot / "Nothing").c_str()));
    EXPECT_NE(std::unique_ptr<MemoryStream>(list.Open("a.txt")), nullptr);
}

TEST(DirFileManager, ANameIsKeptOnceEvenInsideOneTree)
{
    TempDir root;
    root.Write("Tree/a/Same.txt", "first");
    root.Write("Tree/b/same.TXT", "second");
    root.Write("Tree/b/c/Other.txt", "other");
    NameSet seen;
    NameSet duplicates;
    DirFileManager dir;
    // The scan adds the names it meets to seen and those met again to duplicates. Same.txt in
    // Tree/a is reached first, so the second spelling is recorded as a duplicate and its file is
    // not served.
    dir.Scan((root / "Tree" + "*").c_str(), seen, duplicates);
    EXPECT_EQ(dir.GetFileCount(), 2);
    std::unique_ptr<MemoryStream> same(dir.Open("SAME.txt"));
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(Contents(same.get()), "first");
    EXPECT_TRUE(duplicates.Contains("same.txt"));
    EXPECT_TRUE(seen.Contains("other.txt"));
}

TEST(DirFileManager, AnEmptyFileIsNotServed)
{
    TempDir root;
    root.Write("D/empty.dat", std::string());
    NameSet seen;
    NameSet duplicates;
    DirFileManager dir;
    dir.Scan((root / "D").c_str(), seen, duplicates);
    // An empty file exists but cannot be opened, so a true answer from Exists does not promise a
    // stream. The path buffer may be null when just the answer is wanted.
    EXPECT_TRUE(dir.Exists("empty.dat", nullptr, 0));
    EXPECT_EQ(dir.Open("empty.dat"), nullptr);
}

}

namespace {

TEST_F(FileManagerListTest, ASkippedArchiveIsReportedWithItsReasonOnStandardError)
{
    ZipWriter writer;
    writer.Add("a.txt", std::string("a"), ZipWriter::kMethod_Stored);
    std::vector<uint8_t> commented = writer.Build();
    // A zip archive ends with the two-byte length of its comment, low byte first. Writing 4 there
    // and appending four characters gives an archive with a comment, which the reader rejects
    // because it finds no end record.
    commented[commented.size() - 2] = 4;
    commented.insert(commented.end(), {'n', 'o', 't', 'e'});
    mRoot.Write("Commented.zip", commented);
    mRoot.Write("Plain/a.txt", "a");
    std::string ini = WriteIni(mRoot / "commented.zip" + ";" + mRoot / "Plain");
    FileManagerList list;
    // Capturing has to start before AddPaths, which writes the message.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(list.AddPaths(ini.c_str()));
    std::string errors = testing::internal::GetCapturedStderr();
    // The message quotes the piece as the list holds it, in lower case, but the ini path as it was
    // passed.
    std::string piece = mRoot / "commented.zip";
    StrLower(piece.data());
    EXPECT_EQ(errors, ini + ": Cannot open resource file " + piece + ": " +
                          ZipFileManager::DescribeError(ZipOpenError::kNoEndRecord) + "\n");
    EXPECT_EQ(list.GetCount(), 1);
}

TEST_F(FileManagerListTest, QuotesAroundThePathsValueAreNotPartOfIt)
{
    mRoot.Write("Plain/a.txt", "a");
    mRoot.Write("Other/b.txt", "b");
    const std::string pieces = mRoot / "Plain" + ";" + mRoot / "Other";
    // The last form has blanks outside the quotes, so those are trimmed too. A quote left in place
    // would become part of the first or last folder name and bring up the box about invalid
    // directories.
    for (const std::string& value : {pieces, "\"" + pieces + "\"", "'" + pieces + "'", " \"" + pieces + "\" "}) {
        FileManagerList list;
        mBoxes.boxes.clear();
        ASSERT_TRUE(list.AddPaths(WriteIni(value).c_str())) << value;
        EXPECT_EQ(list.GetCount(), 2) << value;
        EXPECT_TRUE(mBoxes.boxes.empty()) << value << ": " << (mBoxes.boxes.empty() ? "" : mBoxes.boxes[0].text);
        EXPECT_TRUE(list.Exists("a.txt", nullptr, 0)) << value;
        EXPECT_TRUE(list.Exists("b.txt", nullptr, 0)) << value;
    }
}

// A recursive source over a tree whose links lead back up, or twice to one folder outside it.
TEST(DirFileManager, LinksToDirectoriesAreFollowedOnceEach)
{
    namespace fs = std::filesystem;
    TempDir root;
    root.Write("Data/top.txt", "top");
    root.Write("Data/Sub/sub.txt", "sub");
    root.Write("Outside/out.txt", "out");
    // A relative target counts from the folder holding the link. So a, b and Sub/up all lead back
    // to Data, while ext and ext2 both lead to Outside. Following every link blindly would go
    // round in circles.
    fs::create_directory_symlink(".", root.Path() / "Data/a");
    fs::create_directory_symlink(".", root.Path() / "Data/b");
    fs::create_directory_symlink("..", root.Path() / "Data/Sub/up");
    fs::create_directory_symlink("../Outside", root.Path() / "Data/ext");
    fs::create_directory_symlink("../../Outside", root.Path() / "Data/Sub/ext2");
    NameSet seen;
    NameSet duplicates;
    DirFileManager dir;
    dir.Scan((root / "Data" + "*").c_str(), seen, duplicates);
    EXPECT_EQ(dir.GetFileCount(), 3);
    EXPECT_EQ(duplicates.GetCount(), 0) << "every file is found once";
    char path[512];
    ASSERT_TRUE(dir.Exists("top.txt", path, sizeof path));
    // The path found is the direct one and not one through a link, such as Data/a/top.txt. For
    // out.txt two links are possible, so its content alone is checked.
    EXPECT_EQ(std::string(path), root / "Data/top.txt");
    ASSERT_TRUE(dir.Exists("SUB.txt", path, sizeof path));
    EXPECT_EQ(std::string(path), root / "Data/Sub/sub.txt");
    std::unique_ptr<MemoryStream> out(dir.Open("out.txt"));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Contents(out.get()), "out");
}

// One directory of more files than the index holds: the first ones in listing order are kept, the
// others are said to be missing, and the names found are those of a scan in listing order.
TEST(DirFileManager, ASourceOfMoreFilesThanTheIndexHoldsSaysSo)
{
    namespace fs = std::filesystem;
    TempDir root;
    fs::create_directories(root.Path() / "Many");
    constexpr int kExtra = 3;
    const int total = IndexTree::kMaxItems + kExtra;
    auto nameOf = [](int i) {
        char name[16];
        // Padding with zeros makes the alphabetical order of the names the numeric order, which
        // the checks on kept and dropped files rely on.
        std::snprintf(name, sizeof name, "f%06d.dat", i);
        return std::string(name);
    };
    // touch(1) in batches makes the files quicker than a loop here, under the sanitizer too.
    std::string make = "cd '" + root / "Many" + "' && seq -f 'f%06g.dat' 0 " + std::to_string(total - 1) +
                       " | xargs touch";
    ASSERT_EQ(std::system(make.c_str()), 0);
    // Spellings that differ by case only: the first in listing order is the one kept.
    root.Write("Many/Same.txt", "upper");
    root.Write("Many/same.txt", "lower");
    NameSet seen;
    NameSet duplicates;
    DirFileManager dir;
    std::string source = root / "Many";
    testing::internal::CaptureStderr();
    dir.Scan(source.c_str(), seen, duplicates);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(dir.GetFileCount(), IndexTree::kMaxItems);
    // Same.txt sorts before the names starting with a small f and takes one place in the index.
    // That pushes out one more numbered file than the 3 extra ones, so 4 are dropped. The second
    // spelling, same.txt, counts as a duplicate and not as dropped.
    EXPECT_EQ(dir.GetDroppedCount(), kExtra + 1);
    EXPECT_NE(errors.find(source), std::string::npos) << errors;
    EXPECT_NE(errors.find(std::to_string(kExtra + 1) + " files are not found"), std::string::npos) << errors;
    std::unique_ptr<MemoryStream> same(dir.Open("SAME.TXT"));
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(Contents(same.get()), "upper");
    EXPECT_TRUE(duplicates.Contains("same.txt"));
    // The last index here is the last numbered file that still fits; the loop below starts at the
    // next one.
    for (int i : {0, 1, 32767, 65000, total - kExtra - 2})
        EXPECT_TRUE(dir.Exists(nameOf(i).c_str(), nullptr, 0)) << nameOf(i);
    for (int i = total - kExtra - 1; i < total; ++i)
        EXPECT_FALSE(dir.Exists(nameOf(i).c_str(), nullptr, 0)) << nameOf(i);
}

}
