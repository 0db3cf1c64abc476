// The pictures, frames, movies and voice-over words of the menu variables.
#include <cstdint>

#include "engine/GEngine.h"
#include "engine/MathUtils.h"
#include "engine/TextUtils.h"
#include "menus/Career.h"
#include "menus/MenuButton.h"
#include "menus/MenuVariables.h"

namespace {

constexpr int kQuery_Medals = 20;
constexpr int kQuery_Success = 21;
constexpr int kPlayerRecord = 12;
constexpr int kNoMedal = -1;

const char* TextOf(const char* word) { return word ? word : ""; }
bool Is(const char* word, const char* name) { return StrEqualNoCase(TextOf(word), name); }

ResourceHandle LoadMenuSprite(const char* name)
{
    GEngine* engine = GetMenuDisplay();
    return engine ? engine->LoadSprite(name, 1) : 0;
}

// The two signed 16-bit medal kinds of the career's packed answer.
int FirstMedal(int packed) { return static_cast<int16_t>(static_cast<uint32_t>(packed) & 0xFFFFu); }
// The shift works on the unsigned value and the cast brings the sign back: 0xFFFF0002 gives 2 as
// the first kind and -1, no medal, as the second.
int SecondMedal(int packed) { return static_cast<int16_t>(static_cast<uint32_t>(packed) >> 16); }

constexpr const char* kMainMovies[MenuVariables::kMainMovieCount] = {"MM_ui_anim01.avi", "MM_ui_anim02.avi",
                                                                      "MM_ui_anim03.avi"};
// Indexed by medal kind, which the numbers in the file names do not follow: kind 0 plays medal4
// and kind 3 plays medal1.
constexpr const char* kMedalMovies[] = {"medal4_crop_final.avi", "medal2_crop_final.avi", "medal3_crop_final.avi",
                                        "medal1_crop_final.avi"};

} // namespace

ResourceHandle MenuVariables::GetVariableSprite(const char* group, const char* variable)
{
    const int field = FindMenuVariable(variable).mFieldId;
    // "Current" becomes 0 without a roster lookup. The mug shot turns that 0 into mCurrentOfficer,
    // while the select tab gets it unchanged.
    const int officer = Is(group, "Current") ? 0 : FindRosterSlot(group);
    Career* career = GetMenuCareer();
    switch (field) {
    case kMenuField_MugShot:
        if (officer == kMenuNoOfficer || !career)
            return LoadMenuSprite("Face20");
        return career->GetOfficerFace(officer == 0 ? mCurrentOfficer : officer);
    case kMenuField_SelectStat: return GetSelectTabSprite(officer, mCurrentOfficer);
    // The group plays no part here: the star depends on the current officer alone, and 0 means no
    // sprite.
    case kMenuField_Rank: return mCurrentOfficer == kRole_Leader ? LoadMenuSprite("Star") : 0;
    case kMenuField_DayNight:
        // An answer other than 1 counts as night, and so does a missing career.
        return LoadMenuSprite(career && career->GetDayNight() == 1 ? "trov_van_DAY" : "trov_van_NIGHT");
    default: return LoadMenuSprite("Face20");
    }
}

ResourceHandle MenuVariables::GetSelectTabSprite(int o, int c)
{
    // o is the tab's number and c the current officer, so equal numbers mean that the tab itself
    // is selected.
    if (o == c) {
        static constexpr const char* kTopTabs[] = {"Toptab_Red1_hilite", "Toptab_Red2_hilite", "Toptab_Blue1_hilite",
                                                   "Toptab_Blue2_hilite"};
        // The table is indexed by distance from kRole_Red1, so its order must stay that of the
        // role constants up to kRole_Blue2.
        if (o >= kRole_Red1 && o <= kRole_Blue2)
            return LoadMenuSprite(kTopTabs[o - kRole_Red1]);
        return LoadMenuSprite(o >= 1 && o <= 6 ? "Sq_hilite" : "Top_gray_hilite");
    }
    const Career* career = GetMenuCareer();
    // A tab that is not selected is taken as a position and slot as the role given to it; -1
    // stands for a number outside the positions or no career.
    const int slot = career && o >= kPosition_First && o <= kPosition_Last ? career->FindRoleOfPosition(o) : -1;
    // The lower tab is lit when the current officer's number is the role that this position fills.
    if (slot == kRole_Red1 || slot == kRole_Red2)
        return LoadMenuSprite(c == slot ? "Botttab_Red_hilite" : "Botttab_Red");
    if (slot == kRole_Blue1 || slot == kRole_Blue2)
        return LoadMenuSprite(c == slot ? "Botttab_Blue_hilite" : "Botttab_Blue");
    return 0;
}

int MenuVariables::MedalKinds(int officer)
{
    Career* career = GetMenuCareer();
    return career ? career->Query(kQuery_Medals, officer, nullptr) : 0;
}

