/*
 * Runs the start of a mission as a chain of stages: a black screen, a typed briefing with voice,
 * then loading with slides and a progress ring. Each stage posts a code to the LaunchSequence,
 * whose HandleMessage switches stages through SetStage, and kCode_End leaves for the next screen.
 * The stages share the owner's mSkip, which hurries the current stage, and its map entry, looked
 * up in Show. Loading reports through BeginStep and SetProgress, which draw and present the
 * loading screen themselves, so it moves while the loading code holds the thread.
 */
#include "ui/LaunchSequence.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "engine/EngineGlobals.h"
#include "engine/MathUtils.h"
#include "engine/ObjectRegistry.h"
#include "engine/TextUtils.h"
#include "engine/UIEvent.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/DialogDataTable.h"
#include "game/tables/MapDataTable.h"
#include "game/tables/PresentationDataTables.h"
#include "game/tables/SoundDataTables.h"
#include "menus/Career.h"
#include "objects/Client.h"
#include "objects/Server.h"
#include "platform/Clock.h"
#include "ui/MouseCursor.h"
#include "ui/ScreenStack.h"
#include "ui/TutorialPrompt.h"

namespace {

constexpr uint32_t kOpaqueBlack = 0;
constexpr int kLineSize = 300;

uint32_t Now() { return GetClock().GetTime(); }

void Post(const UIObject& target, int code)
{
    if (EngineGlobals::mObjectRegistry)
        EngineGlobals::mObjectRegistry->PostMessage(new UIEvent(target, code));
}

ResourceHandle Screen() { return gGameApp ? gGameApp->mScreenSprite : 0; }

WindowPoint SpriteSize(ResourceHandle sprite)
{
    WindowPoint size{0, 0};
    if (gGameApp && sprite)
        gGameApp->GetSpriteSize(sprite, &size);
    return size;
}

void OpenTutorialPrompt(UIWindow* target)
{
    if (gGameApp)
        gGameApp->OpenScreen(new TutorialPrompt(target));
}

int CareerRunning() { return gGameApp && gGameApp->mCareer && gGameApp->mCareer->mRunning; }

} // namespace

// The last character of the map name picks the mission's own files and dialog cases: a map "city3"
// gives "3_", so "3_dialog.dat" and "3_CAREER". A null or empty name gives "_".
String MissionPrefix(const char* mapName)
{
    size_t length = mapName ? std::strlen(mapName) : 0;
    if (length == 0)
        return String("_");
    char prefix[3] = {mapName[length - 1], '_', 0};
    return String(prefix);
}

// --- BlankStage -------------------------------------------------------------------------------

void BlankStage::Show()
{
    UIWindow::Show();
    mEndTime = Now() + kDurationMs;
}

void BlankStage::Update()
{
    // The signed difference survives a wrap of the 32-bit clock: with mEndTime 5 and the clock at
    // 0xFFFFFFF0 it is -21, so the stage still waits.
    if (mOwner->mSkip || static_cast<int32_t>(Now() - mEndTime) >= 0)
        Post(*mOwner, LaunchSequence::kCode_Establishing);
}

void BlankStage::Draw()
{
    if (gGameApp && Screen())
        gGameApp->FillSprite(Screen(), kOpaqueBlack, nullptr, 1.0f);
}

// --- EstabScreen ------------------------------------------------------------------------------

EstabScreen::~EstabScreen() { StopSounds(); }

