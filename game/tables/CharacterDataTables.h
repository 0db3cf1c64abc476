#pragma once

#include <cstdint>
#include <vector>

#include "game/tables/DataTable.h"
#include "engine/String.h"
#include "game/tables/TableResources.h"

// A named character profile.
struct CharEntry : DataEntry {
    String name;
    String text; // the rest of the line; empty when absent or "0"
    int32_t firstValue = 0;  // 0 to 10
    int32_t secondValue = 0; // 0 to 10
    int32_t thirdValue = 0;  // 0 to 10
    int32_t fourthValue = 0; // 0 to 40
    int32_t fifthValue = 0;
};

// "Characters" section of "characters.dat" (any line beginning with "Character" opens it).
class CharDataTable : public DataTableOf<CharEntry> {
public:
    static constexpr const char* kClassName = "CharDataTable";
    static constexpr unsigned kClassId = 1222;

    int Load(const char* fileName, int required) override;
    const char* GetClassName() const override { return kClassName; }

protected:
    bool ParseEntry(DataEntry& entry, const char* line, DataFileReader& reader, const char** reason) override;
    const char* EntryKey(const DataEntry& entry) const override;
};

enum AnimRegion : int32_t {
    kAnimRegion_Full = 0,
    kAnimRegion_Lower = 1,
    kAnimRegion_Upper = 2,
};

enum AnimKind : int32_t {
    kAnimKind_None = 0,
    kAnimKind_Run = 1,
    kAnimKind_Walk = 2,
    kAnimKind_Aim = 3,
    kAnimKind_Abs = 4,
    kAnimKind_Rel = 5,
};

struct AnimTimedEvent {
    float time = 0.0f; // seconds
    String eventName;
};

constexpr int kAnimNameMaxChars = 31;
constexpr int kAnimPositionCount = 9;

// An animation a character kind can play.
struct AnimEntry : DataEntry {
    String name; // at most kAnimNameMaxChars characters; also the animation resource's name
    String next; // the follow-on animation, empty when none
    int32_t region = kAnimRegion_Full;
    int32_t kind = kAnimKind_None;
    int32_t priority = 0; // 0 to 99
    String firstExtraName;
    std::vector<AnimTimedEvent> timedEvents; // in file order
    float position[kAnimPositionCount] = {};
    ResourceHandle anim = 0;
    String secondExtraName;
    String thirdExtraName;
    String fourthExtraName;
    int32_t loops = 0; // next names the animation itself
};

// "Animation" section of a kind's "<class>_data.dat".
class AnimDataTable : public DataTableOf<AnimEntry> {
public:
    static constexpr const char* kClassName = "AnimDataTable";
    static constexpr unsigned kClassId = 1001;

    int Load(const char* fileName, int required) override;
    const char* GetClassName() const override { return kClassName; }

protected:
    bool ParseEntry(DataEntry& entry, const char* line, DataFileReader& reader, const char** reason) override;
    const char* EntryKey(const DataEntry& entry) const override;
};

// The blend time from one animation to another.
struct TransEntry : DataEntry {
    String from;
    String to;
    float time = 0.0f; // not negative
};

// "Transition" section of a kind's "<class>_data.dat", keyed by the pair (from, to).
class TransDataTable : public DataTableOf<TransEntry> {
public:
    static constexpr const char* kClassName = "TransDataTable";
    static constexpr unsigned kClassId = 1002;

    int Load(const char* fileName, int required) override;
    const char* GetClassName() const override { return kClassName; }

    // The time of the pair; without it the time of ("default", "default"); without that too,
    // the fallback.
    float Lookup(const char* from, const char* to, float fallbackTime) const;

protected:
    bool ParseEntry(DataEntry& entry, const char* line, DataFileReader& reader, const char** reason) override;
    const char* EntryKey(const DataEntry& entry) const override;
    int CompareEntries(const DataEntry& a, const DataEntry& b) const override;

private:
    const TransEntry* FindPair(const char* from, const char* to) const;
};

// Skin heights are divided by these reference sizes.
constexpr int kSkinReferenceSize = 128;
constexpr int kSkinNameMaxChars = 29;

// A texture region in texture coordinates and its height against the reference size.
struct SkinRegion {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float heightRatio = 0.0f;
};

struct SkinEntry : DataEntry {
    String name; // 1 to kSkinNameMaxChars characters
    String firstTexture;  // empty for "0"
    String secondTexture; // empty for "0"
    String firstDerived;  // name + "*0" when the first texture is given
    String secondDerived; // name + "*1" when the second texture is given
    String thirdDerived;  // name + "*S"
    String thirdTexture;  // empty for "0"
    SkinRegion firstRegion;
    SkinRegion secondRegion;
};

// "Skins" section of "skins.dat".
class SkinDataTable : public DataTableOf<SkinEntry> {
public:
    static constexpr const char* kClassName = "SkinDataTable";
    static constexpr unsigned kClassId = 1000;

    int Load(const char* fileName, int required) override;
    const char* GetClassName() const override { return kClassName; }

    // The skin of that name; a miss is the fatal "%s: entry %s not found".
    SkinEntry* Lookup(const char* name, int* index = nullptr) const;

protected:
    bool ParseEntry(DataEntry& entry, const char* line, DataFileReader& reader, const char** reason) override;
    const char* EntryKey(const DataEntry& entry) const override;
};
