#pragma once

#include "objects/GameEntity.h"

class PropertyValue;

// The map logic reaches characters only through their published members, by name, so that it
// needs nothing of the character classes but their names ("char", "TRV") and members.

// Character types of "CharType".
constexpr int kCharType_Officer = 1;
constexpr int kCharType_Civilian = 2;
constexpr int kCharType_Suspect = 3;
constexpr int kCharType_Hostage = 4;

// Whether the entity is of the character class or a kind of it.
bool IsCharacter(GameEntity* entity);
// The member read as an integer; 0 (and `found` 0) when the entity or the member is missing.
int ReadMemberInt(GameEntity* entity, const char* name, int* found = nullptr);
// Stores the member from its text form (marking it changed); false when it does not exist.
bool SetMemberText(GameEntity* entity, const char* name, const char* text);
// The member itself; null when the entity or the member is missing.
PropertyValue* FindMember(GameEntity* entity, const char* name);
