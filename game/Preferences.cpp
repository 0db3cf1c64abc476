/*
 * Loads the player's settings from "key=value" lines, holds them as plain integers, pushes them
 * into the engine and the console, and writes them back. Each line is split once and routed by its
 * key to the adapter, setting or control reader; a key no setting claims is tried as a key code.
 * For the controls two arrays work together: one holds the wanted key of each button, the other
 * the key last bound, and only differences are bound anew. The console and button names have to be
 * attached before a full read, or the control lines are rejected.
 */
#include "game/Preferences.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/DebugLog.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/SystemInfo.h"
#include "engine/TextUtils.h"
#include "game/Console.h"
#include "game/GameServices.h"
#include "platform/FileSystem.h"

namespace {

constexpr int kMaxKeyCode = 255;
// The engine's volume groups of the three volumes.
constexpr int kGroup_Sound = 0;
constexpr int kGroup_Music = 1;
constexpr int kGroup_Dialog = 2;
constexpr int kDetailLow = 0;
constexpr int kDetailHigh = 2;
// Processor clocks (in MHz units) below which the detail is chosen low, and from which high.
constexpr uint64_t kLowDetailClock = 266;
constexpr uint64_t kHighDetailClock = 333;

// Keys the game keeps for itself: digits, F1-F12, Tab, Escape, 42, the Windows keys and 192.
bool IsRefusedKey(int key)
{
    return (key >= '0' && key <= '9') || (key >= 112 && key <= 123) || key == 9 || key == 27 ||
           key == 42 || key == 91 || key == 92 || key == 93 || key == 192;
}

// A decimal number with leading white space; text after the digits is ignored, no number is 0.
// Values beyond the 32-bit range are held at its ends.
int ReadInt(const char* text, const char** end = nullptr)
{
    char* stop = nullptr;
    // strtoll holds numbers too long even for 64 bits at its own ends, so the two checks below
    // still give the right end: 99999999999 becomes INT32_MAX.
    long long value = std::strtoll(text, &stop, 10);
    if (end)
        *end = stop;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(value);
}

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }
// Differs from clamping to 0..1: a 2 gives 0, not 1.
int OneOrZero(int value) { return value == 1 ? 1 : 0; }

// Four 32-bit words, low byte first, of a 16-byte adapter identifier.
void GuidToWords(const uint8_t* guid, uint32_t* words)
{
    // The bytes 78 56 34 12 (hex) give the word 12345678. The top byte is made unsigned before the
    // shift, since a value of 80 hex or more would otherwise reach the sign bit of an int.
    for (int w = 0; w < 4; ++w)
        words[w] = guid[w * 4] | guid[w * 4 + 1] << 8 | guid[w * 4 + 2] << 16 | uint32_t(guid[w * 4 + 3]) << 24;
}

void WordsToGuid(const uint32_t* words, uint8_t* guid)
{
    // The reverse of GuidToWords: shifting takes the bytes out low first whatever the byte order
    // of the processor.
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            guid[w * 4 + b] = static_cast<uint8_t>(words[w] >> (8 * b));
}

bool ReadFourHex(const char* value, uint32_t* words)
{
    unsigned int a, b, c, d;
    // Nothing is stored unless all four words parse, so a short line leaves the caller's words as
    // they were.
    if (std::sscanf(value, "%x %x %x %x", &a, &b, &c, &d) != 4)
        return false;
    words[0] = a;
    words[1] = b;
    words[2] = c;
    words[3] = d;
    return true;
}

// '+' with the name "jump" gives "btn +jump". The same text serves for setting bindings and for
// searching and comparing them, so all of these must build it here.
std::string ButtonCommand(char sign, const char* name) { return std::string("btn ") + sign + name; }

} // namespace

Preferences::Preferences(GEngine* engine) : mEngine(engine) {}
Preferences::~Preferences() = default;

