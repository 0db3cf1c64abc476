/*
 * Finds, creates and drops shared data tables. mTables holds them in the order they were added,
 * while mIndex orders their slot numbers by class name and then file name, both without regard to
 * case. Share and Keep search first and go on to Add just on a miss, so a pair already present is
 * reused. Unload empties a slot without shrinking the vector, which keeps the other slot numbers
 * valid.
 */
#include "game/tables/DataTableManager.h"

#include "engine/FatalError.h"
#include "engine/TextUtils.h"
#include "game/tables/DataTable.h"
#include "game/DebugTrace.h"
#include "objects/PluginRegistry.h"

namespace {

int ComparePair(const DataTable& table, const char* className, const char* fileName)
{
    int order = StrCompareNoCase(table.GetClassName(), className);
    return order != 0 ? order : StrCompareNoCase(table.GetFileName(), fileName);
}

} // namespace

DataTableManager::~DataTableManager() = default;

int DataTableManager::FindSlot(const char* className, const char* fileName) const
{
    return mIndex.Find([&](int item) {
        const DataTable* table = mTables[static_cast<size_t>(item)].get();
        // The result is the stored table's order against the wanted pair; an emptied slot has no
        // names to compare and answers -1.
        return table ? ComparePair(*table, className, fileName) : -1;
    });
}

DataTable* DataTableManager::Get(const char* className, const char* fileName)
{
    return Share(className, fileName).get();
}

std::shared_ptr<DataTable> DataTableManager::Share(const char* className, const char* fileName)
{
    int slot = FindSlot(className, fileName);
    if (slot >= 0)
        return mTables[static_cast<size_t>(slot)];

    std::unique_ptr<DataTable> table(
        PluginRegistry::Global().CreateAs<DataTable>(kPluginType_DataTable, className ? className : "", 0));
    if (!table)
        FatalErrorf("Unknown data table class %s", className ? className : "");
    // Emptied slots still count here, because Unload leaves the vector's size alone.
    if (static_cast<int>(mTables.size()) >= KeyIndex::kMaxItems)
        FatalErrorf("Too many data tables");
    table->SetFileName(fileName);
    table->Load(fileName, 1);
    // Added after Load has returned, so a search does not find a table that is still being read.
    // Add appends it, which is why back() is the new table.
    Add(std::move(table));
    return mTables.back();
}

DataTable* DataTableManager::Find(const char* className, const char* fileName) const
{
    int slot = FindSlot(className, fileName);
    return slot >= 0 ? mTables[static_cast<size_t>(slot)].get() : nullptr;
}

DataTable* DataTableManager::Keep(std::unique_ptr<DataTable> table)
{
    if (DataTable* kept = Find(table->GetClassName(), table->GetFileName()))
        return kept;
    if (static_cast<int>(mTables.size()) >= KeyIndex::kMaxItems)
        FatalErrorf("Too many data tables");
    return Add(std::move(table));
}

DataTable* DataTableManager::Add(std::unique_ptr<DataTable> table)
{
    mTables.push_back(std::move(table));
    int added = static_cast<int>(mTables.size()) - 1;
    // The comparison reads both tables through their slot numbers, so the new table must already
    // be in mTables.
    mIndex.Insert(added, [&](int a, int b) {
        const DataTable& other = *mTables[static_cast<size_t>(b)];
        return ComparePair(*mTables[static_cast<size_t>(a)], other.GetClassName(), other.GetFileName());
    });
    return mTables[static_cast<size_t>(added)].get();
}

void DataTableManager::Unload(const char* className, const char* fileName)
{
    int slot = FindSlot(className, fileName);
    if (slot < 0)
        return;
    mIndex.Free(slot);
    mTables[static_cast<size_t>(slot)].reset();
}

void DataTableManager::Dump() const
{
    DebugTrace("Loaded game data tables:");
    for (const std::shared_ptr<DataTable>& table : mTables)
        if (table)
            DebugTrace("    %s %s", table->GetClassName(), table->GetFileName());
}

void DataTableManager::ReleaseAll()
{
    Dump();
    mTables.clear();
    mTables.shrink_to_fit();
    // The index holds slot numbers into mTables and must be emptied with it; numbering then starts
    // again at 0.
    mIndex.Clear();
}

int DataTableManager::LoadedCount() const
{
    int count = 0;
    for (const std::shared_ptr<DataTable>& table : mTables)
        count += table != nullptr;
    return count;
}
