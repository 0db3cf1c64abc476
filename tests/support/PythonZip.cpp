/*
 * Writes a small Python script and the entries' contents to a temporary directory, then runs
 * python3 on them to build the archive.
 */
#include "support/PythonZip.h"

#include "support/TempDir.h"

#include <cstdlib>

namespace {

// Arguments after the archive path come in threes: name, kind letter, source file.
const char* const kScript = R"(import sys, zipfile
z = zipfile.ZipFile(sys.argv[1], 'w')
a = sys.argv[2:]
for i in range(0, len(a), 3):
    name, kind, source = a[i:i + 3]
    if kind == 'F':
        z.writestr(zipfile.ZipInfo(name), b'')
    else:
        z.write(source, name, compress_type=zipfile.ZIP_DEFLATED if kind == 'D' else zipfile.ZIP_STORED)
z.close()
)";

std::string Quote(const std::string& text) { return "'" + text + "'"; }

}

bool WritePythonZip(const std::string& path, const std::vector<PythonZipEntry>& entries)
{
    TempDir work;
    std::string command = "python3 " + Quote(work.Write("write_zip.py", kScript)) + " " + Quote(path);
    for (size_t i = 0; i < entries.size(); ++i) {
        const PythonZipEntry& entry = entries[i];
        // Contents travel as files, which keeps them off the command line. Folders get one too,
        // unused by the script, so the threes stay aligned.
        std::string source = work.Write("content" + std::to_string(i), entry.content);
        const char* kind = entry.kind == PythonZipEntry::kFolder ? "F" : entry.kind == PythonZipEntry::kDeflated ? "D" : "S";
        command += " " + Quote(entry.name) + " " + kind + " " + Quote(source);
    }
    return std::system(command.c_str()) == 0;
}
