#pragma once

#include <cstdint>

#include "engine/Resource.h"
#include "engine/String.h"
#include "menus/MenuNameTables.h"

class Career;
class StringDataTable;

// The one process-wide source of what the menus show beyond their data: the fixed menu strings
// of "MenuStrings.dat" and, for each (group, variable) pair of a widget, its text, picture, frame,
// movie and voice-over words, read anew from the career and the preferences at every request.
// Words are compared without regard to case; a null word reads as empty. Without a game
// application (no career) every officer's text is empty and every count 0.
class MenuVariables {
public:
    static constexpr const char* kMenuStringFile = "MenuStrings.dat";
    static constexpr const char* kProblemText = "Houston. We have a problem.";
    static constexpr const char* kLastNameToken = "<LASTNAME>";
    // Nested "<LASTNAME>" expansions beyond this leave the rest of the text as it is.
    static constexpr int kMaxLastNameDepth = 20;
    // Medal movie progress of the debriefing.
    static constexpr int kMedalState_None = 0;
    static constexpr int kMedalState_First = 1;
    static constexpr int kMedalState_FirstDone = 2;
    static constexpr int kMedalState_SecondDone = 3;
    static constexpr int kMainMovieCount = 3;

    MenuVariables() = default;
    ~MenuVariables();
    MenuVariables(const MenuVariables&) = delete;
    MenuVariables& operator=(const MenuVariables&) = delete;

    // Texts.
    // The menu text of the key with its "<LASTNAME>" tokens expanded. The string file is loaded
    // at the first call of the run and stays: a missing file is the fatal "Error opening %s", a
    // file without "Strings" "Section 'Strings' not found"; a missing key gives
    // "<string '<key>' not found>".
    String GetMenuString(const char* key);
    // The text with its first kMaxLastNameDepth "<LASTNAME>" tokens (case-sensitive) replaced by
    // the player's last name (officer 12); an inserted name is not searched again.
    String ExpandLastName(const char* text);
    // The text of the pair, decided in this order: "CommandName" and "KeyName" groups (a word
    // that is no key command gives ""), "Options", the variables "MissionReport", "Leadership",
    // "LeadershipTotal", "FullLeaderShip", the player's "Biography", then the variable table for
    // the group's officer. Unknown variables and those without a text give kProblemText; the
    // officer's own texts are "" when the group names no officer.
    String GetVariableText(const char* group, const char* variable);
    // The row's sub-index, kMenuNoSubIndex for a variable the table lacks.
    static int GetVariableSubIndex(const char* variable);
    // The statistics table of the current officer for the mission: labels, a tab and the number
    // on each line, every line ending with a line break.
    String FormatDebriefStats(const char* missionName);
    // The six leadership lines of the career's counters (the current mission not added), the last
    // without a line break.
    String FormatLeadership();

    // The officer number a group names: "Current" the current officer, a roster slot its number,
    // any other word kMenuNoOfficer.
    int OfficerOfGroup(const char* group) const;

    // Selections of the equipment and personnel screens; the steps wrap.
    void IncTactical();
    void DecTactical();
    void IncGear();
    void DecGear();
    // The player's personality (officer 12), 0 to 4.
    void IncPerson();
    void DecPerson();
    const MenuTacticalRow& GetSelectedTactical() const;
    const char* GetSelectedGear() const;
    // The primary weapon's name of the current officer's loadout.
    const char* GetCurrentWeaponName() const;

    // Pictures, frames, movies and voice-over words.
    // The sprite to show, 0 for none (and without a display).
    ResourceHandle GetVariableSprite(const char* group, const char* variable);
    int GetVariableSpriteFrames(const char*, const char*) const { return 1; }
    // The tab sprite of officer o's element slot while c is the current officer, 0 for none.
    ResourceHandle GetSelectTabSprite(int o, int c);
    // The frame of a variable frame sprite; 0 for a group that names no officer.
    int GetVariableFrame(const char* group, const char* variable);
    // The movie file to play for the screen's variable, "None" for none; the main menu never
    // gives the same film twice in a row, and its first film of a run is never the first one.
    String GetVariableMovie(const char* screen, const char* variable);
    void OnMovieFinished(const char* screen, const char* variable);
    String GetVoiceNoun(const char* group, const char* variable);
    String GetVoiceVerb(const char* group, const char* variable);
    String GetVoiceCase(const char* group, const char* variable);

    // Fields in their order.
    StringDataTable* mMenuStrings = nullptr; // owned
    int32_t mCurrentOfficer = 68;
    int32_t mTacticalIndex = 0;
    int32_t mGearIndex = 0;
    int32_t mMedalMovieState = kMedalState_None;

    // Process-wide, like the object itself.
    static int sLastNameDepth;
    static int sLastMainMovie;

private:
    // The text of a variable table row for the officer.
    String FieldText(const MenuVariableRow& row, int officer);
    String OfficerText(int field, int officer);
    String WeaponText(int field);
    String CountText(int field, int subIndex, int officer);
    int OfficerFrame(int field, int officer);
    int MedalKinds(int officer);
    String MedalMovie(int kind) const;
    String VoiceWord(const char* group, const char* variable, const char* suffix);
    String MenuStringOf(const String& key) { return GetMenuString(key.Text()); }
};

// The object exists for the whole run.
extern MenuVariables gMenuVariables;

// The game application's career, null without one.
Career* GetMenuCareer();
