/*
 * Holds what the effects share: pooled memory for the objects, access to the effects table, and
 * the functions through which other code spawns an effect. Spawning by name looks up the index in
 * the table and passes it to the client, while spawning by index goes to the client directly. An
 * installed table takes precedence over the game's.
 */
#include "effects/Effect.h"

#include "engine/BlockPool.h"
#include "game/GameApp.h"
#include "game/tables/PresentationDataTables.h"
#include "entities/Actor.h"
#include "objects/Client.h"

namespace {

EffectDataTable* gInstalledTable = nullptr;

// With kPooledBytes at 1024 the division below gives 16 steps of 64 bytes.
constexpr std::size_t kEffectSizeStep = 64;
// Effects come and go by the dozen each frame.
BlockPool<kEffectSizeStep, Effect::kPooledBytes / kEffectSizeStep, 16> gEffectBlocks;

}  // namespace

Effect::~Effect() = default;

void* Effect::operator new(std::size_t size) { return gEffectBlocks.Allocate(size); }

// The virtual destructor makes a delete through an Effect pointer pass the size of the real class,
// so Free gets the same size that Allocate was given.
void Effect::operator delete(void* block, std::size_t size) { gEffectBlocks.Free(block, size); }

int Effect::GetRenderObjects(RenderObject**, int)
{
    return 0;
}

EffectDataTable* GetEffectTable()
{
    if (gInstalledTable)
        return gInstalledTable;
    if (!gGameApp)
        return nullptr;
    return static_cast<EffectDataTable*>(
        gGameApp->mDataTables.Get(EffectDataTable::kClassName, "effects.dat"));
}

EffectDataTable* SetEffectTable(EffectDataTable* table)
{
    // Returned so that the caller can install it again later; neither table is freed here.
    EffectDataTable* previous = gInstalledTable;
    gInstalledTable = table;
    return previous;
}

void SpawnEffect(const char* name, const Vector3* position, const Vector3* direction,
                 const char* parameters)
{
    EffectDataTable* table = GetEffectTable();
    Client* client = GetClient();
    if (!table || !client)
        return;
    // Starts at 0, the entry that stands in for an unknown name.
    int index = 0;
    table->Lookup(name, &index);
    client->SpawnEffect(index, position, direction, parameters);
}

void SpawnEffectByIndex(int index, const Vector3* position, const Vector3* direction,
                        const char* parameters)
{
    if (Client* client = GetClient())
        client->SpawnEffect(index, position, direction, parameters);
}

bool GetLocalPlayerPosition(Vector3* out)
{
    Client* client = GetClient();
    GameEntity* player = client ? client->GetLocalObject() : nullptr;
    // The local object need not be an actor, so its class is tested before the cast. On false, out
    // is left untouched.
    if (!player || !player->IsKindOfId(actor::kClassId))
        return false;
    *out = static_cast<actor*>(player)->mPos.Get();
    return true;
}