void Preferences::Attach(Console* console, const ButtonNameTable* buttons)
{
    // Only the pointers are kept; no key is bound until the next Apply, BindKey or
    // ApplyControlBindings.
    mConsole = console;
    mButtons = buttons;
}

int Preferences::Read(const char* path, int adapterOnly)
{
    // Kept even when the opening fails, so that a later Write can create the file.
    mFileName = path;
    // The defaults come first so that the file's lines replace them one control at a time; a
    // control the file doesn't mention keeps its default key.
    if (!adapterOnly)
        LoadDefaultControls();
    std::FILE* file = PlatformOpenFile(path, "r");
    if (!file)
        return 0;
    char line[kLineSize];
    bool sawDetail = false;
    // fgets takes at most 299 characters at a time; the rest of a longer line arrives as further
    // pieces, each handled as a line of its own.
    while (std::fgets(line, sizeof line, file))
        ReadLine(line, adapterOnly, &sawDetail);
    std::fclose(file);
    if (adapterOnly)
        return 1;
    // The full pass skips the adapter line and takes the engine's current choice instead. This has
    // to precede the resolution check, which looks only at modes of the chosen adapter.
    if (GEngine* engine = Engine())
        mAdapter = engine->mRasterizerChoice;
    // One step forward and one back serve as the check: with usable modes A, B and C of different
    // sizes, B goes to C and returns to B, while a size that is no usable mode falls to the
    // default.
    StepResolution(+1);
    StepResolution(-1);
    // The field starts at 2, so its value can't tell whether the file had a detail line; the flag
    // can. A clock of 265 gives 0, 300 gives 1 and 333 gives 2.
    if (!sawDetail) {
        uint64_t clock = MeasureCpuClock();
        mDetail = clock < kLowDetailClock ? 0 : clock >= kHighDetailClock ? 2 : 1;
    }
    Apply();
    return 1;
}

void Preferences::ReadLine(char* line, int adapterOnly, bool* sawDetail)
{
    // The split is at the first '=', so a value may contain more of them. The key isn't trimmed:
    // with a space before the '=' it matches no setting name.
    char* equals = std::strchr(line, '=');
    if (!equals)
        return;
    *equals = 0;
    const char* key = line;
    char* value = equals + 1;
    while (IsSpaceChar(*value))
        ++value;
    // Without a line end, as in a file's last line, strcspn gives the full length and the zero
    // lands on the existing terminator.
    value[std::strcspn(value, "\r\n")] = 0;
    bool adapterKey = StrEqualNoCase(key, "adapter") || StrEqualNoCase(key, "display_mode") ||
                      StrEqualNoCase(key, "primary_guid") || StrEqualNoCase(key, "secondary_guid");
    if (adapterOnly) {
        if (adapterKey)
            ReadAdapterLine(key, value);
    } else if (!adapterKey) {
        // Adapter keys are dropped in the full pass; passed on, they would match no setting and be
        // logged as invalid control lines.
        ReadSettingLine(key, value, sawDetail);
    }
}

void Preferences::ReadAdapterLine(const char* key, const char* value)
{
    GEngine* engine = Engine();
    if (StrEqualNoCase(key, "adapter")) {
        // Any word other than the three known ones means software, which is also what WriteLines
        // writes for the remaining case.
        mAdapter = StrEqualNoCase(value, "primary")     ? kAdapter_Primary
                   : StrEqualNoCase(value, "secondary") ? kAdapter_Secondary
                   : StrEqualNoCase(value, "best")      ? kAdapter_Best
                                                        : kAdapter_Software;
        return;
    }
    if (StrEqualNoCase(key, "display_mode")) {
        int w, h, adapter, is3D;
        // A mode needs all four numbers; a shorter line adds nothing.
        if (std::sscanf(value, "%d %d %d %d", &w, &h, &adapter, &is3D) == 4 && engine)
            engine->AddDisplayMode(w, h, adapter, is3D);
        return;
    }
    uint32_t words[4];
    if (!ReadFourHex(value, words) || !engine)
        return;
    // ReadLine lets only the four adapter keys through and two have returned above, so a key that
    // isn't the primary one is the secondary one.
    WordsToGuid(words, StrEqualNoCase(key, "primary_guid") ? engine->mPrimaryAdapterGuid
                                                            : engine->mSecondaryAdapterGuid);
}

