#pragma once

class PluginRegistry;

// Fills the process-wide PluginRegistry with every creatable class, in one fixed order: when two
// records could match a name or id, the one registered first wins. Called once at program start,
// before anything creates a class by name, and by tests; a second call changes nothing (every
// record is refused as already taken).
//
// The order: the framework's tables, the game's tables, the menu table, every entity class of the program (of
// entities/, characters/ and ai/ alike: each enrols itself by its definition, objects/EntityClass.h,
// and they are registered in class-id order), the effects, the character items.
void RegisterAllClasses();

// The per-subsystem registration functions of the classes that are listed, each registering its
// classes into `registry` in its own fixed order.
void RegisterFrameworkTables(PluginRegistry& registry);   // game/: the framework's table classes
void RegisterGameTables(PluginRegistry& registry);        // game/: the game's table classes
void RegisterMenuTables(PluginRegistry& registry);        // menus/: the menu data table
void RegisterEffectClasses(PluginRegistry& registry);     // effects/: the client-side effects
void RegisterCharItemClasses(PluginRegistry& registry);   // characters/: items and guns
