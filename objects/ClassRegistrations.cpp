#include "objects/ClassRegistrations.h"

#include "objects/PluginRegistry.h"

void RegisterAllClasses()
{
    PluginRegistry& registry = PluginRegistry::Global();
    RegisterFrameworkTables(registry);
    RegisterGameTables(registry);
    RegisterEntityClasses(registry);
    RegisterEffectClasses(registry);
    // Still to be called here, in this order, once they exist: RegisterCharacterClasses,
    // RegisterCharItemClasses, RegisterAIClasses.
}
