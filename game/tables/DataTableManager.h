#pragma once

#include <memory>
#include <vector>

#include "engine/KeyIndex.h"

class DataTable;

// The game's cache of loaded tables, keyed by (class name, file name) without regard to case:
// each table of each file is created through the plugin registry and loaded once.
class DataTableManager {
public:
    DataTableManager() = default;
    ~DataTableManager();
    DataTableManager(const DataTableManager&) = delete;
    DataTableManager& operator=(const DataTableManager&) = delete;

    // The table of that class for that file, created and loaded (required) on first use. The
    // manager owns it; the pointer stays valid until Unload of the pair or ReleaseAll. A class
    // name no data-table class is registered under is the fatal "Unknown data table class %s".
    DataTable* Get(const char* className, const char* fileName);

    // As Get, for a user that outlives the game's tables (the menus across a game stop): the
    // table stays alive while the user holds it, even after Unload of the pair or ReleaseAll.
    std::shared_ptr<DataTable> Share(const char* className, const char* fileName);

    // The loaded table of the pair, null when there is none; nothing is loaded.
    DataTable* Find(const char* className, const char* fileName) const;

    // Keeps a table that its user built (one whose loading needs more than its file name) under
    // its class and file names, as Get keeps the tables it loads; answers it. A pair already kept
    // answers the kept table and the new one is deleted.
    DataTable* Keep(std::unique_ptr<DataTable> table);

    // Deletes the table of the pair when it is loaded; its slot stays empty and is not reused.
    void Unload(const char* className, const char* fileName);

    // Writes the list of loaded tables to the game's trace.
    void Dump() const;

    // Dumps, then deletes every table and empties the manager (at game stop).
    void ReleaseAll();

    // The number of tables loaded now.
    int LoadedCount() const;

private:
    int FindSlot(const char* className, const char* fileName) const;
    DataTable* Add(std::unique_ptr<DataTable> table);

    KeyIndex mIndex;
    std::vector<std::shared_ptr<DataTable>> mTables;
};