void Preferences::ReadSettingLine(const char* key, const char* value, bool* sawDetail)
{
    struct Setting {
        const char* key;
        int32_t Preferences::*field;
        int low, high;  // a range of 1..1 means "1 when the value is 1, else 0"
    };
    static const Setting kSettings[] = {
        {"blood", &Preferences::mBlood, 1, 1},
        {"lightmaps", &Preferences::mLightmaps, 1, 1},
        {"sound", &Preferences::mSoundVolume, 0, 100},
        {"music", &Preferences::mMusicVolume, 0, 100},
        {"dialog", &Preferences::mDialogVolume, 0, 100},
        {"detail", &Preferences::mDetail, kDetailLow, kDetailHigh},
        {"shootgoodguys", &Preferences::mShootGoodGuys, 1, 1},
        {"difficulty", &Preferences::mDifficulty, 0, 2},
        {"invertmouse", &Preferences::mInvertMouse, 1, 1},
        {"brightness", &Preferences::mBrightness, 0, 100},
    };
    if (StrEqualNoCase(key, "res")) {
        const char* rest = value;
        // For "800 600" the first call leaves rest at " 600" and the second skips the space. With
        // "800" alone the height becomes 0, and the size is left to the resolution check at the
        // end of Read.
        mWidth = ReadInt(value, &rest);
        mHeight = ReadInt(rest);
        return;
    }
    for (const Setting& setting : kSettings) {
        if (!StrEqualNoCase(key, setting.key))
            continue;
        int number = ReadInt(value);
        // "brightness=150" is stored as 100, but "blood=2" as 0, because a low bound of 1 marks a
        // switch.
        this->*setting.field = setting.low == 1 ? OneOrZero(number) : Clamp(number, setting.low, setting.high);
        // Any detail line counts, even one whose number had to be clamped, and keeps the processor
        // clock from deciding.
        if (setting.field == &Preferences::mDetail)
            *sawDetail = true;
        return;
    }
    ReadControlLine(key, value);
}

void Preferences::ReadControlLine(const char* key, const char* value)
{
    // A key that isn't a number reads as 0 and fails the range check, so misspelt setting names
    // also end in the log message below.
    int code = ReadInt(key);
    int button = mButtons ? mButtons->FindCode(value) : -1;
    if (code < 1 || code > kMaxKeyCode || button < 0 || button >= kControlCount) {
        DebugLog("Invalid preference '%s'", key);
        return;
    }
    // The applied key is left alone: if the file names the key the defaults already bound, Apply
    // has nothing to do, and a different key is noticed by the comparison there. Of two lines for
    // one button the later wins.
    mControlKeys[button] = code;
}

// The file is written aside and renamed over the old one, so that a write cut short (a full
// disk, a killed game) leaves the previous settings whole.
void Preferences::Write()
{
    Apply();
    const std::string target = PlatformResolvePath(mFileName.Text());
    // The path is resolved first because rename and remove are given it directly. The added ending
    // keeps both files in one directory, so the rename doesn't have to cross file systems.
    const std::string temp = target + ".new";
    std::FILE* file = PlatformOpenFile(temp.c_str(), "w");
    if (!file)
        return;
    WriteLines(file);
    // The error state has to be read while the file is still open.
    const bool written = !std::ferror(file);
    // fclose comes first in the condition so that it runs in every case; it also flushes the last
    // buffered text, so its failure means a short file. The rename is tried only when both checks
    // passed.
    if (std::fclose(file) != 0 || !written || std::rename(temp.c_str(), target.c_str()) != 0)
        std::remove(temp.c_str());
}

