// Every data table the game loads, through the game's table manager by its file name: the first
// byte of an input picks the table, the rest is the file. The objectives of a mission are read by
// section, as the mission's start reads them.

#include <memory>

#include "fuzz/FuzzSupport.h"
#include "fuzz/TableFiles.h"
#include "game/tables/DataTableManager.h"
#include "game/tables/ObjectiveTables.h"
#include "objects/ClassRegistrations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEngine& engine = FuzzEngine::Get();
    static const bool registered = [] {
        RegisterAllClasses();
        return true;
    }();
    (void)registered;
    if (size == 0)
        return 0;
    const FuzzTableFile& table = kFuzzTables[data[0] % kFuzzTableCount];
    engine.Serve(table.fileName, data + 1, size - 1);
    if (StrEqualNoCase(table.className, MODataTable::kClassName)) {
        MODataTable objectives;
        RunReader([&] { objectives.Load(table.fileName, "Objectives_office"); });
        return 0;
    }
    DataTableManager tables;
    RunReader([&] { tables.Get(table.className, table.fileName); });
    tables.ReleaseAll();
    engine.Reset();
    return 0;
}