void EstabScreen::Show()
{
    UIWindow::Show();
    GameApp* app = gGameApp;
    if (!app)
        return;
    mTypingSound = app->LoadSound(app->LoadSoundRes("Rollover.wav", 0), "estab_text_sound");
    const char* map = app->GetMapName();
    String dialogCase = String::Concat(MissionPrefix(map), CareerRunning() ? "CAREER" : "MISSION");
    int index = 0;
    const DialogMessage* line = GetDialogLine("ENTER_MISSION", "ALL", dialogCase.Text(), &index);
    if (line && index != 0 && !line->lines.empty()) {
        const DialogLine& first = *line->lines.front();
        ResourceHandle data = first.soundData ? first.soundData : app->LoadSoundRes(first.soundName.Text(), 0);
        mVoice = app->LoadSound(data, "estab_voice_sound");
        app->SetSoundGroup(mVoice, kSoundGroup_Dialogue);
        app->PlaySound(mVoice, 0, nullptr);
    }
    const MapLoadEntry* entry = mOwner->GetMapLoad();
    mPicture = entry ? entry->picture : 0;
    // No picture sets the skip flag: Update then completes the text, cuts the voice and drops the
    // pause, so the stage passes quickly.
    if (!mPicture)
        mOwner->mSkip = 1;
    mText = "";
    if (entry && !entry->text.IsEmpty()) {
        std::string key = entry->text.Text();
        // Lower case lets the search below match any spelling. In a career "M3_MISSION_TEXT"
        // becomes "m3_career_text"; the 8 replaced characters are the length of "_mission".
        for (char& c : key)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        size_t at = key.find("_mission");
        if (CareerRunning() && at != std::string::npos)
            key.replace(at, 8, "_career");
        mText = GetString(key.c_str());
    }
    mTyped = 0;
    mTimer = Now();
}

void EstabScreen::Update()
{
    if (mOwner->mSkip)
        mTyped = mText.Length();
    uint32_t now = Now();
    switch (mState) {
    case kState_Typing: UpdateTyping(now); break;
    case kState_Voice: UpdateVoice(now); break;
    case kState_Pause:
        if (mOwner->mSkip || static_cast<int32_t>(now - mPauseEnd) >= 0)
            Finish();
        break;
    default: break;
    }
}

// Types at most one character per update, so a slow frame delays the text instead of making it
// jump. mTimer counts from Show for the opening delay and from the last character afterwards. An
// empty text waits out the delay too and then goes on to the voice state.
void EstabScreen::UpdateTyping(uint32_t now)
{
    GameApp* app = gGameApp;
    if (mTyped == 0) {
        if (now - mTimer < kTypingDelayMs)
            return;
        if (app && mTypingSound)
            app->PlaySound(mTypingSound, 1, nullptr);
    }
    if (now - mTimer <= kCharacterMs)
        return;
    if (mTyped >= mText.Length()) {
        if (app && mTypingSound)
            app->StopSound(mTypingSound, 0);
        mState = kState_Voice;
        return;
    }
    ++mTyped;
    mTimer = now;
}

// A skip stops the voice first, and the state moves on only once the sound reports it is done. A
// map with mapFlag then opens the tutorial prompt with this stage as its target and waits in
// kState_Tutorial, where Update does nothing more, until a message reaches HandleMessage.
void EstabScreen::UpdateVoice(uint32_t now)
{
    GameApp* app = gGameApp;
    if (mVoice && app) {
        if (mOwner->mSkip)
            app->StopSound(mVoice, 0);
        if (!app->IsSoundDone(mVoice))
            return;
    }
    const MapLoadEntry* entry = mOwner->GetMapLoad();
    if (entry && entry->mapFlag) {
        mState = kState_Tutorial;
        OpenTutorialPrompt(this);
        return;
    }
    mState = kState_Pause;
    mPauseEnd = now + kPauseMs;
}

int EstabScreen::HandleMessage(int, void*, int)
{
    // Any code finishes the stage; the test keeps a late answer from posting the loading code
    // twice.
    if (mState != kState_Done)
        Finish();
    return 0;
}

void EstabScreen::StopSounds()
{
    GameApp* app = gGameApp;
    if (!app)
        return;
    if (mTypingSound && app->GetSound(mTypingSound))
        app->StopSound(mTypingSound, 0);
    if (mVoice && app->GetSound(mVoice))
        app->StopSound(mVoice, 0);
}

// kState_Done is what prevents a second run: Update ignores that state and HandleMessage tests for
// it. The stage's own sounds end before LoadSoundTables starts the ambient one.
void EstabScreen::Finish()
{
    StopSounds();
    Post(*mOwner, LaunchSequence::kCode_Loading);
    mState = kState_Done;
    mOwner->LoadSoundTables();
}

