/*
 * Fills the one global registry in six steps whose sequence matters: tables first, then the
 * self-enrolled entity classes, then effects and items.
 */
#include "objects/ClassRegistrations.h"

#include "objects/EntityClass.h"
#include "objects/PluginRegistry.h"

void RegisterAllClasses()
{
    PluginRegistry& registry = PluginRegistry::Global();
    RegisterFrameworkTables(registry);
    RegisterGameTables(registry);
    RegisterMenuTables(registry);
    EntityClassList::Program().RegisterAll(registry);
    RegisterEffectClasses(registry);
    RegisterCharItemClasses(registry);
}
