#pragma once

#include <string>
#include <vector>

// Archives written by python3's zipfile module, an independent ZIP writer.
struct PythonZipEntry {
    enum Kind { kStored, kDeflated, kFolder };

    std::string name;
    std::string content;
    Kind kind;
};

// Writes the archive at `path` in entry order. Returns false when python3 fails.
bool WritePythonZip(const std::string& path, const std::vector<PythonZipEntry>& entries);
