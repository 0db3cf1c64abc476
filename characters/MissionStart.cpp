// The mission's people: the worldspawn's creation of the officers and the other characters from
// the start points and the career (declared in entities/WorldSpawn.h).

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "characters/Char.h"
#include "characters/GunItem.h"
#include "characters/StartPoints.h"
#include "engine/MathUtils.h"
#include "engine/TextUtils.h"
#include "entities/WorldSpawn.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/CharacterDataTables.h"
#include "game/tables/WeaponDataTables.h"
#include "menus/Career.h"

namespace {

constexpr int kMaxAttribute = 10;
constexpr int kDefaultBoundHeightA = 16;
constexpr int kDefaultBoundHeightB = 20;
// Only these two difficulties have modifiers; every other value, such as the 1 answered without a
// game app, leaves attributes unmodified.
constexpr int kDifficultyEasy = 0;
constexpr int kDifficultyHard = 2;

// The attributes a creation list carries, with the difficulty's modifiers applied.
struct Attributes {
    int stress;
    int marksmanship;
    int aggression;
    int experience;
};

int ClampAttribute(int value)
{
    return std::clamp(value, 0, kMaxAttribute);
}

int Difficulty()
{
    return gGameApp ? gGameApp->GetDifficulty() : 1;
}

// The configuration modifier of the difficulty: "Easy" or "Hard" before the key; none at medium.
int Modifier(const char* key)
{
    const int difficulty = Difficulty();
    if (difficulty != kDifficultyEasy && difficulty != kDifficultyHard)
        return 0;
    char name[64];
    // On hard, the key SuspectAggMod is read as HardSuspectAggMod; on easy, as EasySuspectAggMod.
    std::snprintf(name, sizeof name, "%s%s", difficulty == kDifficultyEasy ? "Easy" : "Hard", key);
    return GetConfigInt(name, 0);
}

// Stress and marksmanship of an officer: modified and clamped; the rest as the roster has them.
void ModifyOfficer(Attributes& a)
{
    // Clamped after the modifier is added, so stress 9 with a modifier of 3 ends at 10.
    a.stress = ClampAttribute(a.stress + Modifier("OfficerStressMod"));
    a.marksmanship = ClampAttribute(a.marksmanship + Modifier("OfficerMarkMod"));
}

// A suspect (type 3) or anybody else; experience is neither modified nor clamped.
void ModifyCharacter(Attributes& a, int type)
{
    if (type == Char::kCharType_Suspect) {
        a.stress += Modifier("SuspectStressMod");
        a.aggression += Modifier("SuspectAggMod");
        a.marksmanship += Modifier("SuspectMarkMod");
    } else {
        a.stress += Modifier("CivilianStressMod");
        a.aggression += Modifier("CivilianAggMod");
    }
    a.stress = ClampAttribute(a.stress);
    a.marksmanship = ClampAttribute(a.marksmanship);
    a.aggression = ClampAttribute(a.aggression);
}

// The officers' primary weapons by loadout word, with the loadout kinds of their two numbers; word
// 2 is the Benelli and 3 the MP5S, as the career and its menus number them.
struct PrimaryWeapon {
    const char* itemClass;
    int firstKind;
    int secondKind;
};
// The position in the table is the loadout word: word 2 takes the benelli with kinds 11 and 12.
// Inserting an entry anywhere but at the end would shift the guns of the words after it.
constexpr PrimaryWeapon kPrimaryWeapons[] = {
    {"m4", 9, 10},
    {"mp5", 13, 14},
    {"benelli", 11, 12},
    {"MP5S", 17, 18},
};
constexpr PrimaryWeapon kSidearm = {"1911", 15, 16};
// The officer items counted from the loadout, by kind.
struct CountedItem {
    const char* name;
    int kind;
};
// ArmOfficer uses the result of each name lookup directly, so these names and those below must
// exist in the officer's inventory.
constexpr CountedItem kCountedItems[] = {{"Flashbang", 6}, {"CSGas", 7}, {"Semtex", 8}};
constexpr const char* kUnlimitedItems[] = {"Handcuffs", "Chemlite", "Toolkit", "Optiwand"};

void SetLoadout(CharItem* item, int first, int second)
{
    // A null item or one that is not a gun is left alone, since the cast then answers null.
    if (auto* gun = dynamic_cast<GunItem*>(item))
        gun->SetLoadout(first, second);
}

// Loads the officer's gun of the entry from its two loadout numbers (the first at least 1);
// answers the gun's index.
int LoadOfficerGun(Char& officer, Career& career, int officerNumber, const PrimaryWeapon& weapon)
{
    const int index = officer.mInventory.FindItem(weapon.itemClass);
    // The floor of 1 means a magazine gun has at least one magazine and a shell gun at least one
    // shell of the first kind, even if the loadout says 0.
    const int first = std::max(career.GetLoadoutItem(officerNumber, weapon.firstKind), 1);
    SetLoadout(officer.mInventory.GetItem(index), first, career.GetLoadoutItem(officerNumber, weapon.secondKind));
    return index;
}

void ArmOfficer(Char& officer, Career& career, int officerNumber)
{
    const int word = career.GetLoadoutWord(officerNumber);
    // A word outside the table leaves the primary item as creation set it; the sidearm is loaded
    // either way.
    if (word >= 0 && word < static_cast<int>(std::size(kPrimaryWeapons)))
        officer.mPrimaryItem = static_cast<uint8_t>(LoadOfficerGun(officer, career, officerNumber, kPrimaryWeapons[word]));
    officer.mSecondaryItem = static_cast<uint8_t>(LoadOfficerGun(officer, career, officerNumber, kSidearm));
    for (const CountedItem& item : kCountedItems)
        officer.mInventory.FindItemByName(item.name)->SetCount(career.GetLoadoutItem(officerNumber, item.kind));
    for (const char* name : kUnlimitedItems)
        officer.mInventory.FindItemByName(name)->SetCount(worldspawn::kUnlimitedCount);
}

// The item at the index made current, linked and unlinked again, and item 0 current: a weapon
// the character carries without holding it.
void CarryItem(Char& character, int index)
{
    CharInv& inventory = character.mInventory;
    inventory.SetCurrentItem(index);
    if (CharItem* item = inventory.GetItem(index)) {
        item->Link();
        item->Unlink();
    }
    inventory.SetCurrentItem(0);
}

const char* ItemName(Char& character, int index)
{
    CharItem* item = character.mInventory.GetItem(index);
    return item ? item->GetName() : "";
}

// A suspect's weapons from its start point: weapon 1 the primary, weapon 2 the secondary (the
// primary when it is alone); the secondary is carried, the primary taken out unless kept away.
void ArmSuspect(Char& suspect, const char_start& start)
{
    struct Weapon {
        int type;
        int percent;
        ByteProperty Char::*slot;
    };
    const Weapon weapons[] = {
        {start.mGunType1.Get(), start.mAmmoPercent1.Get(), &Char::mPrimaryItem},
        {start.mGunType2.Get(), start.mAmmoPercent2.Get(), &Char::mSecondaryItem},
    };
    for (const Weapon& weapon : weapons) {
        // Type 0 or a percentage of 0 or less means no weapon, and the slot keeps its value.
        if (weapon.type == 0 || weapon.percent <= 0)
            continue;
        const char* model = GetGunModelName(weapon.type);
        const int index = suspect.mInventory.FindItemIndex(model);
        if (index < 0) {
            DebugTrace("Character %s cannot use selected weapon %s", start.GetName(), model);
            continue;
        }
        suspect.*weapon.slot = static_cast<uint8_t>(index);
        // Only the share of rounds is set; how many magazines a magazine gun carries stays as it
        // was.
        if (auto* gun = dynamic_cast<GunItem*>(suspect.mInventory.GetItem(index)))
            gun->SetAmmoPercent(weapon.percent);
    }
    // Index 0 is the empty hands, so 0 also stands for no weapon. A weapon found only in the
    // second slot moves to the first, and the second is cleared so that the same gun is not
    // handled twice below.
    if (suspect.mPrimaryItem.Get() == 0) {
        suspect.mPrimaryItem = suspect.mSecondaryItem.Get();
        suspect.mSecondaryItem = 0;
    }
    // CarryItem ends with the empty hands current, so the secondary is dealt with before the
    // primary is taken out.
    if (suspect.mSecondaryItem.Get() != 0)
        CarryItem(suspect, suspect.mSecondaryItem.Get());
    if (suspect.mPrimaryItem.Get() != 0) {
        if (start.mFlags.Get() & char_start::kFlag_KeepWeaponAway)
            CarryItem(suspect, suspect.mPrimaryItem.Get());
        else
            suspect.PostItemTrans(ItemName(suspect, suspect.mPrimaryItem.Get()), nullptr);
    }
}

// The character kind a start point's skin names: its first three characters.
struct KindName {
    // The text is the class name passed to CreateEntity, so a skin beginning with "kid" creates a
    // kid. The fourth byte is for the terminator.
    explicit KindName(const char_start& start) { StrCopyN(mText, start.mSkin.Get(), sizeof mText); }
    char mText[4] = {};
};

const char* TeamClass(int n)
{
    if (n == 8 || n == 9)
        return "trv_red";
    if (n == 10 || n == 11)
        return "trv_blue";
    return "trv_elem";
}

int BoundHeightA()
{
    return GetConfigInt("CharBoundHeightA", kDefaultBoundHeightA);
}

int BoundHeightB()
{
    return GetConfigInt("CharBoundHeightB", kDefaultBoundHeightB);
}

} // namespace

