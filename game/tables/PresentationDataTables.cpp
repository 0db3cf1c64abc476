/*
 * Turns text lines into three kinds of entry: sprites with texture frames, effects with a plugin
 * class and parameters, and entity templates with ordered key/value pairs. Each Load names its
 * section to LoadSection, ParseEntry fills one entry from one line and returns false for a line it
 * refuses, and EntryKey supplies the entry's name. Sprite textures are loaded during parsing but
 * locked only by PrepareAll, and the entry's destructor undoes those locks. Effects get their
 * detail variants after the section is read, and both effect lookups choose among them by the
 * current detail level.
 */
#include "game/tables/PresentationDataTables.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/DebugLog.h"
#include "engine/FatalError.h"
#include "engine/TextUtils.h"
#include "game/tables/TableParsing.h"
#include "objects/PluginRegistry.h"

namespace {

// The position of a word is its SpriteType value, so the order has to follow the enum: "corona" at
// index 2 is kSpriteType_Corona and "volume_c3" at index 8 is kSpriteType_VolumeC3.
const char* const kSpriteTypeNames[] = {"facing", "upright", "corona", "xform", "shadow",
                                        "volume", "text",    "volume_c2", "volume_c3"};
constexpr int kSpriteTypeCount = 9;

// Texture handles hold a 16-bit slot, so no sprite can have more distinct frames.
constexpr int kMaxSpriteFrames = 65535;

// A sprite's width or height: a number of no less than 0.
bool IsSpriteSize(float extent) { return std::isfinite(extent) && extent >= 0.0f; }

// The blend mode an alpha mode word selects; 0 for a word that is none of them.
int32_t BlendForAlphaMode(const char* word)
{
    if (StrEqualNoCase(word, "normal"))
        return kSpriteBlend_Normal;
    if (StrEqualNoCase(word, "one") || StrEqualNoCase(word, "add"))
        return kSpriteBlend_Add;
    if (StrEqualNoCase(word, "blend"))
        return kSpriteBlend_Blend;
    if (StrEqualNoCase(word, "corona"))
        return kSpriteBlend_Corona;
    return 0;
}

// The parameter text of an effect or template line: behind the first "(", up to the next ")".
// Null with *reason set when the brackets are missing.
const char* FindParamBlock(const char* line, const char** reason, const char** close)
{
    // The result points at the bracket itself, so callers step past it. For "fx Spark (a=1)" it is
    // index 9, with *close at 13. The first ")" ends the block, so a value cannot contain one.
    const char* open = std::strchr(line, '(');
    if (!open) {
        *reason = "no parameters section, or section not enclosed by ()";
        return nullptr;
    }
    *close = std::strchr(open + 1, ')');
    if (!*close) {
        *reason = "parameters section missing )";
        return nullptr;
    }
    return open;
}

// The template parameters "key=value, key=value" in file order.
bool SplitTemplateParams(char* text, std::vector<EntParam>& params, const char** reason)
{
    char* rest = text;
    for (;;) {
        rest = SkipSpaces(rest);
        if (!*rest) {
            *reason = "null field - possibly duplicate comma";
            return false;
        }
        // The text is cut in place, the comma first, so that the search for "=" stays inside this
        // item. "a = 1" gives key "a" and value "1"; only the first "=" splits, so "a=b=c" has the
        // value "b=c". Blanks behind a value stay in it.
        char* comma = std::strchr(rest, ',');
        if (comma)
            *comma = '\0';
        char* equals = std::strchr(rest, '=');
        if (!equals) {
            *reason = "parameter without =";
            return false;
        }
        *equals = '\0';
        TrimTrailingSpaces(rest);
        EntParam param;
        param.key = rest;
        param.value = SkipSpaces(equals + 1);
        params.push_back(std::move(param));
        // A comma as the very last character ends the list without error, while a comma followed
        // only by blanks goes round again and fails as a null field.
        if (!comma || !comma[1])
            return true;
        rest = comma + 1;
    }
}

} // namespace

// Sprites

SpriteEntry::~SpriteEntry()
{
    // Pairs with PrepareAll, which locks each frame once. A frame appended to an already prepared
    // sprite would be unlocked here without having been locked.
    if (!prepared)
        return;
    for (ResourceHandle frame : frames)
        GetTableResources().UnlockTexture(frame);
}