void EstabScreen::Draw()
{
    GameApp* app = gGameApp;
    ResourceHandle screen = Screen();
    if (!app || !screen)
        return;
    if (mPicture) {
        WindowPoint origin{0, 0};
        app->BlitSprite(screen, mPicture, &origin, nullptr);
    } else {
        app->FillSprite(screen, kOpaqueBlack, nullptr, 1.0f);
    }
    Font* font = app->GetFont(kFontName);
    if (!font)
        return;
    // Two spare bytes for the cursor and the terminator: typed must not exceed 300, so that at
    // worst they land in line[300] and line[301].
    char line[kLineSize + 2];
    int typed = mTyped < kMaxDrawnCharacters ? mTyped : kMaxDrawnCharacters;
    std::snprintf(line, sizeof line, "%.*s", typed, mText.Text());
    if (mTyped > 0 && mTyped < mText.Length()) {
        size_t end = std::strlen(line);
        line[end] = kCursorCharacter;
        line[end + 1] = 0;
    }
    // DrawString draws a newline as a space, so the text is cut here and drawn as two strings; a
    // second newline would stay a space in the lower line.
    char* newline = std::strchr(line, '\n');
    if (newline)
        *newline = 0;
    font->DrawString(line, screen, kTextPosition);
    if (newline)
        font->DrawString(newline + 1, screen, WindowPoint{kTextPosition.x, kTextPosition.y + font->GetHeight()});
}

// --- LoadingScreen ----------------------------------------------------------------------------

int LoadingScreen::SetProgress(const char* caption, int base, int span, int done, int total)
{
    if (caption)
        mCaption = caption;
    if (base != -1)
        mBase = base;
    if (span != -1)
        mSpan = span;
    return total ? mSpan * done / total + mBase : mBase;
}

void LoadingScreen::Show()
{
    UIWindow::Show();
    mSlideShowing = 0;
    // Backdated by a full gap, so the first draw brings up a slide at once.
    mSlideTimer = Now() - kSlideGapMs;
}

void LoadingScreen::Update()
{
    if (mOwner->mSkip)
        Post(*mOwner, LaunchSequence::kCode_End);
}

int LoadingScreen::OnLButtonDown(WindowPoint)
{
    if (mFinished)
        mOwner->mSkip = 1;
    return 1;
}

int LoadingScreen::OnKeyDown(int, int)
{
    if (mFinished)
        mOwner->mSkip = 1;
    return 1;
}

void LoadingScreen::Draw()
{
    GameApp* app = gGameApp;
    ResourceHandle screen = Screen();
    if (!app || !screen)
        return;
    ResourceHandle background = app->LoadSprite(kBackgroundName, 1);
    WindowPoint display = SpriteSize(screen);
    WindowPoint picture = SpriteSize(background);
    // Centres the picture; the caption and ring shift by the same offset. A 1024 by 768 display
    // with an 800 by 600 picture gives 112, 84.
    WindowPoint offset{(display.x - picture.x) / 2, (display.y - picture.y) / 2};
    if (display.x > picture.x)
        app->FillSprite(screen, kOpaqueBlack, nullptr, 1.0f);
    if (background)
        app->BlitSprite(screen, background, &offset, nullptr);
    if (mSlideIndex != kSlidesOver)
        DrawSlide(screen, offset);
    if (Font* font = app->GetFont(kFontName)) {
        char caption[kLineSize];
        std::snprintf(caption, sizeof caption, "%s %s: %d%%", GetString("prog_loading"), mCaption.Text(), mShown);
        font->DrawString(caption, screen, WindowPoint{offset.x + kCaptionPosition.x, offset.y + kCaptionPosition.y});
    }
    DrawRing(screen, offset);
}

