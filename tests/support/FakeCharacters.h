#pragma once

#include "characters/Char.h"
#include "entities/Grenade.h"
#include "entities/Gun.h"
#include "engine/Vector3.h"

// The characters' item steps that put guns into the world, until the gun items do it. A dropped
// gun: the template "Gun_<item>" with the weapon id, the rounds stored, placed by the holder's
// skin slot 1 (or at the holder) and launched from rest with "DroppedWeapon". A held gun's
// "LinkedGun_<item>" for the holder.
Gun* CreateWorldGun(Char& holder, const char* item, int weapon, int rounds1, int rounds2);
LinkedGun* CreateLinkedGun(Char& holder, const char* item, int weapon, int rounds1, int rounds2);
