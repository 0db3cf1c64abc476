/*
 * Packs directories by running the `zip` command through the shell, taking exit status 0 as
 * success.
 */
#include "support/ZipTool.h"

#include <cstdlib>

namespace {

std::string Quote(const std::string& text) { return "'" + text + "'"; }

}

bool HaveZipTool() { return std::system("command -v zip >/dev/null 2>&1") == 0; }

bool ZipDirectoryWithTool(const std::string& directory, const std::string& archive, const std::string& options)
{
    // Changing directory first makes the entry names relative to it; a relative archive path is
    // resolved there too.
    std::string command = "cd " + Quote(directory) + " && zip -q -r " + options + " " + Quote(archive) + " .";
    return std::system(command.c_str()) == 0;
}