// The slides advance inside drawing, so they also change while a load only calls PresentLoading.
// One timer serves two phases in turn, a slide's time and the gap after it. When a gap ends with
// no picture left, or without a map entry, the show stops and mSkip lets Update post the end.
void LoadingScreen::DrawSlide(ResourceHandle screen, WindowPoint offset)
{
    GameApp* app = gGameApp;
    uint32_t now = Now();
    const MapLoadEntry* entry = mOwner->GetMapLoad();
    if (mSlideShowing && now - mSlideTimer >= kSlideShowMs) {
        mSlideShowing = 0;
        mSlideTimer = now;
    } else if (!mSlideShowing && now - mSlideTimer >= kSlideGapMs) {
        ++mSlideIndex;
        if (!entry || mSlideIndex >= static_cast<int>(entry->pictures.size())) {
            mSlideIndex = kSlidesOver;
            mOwner->mSkip = 1;
            return;
        }
        mSlideShowing = 1;
        mSlideTimer = now;
        WindowPoint size = SpriteSize(entry->pictures[static_cast<size_t>(mSlideIndex)]);
        // The horizontal offset counts twice, as the layout has always placed them.
        mSlidePosition.x = RandomInt(kSlideLow.x, kSlideHigh.x + 2 * offset.x - size.x);
        mSlidePosition.y = RandomInt(kSlideLow.y, kSlideHigh.y + offset.y - size.y);
    }
    if (mSlideShowing && entry)
        app->BlitSprite(screen, entry->pictures[static_cast<size_t>(mSlideIndex)], &mSlidePosition, nullptr);
}

void LoadingScreen::DrawRing(ResourceHandle screen, WindowPoint offset)
{
    GameApp* app = gGameApp;
    ResourceHandle tick = app->LoadSprite(kTickName, 1);
    if (!tick)
        return;
    WindowPoint size = SpriteSize(tick);
    // Minus the cosine starts left of the centre, and minus the sine goes up first because y grows
    // downwards, so the ring fills clockwise. At 25 percent the limit is 90 degrees: the quarter
    // from left to top.
    for (int degrees = 0; degrees < mShown * 360 / 100; degrees += kTickStepDegrees) {
        double radians = degrees * std::numbers::pi / 180.0;
        double x = kRingCentre.x + offset.x - kRingRadius * std::cos(radians);
        double y = kRingCentre.y + offset.y - kRingRadius * std::sin(radians);
        WindowPoint at{static_cast<int>(std::lround(x)) - size.x / 2, static_cast<int>(std::lround(y)) - size.y / 2};
        app->BlitSprite(screen, tick, &at, nullptr);
    }
}

// --- LaunchSequence ---------------------------------------------------------------------------

LaunchSequence::LaunchSequence()
{
    // The stages are owned here and deleted in the destructor, which also matches the Pause below
    // with Resume. The first stage starts by a posted message, not directly.
    mBlank = new BlankStage(this);
    mLoading = new LoadingScreen(this);
    mEstablishing = new EstabScreen(this);
    Post(*this, kCode_Blank);
    if (gGameApp)
        gGameApp->Pause();
}

LaunchSequence::~LaunchSequence()
{
    delete mBlank;
    delete mLoading;
    delete mEstablishing;
    if (gGameApp)
        gGameApp->Resume();
}

void LaunchSequence::Show()
{
    UIWindow::Show();
    GameApp* app = gGameApp;
    if (!app)
        return;
    Career* career = app->mCareer;
    // Has to be set before the briefing runs, as the briefing, the slides and the ambient sound
    // read it; it may be null, and they check for that.
    mMapLoad = GetMapLoadEntry(app->GetMapName(), career ? career->GetEntryPort() : 0);
    if (career && !StrEqualNoCase(career->GetMissionName(), app->GetMapName()))
        career->SetMission(app->GetMapName());
    app->HideConsole();
    if (app->mCursor)
        app->mCursor->Hide();
}

int LaunchSequence::HandleMessage(int code, void*, int)
{
    switch (code) {
    case kCode_Blank: SetStage(kStage_Blank); break;
    case kCode_Establishing: SetStage(kStage_Establishing); break;
    case kCode_Loading: SetStage(kStage_Loading); break;
    case kCode_End:
        // GoToScreen deletes this object, so mCurrent is cleared, the cursor restored and the
        // sprites unloaded first, and nothing but the return may follow.
        mCurrent = nullptr;
        if (GameApp* app = gGameApp) {
            if (app->mCursor)
                app->mCursor->Show();
            app->UnloadAllSprites();
            // Leaving the launch screen deletes this window.
            app->GoToScreen(mNextScreen);
        }
        break;
    default: break;
    }
    return 0;
}

