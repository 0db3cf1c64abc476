#pragma once

#include <cstdint>
#include <memory>

#include "game/tables/DataTable.h"
#include "engine/String.h"
#include "game/tables/TableResources.h"

class StringDataTable;

constexpr int kOfficerMedalCount = 4;

struct OfficerEntry : DataEntry {
    int32_t number = 0;
    String firstName;
    String lastName;
    String nickName;
    String bio;
    int32_t rank = 0;  // 0 sergeant ("S..."), 1 ("E..."), 2 ("A...")
    int32_t squad = 0; // 0 to 5 (the file's 1 to 6)
    String text;
    int32_t race = 0;  // 0 to 5
    ResourceHandle portrait = 0;
    int32_t medals[kOfficerMedalCount] = {};
    char key[12] = {}; // the number as text, for messages
};

// "Officers" section of "Officers.dat" (any line beginning with "Officer" opens it), keyed by
// the officer number; the names come from the same file's "Strings" section.
class OfficerDataTable : public DataTableOf<OfficerEntry> {
public:
    static constexpr const char* kClassName = "OfficerDataTable";
    static constexpr unsigned kClassId = 1040;

    OfficerDataTable();
    ~OfficerDataTable() override;

    // Loads the file's "Strings" section (always required) on the first call, then the
    // "Officers" section.
    int Load(const char* fileName, int required) override;
    const char* GetClassName() const override { return kClassName; }

    // The entry of the number; a miss answers entry 0 and index 0 (noted in the debug log).
    OfficerEntry* Lookup(int number, int* index = nullptr) const;

protected:
    bool ParseEntry(DataEntry& entry, const char* line, DataFileReader& reader, const char** reason) override;
    const char* EntryKey(const DataEntry& entry) const override;
    int CompareEntries(const DataEntry& a, const DataEntry& b) const override;

private:
    void ReadNames(OfficerEntry& officer) const;

    std::unique_ptr<StringDataTable> mStrings;
};