int SpriteDataTable::Load(const char* fileName, int required)
{
    return LoadSection(fileName, required, DataSection{"Sprite", 6, "Sprites"});
}

void SpriteDataTable::PrepareAll()
{
    for (int i = 0; i < Count(); ++i) {
        SpriteEntry* sprite = GetEntry(i);
        // Passing over prepared sprites keeps a second call from taking a second lock, while
        // entries added since the last call still get theirs.
        if (sprite->prepared)
            continue;
        for (ResourceHandle frame : sprite->frames)
            GetTableResources().LockTexture(frame);
        sprite->prepared = 1;
    }
}

// Needs blendMode and alpha set beforehand, because the tests read both and may rewrite the mode.
// Once the mode is Alpha or Translucent no test matches any more, so the first frame that moves it
// there settles it for the frames behind. A "normal" sprite with alpha 128 and a first texture
// without alpha becomes Translucent, even if its next texture has alpha.
void SpriteDataTable::AddFrame(SpriteEntry& entry, const char* textureName)
{
    TableResources& resources = GetTableResources();
    ResourceHandle texture = resources.LoadTexture(textureName);
    entry.frames.push_back(texture);
    if (entry.blendMode == kSpriteBlend_Blend && resources.DeviceEmulatesModulate() &&
        !resources.TextureHasAlpha(texture)) {
        resources.MakeDarkenAlpha(texture);
        entry.blendMode = kSpriteBlend_Alpha;
    }
    // Unlike the case above, only the texture changes and the mode stays Add, so every later frame
    // without alpha is treated the same way.
    if (entry.blendMode == kSpriteBlend_Add && resources.IsSoftwareRasterizer() && !resources.TextureHasAlpha(texture))
        resources.MakeLuminanceAlpha(texture);
    if (entry.blendMode == kSpriteBlend_Normal) {
        if (resources.TextureHasAlpha(texture))
            entry.blendMode = kSpriteBlend_Alpha;
        else if (entry.alpha < 255)
            entry.blendMode = kSpriteBlend_Translucent;
    }
    if (entry.blendMode == kSpriteBlend_Blend && resources.TextureHasAlpha(texture))
        entry.blendMode = kSpriteBlend_Alpha;
}

bool SpriteDataTable::ParseEntry(DataEntry& entry, const char* line, DataFileReader&, const char** reason)
{
    SpriteEntry& sprite = static_cast<SpriteEntry&>(entry);
    constexpr int kWords = 12;
    WordBuffer words[kWords];
    int count = SplitWords(line, words, kWords);
    // The last word, brightness, may be missing, so 11 words are enough. This refusal leaves
    // *reason untouched.
    if (count < kWords - 1 || !words[0][0])
        return false;
    if (std::strlen(words[0]) > kSpriteNameMaxChars) {
        *reason = "name is too long";
        return false;
    }
    sprite.name = words[0];
    // A word that is no number reads as 0, which further down means a single frame.
    int frameCount = std::atoi(words[2]);
    sprite.type = IsNoneWord(words[3]) ? kSpriteType_Facing : FindNameNoCase(kSpriteTypeNames, kSpriteTypeCount, words[3]);
    if (sprite.type < 0) {
        *reason = "invalid type: must be facing, upright, xform, corona, shadow, or volume(_c2 or _c3)";
        return false;
    }
    sprite.frameTime = static_cast<float>(std::atof(words[4]));
    sprite.loops = std::atoi(words[5]) > 0 ? 1 : 0;
    sprite.firstExtent = static_cast<float>(std::atof(words[6])) * 0.5f;
    sprite.secondExtent = static_cast<float>(std::atof(words[7])) * 0.5f;
    // atof also accepts "inf" and "nan"; the size check turns both away along with negative
    // numbers.
    if (!IsSpriteSize(sprite.firstExtent) || !IsSpriteSize(sprite.secondExtent)) {
        *reason = "invalid size";
        return false;
    }
    sprite.extraValue = static_cast<float>(std::atof(words[8]));
    int alpha = std::atoi(words[9]);
    sprite.alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
    sprite.blendMode = BlendForAlphaMode(words[10]);
    if (!sprite.blendMode) {
        *reason = "invalid alpha mode: must be normal, add, corona, or blend";
        return false;
    }
    // Corona works in both directions: the alpha mode word forces the type here, and a corona type
    // forces the blend mode once the frames are loaded, overriding what AddFrame chose.
    if (sprite.blendMode == kSpriteBlend_Corona)
        sprite.type = kSpriteType_Corona;
    if (count == kWords && std::sscanf(words[11], "%f", &sprite.brightness) != 1)
        sprite.brightness = 1.0f;
    // Tested before the first AddFrame, so a refused count loads no texture.
    if (frameCount > kMaxSpriteFrames) {
        *reason = "invalid frame count";
        return false;
    }
    if (frameCount < 2) {
        AddFrame(sprite, words[1]);
    } else {
        // "fire" with 3 frames loads "fire0", "fire1" and "fire2". With fewer than 2 frames the
        // name is used as it stands, without a number.
        for (int frame = 0; frame < frameCount; ++frame) {
            char textureName[kDataLineSize + 16];
            std::snprintf(textureName, sizeof textureName, "%s%d", words[1], frame);
            AddFrame(sprite, textureName);
        }
    }
    if (sprite.type == kSpriteType_Corona)
        sprite.blendMode = kSpriteBlend_Corona;
    return true;
}