int MenuVariables::GetVariableFrame(const char* group, const char* variable)
{
    Career* career = GetMenuCareer();
    // Answered by name before the field lookup: a count other than 0 gives frame 0, while no such
    // event or no career gives 1.
    if (Is(variable, "Alive"))
        return career && career->CountCharacterEvents(nullptr, kEvent_DownedNonThreat, 0) != 0 ? 0 : 1;
    const int field = FindMenuVariable(variable).mFieldId;
    const int officer = OfficerOfGroup(group);
    switch (field) {
    // Adding 1 turns no medal, -1, into frame 0 and kind 2 into frame 3.
    case kMenuField_MedalEarned1: return FirstMedal(MedalKinds(officer)) + 1;
    case kMenuField_MedalEarned2:
        // GetVariableMovie sets this state when it hands out the first medal's movie. Until
        // OnMovieFinished ends it, the second medal stays at frame 0 for the leader and the
        // player's record, so it does not show up early.
        if (mMedalMovieState == kMedalState_First && (officer == kRole_Leader || officer == kPlayerRecord))
            return 0;
        return SecondMedal(MedalKinds(officer)) + 1;
    case kMenuField_MissionSuccess: return career ? career->Query(kQuery_Success, officer, nullptr) : 0;
    case kMenuField_Tactical: return mTacticalIndex;
    case kMenuField_Gear: return mGearIndex;
    default: break;
    }
    if (Is(variable, "Health")) {
        const OfficerRecord* record = career ? career->GetOfficerRecord(officer) : nullptr;
        // A health of 99 gives frame 1 and 100 gives frame 0, as does a missing record.
        return record && record->mHealth < 100 ? 1 : 0;
    }
    return OfficerFrame(field, officer);
}

// The frames that read the group's officer: 0 when it names none.
int MenuVariables::OfficerFrame(int field, int officer)
{
    const Career* career = GetMenuCareer();
    const OfficerRecord* record = career && officer != kMenuNoOfficer ? career->GetOfficerRecord(officer) : nullptr;
    if (!record)
        return 0;
    if (field >= kMenuField_Medal1 && field <= kMenuField_Medal4) {
        // Two frames follow the empty one for each medal. For the second, k = 2: none gives frame
        // 0, one gives 3 and more give 4. GetMedal counts the medals from 0, while HasRibbon below
        // counts the ribbons from 1.
        const int k = field - kMenuField_Medal1 + 1;
        const int medals = career->GetMedal(officer, k - 1);
        return medals == 0 ? 0 : medals == 1 ? 2 * k - 1 : 2 * k;
    }
    if (field >= kMenuField_Ribbon1 && field <= kMenuField_Ribbon4)
        return career->HasRibbon(officer, field - kMenuField_Ribbon1 + 1);
    switch (field) {
    case kMenuField_BodyShot:
    case kMenuField_Primary: return career->GetLoadoutWord(officer);
    case kMenuField_Race: return record->mRace;
    default: return 0;
    }
}

String MenuVariables::MedalMovie(int kind) const
{
    // The range test also catches -1, so a caller without a medal gets "None" and not a read
    // outside the table.
    return String(kind >= 0 && kind < 4 ? kMedalMovies[kind] : "None");
}

String MenuVariables::GetVariableMovie(const char* screen, const char* variable)
{
    if (Is(screen, "Main")) {
        int movie = sLastMainMovie;
        // Draws again until the number differs from the last one, so no main movie follows itself:
        // after 1 comes 0 or 2. The loop can end only with at least two movies to choose from.
        while (movie == sLastMainMovie)
            movie = RandomInt(0, kMainMovieCount - 1);
        sLastMainMovie = movie;
        return String(kMainMovies[movie]);
    }
    // Asking again in the First state gives the same medal's movie again, since OnMovieFinished is
    // what moves the state on. Without a first medal no movie will finish, so the state goes to
    // FirstDone here and opens the way for the second.
    if (Is(screen, "DebriefMain") && Is(variable, "MedalEarned1") &&
        (mMedalMovieState == kMedalState_None || mMedalMovieState == kMedalState_First)) {
        const int kind = FirstMedal(MedalKinds(kRole_Leader));
        mMedalMovieState = kind == kNoMedal ? kMedalState_FirstDone : kMedalState_First;
        return kind == kNoMedal ? String("None") : MedalMovie(kind);
    }
    if (Is(screen, "DebriefMain") && Is(variable, "MedalEarned2") && mMedalMovieState == kMedalState_FirstDone) {
        const int kind = SecondMedal(MedalKinds(kRole_Leader));
        // With a second medal the state stays at FirstDone until OnMovieFinished closes the
        // sequence; without one it is closed below.
        if (kind != kNoMedal)
            return MedalMovie(kind);
        mMedalMovieState = kMedalState_SecondDone;
        return String("None");
    }
    if (Is(screen, "Van"))
        return String("PreMovie.avi");
    return String("None");
}

void MenuVariables::OnMovieFinished(const char* screen, const char* variable)
{
    if (!Is(screen, "DebriefMain"))
        return;
    // FirstDone lets GetVariableMovie answer for MedalEarned2 and ends the frame 0 that
    // GetVariableFrame gives the second medal.
    if (Is(variable, "MedalEarned1"))
        mMedalMovieState = kMedalState_FirstDone;
    else if (Is(variable, "MedalEarned2"))
        mMedalMovieState = kMedalState_SecondDone;
}

String MenuVariables::VoiceWord(const char* group, const char* variable, const char* suffix)
{
    String key;
    // The van's voice has a key for each mission, with the mission name after the variable and the
    // group left out; without a career "Voice" and "Noun" give "VoiceNoun". Otherwise the group
    // leads: "Main", "Voice" and "Noun" give "MainVoiceNoun".
    if (Is(group, "Van") && Is(variable, "Voice")) {
        const Career* career = GetMenuCareer();
        key = TextOf(variable);
        key.Append(career ? career->GetMissionName() : "");
    } else {
        key = String::Concat(String(TextOf(group)), TextOf(variable));
    }
    key.Append(suffix);
    return GetMenuString(key.Text());
}

String MenuVariables::GetVoiceNoun(const char* group, const char* variable) { return VoiceWord(group, variable, "Noun"); }
String MenuVariables::GetVoiceVerb(const char* group, const char* variable) { return VoiceWord(group, variable, "Verb"); }
String MenuVariables::GetVoiceCase(const char* group, const char* variable) { return VoiceWord(group, variable, "Case"); }