void Preferences::WriteLines(std::FILE* file) const
{
    std::fprintf(file, "res=%d %d\n", mWidth, mHeight);
    std::fprintf(file, "blood=%d\n", mBlood);
    std::fprintf(file, "lightmaps=%d\n", mLightmaps);
    std::fprintf(file, "sound=%d\n", mSoundVolume);
    std::fprintf(file, "music=%d\n", mMusicVolume);
    std::fprintf(file, "dialog=%d\n", mDialogVolume);
    std::fprintf(file, "detail=%d\n", mDetail);
    std::fprintf(file, "shootgoodguys=%d\n", mShootGoodGuys);
    std::fprintf(file, "difficulty=%d\n", mDifficulty);
    std::fprintf(file, "invertmouse=%d\n", mInvertMouse);
    std::fprintf(file, "adapter=%s\n", mAdapter == kAdapter_Primary     ? "primary"
                                       : mAdapter == kAdapter_Secondary ? "secondary"
                                       : mAdapter == kAdapter_Best      ? "best"
                                                                        : "software");
    std::fprintf(file, "brightness=%d\n", mBrightness);
    // The modes and identifiers live in the engine, not in this record, so without an engine their
    // lines are left out.
    if (GEngine* engine = Engine()) {
        for (int i = 0; i < engine->mDisplayModes.GetCount(); ++i) {
            const DisplayMode* mode = engine->mDisplayModes.Get(i);
            std::fprintf(file, "display_mode=%d %d %d %d\n", mode->mWidth, mode->mHeight, mode->mAdapter, mode->mIs3D);
        }
        uint32_t words[4];
        GuidToWords(engine->mPrimaryAdapterGuid, words);
        std::fprintf(file, "primary_guid=%x %x %x %x\n", words[0], words[1], words[2], words[3]);
        GuidToWords(engine->mSecondaryAdapterGuid, words);
        std::fprintf(file, "secondary_guid=%x %x %x %x\n", words[0], words[1], words[2], words[3]);
    }
    // A control without a key gets no line, so the next full read gives it the default key.
    for (int control = 0; control < kControlCount; ++control)
        if (mControlKeys[control] && mButtons)
            std::fprintf(file, "%d=%s\n", mControlKeys[control], mButtons->GetName(control));
}

void Preferences::Apply()
{
    ApplyControlBindings();
    if (GEngine* engine = Engine()) {
        // Low detail always switches the low-resolution textures on, but higher detail switches
        // them off only when the engine has its high-resolution flag set; otherwise the switch
        // stays as it is.
        if (mDetail == kDetailLow)
            engine->mLowResTextures = 1;
        else if (engine->mHighResTextures)
            engine->mLowResTextures = 0;
        engine->mMirrors = mDetail == kDetailHigh && mAdapter != kAdapter_Software ? 1 : 0;
        EngineGlobals::mLineSkip = mDetail == kDetailLow ? 1 : 0;
        // Brightness reaches the engine through the texture quality field, and the dirty flag is
        // raised on each call, even when the value is unchanged.
        engine->mTextureQuality = mBrightness;
        engine->mTextureQualityDirty = 1;
        engine->SetGroupVolume(kGroup_Sound, mSoundVolume);
        engine->SetGroupVolume(kGroup_Music, mMusicVolume);
        engine->SetGroupVolume(kGroup_Dialog, mDialogVolume);
    }
    if (mConsole) {
        double scale = std::atof(mConsole->GetVariable("UIAimPitchScale", "0.005"));
        // The sign is dropped and then set from the mouse setting, so repeated calls don't flip
        // the direction, and a size changed at the console survives to four decimals: -0.005 with
        // inversion off becomes 0.0050.
        scale = scale < 0 ? -scale : scale;
        char text[64];
        std::snprintf(text, sizeof text, "%.4f", mInvertMouse ? -scale : scale);
        mConsole->SetVariable("UIAimPitchScale", text);
    }
}

