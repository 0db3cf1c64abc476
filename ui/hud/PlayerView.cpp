/*
 * Turns the player's buttons and mouse into pending actions, item choices and an aim, and renders
 * the world from the character's aim position. HandleCommand puts one-shot actions straight into
 * HudState's action word but only remembers held keys, which Update adds to that word as bits each
 * frame. MouseStep moves the aim kept in HudState, and Draw builds the camera from it. The cursor
 * is put back to the centre after each step, so its distance from there is the movement since the
 * last one. Relative mouse mode lasts as long as the object does.
 */
#include "ui/hud/PlayerView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "characters/Char.h"
#include "characters/GunItem.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/Transform.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "menus/Career.h"
#include "platform/Input.h"
#include "platform/WindowSystem.h"
#include "ui/BriefingScreen.h"
#include "ui/QuitPrompt.h"
#include "ui/hud/HUD.h"
#include "ui/hud/HudState.h"

namespace {

// The reaction of one pressed button.
enum class Reaction { None, Bit, MoveKey, Item, Gun1, Gun2, Ammo, Dynamic, Stealth, RemoteView, RemoteOfficer, Status, Quit };

// Bit, MoveKey, Item, Ammo and RemoteOfficer read the value; the other reactions ignore it and
// carry 0.
struct ButtonRow {
    Reaction reaction;
    uint32_t value; // the action bit, the movement key, the next item, the ammunition kind or the slot
};

// By button code 0 to 49.
constexpr ButtonRow kButtons[] = {
    {Reaction::None, 0},                              // 0 rmouse (held, below)
    {Reaction::None, 0},                              // 1 lmouse
    {Reaction::None, 0},                              // 2 mmouse
    {Reaction::Bit, PlayerView::kAction_Crouch},      // 3 crouch
    {Reaction::Bit, PlayerView::kAction_Stand},       // 4 stand
    {Reaction::Bit, PlayerView::kAction_LLean},       // 5 llean
    {Reaction::Bit, PlayerView::kAction_RLean},       // 6 rlean
    {Reaction::Bit, PlayerView::kAction_NoLean},      // 7 nolean
    {Reaction::MoveKey, PlayerView::kMove_Up},        // 8 up
    {Reaction::MoveKey, PlayerView::kMove_Down},      // 9 down
    {Reaction::MoveKey, PlayerView::kMove_Right},     // 10 right
    {Reaction::MoveKey, PlayerView::kMove_Left},      // 11 left
    {Reaction::Bit, PlayerView::kAction_GenericUse},  // 12 usegeneric
    {Reaction::Bit, PlayerView::kAction_Reload},      // 13 reload
    {Reaction::Bit, PlayerView::kAction_Flashlight},  // 14 flashlight
    {Reaction::Gun1, 0},                              // 15 gun1
    {Reaction::Gun2, 0},                              // 16 gun2
    {Reaction::Ammo, 1},                              // 17 ammo1
    {Reaction::Ammo, 2},                              // 18 ammo2
    {Reaction::Item, 3},                              // 19 flashbang
    {Reaction::Item, 10},                             // 20 csgas
    {Reaction::Item, 9},                              // 21 chemlite
    {Reaction::Item, 1},                              // 22 semtex
    {Reaction::Item, 2},                              // 23 toolkit
    {Reaction::Item, 12},                             // 24 handcuffs
    {Reaction::Item, 11},                             // 25 optiwand
    {Reaction::None, 0},                              // 26 optionsmenu
    {Reaction::None, 0},                              // 27 console
    {Reaction::Dynamic, 0},                           // 28 dynamic
    {Reaction::Stealth, 0},                           // 29 stealth
    {Reaction::RemoteView, 0},                        // 30 remoteview
    {Reaction::None, 0},                              // 31 weaponstatus
    {Reaction::None, 0}, {Reaction::None, 0}, {Reaction::None, 0}, {Reaction::None, 0}, {Reaction::None, 0},
    {Reaction::None, 0}, {Reaction::None, 0}, {Reaction::None, 0}, {Reaction::None, 0}, {Reaction::None, 0},
                                                      // 32 to 41 uicommand0 to 9
    {Reaction::None, 0},                              // 42 cmdmenu
    {Reaction::None, 0},                              // 43 collapsecmdmenu
    {Reaction::RemoteOfficer, 0},                     // 44 remotered1
    {Reaction::RemoteOfficer, 1},                     // 45 remotered2
    {Reaction::RemoteOfficer, 2},                     // 46 remoteblue1
    {Reaction::RemoteOfficer, 3},                     // 47 remoteblue2
    {Reaction::Status, 0},                            // 48 mstatusprompt
    {Reaction::Quit, 0},                              // 49 quitprompt
};
// HandleCommand uses the button code as the index, so a new button needs its row at the matching
// position, and the last code must move along with the table.
static_assert(sizeof kButtons / sizeof kButtons[0] == PlayerView::kButton_QuitPrompt + 1);

// The gun2 selection: the handgun's inventory index.
constexpr int kSecondaryItem = 7;

void ToggleRemoteView(HUD* hud)
{
    if (hud)
        hud->ToggleRemoteView();
}

void SelectRemoteOfficer(HUD* hud, int slot)
{
    if (hud)
        hud->SelectRemoteOfficer(slot, 1);
}

// Text that is no number reads as 0, which stops the mouse from turning that axis. atof also
// accepts "nan" and "inf", which MouseStep filters out.
float ScaleVariable(const char* name)
{
    return static_cast<float>(std::atof(GetConsoleVariable(name, PlayerView::kDefaultScale)));
}

WindowRect ClientArea() { return WindowRect{0, 0, EngineGlobals::mClientWidth, EngineGlobals::mClientHeight}; }

GEngine* Engine() { return EngineGlobals::mApplication; }

// The window to convert cursor points for; null when full screen or without a window.
WindowHandle ConversionWindow()
{
    GEngine* engine = Engine();
    return engine && !EngineGlobals::mFullScreen ? engine->mWindow : nullptr;
}

} // namespace

