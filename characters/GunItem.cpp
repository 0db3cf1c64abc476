#include "characters/GunItem.h"

int GunItem::IsGun() { return 1; }

int GunItem::Use(int, const EntityHandleProperty*) { return 0; }

int GunItem::FindUseTarget(float heading, float pitch, int* genericAnswer, int* flags)
{
    return FindAimedUseTarget(heading, pitch, genericAnswer, flags);
}

CHAR_ITEM_RECORD(M4, "M4", 1010);
CHAR_ITEM_RECORD(MP5, "MP5", 1011);
CHAR_ITEM_RECORD(MP5S, "MP5S", 1020);
CHAR_ITEM_RECORD(Gun1911, "1911", 1012);
CHAR_ITEM_RECORD(Benelli, "Benelli", 1013);
CHAR_ITEM_RECORD(AK47, "AK47", 1014);
CHAR_ITEM_RECORD(Gun1187, "1187", 1024);
CHAR_ITEM_RECORD(UZI, "UZI", 1021);
CHAR_ITEM_RECORD(Scorpion, "Scorpion", 1022);
CHAR_ITEM_RECORD(AUG, "AUG", 1023);
CHAR_ITEM_RECORD(AR15, "AR15", 1015);
CHAR_ITEM_RECORD(CZ75, "CZ75", 1016);
CHAR_ITEM_RECORD(Makarov, "Makarov", 1025);
CHAR_ITEM_RECORD(WIN70, "WIN70", 1026);
CHAR_ITEM_RECORD(Glock_Hip, "Glock_Hip", 1018);
CHAR_ITEM_RECORD(Glock_Shld, "Glock_Shld", 1017);
CHAR_ITEM_RECORD(Glock_Ankle, "Glock_Ankle", 1019);