void LaunchSequence::SetStage(int stage)
{
    GameApp* app = gGameApp;
    mStage = stage;
    if (mCurrent)
        mCurrent->Hide();
    switch (stage) {
    case kStage_Blank:
        mCurrent = mBlank;
        mBlank->Show();
        break;
    case kStage_Establishing:
        if (app)
            app->SetVideoMode(GameApp::kScreenWidth2D, GameApp::kScreenHeight2D, GEngine::kVideoMode_2D, 0);
        mCurrent = mEstablishing;
        mEstablishing->Show();
        break;
    case kStage_Loading:
        // The loading screen's Update posts kCode_End while this is set, so the stage needs no
        // further input to end.
        mSkip = 1;
        if (app)
            app->SetVideoMode(app->mPreferences.mWidth, app->mPreferences.mHeight, GEngine::kVideoMode_3D, 0);
        mCurrent = mLoading;
        mLoading->Show();
        if (app && app->mServer)
            app->mServer->Start();
        if (app && app->mClient)
            app->mClient->RequestStart();
        break;
    default: break;
    }
}

int LaunchSequence::OnLButtonDown(WindowPoint point)
{
    // SetStage does not clear the flag, so a click on the black screen also hurries the briefing.
    mSkip = 1;
    return mCurrent ? mCurrent->OnLButtonDown(point) : 1;
}

int LaunchSequence::OnKeyDown(int key, int keyData)
{
    if (key == kKey_Enter || key == kKey_Space || key == kKey_Escape)
        mSkip = 1;
    return mCurrent ? mCurrent->OnKeyDown(key, keyData) : 1;
}

void LaunchSequence::Update()
{
    if (mCurrent)
        mCurrent->Update();
}

void LaunchSequence::Draw()
{
    if (mCurrent)
        mCurrent->Draw();
}

void LaunchSequence::PresentLoading()
{
    if (!gGameApp || !gGameApp->mDirectDraw)
        return;
    mLoading->Draw();
    gGameApp->Present();
}

void LaunchSequence::SetProgress(int done, int total)
{
    int value = mLoading->SetProgress(nullptr, -1, -1, done, total);
    // Comes before the early return, so a load already showing 100 is still marked finished.
    if (value == 100)
        mLoading->SetFinished();
    // A call that leaves the whole percent unchanged costs no frame: a span of 45 over 900 items
    // presents 45 times, not 900.
    if (value == mLoading->GetShown())
        return;
    mLoading->SetShown(value);
    PresentLoading();
}

void LaunchSequence::BeginStep(const char* key, int base, int span, int shown)
{
    // This call only stores caption, base and span; the next one works its way back to shown. For
    // 0, 100, 95 it gives 100 * 95 / 100 + 0 = 95. A span of 0 would show the base.
    mLoading->SetProgress(GetString(key), base, span, 0, 1);
    // The step's first value is a fraction of its span: the first quarters, or its start.
    SetProgress(shown - base, span);
}

void LaunchSequence::LoadTable(const char* className, const char* fileName, const String& prefix)
{
    GameApp* app = gGameApp;
    // The table is looked up under the plain file name but filled from the mission's file, such as
    // "3_skins.dat"; LoadGameData therefore searches without the prefix.
    DataTable* table = app->mDataTables.Get(className, fileName);
    if (!table)
        return;
    String own = String::Concat(prefix, fileName);
    table->Load(own.Text(), 0);
}

namespace {

// The tables of the full load before the dialog, each its quarter of the first five percent.
struct TableStep {
    const char* key;
    const char* className; // null: only the step is shown
    const char* fileName;
};

constexpr TableStep kTableSteps[] = {
    {"prog_meshes", "SkinDataTable", "skins.dat"},
    {"prog_guns", nullptr, nullptr},
    {"prog_ammo", "AmmoDataTable", "solidammo.dat"},
    {"prog_effects", "EffectDataTable", "effects.dat"},
};
constexpr int kTableStepBase = 0;
constexpr int kTableStepSpan = 5;
constexpr int kQuarters = 4;

} // namespace