// The remainder keeps the sign, so 7.0 becomes about 0.717 and -7.0 about -0.717; angles within
// one full turn either way pass unchanged. An infinite angle would come out as NaN, so callers
// must rule it out first.
float PlayerView::WrapTwoTurns(float angle)
{
    // One step is what a frame's mouse move needs; fmod keeps a huge value from looping.
    if (angle > kTwoPi || angle < -kTwoPi)
        angle = std::fmod(angle, kTwoPi);
    return angle;
}

PlayerView::PlayerView(Char* character)
    : mViewport(ClientArea(), nullptr, WindowPoint{}, 1), mCharacter(character)
{
    SetOffset(0, 0);
    SetAnchor(kAnchor_TopLeft);
    // Other HUD elements, such as the reticle and the gauges, find the character through this
    // pointer.
    HudState::mPlayer = character;
    const Career* career = gGameApp ? gGameApp->mCareer : nullptr;
    // Dynamic mode needs a career whose mStealth is 0; without a game or a career the view starts
    // in stealth mode.
    mDynamic = career && career->mStealth == 0 ? 1 : 0;
    ReadScales();
    GetInput().SetRelativeMouseMode(true);
    // Starting from the centre keeps the first MouseStep from taking the cursor's old position for
    // a movement.
    const WindowPoint centre = ScreenCentre();
    GetInput().SetCursorPos(centre.x, centre.y);
}

PlayerView::~PlayerView() { GetInput().SetRelativeMouseMode(false); }

void PlayerView::ReadScales()
{
    mHeadingScale = ScaleVariable(kHeadingScaleVariable);
    mPitchScale = ScaleVariable(kPitchScaleVariable);
}

// Gives the centre in the coordinates that SetCursorPos takes. The engine's viewport centre
// replaces half the client area when there is an engine, and in a window the point is then moved
// from client to screen coordinates.
WindowPoint PlayerView::ScreenCentre() const
{
    WindowPoint centre{EngineGlobals::mClientWidth / 2, EngineGlobals::mClientHeight / 2};
    if (GEngine* engine = Engine())
        engine->GetViewportCenter(&centre);
    if (WindowHandle window = ConversionWindow())
        centre = GetWindowSystem().ClientToScreen(window, centre);
    return centre;
}

