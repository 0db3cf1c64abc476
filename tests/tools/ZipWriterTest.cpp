/*
 * Checks the zip writer and the packres tool by reading their archives back with readers that
 * share no code with the writer. Python's zipfile verifies the data and writes a listing of names,
 * methods and sizes, which is compared as one text, so the order of the entries counts too. The
 * packed archive is then also opened through the engine's own archive class. The tool runs as a
 * separate process, and its exit status tells success from failure.
 */
#include "engine/FileManager.h"
#include "engine/Stream.h"
#include "engine/ZipFileManager.h"
#include "support/TempDir.h"
#include "tools/lib/ZipWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// python3's zipfile reads the archive and checks every CRC; prints the listing to `listing`.
bool PythonAccepts(const std::string& archive, const std::string& listing)
{
    // testzip returns None when no entry is damaged. Otherwise the assert ends python with a
    // non-zero status and no listing is written. The paths stand in single quotes for the shell,
    // so they must not contain one.
    std::string command = "python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                          "assert z.testzip() is None; "
                          "open(sys.argv[2], 'w').write(''.join('%s %d %d\\n' % (i.filename, i.compress_type, i.file_size) "
                          "for i in z.infolist()))\" '" +
                          archive + "' '" + listing + "'";
    return std::system(command.c_str()) == 0;
}

std::string ReadText(const std::string& path)
{
    std::vector<uint8_t> bytes = ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(ZipWriter, AnIndependentReaderAcceptsTheArchive)
{
    TempDir dir;
    ZipWriter writer;
    writer.Add("Stored.txt", std::string("plain"), ZipWriter::kMethod_Stored);
    writer.Add("dir/Deflated.bin", std::string(3000, 'z'), ZipWriter::kMethod_Deflated);
    writer.Add("empty.txt", std::string(), ZipWriter::kMethod_Stored);
    ASSERT_TRUE(writer.WriteFile(dir / "out.zip"));
    ASSERT_TRUE(PythonAccepts(dir / "out.zip", dir / "listing.txt"));
    // Each line is name, method and unpacked size, where method 0 is stored and 8 is deflated. The
    // empty entry must appear as well, with size 0.
    EXPECT_EQ(ReadText(dir / "listing.txt"), "Stored.txt 0 5\ndir/Deflated.bin 8 3000\nempty.txt 0 0\n");
}

TEST(Packres, PacksADirectoryTreeTheEngineReads)
{
    TempDir dir;
    dir.Write("In/Menu.dat", std::string(2000, 'm'));
    dir.Write("In/Sub/Tiny.txt", "t");
    dir.Write("Single.wav", "RIFF");
    std::string command = std::string("'") + TROV_BINARY_DIR + "/packres' '" + (dir / "demo.res") + "' '" + (dir / "In") +
                          "' '" + (dir / "Single.wav") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(PythonAccepts(dir / "demo.res", dir / "listing.txt"));
    // Files from a directory are named relative to it, so "In/" is dropped but "Sub/" stays, while
    // a file given directly keeps only its own name. The long run of one letter is deflated and
    // the tiny files are stored.
    EXPECT_EQ(ReadText(dir / "listing.txt"), "Menu.dat 8 2000\nSub/Tiny.txt 0 1\nSingle.wav 0 4\n");

    NameSet seen;
    NameSet duplicates;
    ZipFileManager archive;
    ASSERT_TRUE(archive.OpenArchive((dir / "demo.res").c_str(), seen, duplicates));
    // The lookup ignores case, and below it finds "Sub/Tiny.txt" by its bare file name. The caller
    // owns the stream that Open returns.
    std::unique_ptr<MemoryStream> menu(archive.Open("menu.dat"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Size(), 2000u);
    EXPECT_NE(std::unique_ptr<MemoryStream>(archive.Open("tiny.txt")), nullptr);
}

TEST(Packres, RefusesMissingInputs)
{
    TempDir dir;
    std::string command = std::string("'") + TROV_BINARY_DIR + "/packres' '" + (dir / "x.res") + "' '" + (dir / "none") +
                          "' 2>/dev/null";
    // An input path that does not exist must fail, and so must a call with no arguments below. The
    // error output is discarded to keep the test log readable.
    EXPECT_NE(std::system(command.c_str()), 0);
    std::string usage = std::string("'") + TROV_BINARY_DIR + "/packres' 2>/dev/null";
    EXPECT_NE(std::system(usage.c_str()), 0);
}

}
