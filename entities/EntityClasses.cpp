#include "entities/Actor.h"
#include "entities/CellEntity.h"
#include "entities/CommandGroup.h"
#include "entities/DialogPlayer.h"
#include "entities/Door.h"
#include "entities/EffectSender.h"
#include "entities/GameEventSender.h"
#include "entities/Fan.h"
#include "entities/Grenade.h"
#include "entities/Gun.h"
#include "entities/InfoDecal.h"
#include "entities/InfoEffect.h"
#include "entities/InfoExplosion.h"
#include "entities/Launcher.h"
#include "entities/Light.h"
#include "entities/LitActor.h"
#include "entities/Mover.h"
#include "entities/PathNode.h"
#include "entities/Rat.h"
#include "entities/Rain.h"
#include "entities/Script.h"
#include "entities/SecurityCam.h"
#include "entities/SlidingDoor.h"
#include "entities/SoundEntity.h"
#include "entities/SoundSender.h"
#include "entities/SpriteEntity.h"
#include "entities/SwingDoor.h"
#include "entities/TargetPoint.h"
#include "entities/Throwable.h"
#include "entities/Timer.h"
#include "entities/Trigger.h"
#include "entities/TriggerVariants.h"
#include "entities/WorldSpawn.h"
#include "entities/Zapper.h"
#include "objects/ClassRegistrations.h"

// The map's entity classes built so far, in the order of their class ids.
void RegisterEntityClasses(PluginRegistry& registry)
{
    actor::kClass.Register(registry);
    door::kClass.Register(registry);
    Mover::kClass.Register(registry);
    LitActor::kClass.Register(registry);
    Target::kClass.Register(registry);
    trigger::kClass.Register(registry);
    Evidence::kClass.Register(registry);
    timer::kClass.Register(registry);
    soundent::kClass.Register(registry);
    slidingdoor::kClass.Register(registry);
    swingdoor::kClass.Register(registry);
    spriteent::kClass.Register(registry);
    info_commandgroup::kClass.Register(registry);
    cell::kClass.Register(registry);
    trigger_switch::kClass.Register(registry);
    trigger_random::kClass.Register(registry);
    trigger_device::kClass.Register(registry);
    info_effect::kClass.Register(registry);
    Info_Trigger::kClass.Register(registry);
    Rain::kClass.Register(registry);
    info_explosion::kClass.Register(registry);
    SoundSender::kClass.Register(registry);
    EffectSender::kClass.Register(registry);
    DialogPlayer::kClass.Register(registry);
    GameEventSender::kClass.Register(registry);
    Gun::kClass.Register(registry);
    LinkedGun::kClass.Register(registry);
    throwable::kClass.Register(registry);
    grenade::kClass.Register(registry);
    flashbang::kClass.Register(registry);
    chemlite::kClass.Register(registry);
    csgrenade::kClass.Register(registry);
    worldspawn::kClass.Register(registry);
    pathnode::kClass.Register(registry);
    script::kClass.Register(registry);
    Launcher::kClass.Register(registry);
    light::kClass.Register(registry);
    InfoDecal::kClass.Register(registry);
    fan::kClass.Register(registry);
    securitycam::kClass.Register(registry);
    discoball::kClass.Register(registry);
    rat::kClass.Register(registry);
    Zapper::kClass.Register(registry);
}