void CreationParams::Add(const char* format, ...)
{
    // Beyond kMaxTexts further texts are dropped without a message, and a text too long for its
    // slot is cut by vsnprintf.
    if (mCount >= kMaxTexts)
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(mText[mCount], sizeof mText[mCount], format, args);
    va_end(args);
    // The pointers refer to this object's own storage, so it must outlive the CreateEntity call,
    // and a plain member-wise copy would still point into the original.
    mPointers[mCount] = mText[mCount];
    ++mCount;
}

void worldspawn::OfficerParams(Career& career, int officerNumber, int n, const trv_start& start, CreationParams& out)
{
    // Without a roster entry the officer is built from a default record, and the modifiers are
    // still applied to it.
    static const OfficerRecord kNoRecord;
    const OfficerRecord* found = career.GetOfficerRecord(officerNumber);
    const OfficerRecord& record = found ? *found : kNoRecord;
    Attributes a{record.mStress, record.mMarksmanship, record.mAggression, record.mYears};
    ModifyOfficer(a);
    const char* lastName = career.GetOfficerLastName(officerNumber);
    const Vector3 pos = start.mPos.Get();
    out.Add("TargetName=%s", lastName ? lastName : "");
    out.Add("Skin=%s", TeamClass(n));
    out.Add("Mass=50");
    out.Add("BoundHeightA=%d", BoundHeightA());
    out.Add("BoundHeightB=%d", BoundHeightB());
    out.Add("BoundBoxHeight=30");
    out.Add("BoundRadius=18");
    out.Add("CollideWorld=1");
    out.Add("CollideActors=1");
    out.Add("RenderOffset=0 -35.5 0");
    out.Add("HeightOffGround=36");
    out.Add("Visible=1");
    out.Add("CharRadius=10");
    out.Add("Origin=%d %d %d", TruncateToInt(pos.x), TruncateToInt(pos.y), TruncateToInt(pos.z));
    out.Add("Position=%d", start.mID.Get());
    out.Add("Type=%d", 1);
    out.Add("Stress=%d", a.stress);
    out.Add("Marksmanship=%d", a.marksmanship);
    out.Add("Aggression=%d", a.aggression);
    out.Add("Experience=%d", a.experience);
    out.Add("Leadership=%d", static_cast<int>(record.mLeadership));
    out.Add("Race=%d", career.GetOfficerWord3(officerNumber));
    out.Add("Angle=%f", static_cast<double>(start.mAngle.Get()));
    out.Add("Hostile=%d", static_cast<int>(record.mHostility));
    out.Add("friendly=%d", 1);
    out.Add("ImmuneToCSGas=%d", 1);
}

