#pragma once

#include <cstddef>

class EffectDataTable;
class ParamList;
class RenderObject;
struct Vector3;

// The base of the client-side effects (plugin kind 2, created by the class id of an effects-table
// entry). The client owns each effect in its effect list: Parse once right after creation, Update
// every client frame until it answers 0, then the client deletes it. Nothing of an effect is
// replicated.
class Effect {
public:
    // Blocks of deleted effects up to this size are kept for the next effects (client thread).
    static constexpr std::size_t kPooledBytes = 1024;

    Effect() = default;
    virtual ~Effect();
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // Sets the effect up from its spawn position (as the spawner gave it, possibly null), its
    // spawn direction (never null) and its parameter list.
    virtual void Parse(const Vector3* position, const Vector3* direction, const ParamList& params) = 0;
    // Advances the effect by `elapsed` seconds of game time; 0 once it has ended.
    virtual int Update(float elapsed) = 0;
    // Writes at most `capacity` render objects into `out`; answers how many. The base has none.
    virtual int GetRenderObjects(RenderObject** out, int capacity);

    // Set by the client that spawns it: how many effects above it in the chain spawned it within
    // the client frame numbered mSpawnFrame (0 for one spawned by other code).
    int mGeneration = 0;
    unsigned mSpawnFrame = 0;
};

// Client side: spawns the effect of that name (the entry's variant for the detail setting; an
// unknown name is entry 0) through Client::SpawnEffect. Nothing without a client or a table.
void SpawnEffect(const char* name, const Vector3* position, const Vector3* direction,
                 const char* parameters);
// The same for an entry index (the variant of the current detail setting is taken then).
void SpawnEffectByIndex(int index, const Vector3* position, const Vector3* direction,
                        const char* parameters);

// The position of the client's local player character (an actor); false without a client or
// character.
bool GetLocalPlayerPosition(Vector3* out);

// The running game's effects table ("effects.dat"); null without one. Tests may install their
// own; null goes back to the game's. Answers the table installed before.
EffectDataTable* GetEffectTable();
EffectDataTable* SetEffectTable(EffectDataTable* table);
