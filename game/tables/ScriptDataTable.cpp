/*
 * Keeps the lines of a file's "Script" section as plain text in file order and hands them out by
 * number.
 */
#include "game/tables/ScriptDataTable.h"

#include "engine/FatalError.h"
#include "engine/Stream.h"

int ScriptDataTable::Load(const char* fileName, int required)
{
    std::unique_ptr<Stream> stream = OpenDataFile(fileName, required);
    if (!stream)
        return 0;
    DataFileReader reader(*stream, fileName);
    if (!reader.SeekSection("Script", 6))
        FatalErrorf("Section 'Script' not found");
    // Lines are appended, so a second Load adds to those already held.
    while (const char* line = reader.NextEntryLine())
        mLines.emplace_back(line);
    return 1;
}

const char* ScriptDataTable::GetLine(int n) const
{
    if (n < 0 || n >= LineCount())
        return nullptr;
    return mLines[static_cast<size_t>(n)].Text();
}