const char* SpriteDataTable::EntryKey(const DataEntry& entry) const
{
    return static_cast<const SpriteEntry&>(entry).name.Text();
}

// Effects

int EffectDataTable::Load(const char* fileName, int required)
{
    int loaded = LoadSection(fileName, required, DataSection{"Effects", 7, nullptr});
    // Has to wait until the section is read, since a variant may stand before or behind its base
    // name and is searched for by name.
    for (int i = 0; i < Count(); ++i)
        AddDetailVariants(*GetEntry(i), i);
    return loaded;
}

bool EffectDataTable::ParseEntry(DataEntry& entry, const char* line, DataFileReader&, const char** reason)
{
    EffectEntry& effect = static_cast<EffectEntry&>(entry);
    WordBuffer words[2];
    if (SplitWords(line, words, 2) != 2) {
        *reason = "invalid parameters";
        return false;
    }
    const char* close = nullptr;
    const char* open = FindParamBlock(line, reason, &close);
    if (!open)
        return false;
    const char* text = SkipSpaces(open + 1);
    // Counts from the first character that is not blank: "( a=1)" gives 3, and StrCopyN gets 4 to
    // include the terminator. Longer text is cut to 299 characters, which ParseText can read
    // whole.
    int length = text < close ? static_cast<int>(close - text) : 0;
    char params[kMaxParamText + 1];
    StrCopyN(params, text, (length < kMaxParamText ? length : kMaxParamText) + 1);
    if (!words[0][0])
        return false;
    if (IsNoneWord(words[1])) {
        *reason = "no classname specified";
        return false;
    }
    effect.name = words[0];
    effect.classId = PluginRegistry::Global().FindId(kPluginType_Effect, words[1]);
    if (!effect.classId) {
        *reason = "class not found";
        return false;
    }
    if (!effect.params.ParseText(params)) {
        *reason = "invalid parameter format";
        return false;
    }
    return true;
}

const char* EffectDataTable::EntryKey(const DataEntry& entry) const
{
    return static_cast<const EffectEntry&>(entry).name.Text();
}

