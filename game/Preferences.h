#pragma once

#include <cstdint>
#include <cstdio>

#include "game/NameTable.h"
#include "engine/String.h"

class Console;
class GEngine;

// The player's settings: resolution, adapter, detail, volumes, difficulty, blood, brightness,
// mouse inversion and the keys of the game controls. Kept in a text file of "key=value" lines in
// the working directory. The controls are realised as console key bindings: a control's key runs
// "btn +<button>" when pressed and "btn -<button>" when released.
class Preferences {
public:
    static constexpr int kControlCount = ButtonNameTable::kButtonCount;
    // Longest line read, the line feed included.
    static constexpr int kLineSize = 300;
    static constexpr int kDefaultWidth = 640;
    static constexpr int kDefaultHeight = 480;
    static constexpr int kAdapter_Best = 0;
    static constexpr int kAdapter_Secondary = 1;
    static constexpr int kAdapter_Primary = 2;
    static constexpr int kAdapter_Software = 3;
    static constexpr int kVolumeStep = 5;

    enum Option {
        kOption_Resolution = 0,
        kOption_Adapter,
        kOption_Detail,
        kOption_SoundVolume,
        kOption_MusicVolume,
        kOption_DialogVolume,
        kOption_Difficulty,
        kOption_Blood,
        kOption_Brightness,
        kOption_InvertMouse,
        kOptionCount
    };

    // The engine whose display modes, adapter identifiers, switches and volumes the settings
    // read and drive; it is reached from the application's constructor on, before the runner
    // publishes the application. Null: only the record itself changes.
    explicit Preferences(GEngine* engine = nullptr);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // The console whose bindings realise the controls and the button names they use; both must
    // outlive the record. Without them the control operations change only the key codes.
    void Attach(Console* console, const ButtonNameTable* buttons);

    // Remembers the path and reads the file. The adapter pass (adapterOnly set) takes only the
    // adapter, display-mode and adapter-identifier lines; the full pass first loads the default
    // controls, takes every other line, and then checks the resolution, chooses the detail from
    // the processor clock when the file had none, and applies the settings. Returns 0 when the
    // file cannot be opened (nothing else changes), else 1.
    int Read(const char* path, int adapterOnly);
    // Applies the settings and rewrites the file; a file that cannot be opened is left alone.
    void Write();
    // Puts the controls, detail, mouse, brightness and volumes into effect.
    void Apply();

    // Clears the controls' keys and takes them from the bindings "pcontrol.con" makes.
    void LoadDefaultControls();
    // Rebinds every control's key to "btn +<name>" / "btn -<name>", clearing older bindings of
    // the same buttons. A control whose key is the one it last bound is left alone, so a key
    // bound at the console since keeps that binding: the last binding of a key wins.
    void ApplyControlBindings();
    // Gives the control the key; a control holding the key already takes the control's old key.
    // Returns 0 (nothing changes) for refused keys: digits, F1-F12, Tab, Escape, 42, the Windows
    // keys, 192, codes outside 1..255 and controls outside the table.
    int BindKey(int key, int control);

    // Steps one option (Option); others do nothing.
    void Increase(int option);
    void Decrease(int option);
    // A new String, owned by the caller, with the option's display text; "" for other options.
    String* GetOptionText(int option) const;
    // The control's button display name; when the control has a key, the key's display name
    // goes into keyText (when given). "" for a control outside the table.
    const char* GetBindingText(int control, String* keyText) const;

    int32_t mWidth = kDefaultWidth;
    int32_t mHeight = kDefaultHeight;
    int32_t mBlood = 1;
    int32_t mLightmaps = 1;
    int32_t mShootGoodGuys = 1;
    int32_t mSoundVolume = 100;
    int32_t mMusicVolume = 100;
    int32_t mDialogVolume = 100;
    int32_t mDetail = 2;
    int32_t mDifficulty = 1;
    int32_t mInvertMouse = 0;
    int32_t mControlKeys[kControlCount] = {};
    int32_t mAdapter = 0;
    String mFileName;
    int32_t mBrightness = 0;
    // The game's debug flag word (IsDebugFlagSet): not in the file, set by nothing but tests.
    uint32_t mDebugWord = 0;

private:
    void WriteLines(std::FILE* file) const;
    void ReadLine(char* line, int adapterOnly, bool* sawDetail);
    void ReadAdapterLine(const char* key, const char* value);
    void ReadSettingLine(const char* key, const char* value, bool* sawDetail);
    void ReadControlLine(const char* key, const char* value);
    void ClearBindings(int key);
    // Clears the key's down binding when it is `down` and its up binding when it is `up`.
    void ClearButtonCommands(int key, const char* down, const char* up);
    // Whether the key's console bindings are still the control's "btn +<name>" / "btn -<name>".
    bool HoldsControl(int key, int control) const;
    void StepResolution(int direction);
    void StepAdapter(int direction);
    void Step(int option, int direction);

    GEngine* Engine() const { return mEngine; }

    GEngine* mEngine = nullptr;
    Console* mConsole = nullptr;
    const ButtonNameTable* mButtons = nullptr;
    // The key whose bindings each control last set; 0 when it has to be bound anew.
    int32_t mAppliedKeys[kControlCount] = {};
};
