/*
 * Registers the game's table classes with the plugin registry. TableRecord builds a record from
 * the constants a class declares and a factory for it, and RegisterGameTables passes on the
 * address of each array element in order.
 */
#include "objects/ClassRegistrations.h"
#include "objects/PluginRegistry.h"

#include "game/tables/CharacterDataTables.h"
#include "game/tables/DialogDataTable.h"
#include "game/tables/MapDataTable.h"
#include "game/tables/ObjectiveTables.h"
#include "game/tables/OfficerDataTable.h"
#include "game/tables/PresentationDataTables.h"
#include "game/tables/SoundDataTables.h"
#include "game/tables/WeaponDataTables.h"

namespace {

// A new table class needs kClassName and kClassId and has to be usable as a DataTable; adding it
// to the array below is then enough.
template <class Table>
constexpr PluginRecord TableRecord()
{
    return PluginRecord(kPluginType_DataTable, Table::kClassName, Table::kClassId, &NewPlugin<DataTable, Table>);
}

// In the order of their ids.
PluginRecord gGameTableRecords[] = {
    TableRecord<SkinDataTable>(),       TableRecord<AnimDataTable>(),     TableRecord<TransDataTable>(),
    TableRecord<SpriteDataTable>(),     TableRecord<SoundDataTable>(),    TableRecord<ItemDataTable>(),
    TableRecord<AmmoDataTable>(),       TableRecord<GunDataTable>(),      TableRecord<SoundEnvDataTable>(),
    TableRecord<MapDataTable>(),        TableRecord<MapLoadDataTable>(),  TableRecord<MODataTable>(),
    TableRecord<OfficerDataTable>(),    TableRecord<EntDataTable>(),      TableRecord<EffectDataTable>(),
    TableRecord<CharDataTable>(),       TableRecord<DialogDataTable>(),   TableRecord<ExcMissionDataTable>(),
    TableRecord<ValorDataTable>(),
};

} // namespace

void RegisterGameTables(PluginRegistry& registry)
{
    // Iterates by reference, since the address of a loop copy would be dead after each turn.
    for (PluginRecord& record : gGameTableRecords)
        registry.Register(&record);
}
