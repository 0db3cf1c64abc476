#pragma once

#include <cstdint>
#include <vector>

#include "game/tables/DataTable.h"
#include "game/tables/ParamList.h"
#include "engine/String.h"
#include "game/tables/TableResources.h"

enum SpriteType : int32_t {
    kSpriteType_Facing = 0,
    kSpriteType_Upright = 1,
    kSpriteType_Corona = 2,
    kSpriteType_Xform = 3,
    kSpriteType_Shadow = 4,
    kSpriteType_Volume = 5,
    kSpriteType_Text = 6,
    kSpriteType_VolumeC2 = 7,
    kSpriteType_VolumeC3 = 8,
};

// The rasteriser's blend modes a sprite ends with.
enum SpriteBlend : int32_t {
    kSpriteBlend_Normal = 1,
    kSpriteBlend_Alpha = 9,
    kSpriteBlend_Translucent = 12,
    kSpriteBlend_Blend = 15,
    kSpriteBlend_Corona = 17,
    kSpriteBlend_Add = 18,
};

constexpr int kSpriteNameMaxChars = 29;

struct SpriteEntry : DataEntry {
    ~SpriteEntry() override; // unlocks the frames while prepared

    String name; // 1 to kSpriteNameMaxChars characters
    int32_t type = kSpriteType_Facing;
    std::vector<ResourceHandle> frames; // texture handles in frame order
    float frameTime = 0.0f; // seconds per frame
    int32_t loops = 0;
    float firstExtent = 0.0f;  // half the file's value
    float secondExtent = 0.0f; // half the file's value
    int32_t alpha = 255; // 0 to 255
    float extraValue = 0.0f;
    int32_t blendMode = kSpriteBlend_Normal;
    int32_t prepared = 0; // frames locked
    float brightness = 1.0f;
};

// "Sprite" section of "sprites.dat".
class SpriteDataTable : public DataTableOf<SpriteEntry> {
public:
    static constexpr const char* kClassName = "SpriteDataTable";
    static constexpr unsigned kClassId = 1003;

    int Load(const char* fileName, int required) override;
    const char* GetClassName() const override { return kClassName; }

    // Locks the textures of every entry not prepared yet and marks it prepared.
    void PrepareAll();

    // Appends the texture's handle as the next frame and lets the texture decide the blend mode.
    static void AddFrame(SpriteEntry& entry, const char* textureName);

protected:
    bool ParseEntry(DataEntry& entry, const char* line, DataFileReader& reader, const char** reason) override;
    const char* EntryKey(const DataEntry& entry) const override;
};

struct EffectEntry : DataEntry {
    String name;
    uint32_t classId = 0; // the effect plugin's id
    ParamList params;
    int32_t lowVariant = 0; // entry indexes per detail level
    int32_t mediumVariant = 0;
    int32_t highVariant = 0;
};

// "Effects" section of "effects.dat"; "<name>_low" and "<name>_med" are the detail variants of
// "<name>".
class EffectDataTable : public DataTableOf<EffectEntry> {
public:
    static constexpr const char* kClassName = "EffectDataTable";
    static constexpr unsigned kClassId = 1200;
    static constexpr int kMaxParamText = 299;

    int Load(const char* fileName, int required) override;
    const char* GetClassName() const override { return kClassName; }

    // The variant, for the current detail level, of the entry of that name (entry 0 on a miss);
    // its index goes to *index.
    EffectEntry* Lookup(const char* name, int* index = nullptr) const;

    // The variant, for the current detail level, of entry `index`; null for an invalid index.
    EffectEntry* GetVariant(int index) const;

    // Fixes the low, medium and high variants of entry i from the names around it.
    void AddDetailVariants(EffectEntry& entry, int i) const;

protected:
    bool ParseEntry(DataEntry& entry, const char* line, DataFileReader& reader, const char** reason) override;
    const char* EntryKey(const DataEntry& entry) const override;
};

struct EntParam {
    String key;
    String value;
};

struct EntTemplateEntry : DataEntry {
    String name;
    String className;
    std::vector<EntParam> params; // in file order
};

// "Entities" section of "EntTemplates.dat": named entity templates.
class EntDataTable : public DataTableOf<EntTemplateEntry> {
public:
    static constexpr const char* kClassName = "EntDataTable";
    static constexpr unsigned kClassId = 1100;
    static constexpr int kMaxParamBlock = 299;

    int Load(const char* fileName, int required) override;
    const char* GetClassName() const override { return kClassName; }

    // The template of that name; a miss is the fatal "%s: entry %s not found".
    EntTemplateEntry* Lookup(const char* name) const;

protected:
    bool ParseEntry(DataEntry& entry, const char* line, DataFileReader& reader, const char** reason) override;
    const char* EntryKey(const DataEntry& entry) const override;
};