void worldspawn::CharacterParams(const char_start& start, int number, CreationParams& out)
{
    const KindName kind(start);
    // Looked up by the start point's name, not its skin. Without an entry the attributes begin at
    // 0 and the modifiers still apply, so a stress modifier of 2 gives stress 2.
    const CharEntry* entry = GetCharData(start.GetName());
    Attributes a{};
    if (entry)
        a = {entry->firstValue, entry->secondValue, entry->thirdValue, entry->fourthValue};
    ModifyCharacter(a, start.mType.Get());
    // Collision needs both a health above kCollidingHealth and a kind other than kid; one flag
    // then drives both world and actor collision.
    const int collide = start.mHealth.Get() > kCollidingHealth && !StrEqualNoCase(kind.mText, "kid") ? 1 : 0;
    const Vector3 pos = start.mPos.Get();
    out.Add("TargetName=%s", start.GetName());
    out.Add("Skin=%s", start.mSkin.Get());
    out.Add("Mass=50");
    out.Add("BoundHeightA=%d", BoundHeightA());
    out.Add("BoundHeightB=%d", BoundHeightB());
    out.Add("BoundBoxHeight=30");
    out.Add("BoundRadius=18");
    out.Add("CollideWorld=%d", collide);
    out.Add("CollideActors=%d", collide);
    out.Add("RenderOffset=0 -35.5 0");
    out.Add("HeightOffGround=36");
    out.Add("Visible=1");
    out.Add("CharRadius=10");
    out.Add("Origin=%d %d %d", TruncateToInt(pos.x), TruncateToInt(pos.y), TruncateToInt(pos.z));
    out.Add("Position=%d", number);
    out.Add("Type=%d", start.mType.Get());
    out.Add("Stress=%d", a.stress);
    out.Add("Marksmanship=%d", a.marksmanship);
    out.Add("Aggression=%d", a.aggression);
    out.Add("Experience=%d", a.experience);
    out.Add("Angle=%f", static_cast<double>(start.mAngle.Get()));
    out.Add("Health=%d", start.mHealth.Get());
    out.Add("friendly=%d", start.mFriendlyToTROV.Get());
    out.Add("ImmuneToCSGas=%d", start.mImmuneToCSGas.Get());
}

