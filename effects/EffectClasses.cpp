/*
 * Ties each effect class to a plugin record, through which the client can create it from the class
 * id in an effects-table entry. The records are built by one template and sit in one array, which
 * RegisterEffectClasses hands to the registry. A new effect class needs a kClassId and a line in
 * that array; until the function has run, the registry has none of these records from here.
 */
#include "effects/DecalEffect.h"
#include "effects/LaserEffect.h"
#include "effects/LightEffects.h"
#include "effects/MeshExplosion.h"
#include "effects/MissileEffect.h"
#include "effects/MultiEffects.h"
#include "effects/ParticleEffects.h"
#include "effects/RainEffect.h"
#include "effects/SoundEffect.h"
#include "effects/ThrownSkin.h"
#include "objects/ClassRegistrations.h"
#include "objects/PluginRegistry.h"

namespace {

// The id is taken from the class itself, so the two cannot drift apart, while the name is passed
// by hand. NewPlugin is given Effect as the base, so one record type serves all the classes.
template <class T>
constexpr PluginRecord EffectRecord(const char* name)
{
    return PluginRecord(kPluginType_Effect, name, T::kClassId, &NewPlugin<Effect, T>);
}

// In the order of their class ids.
PluginRecord gEffectRecords[] = {
    EffectRecord<MultiEffects>("MultiEffects"),
    EffectRecord<SpriteExp>("SpriteExp"),
    EffectRecord<LightEffect>("LightEffect"),
    EffectRecord<LightFlash>("LightFlash"),
    EffectRecord<LightFlicker>("LightFlicker"),
    EffectRecord<Sparks>("Sparks"),
    EffectRecord<SoundEffect>("SoundEffect"),
    EffectRecord<DecalEffect>("DecalEffect"),
    EffectRecord<SmokeEffect>("SmokeEffect"),
    EffectRecord<ThrowSkinEffect>("ThrowSkinEffect"),
    EffectRecord<ShellCasing>("ShellCasing"),
    EffectRecord<MagazineEffect>("MagazineEffect"),
    EffectRecord<MeshExplosion>("MeshExplosion"),
    EffectRecord<RainEffect>("RainEffect"),
    EffectRecord<MissileEffect>("MissileEffect"),
    EffectRecord<LaserEffect>("LaserEffect"),
};

}  // namespace

void RegisterEffectClasses(PluginRegistry& registry)
{
    // Looped by reference because the registry receives addresses: a copy would be gone after its
    // pass, while the array lasts as long as the program.
    for (PluginRecord& record : gEffectRecords)
        registry.Register(&record);
}