void PlayerView::Draw()
{
    if (!mCharacter)
        return;
    const Vector3 from = mCharacter->GetAimPosition();
    Transform look;
    // Pitch, heading and position are put into one transform, and the point one unit ahead is
    // carried through it. The result lies one unit from the aim position in the direction of the
    // aim, which gives RenderView its line of sight.
    look.RotateX(HudState::mAimPitch);
    look.RotateY(HudState::mAimHeading);
    look.Translate(from.x, from.y, from.z);
    Vector3 to;
    look.TransformPoint(Vector3{0.0f, 0.0f, 1.0f}, to);
    mViewport.RenderView(from, to, -mCharacter->mBank.Get());
}

void PlayerView::Update()
{
    // Read again each frame, so a changed console variable takes effect without a new view.
    ReadScales();
    mViewport.Update();
    // The voice runs while the health is above 15; at 15 or less, or without a character, it is
    // stopped.
    if (mCharacter && mCharacter->mHealth.Get() > HudViewport::kDownHealth)
        mVoice.Update();
    else
        mVoice.Stop();

    // Built afresh from the held keys, then merged with OR so that the one-shot bits from
    // HandleCommand survive. Up beats down and left beats right: up, down and right held together
    // give Up and Right. Stop is set only when no movement key is held, so an opposing pair does
    // not count as standing still.
    uint32_t bits = 0;
    if (mMoveKeys == 0)
        bits |= kAction_Stop;
    if (mMoveKeys & kMove_Up)
        bits |= kAction_Up;
    else if (mMoveKeys & kMove_Down)
        bits |= kAction_Down;
    if (mMoveKeys & kMove_Left)
        bits |= kAction_Left;
    else if (mMoveKeys & kMove_Right)
        bits |= kAction_Right;
    if (mRightButton)
        bits |= kAction_RightButton;
    // The mode is sent as a state, not as a change: the bit is added in each frame of dynamic mode
    // and left out in stealth mode.
    if (mDynamic)
        bits |= kAction_Dynamic;
    HudState::mPendingActions |= bits;
}

int PlayerView::HandleCommand(int button, int pressed)
{
    // Keeps the table lookup below within its rows.
    if (button < 0 || button > kButton_QuitPrompt)
        return 0;
    const ButtonRow& row = kButtons[button];
    // Releases matter only to the right button and the movement keys. Each clears its own bit, so
    // letting go of up while left is held keeps the character moving left.
    if (!pressed) {
        if (button == kButton_RMouse)
            mRightButton = 0;
        else if (row.reaction == Reaction::MoveKey)
            mMoveKeys &= ~row.value;
        return 0;
    }
    HUD* hud = HudState::mHud;
    switch (row.reaction) {
    case Reaction::None:
        // The right button has a None row because it is a held state, not an action; the other
        // None buttons do nothing here.
        if (button == kButton_RMouse)
            mRightButton = 1;
        break;
    case Reaction::Bit: HudState::mPendingActions |= row.value; break;
    case Reaction::MoveKey: mMoveKeys |= row.value; break;
    case Reaction::Item: SelectItem(static_cast<int>(row.value)); break;
    case Reaction::Gun1: SelectItem(PrimaryItem()); break;
    case Reaction::Gun2: SelectItem(kSecondaryItem); break;
    case Reaction::Ammo: RequestAmmo(static_cast<int>(row.value)); break;
    case Reaction::Dynamic:
        // Pressing the key of the current mode is ignored, so the voice line is not queued again.
        if (!mDynamic)
            SwitchMode(1);
        break;
    case Reaction::Stealth:
        if (mDynamic)
            SwitchMode(0);
        break;
    case Reaction::RemoteView: ToggleRemoteView(hud); break;
    case Reaction::RemoteOfficer: SelectRemoteOfficer(hud, static_cast<int>(row.value)); break;
    case Reaction::Status:
        if (gGameApp)
            gGameApp->OpenScreen(new BriefingScreen());
        break;
    case Reaction::Quit:
        // As the exit button opens it: the prompt picks the tutorial's first button itself.
        if (gGameApp)
            gGameApp->OpenScreen(new QuitPrompt(gGameApp));
        break;
    }
    return 0;
}