void worldspawn::CreateCharacters(Career& career)
{
    // A seed of -1 leaves the generator alone. Seeding comes before the group picks below, so the
    // same seed can lead to the same choice of start points.
    if (gGameApp && gGameApp->GetSeed() != -1)
        SeedRandom(static_cast<uint32_t>(gGameApp->GetSeed()));
    SetName("worldspawn");

    // Every element slot asks the career for the same officer number, kElementRole, while the slot
    // n still decides the start point and skin.
    for (int n = 0; n < kElementSlots; ++n)
        CreateOfficer(career, kElementRole, n);
    // The team officers are left out only when bit 0 is set and the second query answers false;
    // without a game app they are created. Their officer number is the slot plus kTeamRoleOffset.
    if (!(gGameApp && gGameApp->GetMapFlagBit0() && !gGameApp->GetMapFlagBit3OrNotBit0()))
        for (int n = kElementSlots; n < kOfficerSlots; ++n)
            CreateOfficer(career, n + kTeamRoleOffset, n);

    // Collected up front so that creating characters below does not happen in the middle of this
    // iteration.
    std::vector<char_start*> starts;
    EntityIterator it;
    while (char_start* start = AsCharStart(it.NextOfClass("char_start")))
        starts.push_back(start);

    int next = kFirstCharacterNumber;
    std::vector<char_start*> group;
    // Start points sharing a name, ignoring case, are alternatives for one character. Names A, B,
    // A, B give the groups 0, 2 and 1, 3; at i = 2 and 3 the mark in mUsed makes the loop move on.
    for (size_t i = 0; i < starts.size(); ++i) {
        char_start* first = starts[i];
        if (first->mUsed.Get())
            continue;
        first->mUsed = 1;
        group.assign(1, first);
        for (size_t j = i + 1; j < starts.size(); ++j) {
            char_start* other = starts[j];
            if (other->mUsed.Get() || !StrEqualNoCase(other->GetName(), first->GetName()))
                continue;
            other->mUsed = 1;
            group.push_back(other);
            if (static_cast<int>(group.size()) >= kMaxCharacterStarts)
                Fatal("Maximum of %d character starts exceeded", kMaxCharacterStarts);
        }
        // Tested after the whole group is marked, so the other starts of a character who is gone
        // cannot form a group of their own. The flag is read from the first start alone.
        if ((first->mFlags.Get() & char_start::kFlag_ExcludeWhenGone) && career.IsCharacterGone(first->GetName())) {
            DebugTrace("Character '%s' was killed in previous mission -- excluding", first->GetName());
            continue;
        }
        CreateCharacter(*group[RandomInt(0, static_cast<int>(group.size()) - 1)], next);
    }

    // The starts go only now because officers and characters are built from their positions and
    // settings above.
    for (const char* className : {"trv_start", "char_start"}) {
        EntityIterator removal;
        while (GameEntity* start = removal.NextOfClass(className))
            start->Remove();
    }
    Remove();
}