void Preferences::ClearBindings(int key)
{
    if (!mConsole)
        return;
    // Removes whatever the key runs on press (1) and release (0), not just button commands;
    // ClearButtonCommands is the selective form.
    mConsole->SetKeyBinding(key, 1, nullptr);
    mConsole->SetKeyBinding(key, 0, nullptr);
}

void Preferences::LoadDefaultControls()
{
    for (int32_t& key : mControlKeys) {
        // Old bindings go before the script runs, or the search below could find a key left from
        // the previous controls instead of the script's.
        if (key)
            ClearBindings(key);
        key = 0;
    }
    for (int32_t& key : mAppliedKeys)
        key = 0;
    if (!mConsole)
        return;
    mConsole->Execute("run pcontrol.con");
    for (int control = 0; mButtons && control < kControlCount; ++control) {
        const char* name = mButtons->GetName(control);
        if (!*name)
            continue;
        int key = mConsole->FindKeyForCommand(ButtonCommand('+', name).c_str(), 1);
        mControlKeys[control] = key > 0 ? key : 0;
        // The key counts as applied only when press and release both hold the button's commands.
        // If the script bound just the press, the 0 stays and the next ApplyControlBindings sets
        // both.
        if (key > 0 && HoldsControl(key, control))
            mAppliedKeys[control] = key;
    }
}

void Preferences::ApplyControlBindings()
{
    if (!mConsole || !mButtons)
        return;
    for (int control = 0; control < kControlCount; ++control) {
        int key = mControlKeys[control];
        // A key bound at the console after its control was applied keeps that binding.
        if (!key || key == mAppliedKeys[control])
            continue;
        ClearBindings(key);
        const char* name = mButtons->GetName(control);
        if (!*name)
            continue;
        std::string down = ButtonCommand('+', name);
        std::string up = ButtonCommand('-', name);
        // Other keys lose the button's commands; a binding of theirs made at the console stays.
        for (int other; (other = mConsole->FindKeyForCommand(down.c_str(), 1)) >= 0;)
            ClearButtonCommands(other, down.c_str(), up.c_str());
        // The first loop finds keys by their press command and clears a matching release too; this
        // one catches keys that hold only the release command. Each turn removes the binding just
        // found, which lets the search move on and end with a negative result.
        for (int other; (other = mConsole->FindKeyForCommand(up.c_str(), 0)) >= 0;)
            ClearButtonCommands(other, down.c_str(), up.c_str());
        // Bound only after both searches, which would otherwise find this key and clear it again.
        mConsole->SetKeyBinding(key, 1, down.c_str());
        mConsole->SetKeyBinding(key, 0, up.c_str());
        mAppliedKeys[control] = key;
    }
}

void Preferences::ClearButtonCommands(int key, const char* down, const char* up)
{
    if (StrEqualNoCase(mConsole->GetKeyBinding(key, 1), down))
        mConsole->SetKeyBinding(key, 1, nullptr);
    if (StrEqualNoCase(mConsole->GetKeyBinding(key, 0), up))
        mConsole->SetKeyBinding(key, 0, nullptr);
}

bool Preferences::HoldsControl(int key, int control) const
{
    // Without a button table the name is empty, and an empty name never counts as held.
    const char* name = mButtons ? mButtons->GetName(control) : "";
    return mConsole && *name &&
           StrEqualNoCase(mConsole->GetKeyBinding(key, 1), ButtonCommand('+', name).c_str()) &&
           StrEqualNoCase(mConsole->GetKeyBinding(key, 0), ButtonCommand('-', name).c_str());
}