int PlayerView::PrimaryItem() const
{
    // The HUD's gun1 selection is the character's primary item as the game started.
    return mCharacter ? mCharacter->mPrimaryItem.Get() : 0;
}

// The bit says only that a change of item is wanted; the index itself travels through the
// character's SetNextItem.
void PlayerView::SelectItem(int index)
{
    HudState::mPendingActions |= kAction_SelectItem;
    if (mCharacter)
        mCharacter->SetNextItem(index);
}

void PlayerView::RequestAmmo(int kind)
{
    if (!mCharacter)
        return;
    const int primary = PrimaryItem();
    const int secondary = kSecondaryItem;
    const int selected = mCharacter->GetSelectedItemIndex();
    // Ammunition can be chosen only while the primary item or the handgun is selected. With the
    // flashbang, item 3, selected and a different primary item, the key neither reloads nor sets a
    // kind.
    if (selected != primary && selected != secondary)
        return;
    HudState::mPendingActions |= kAction_Reload;
    CharItem* item = mCharacter->GetInventoryItem(selected);
    // IsGun is what makes the cast valid. The button table sends kinds 1 and 2, which fit the
    // byte.
    if (item && item->IsGun())
        static_cast<GunItem*>(item)->mAmmoRequest = static_cast<uint8_t>(kind);
}

// Does not compare with the current mode and queues a line on each call, so callers check for a
// real change first. The new mode's name goes before the one being left.
void PlayerView::SwitchMode(int dynamic)
{
    mDynamic = dynamic;
    if (dynamic)
        mVoice.EnqueueDialog("PLAYER", "DYNAMIC", "STEALTH");
    else
        mVoice.EnqueueDialog("PLAYER", "STEALTH", "DYNAMIC");
}

void PlayerView::SetDynamicMode(int dynamic)
{
    // Compares as on or off, so 5 and 1 are the same mode and cause no switch.
    if ((dynamic != 0) != (mDynamic != 0))
        SwitchMode(dynamic ? 1 : 0);
}

int PlayerView::MouseStep()
{
    WindowPoint cursor = GetInput().GetCursorPos();
    // The centre below is in client coordinates, so in a window the cursor must be converted
    // before the two are subtracted.
    if (WindowHandle window = ConversionWindow())
        cursor = GetWindowSystem().ScreenToClient(window, cursor);
    WindowPoint centre{EngineGlobals::mClientWidth / 2, EngineGlobals::mClientHeight / 2};
    if (GEngine* engine = Engine())
        engine->GetViewportCenter(&centre);

    // With the centre at (400, 300), the cursor at (410, 295) and both scales 0.002, the heading
    // grows by 0.02 and the pitch drops by 0.01.
    float heading = HudState::mAimHeading + static_cast<float>(cursor.x - centre.x) * mHeadingScale;
    float pitch = HudState::mAimPitch + static_cast<float>(cursor.y - centre.y) * mPitchScale;
    // A scale that reads as no number leaves the aim where it was.
    if (!std::isfinite(heading))
        heading = HudState::mAimHeading;
    if (!std::isfinite(pitch))
        pitch = HudState::mAimPitch;
    // Comes after the finite checks, because wrapping cannot repair a NaN. The heading may turn on
    // without end, while the pitch is held between -kMaxPitch and kMaxPitch.
    heading = WrapTwoTurns(heading);
    pitch = std::clamp(WrapTwoTurns(pitch), -kMaxPitch, kMaxPitch);
    // Stored for Draw and for the reticle's use test, so the picture and the target search follow
    // the same aim that the character is given.
    HudState::mAimHeading = heading;
    HudState::mAimPitch = pitch;
    if (mCharacter)
        mCharacter->SetAimCmd(heading, pitch);

    // Without this the same offset would be added again at the next step, and the view would keep
    // turning with the mouse at rest.
    const WindowPoint back = ScreenCentre();
    GetInput().SetCursorPos(back.x, back.y);
    return 1;
}

int PlayerView::CollectDrawables(RenderObject** out, int capacity)
{
    return mViewport.CollectDrawables(out, capacity);
}