void LaunchSequence::LoadGameData(int full, int ai)
{
    GameApp* app = gGameApp;
    if (!app)
        return;
    if (full) {
        app->SetVideoMode(app->mPreferences.mWidth, app->mPreferences.mHeight, GEngine::kVideoMode_3D, 0);
        String prefix = MissionPrefix(app->GetMapName());
        for (int i = 0; i < kQuarters; ++i) {
            const TableStep& step = kTableSteps[i];
            // A table already present is skipped together with its step. The row without a class
            // stands for the gun table and only shows its step here.
            bool loaded = step.className ? app->mDataTables.Find(step.className, step.fileName) != nullptr
                                         : app->mGunTable != nullptr;
            if (loaded)
                continue;
            mLoading->SetProgress(GetString(step.key), kTableStepBase, kTableStepSpan, 0, 1);
            // The quarters give 5 * i / 4, so 0, 1, 2 and 3 percent.
            SetProgress(i, kQuarters);
            if (step.className)
                LoadTable(step.className, step.fileName, prefix);
        }
        DialogDataTable* dialog = app->GetDialogTable();
        BeginStep("prog_dialog", 5, 25, 5);
        if (dialog)
            dialog->Load(String::Concat(prefix, "dialog.dat").Text(), 0);
        if (!app->mDataTables.Find(SpriteDataTable::kClassName, "sprites.dat")) {
            BeginStep("prog_sprites&decals", 30, 20, 30);
            LoadTable(SpriteDataTable::kClassName, "sprites.dat", prefix);
            if (auto* sprites = static_cast<SpriteDataTable*>(app->mDataTables.Find(SpriteDataTable::kClassName, "sprites.dat")))
                sprites->PrepareAll();
        }
    }
    // A full load leaves 50 to 95 percent for the map; the short one opens at 95 with the whole
    // range as its span.
    if (full)
        BeginStep("prog_map", 50, 45, 50);
    else
        BeginStep("prog_map", 0, 100, 95);
    LoadScene();
    if (ai)
        BeginStep("prog_ai", 0, 100, 99);
}

void LaunchSequence::LoadScene()
{
    GameApp* app = gGameApp;
    // The previous scene's lock is given back before mScene is overwritten, and the new scene is
    // locked at the end, so the locks stay paired from one mission to the next.
    if (app->mScene)
        app->UnlockScene(app->mScene);
    const char* map = app->GetMapName();
    app->mWorld = app->GetScene(app->LoadScene(map, 0));
    // The handle first: the map's entities spawn while the scene loads and already place their
    // solids in it and follow its ground.
    app->mScene = app->LoadScene(map, 0);
    app->LoadScene(map, 1);
    app->LockScene(app->mScene);
}

void LaunchSequence::LoadSoundTables()
{
    GameApp* app = gGameApp;
    if (!app)
        return;
    // Both tables share the file name and differ by class, so finding one says nothing about the
    // other.
    if (!app->mDataTables.Find(SoundDataTable::kClassName, "sounds.dat") ||
        !app->mDataTables.Find(SoundEnvDataTable::kClassName, "sounds.dat")) {
        app->mDataTables.Get(SoundEnvDataTable::kClassName, "sounds.dat");
        DataTable* sounds = app->mDataTables.Get(SoundDataTable::kClassName, "sounds.dat");
        if (sounds)
            sounds->Load(String::Concat(MissionPrefix(app->GetMapName()), "sounds.dat").Text(), 0);
    }
    if (!mMapLoad)
        return;
    int stealth = app->mCareer && app->mCareer->mStealth;
    const String& name = stealth ? mMapLoad->firstSound : mMapLoad->secondSound;
    int index = 0;
    SoundEntry* entry = name.IsEmpty() ? nullptr : GetSoundData(name.Text(), &index);
    // The name is compared again, so an entry that GetSoundData returns for another name is not
    // played as the ambient sound.
    if (!entry || !StrEqualNoCase(entry->name.Text(), name.Text()))
        return;
    ResourceHandle sound = app->LoadSound(entry->data, entry->name.Text());
    app->mAmbientSound = sound;
    app->SetSoundGroup(sound, kSoundGroup_Ambient);
    app->PlaySound(sound, 1, nullptr);
    app->SetSoundVolume(sound, entry->volume);
}
