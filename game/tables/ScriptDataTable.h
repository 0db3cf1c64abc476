#pragma once

#include <vector>

#include "game/tables/DataTable.h"
#include "engine/String.h"

// The "Script" section of a script entity's file: its lines in file order, unparsed and
// unindexed (duplicates kept).
class ScriptDataTable : public DataTable {
public:
    static constexpr const char* kClassName = "ScriptDataTable";
    static constexpr unsigned kClassId = 1005;

    int Load(const char* fileName, int required) override;
    const char* GetClassName() const override { return kClassName; }

    int LineCount() const { return static_cast<int>(mLines.size()); }

    // Line n (from 0) as ReadDataLine delivered it; null when n is not below LineCount().
    const char* GetLine(int n) const;

protected:
    // The script table keeps lines, not entries; these are never reached.
    std::unique_ptr<DataEntry> NewEntry() const override { return nullptr; }
    bool ParseEntry(DataEntry&, const char*, DataFileReader&, const char**) override { return false; }
    const char* EntryKey(const DataEntry&) const override { return ""; }

private:
    std::vector<String> mLines;
};
