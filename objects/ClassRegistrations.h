#pragma once

class PluginRegistry;

// Fills the process-wide PluginRegistry with every creatable class, in one fixed order: when two
// records could match a name or id, the one registered first wins. Called once at program start,
// before anything creates a class by name, and by tests; a second call changes nothing (every
// record is refused as already taken).
void RegisterAllClasses();

// The per-subsystem registration functions, each registering its classes into `registry` in
// its own fixed order. RegisterAllClasses calls them in the order listed here.
void RegisterFrameworkTables(PluginRegistry& registry);   // game/: the framework's table classes
void RegisterGameTables(PluginRegistry& registry);        // game/: the game's table classes
void RegisterEntityClasses(PluginRegistry& registry);     // entities/: the map's entity classes
void RegisterEffectClasses(PluginRegistry& registry);     // effects/: the client-side effects
void RegisterCharacterClasses(PluginRegistry& registry);  // characters/: Char and its kinds
void RegisterCharItemClasses(PluginRegistry& registry);   // characters/: items and guns
void RegisterAIClasses(PluginRegistry& registry);         // ai/: the AI's entity classes