// An exact slot and entry port match wins at once. Otherwise the slot's first start serves: with
// ports 1 and 3 placed and 2 asked for, port 1 if it comes first. Slot 0 alone has a further
// fallback, a start made from a placed officer.
trv_start* worldspawn::FindOfficerStart(int n, int entryPort)
{
    trv_start* firstOfSlot = nullptr;
    EntityIterator it;
    while (trv_start* start = AsTrvStart(it.NextOfClass("trv_start"))) {
        if (start->mID.Get() != n)
            continue;
        if (start->mEntryPort.Get() == entryPort)
            return start;
        if (!firstOfSlot)
            firstOfSlot = start;
    }
    if (firstOfSlot) {
        DebugTrace("Entry port %d not found for %s -- using %d", entryPort, GetPlayerColourName(n),
                   firstOfSlot->mEntryPort.Get());
        return firstOfSlot;
    }
    return n == 0 ? StartFromPlacedOfficer(entryPort) : nullptr;
}

trv_start* worldspawn::StartFromPlacedOfficer(int entryPort)
{
    EntityIterator it;
    Char* placed = nullptr;
    while (GameEntity* entity = it.NextOfClass(Char::kOfficerClassName)) {
        Char* officer = AsChar(entity);
        if (officer && officer->mCharID.Get() == 0) {
            placed = officer;
            break;
        }
    }
    if (!placed)
        return nullptr;
    CreationParams params;
    params.Add("TargetName=%s", placed->GetName());
    params.Add("EntryPort=%d", entryPort);
    params.Add("Position=%d", 0);
    const Vector3 pos = placed->mPos.Get();
    params.Add("Origin=%d %d %d", TruncateToInt(pos.x), TruncateToInt(pos.y), TruncateToInt(pos.z));
    // The name and position are taken over before the removal, and the removal keeps the placed
    // officer from standing beside the one that is created from this start.
    placed->Remove();
    return AsTrvStart(CreateEntity("trv_start", params.Get(), params.Count()));
}

// Returns null when the slot has no start or creation fails; CreateCharacters ignores that and
// goes on with the next slot.
Char* worldspawn::CreateOfficer(Career& career, int officerNumber, int n)
{
    trv_start* start = FindOfficerStart(n, career.GetEntryPort());
    if (!start) {
        DebugTrace("No valid start points found for %s -- character not created", GetPlayerColourName(n));
        return nullptr;
    }

    CreationParams params;
    OfficerParams(career, officerNumber, n, *start, params);
    Char* officer = AsChar(CreateEntity("trv", params.Get(), params.Count()));
    if (!officer)
        return nullptr;
    officer->mIsClientControlled = n < kElementSlots ? 1 : 0;
    if (officer->mIsClientControlled.Get())
        officer->mAimType = 1;
    // Arming sets mPrimaryItem, which the next line needs for the name of the weapon to take out.
    ArmOfficer(*officer, career, officerNumber);
    officer->PostItemTrans(ItemName(*officer, officer->mPrimaryItem.Get()), nullptr);
    return officer;
}

Char* worldspawn::CreateCharacter(char_start& start, int& next)
{
    CreationParams params;
    CharacterParams(start, next, params);
    const KindName kind(start);
    Char* character = AsChar(CreateEntity(kind.mText, params.Get(), params.Count()));
    if (!character) {
        DebugTrace("Cannot create character -- unknown class '%s'", kind.mText);
        return nullptr;
    }
    // Raised only after a successful creation, so a failed one leaves no gap in the numbers.
    ++next;
    character->mIsClientControlled = 0;
    character->mStartMode = start.mStartMode.Get();
    // A suspect at or below kCollidingHealth gets no weapons from its start point.
    if (character->mCharType.Get() == Char::kCharType_Suspect && character->mHealth.Get() > kCollidingHealth)
        ArmSuspect(*character, start);
    // An empty text means no hiding place.
    if (start.mHidingLoc.Get()[0])
        character->Hide(start.mHidingLoc.Get(), nullptr);
    return character;
}