void EffectDataTable::AddDetailVariants(EffectEntry& entry, int i) const
{
    const char* name = entry.name.Text();
    int length = static_cast<int>(std::strlen(name));
    String base;
    const char* suffix = "";
    // At least one character must stand before the four of the suffix, so a name that is just
    // "_low" counts as a base name. "fire_low" has length 8 and leaves the base "fire".
    if (length >= 5) {
        suffix = name + length - 4;
        AssignCut(base, name, length - 4);
    }
    auto indexOf = [&](const String& stem, const char* tail) {
        char variant[kDataLineSize + 8];
        std::snprintf(variant, sizeof variant, "%s%s", stem.Text(), tail);
        return IndexOfName(variant);
    };
    if (StrEqualNoCase(suffix, "_low")) {
        entry.lowVariant = i;
        entry.highVariant = IndexOfName(base.Text());
        entry.mediumVariant = indexOf(base, "_med");
    } else if (StrEqualNoCase(suffix, "_med")) {
        entry.mediumVariant = i;
        entry.highVariant = IndexOfName(base.Text());
        entry.lowVariant = indexOf(base, "_low");
    } else {
        entry.highVariant = i;
        entry.lowVariant = indexOf(entry.name, "_low");
        entry.mediumVariant = indexOf(entry.name, "_med");
    }
    // Index 0 counts as not found, and the entry itself stands in. If "fire" is entry 7 and only
    // "fire_low" exists, at 9, then "fire" gets low 9, medium 7 and high 7.
    for (int32_t* variant : {&entry.lowVariant, &entry.mediumVariant, &entry.highVariant})
        if (*variant == 0)
            *variant = i;
}

EffectEntry* EffectDataTable::GetVariant(int index) const
{
    const EffectEntry* entry = GetEntry(index);
    if (!entry)
        return nullptr;
    int detail = GetTableResources().GetDetailLevel();
    // Detail 0 or less takes the low variant, 1 the medium and anything above the high one. Lookup
    // repeats this choice, so the two have to change together.
    int variant = detail <= 0 ? entry->lowVariant : detail == 1 ? entry->mediumVariant : entry->highVariant;
    return GetEntry(variant);
}

EffectEntry* EffectDataTable::Lookup(const char* name, int* index) const
{
    int found = 0;
    const EffectEntry* entry = FindByName(name, &found);
    int variant = found;
    // A miss arrives as entry 0, whose own variant is then chosen. *index receives the variant's
    // index, which can differ from that of the name asked for.
    if (entry) {
        int detail = GetTableResources().GetDetailLevel();
        variant = detail <= 0 ? entry->lowVariant : detail == 1 ? entry->mediumVariant : entry->highVariant;
    }
    if (index)
        *index = variant;
    return GetEntry(variant);
}

// Entity templates

int EntDataTable::Load(const char* fileName, int required)
{
    return LoadSection(fileName, required, DataSection{"Entities", 8, nullptr});
}

bool EntDataTable::ParseEntry(DataEntry& entry, const char* line, DataFileReader&, const char** reason)
{
    EntTemplateEntry& entity = static_cast<EntTemplateEntry&>(entry);
    WordBuffer words[2];
    if (SplitWords(line, words, 2) != 2) {
        *reason = "invalid parameters";
        return false;
    }
    const char* close = nullptr;
    const char* open = FindParamBlock(line, reason, &close);
    if (!open)
        return false;
    char block[kMaxParamBlock + 1];
    // The copy keeps both brackets: for "(a=1)" close - open is 4, so the size of 6 covers five
    // characters and the terminator. A longer block is cut to 299 characters.
    StrCopyN(block, open, static_cast<int>(close - open) + 2 < kMaxParamBlock + 1 ? static_cast<int>(close - open) + 2
                                                                                  : kMaxParamBlock + 1);
    if (!words[0][0])
        return false;
    if (IsNoneWord(words[1])) {
        *reason = "no classname specified";
        return false;
    }
    entity.name = words[0];
    entity.className = words[1];
    // Only an exact "()" means no parameters; "( )" goes on to SplitTemplateParams and is refused
    // as a null field.
    if (std::strcmp(block, "()") == 0)
        return true;
    char text[kMaxParamBlock + 1];
    if (std::sscanf(block + 1, "%299[^)]", text) != 1) {
        *reason = "missing )";
        return false;
    }
    return SplitTemplateParams(text, entity.params, reason);
}

const char* EntDataTable::EntryKey(const DataEntry& entry) const
{
    return static_cast<const EntTemplateEntry&>(entry).name.Text();
}

EntTemplateEntry* EntDataTable::Lookup(const char* name) const
{
    EntTemplateEntry* entity = FindByName(name);
    // FindByName answers a miss with entry 0, so the name is compared again to tell a real match
    // from that fallback.
    if (!entity || !entity->name.EqualsNoCase(name))
        FatalErrorf("%s: entry %s not found", GetClassName(), name ? name : "");
    return entity;
}
