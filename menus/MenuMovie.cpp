/*
 * Plays films and requests voice-overs on menu screens through the application's engine. One
 * window loops a fixed film by playing it again from Update whenever it has ended. Another takes
 * its film from a menu variable on refresh messages, loads a citation to go with it and, once both
 * have ended, reports to the variable and posts its finished entries. The third plays nothing
 * itself and posts a voice-over message when shown. A handle of 0 means nothing is loaded, and the
 * helpers at the top accept it as well as an absent engine.
 */
#include "menus/MenuMovie.h"

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/ObjectRegistry.h"
#include "engine/TextUtils.h"
#include "engine/UIEvent.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/DialogDataTable.h"
#include "menus/Career.h"
#include "menus/MenuButton.h"
#include "menus/MenuMessage.h"
#include "menus/MenuVariables.h"

namespace {

GEngine* Engine() { return EngineGlobals::mApplication; }

bool IsSkipKey(int key) { return key == MenuMovie::kKey_Escape || key == MenuMovie::kKey_Space; }

// A zero handle or an absent engine counts as done, so nothing waits for a film or sound that
// cannot play.
bool MovieDone(ResourceHandle movie) { return !movie || !Engine() || Engine()->IsMovieDone(movie); }
bool SoundDone(ResourceHandle sound) { return !sound || !Engine() || Engine()->IsSoundDone(sound); }

void StopMovieOf(ResourceHandle movie)
{
    if (movie && Engine())
        Engine()->StopMovie(movie, 0);
}

void StopSoundOf(ResourceHandle sound)
{
    if (sound && Engine())
        Engine()->StopSound(sound, 0);
}

void PlayAt(ResourceHandle movie, WindowPoint point)
{
    if (movie && Engine())
        Engine()->PlayMovie(movie, 0, point, 0, nullptr, 0, 0);
}

} // namespace

MenuMovie::MenuMovie(WindowPoint position, const char* movieFile) : UIWindow(position)
{
    if (Engine())
        mMovie = Engine()->LoadMovie(movieFile, 0, 0);
}

MenuMovie::~MenuMovie() { StopMovieOf(mMovie); }

void MenuMovie::Show()
{
    // Lets a film stopped by a key loop again; a window still visible is not restarted.
    mStopped = 0;
    if (mVisible)
        return;
    mVisible = 1;
    PlayAt(mMovie, WindowPoint{mX, mY});
}

void MenuMovie::Update()
{
    if (mMovie && mVisible && !mStopped && MovieDone(mMovie))
        PlayAt(mMovie, WindowPoint{mX, mY});
}

void MenuMovie::Draw()
{
    if (mMovie && Engine())
        Engine()->UpdateMovie(mMovie);
}

void MenuMovie::Hide()
{
    StopMovieOf(mMovie);
    mVisible = 0;
}

void MenuMovie::Stop()
{
    mStopped = 1;
    Hide();
}

void MenuMovie::Skip()
{
    if (mMovie && !MovieDone(mMovie) && !mStopped)
        Stop();
}

int MenuMovie::OnKeyDown(int key, int)
{
    if (mVisible && IsSkipKey(key))
        Skip();
    // The key is answered as not taken even when it has just stopped the film.
    return 0;
}

MenuVariableMovie::MenuVariableMovie(WindowPoint position, const char* group, const char* variable)
    : UIWindow(position), mGroup(group), mVariable(variable)
{
}

MenuVariableMovie::~MenuVariableMovie()
{
    Stop();
    delete mControllerFinished;
    delete mHandlerFinished;
}

void MenuVariableMovie::AddFinishedEntry(ButtonEntry* entry)
{
    // Ownership passes with the call, so a third entry, finding both places filled, is freed here.
    if (!mControllerFinished)
        mControllerFinished = entry;
    else if (!mHandlerFinished)
        mHandlerFinished = entry;
    else
        delete entry;
}

bool MenuVariableMovie::IsPlaying() const { return !MovieDone(mMovie) || !SoundDone(mCitation); }

String MenuVariableMovie::CitationOf(const char* file, int kind)
{
    // A high half of 3 marks a unit award, which has a citation only with the medal1 film. Kind
    // 0x30001 gives "" for medal2 but "MEDAL_CITATION" for medal1, where the low half alone
    // decides.
    const bool unitAward = (kind >> 16) == 3;
    if (StrEqualNoCase(file, "medal4_crop_final.avi"))
        return String(unitAward ? "" : "MEDAL_VALOR");
    if (StrEqualNoCase(file, "medal2_crop_final.avi"))
        return String(unitAward ? "" : "POLICE_MEDAL");
    if (StrEqualNoCase(file, "medal3_crop_final.avi"))
        return String(unitAward ? "" : "POLICE_STAR");
    if (!StrEqualNoCase(file, "medal1_crop_final.avi"))
        return String("");
    switch (static_cast<int16_t>(kind & 0xFFFF)) {
    case 0: return String("VALOR_CITATION");
    case 1: return String("MEDAL_CITATION");
    case 2: return String("STAR_CITATION");
    default: return String("UNIT_CITATION");
    }
}