int Preferences::BindKey(int key, int control)
{
    if (key < 1 || key > kMaxKeyCode || IsRefusedKey(key) || control < 0 || control >= kControlCount)
        return 0;
    int oldKey = mControlKeys[control];
    // The old key is cleared only while it still runs this button; a command given to it at the
    // console since then is kept.
    if (oldKey && HoldsControl(oldKey, control))
        ClearBindings(oldKey);
    for (int other = 0; other < kControlCount; ++other) {
        // The two controls swap keys: if control 3 has key 65 and control 7 has 66, BindKey(66, 3)
        // gives 66 to control 3 and 65 to control 7. If control 3 had no key, control 7 ends
        // without one.
        if (other != control && mControlKeys[other] == key) {
            ClearBindings(key);
            mControlKeys[other] = oldKey;
            mAppliedKeys[other] = 0;
        }
    }
    mControlKeys[control] = key;
    // Zero forces a new binding even when the key is unchanged, so choosing the same key again
    // takes it back from a console binding.
    mAppliedKeys[control] = 0;
    ApplyControlBindings();
    return 1;
}

void Preferences::StepResolution(int direction)
{
    GEngine* engine = Engine();
    int count = engine ? engine->mDisplayModes.GetCount() : 0;
    // Software has no modes of its own here and uses those of the primary adapter.
    int adapter = mAdapter == kAdapter_Software ? kAdapter_Primary : mAdapter;
    auto usable = [&](int i) {
        // The engine isn't tested here: without one the count is 0, so no index ever reaches this
        // function.
        const DisplayMode* mode = engine->mDisplayModes.Get(i);
        return mode->mAdapter == adapter && mode->mIs3D;
    };
    int start = -1;
    for (int i = 0; i < count && start < 0; ++i) {
        const DisplayMode* mode = engine->mDisplayModes.Get(i);
        if (usable(i) && mode->mWidth == mWidth && mode->mHeight == mHeight)
            start = i;
    }
    // The default is set in advance and stays when the current size isn't a usable mode or the
    // search finds no other one.
    mWidth = kDefaultWidth;
    mHeight = kDefaultHeight;
    if (start < 0)
        return;
    // Adding the count keeps the index from going negative: stepping back from 0 among 5 modes
    // gives 4. The walk ends after one full circle, so the direction must be +1 or -1.
    for (int i = (start + direction + count) % count; i != start; i = (i + direction + count) % count) {
        if (usable(i)) {
            mWidth = engine->mDisplayModes.Get(i)->mWidth;
            mHeight = engine->mDisplayModes.Get(i)->mHeight;
            return;
        }
    }
}

void Preferences::StepAdapter(int direction)
{
    GEngine* engine = Engine();
    bool primary = engine && engine->mPrimaryAdapterName;
    bool secondary = engine && engine->mSecondaryAdapterName;
    // An adapter is present when the engine has a name for it. Upwards the order is software,
    // primary, secondary and back to software, skipping absent ones; fallback is the last present
    // one, where a step down from software lands. The "best" choice isn't moved by either
    // direction.
    int fallback = secondary ? kAdapter_Secondary : primary ? kAdapter_Primary : kAdapter_Software;
    if (direction > 0) {
        if (mAdapter == kAdapter_Secondary)
            mAdapter = kAdapter_Software;
        else if (mAdapter == kAdapter_Primary)
            mAdapter = secondary ? kAdapter_Secondary : kAdapter_Software;
        else if (mAdapter == kAdapter_Software)
            mAdapter = primary ? kAdapter_Primary : fallback;
    } else {
        if (mAdapter == kAdapter_Secondary)
            mAdapter = primary ? kAdapter_Primary : kAdapter_Software;
        else if (mAdapter == kAdapter_Primary)
            mAdapter = kAdapter_Software;
        else if (mAdapter == kAdapter_Software)
            mAdapter = fallback;
    }
    // Stored in the engine at once, since a later full read takes the adapter from there. The
    // resolution is then checked again because the modes belong to an adapter.
    if (engine)
        engine->mRasterizerChoice = mAdapter;
    StepResolution(+1);
    StepResolution(-1);
}

