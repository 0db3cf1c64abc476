// The menu data file, loaded as the menu controller loads it, then asked what the menu screens
// ask: every screen and page selected by name, and the ranges and records of each selection.

#include "fuzz/FuzzSupport.h"
#include "game/tables/DataTableManager.h"
#include "menus/ControlDataTable.h"
#include "objects/ClassRegistrations.h"

namespace {

// Visits the pages below an entry depth first. A page is itself a screen entry, so the walk calls
// itself on it, and the recursion ends at entries without pages.
void Walk(ControlDataTable& table, const MenuScreenEntry& entry)
{
    for (int i = 0; i < entry.GetCount(); ++i) {
        const MenuDataRecord* record = entry.GetRecord(i);
        if (!record->IsPage())
            continue;
        // Clears the selection, so the lookup by name doesn't start from the page visited before.
        table.SetCurrent(-1);
        // A page that can't be selected is skipped together with the pages below it.
        if (!table.SelectScreen(record->mName.Text()))
            continue;
        for (int section = 0; section < kMenuSection_Count; ++section) {
            const int end = table.SectionEnd(static_cast<MenuSection>(section));
            // A negative first index means no pass through the section.
            for (int k = table.SectionFirst(static_cast<MenuSection>(section)); k >= 0 && k < end; ++k)
                (void)table.FindIndex(table.GetRecord(k)->mName.Text());
        }
        (void)table.GetBackground();
        Walk(table, static_cast<const MenuScreenEntry&>(*record));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEngine& engine = FuzzEngine::Get();
    // The static's initialiser registers the classes on the first input only.
    static const bool registered = [] {
        RegisterAllClasses();
        return true;
    }();
    (void)registered;
    engine.Serve("Menu.dat", data, size);
    DataTableManager tables;
    ControlDataTable* table = nullptr;
    RunReader([&] { table = static_cast<ControlDataTable*>(tables.Get(ControlDataTable::kClassName, "Menu.dat")); });
    // The pointer stays null when a fatal text ends the load; only the clean-up runs then.
    if (table) {
        for (int i = 0; i < table->GetScreenCount(); ++i) {
            table->SetCurrent(-1);
            table->SelectScreen(table->GetScreen(i)->mName.Text());
            (void)table->GetCount();
            Walk(*table, *table->GetScreen(i));
        }
    }
    // The tables are released before the engine's resources are deleted.
    tables.ReleaseAll();
    engine.Reset();
    return 0;
}