void MenuVariableMovie::SetMovie(const char* file)
{
    // Tested before the playing check, so "None" cuts off even a film that is still running.
    if (StrEqualNoCase(file, "None")) {
        Stop();
        return;
    }
    // The film or citation still playing keeps its handles; the new name is asked for again at
    // the next refresh after both have ended.
    if (IsPlaying() || !Engine())
        return;
    StopMovieOf(mMovie);
    mMovie = Engine()->LoadMovie(file, 0, 0);
    mMovieName = file;
    // A citation belongs to its own film only.
    StopSoundOf(mCitation);
    // Without this reset, a film that has no dialog line would start with the previous film's
    // citation.
    mCitation = 0;
    Career* career = gGameApp ? gGameApp->mCareer : nullptr;
    const String noun = CitationOf(file, career ? career->Query(kQueryMedalKind, kRole_Leader, nullptr) : 0);
    if (!noun.IsEmpty()) {
        const bool dead = career && career->Query(kQueryOfficersDowned, kRole_Leader, nullptr) > 0;
        int index = 0;
        const DialogMessage* line = GetDialogLine(noun.Text(), "ALL", dead ? "DEAD" : "ALIVE", &index);
        // An index of 0 counts as no line, just like a null result; the film then plays without a
        // citation.
        if (line && index != 0 && !line->lines.empty()) {
            const DialogLine& first = *line->lines.front();
            const ResourceHandle data = first.soundData ? first.soundData : Engine()->LoadSoundRes(first.soundName.Text(), 0);
            mCitation = Engine()->LoadSound(data, kCitationSound);
        }
    }
    if (mMovie) {
        mVisible = 1;
        Start();
    }
}

void MenuVariableMovie::Start()
{
    // Both SetMovie and Show come through here, and the playing check keeps the second call from
    // restarting a running film.
    if (!mMovie || IsPlaying())
        return;
    PlayAt(mMovie, WindowPoint{mX, mY});
    if (mCitation)
        Engine()->PlaySound(mCitation, 0, nullptr);
}

int MenuVariableMovie::HandleMessage(int, void* data, int)
{
    const auto* message = static_cast<const MenuMessage*>(data);
    if (!message || (message->mType != MenuMessage::kType_Refresh && message->mType != MenuMessage::kType_ChooseMovie))
        return 0;
    // The main menu draws a new film at every question; it asks only once the film has ended.
    if (StrEqualNoCase(mGroup.Text(), "Main") && IsPlaying())
        return 0;
    SetMovie(gMenuVariables.GetVariableMovie(mGroup.Text(), mVariable.Text()).Text());
    return 0;
}

void MenuVariableMovie::Show()
{
    mVisible = 1;
    Start();
}

void MenuVariableMovie::Update()
{
    if (!mMovie || IsPlaying())
        return;
    // The ended film keeps its handle, so these reports repeat at each update until another film
    // plays or Stop clears the handle. The variable is told before the entries are posted.
    gMenuVariables.OnMovieFinished(mGroup.Text(), mVariable.Text());
    if (mControllerFinished)
        mControllerFinished->Post();
    if (mHandlerFinished)
        mHandlerFinished->Post();
}

void MenuVariableMovie::Draw()
{
    if (mMovie && Engine())
        Engine()->UpdateMovie(mMovie);
}

void MenuVariableMovie::Hide()
{
    mVisible = 0;
    Stop();
}

// Clearing the handles means Update sees no film and reports no end, unlike after Skip.
void MenuVariableMovie::Stop()
{
    StopMovieOf(mMovie);
    StopSoundOf(mCitation);
    mMovie = 0;
    mCitation = 0;
    mMovieName = "";
}

// The handles are kept on purpose: the next Update finds the film ended and reports it as if it
// had played through, which lets the variable move on.
void MenuVariableMovie::Skip()
{
    if (!IsPlaying())
        return;
    StopMovieOf(mMovie);
    StopSoundOf(mCitation);
}

int MenuVariableMovie::OnKeyDown(int key, int)
{
    if (mVisible && IsSkipKey(key))
        Skip();
    return 0;
}

MenuVoiceOver::MenuVoiceOver(const char* group, const char* variable, int stopOnChange, int delayMs)
    : mGroup(group), mVariable(variable), mStop(stopOnChange ? 1 : 0), mDelay(delayMs)
{
}

void MenuVoiceOver::SetReceiver(UIObject* receiver)
{
    if (!mReceiver)
        mReceiver = receiver;
}

void MenuVoiceOver::Show()
{
    if (!mReceiver)
        return;
    // The delete flag of 1 does not survive posting: the envelope resets it to 0 and frees the
    // message itself.
    auto* message = new MenuMessage("None", "None", MenuMessage::kType_VoiceOver, 0, 1);
    message->mNoun = gMenuVariables.GetVoiceNoun(mGroup.Text(), mVariable.Text());
    message->mVerb = gMenuVariables.GetVoiceVerb(mGroup.Text(), mVariable.Text());
    message->mCase = gMenuVariables.GetVoiceCase(mGroup.Text(), mVariable.Text());
    message->mStopOnChange = mStop;
    message->mDelay = mDelay;
    PostMenuMessage(mReceiver, 0, message);
}
