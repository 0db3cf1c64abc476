#pragma once

#include <string>

// Archives written by the standard `zip` tool, as a modder makes them: its default extra fields
// (time stamps, owner ids) in the local headers, folders as entries of their own.

// True when the tool is installed (scripts/deps.sh installs it).
bool HaveZipTool();

// Runs `zip -q -r <options> <archive> .` in the directory. Returns false when the tool fails.
bool ZipDirectoryWithTool(const std::string& directory, const std::string& archive, const std::string& options = "");