void Preferences::Step(int option, int direction)
{
    // Adding 3 keeps a step down from 0 in range: (0 - 1 + 3) % 3 is 2.
    auto cycle = [direction](int32_t& value) { value = (value + direction + 3) % 3; };
    auto percent = [](int32_t& value, int delta) { value = Clamp(value + delta, 0, 100); };
    // Volumes reach the engine with each step so the change is heard at once; detail, brightness
    // and mouse inversion wait for Apply. The ends hold: 98 plus 5 gives 100.
    auto volume = [&](int32_t& value, int group) {
        percent(value, direction * kVolumeStep);
        if (GEngine* engine = Engine())
            engine->SetGroupVolume(group, value);
    };
    int delta = direction * kVolumeStep;
    switch (option) {
    case kOption_Resolution: StepResolution(direction); break;
    case kOption_Adapter: StepAdapter(direction); break;
    case kOption_Detail: cycle(mDetail); break;
    case kOption_Difficulty: cycle(mDifficulty); break;
    case kOption_SoundVolume: volume(mSoundVolume, kGroup_Sound); break;
    case kOption_MusicVolume: volume(mMusicVolume, kGroup_Music); break;
    case kOption_DialogVolume: volume(mDialogVolume, kGroup_Dialog); break;
    // The switches ignore the direction, so Increase and Decrease both toggle them.
    case kOption_Blood: mBlood = !mBlood; break;
    case kOption_InvertMouse: mInvertMouse = !mInvertMouse; break;
    case kOption_Brightness: percent(mBrightness, delta); break;
    default: break;
    }
}

void Preferences::Increase(int option) { Step(option, +1); }
void Preferences::Decrease(int option) { Step(option, -1); }

String* Preferences::GetOptionText(int option) const
{
    char text[64] = "";
    // Number cases print into the buffer and the others point result elsewhere; a case that does
    // neither, such as the "best" adapter, leaves the empty text.
    const char* result = text;
    GEngine* engine = Engine();
    switch (option) {
    case kOption_Resolution: std::snprintf(text, sizeof text, "%d X %d", mWidth, mHeight); break;
    case kOption_Adapter:
        if (mAdapter == kAdapter_Secondary)
            result = engine && engine->mSecondaryAdapterName ? engine->mSecondaryAdapterName : "";
        else if (mAdapter == kAdapter_Primary)
            result = engine && engine->mPrimaryAdapterName ? engine->mPrimaryAdapterName : "";
        else if (mAdapter == kAdapter_Software)
            result = GetString("pref_adapter_software");
        break;
    case kOption_Detail:
        result = GetString(mDetail == 0 ? "pref_detail_low" : mDetail == 1 ? "pref_detail_med" : "pref_detail_high");
        break;
    case kOption_SoundVolume: std::snprintf(text, sizeof text, "%d%%", mSoundVolume); break;
    case kOption_MusicVolume: std::snprintf(text, sizeof text, "%d%%", mMusicVolume); break;
    case kOption_DialogVolume: std::snprintf(text, sizeof text, "%d%%", mDialogVolume); break;
    case kOption_Brightness: std::snprintf(text, sizeof text, "%d%%", mBrightness); break;
    case kOption_Difficulty:
        result = GetString(mDifficulty == 0 ? "pref_diff_easy" : mDifficulty == 1 ? "pref_diff_med" : "pref_diff_hard");
        break;
    case kOption_Blood: result = GetString(mBlood ? "pref_blood_on" : "pref_blood_off"); break;
    case kOption_InvertMouse: result = GetString(mInvertMouse ? "pref_inv_mouse_on" : "pref_inv_mouse_off"); break;
    default: break;
    }
    return new String(result);
}

const char* Preferences::GetBindingText(int control, String* keyText) const
{
    if (control < 0 || control >= kControlCount || !mButtons)
        return "";
    // A control without a key leaves keyText untouched, so the caller has to set it beforehand.
    int key = mControlKeys[control];
    if (key && keyText && mConsole && mConsole->GetKeyNames())
        if (const NameTableEntry* entry = mConsole->GetKeyNames()->GetEntry(key))
            *keyText = entry->displayName;
    // This is the table entry's own text, not a new String as from GetOptionText, so the caller
    // must not free it.
    return mButtons->GetEntry(control)->displayName.Text();
}
