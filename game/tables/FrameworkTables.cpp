/*
 * Enters the script and string table classes in the plugin registry, each with its name, id and
 * factory. The records are static objects because Register is given their addresses and they must
 * outlast the call.
 */
#include "objects/ClassRegistrations.h"
#include "objects/PluginRegistry.h"

#include "game/tables/DataTable.h"
#include "game/tables/ScriptDataTable.h"
#include "game/tables/StringDataTable.h"

namespace {

PluginRecord gScriptTableRecord(kPluginType_DataTable, ScriptDataTable::kClassName, ScriptDataTable::kClassId,
                                &NewPlugin<DataTable, ScriptDataTable>);
PluginRecord gStringTableRecord(kPluginType_DataTable, StringDataTable::kClassName, StringDataTable::kClassId,
                                &NewPlugin<DataTable, StringDataTable>);

} // namespace

void RegisterFrameworkTables(PluginRegistry& registry)
{
    registry.Register(&gScriptTableRecord);
    registry.Register(&gStringTableRecord);
}
