/*
 * Builds the elements of the in-game display, then splits each frame between a state pass in
 * Update and a painting pass in Draw. The four slots of mPanels decide which elements receive
 * mouse steps, commands, updates and drawing; they only borrow pointers that other members own, so
 * a view is swapped by changing a slot. Panels and this class share HudState, whose pending
 * actions are handed to the character and cleared once per visible frame. Player health steers
 * much of the flow: when the player goes down, the main slot changes to the camera view and most
 * overlays stop being drawn.
 */
#include "ui/hud/HUD.h"

#include <algorithm>

#include "characters/Char.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "entities/CellEntity.h"
#include "game/Console.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "objects/Client.h"
#include "ui/MouseCursor.h"
#include "ui/hud/CellSoundMixer.h"
#include "ui/hud/CommandMenu.h"
#include "ui/hud/HeartMonitor.h"
#include "ui/hud/HudElement.h"
#include "ui/hud/HudState.h"
#include "ui/hud/ItemGauge.h"
#include "ui/hud/PlayerView.h"
#include "ui/hud/RemoteView.h"
#include "ui/hud/TutorialText.h"
#include "ui/hud/UIOptiwand.h"
#include "world/RenderObject.h"

namespace {

constexpr const char* kModeSprite = "UI_Stealth Dynamic Modes";
constexpr const char* kBracketSprites[2] = {"UI_BRACKET_LEFT", "UI_BRACKET_RIGHT"};
// The mode sprite holds this many equally wide frames side by side, and one is cut out when
// drawing.
constexpr int kModeFrames = 4;
constexpr int kEdgeGap = 10;
constexpr int kBracketSpread = 60;
constexpr int kGasFrames = 19;
constexpr float kGasFrameTime = 0.05f;
constexpr const char* kTutorialFont = "Hel_12pt_GOLD-Slides";
constexpr const char* kExitFont = "UI_Hel_12pt_blue-Communications";
// Mouse buttons reach the bindings as these virtual keys.
constexpr int kKeyLeftButton = 1;
constexpr int kKeyRightButton = 2;
constexpr int kKeyMiddleButton = 4;

GEngine* Engine() { return EngineGlobals::mApplication; }
uint32_t Width() { return static_cast<uint32_t>(EngineGlobals::mClientWidth); }
uint32_t Height() { return static_cast<uint32_t>(EngineGlobals::mClientHeight); }

// Without an engine or a sprite the size stays zero, so layout code can use the result unchecked.
WindowPoint SpriteSize(ResourceHandle sprite)
{
    WindowPoint size{};
    if (GEngine* engine = Engine(); engine && sprite)
        engine->GetSpriteSize(sprite, &size);
    return size;
}

// Gives null both for an empty slot and for a gauge of another type, so callers need only one
// test.
HudItemIcon* IconOf(HudElement* gauge) { return dynamic_cast<HudItemIcon*>(gauge); }

// Every view but the character's own, so that nobody sees the inside of his own head.
uint32_t ViewsWithout(const Char& character)
{
    const uint32_t number = character.mCharID.Get();
    // Character 8 clears bit 8 (0x100) from the view classes. A number of 24 or more clears
    // nothing, which also keeps the shift within the word; a negative id becomes a huge unsigned
    // number and ends up there too.
    return kRenderObject_ViewClasses & ~(number < 24 ? 1u << number : 0u);
}

} // namespace

// The order of construction matters: sprites are loaded before they are measured, and the officers
// are found before the remote view that shows one of them.
HUD::HUD(Char* player) : mPlayer(player)
{
    const int primary = player ? player->mPrimaryItem.Get() : 0;
    mPrimaryItem = primary;
    mWeaponGroup = primary;
    HudState::mPlayer = player;
    HudState::mHud = this;
    HudState::mAimHeading = player ? player->mAimHeading.Get() : 0.0f;
    HudState::mAimPitch = 0.0f;

    mModeSprite = LoadHudSprite(kModeSprite);
    for (int side = 0; side < 2; ++side)
        mBracketSprites[side] = LoadHudSprite(kBracketSprites[side]);
    // Has to follow the sprite loads and come before the gas strip, whose offset uses the mode
    // frame height measured here.
    PlaceModeAndBrackets();

    if (GEngine* engine = Engine())
        mGasWarningSound = engine->LoadSound(engine->LoadSoundRes("GasWarning", 0), "(GasWarning)");

    mGasStrip = new HudSpriteStrip("UI_GAS_STRIP", 0, 0, HudElement::kAnchor_BottomRight, kGasFrames, kGasFrameTime);
    // Stacks the strip above the mode indicator. With a strip frame 30 high and a mode frame 32
    // high, the vertical offset is -(60 + 40) - 32 = -132 from the bottom anchor.
    mGasStrip->SetOffset(-kEdgeGap - mGasStrip->GetFrameWidth(),
                         -(2 * mGasStrip->GetFrameHeight() + 40) - mModeFrameHeight);

    const WindowPoint ekg = SpriteSize(LoadHudSprite("UI_EKG_100"));
    mHeartMonitor = new HeartMonitor("UI_EKG_100", -kEdgeGap - ekg.x / 2, -(ekg.y / 2),
                                     HudElement::kAnchor_RightCentre, 2, 1.0f);

    const WindowPoint exit = SpriteSize(LoadHudSprite("UI_EXIT"));
    // Half the sprite size is subtracted on both axes, so the button's middle sits on the vertical
    // centre line, 50 pixels below the centre.
    mExitButton = new HudExitButton("UI_EXIT", -(exit.x / 2), 50 - exit.y / 2, HudElement::kAnchor_Centre, 1, 0.5f);
    mExitButton->SetText(GetString("ui_exit"));
    mExitButton->SetFont(gGameApp ? gGameApp->GetFont(kExitFont) : nullptr);

    mPlayerView = new PlayerView(player);
    mCameraView = new CameraView(player);
    mCommandMenu = new CommandMenu(1, 1);
    mCommandMenu->SetPlayer(player);
    mSoundMixer = new CellSoundMixer;
    // These slots are aliases. The destructor deletes the elements through their own members and
    // must not delete through mPanels as well.
    mPanels[kPanel_CommandMenu] = mCommandMenu;
    mPanels[kPanel_Main] = mPlayerView;

    if (player)
        player->SetSkinsParam(ViewsWithout(*player));
    if (GEngine* engine = Engine())
        engine->mViewMask = 1;
    if (gGameApp && gGameApp->mCursor)
        gGameApp->mCursor->Hide();
    for (int g = 0; g < kGaugeCount; ++g)
        CreateItemGauge(g);
    // kNoGauge equals kGaugeCount, one past the last valid index, so it cannot be mistaken for a
    // real gauge.
    mCurrentGauge = kNoGauge;

    if (player) {
        player->SetActions(kSelectItemBit);
        player->SetNextItem(primary);
    }
    FindOfficers();
    // With no officer found, slot 0 is used and the view receives a null character.
    mRemoteView = new RemoteView(mOfficers[mRemoteOfficer]);
    mOptiwandView = new UIOptiwand(player);
}

HUD::~HUD()
{
    if (GEngine* engine = Engine(); engine && mGasWarningSound)
        engine->StopSound(mGasWarningSound, 0);
    delete mPlayerView;
    delete mCameraView;
    delete mRemoteView;
    delete mOptiwandView;
    delete mCommandMenu;
    delete mSoundMixer;
    delete mGasStrip;
    delete mHeartMonitor;
    delete mExitButton;
    delete mTutorialText;
    for (HudElement* gauge : mGauges)
        delete gauge;
    if (gGameApp && gGameApp->mCursor)
        gGameApp->mCursor->Show();
    // The shared state is cleared only while it still names this HUD, so destroying an old one
    // after a new one has registered leaves the new registration intact.
    if (HudState::mHud == this) {
        HudState::mHud = nullptr;
        HudState::mPlayer = nullptr;
        HudState::mPendingActions = 0;
    }
}

void HUD::FindOfficers()
{
    // The remote view starts on the first officer met, whatever its slot.
    int first = -1;
    ClientEntityIterator entities;
    while (GameEntity* entity = entities.NextOfClass(Char::kOfficerClassName)) {
        Char* officer = AsChar(entity);
        // Ids 8 to 11 become slots 0 to 3, so id 10 lands in slot 2. An entity that is no
        // character gets -1 and is skipped by the range test.
        const int slot = officer ? officer->mCharID.Get() - kFirstOfficerId : -1;
        if (slot < 0 || slot >= kOfficerCount)
            continue;
        mOfficers[slot] = officer;
        officer->SetSkinsParam(ViewsWithout(*officer));
        if (first < 0)
            first = slot;
    }
    mRemoteOfficer = first < 0 ? 0 : first;
}

void HUD::PlaceModeAndBrackets()
{
    // In a 640 by 480 window, a 128 by 32 mode sprite gives frames 32 wide, placed at x = 640 - 32
    // - 10 = 598 and y = 480 - 32 - 10 = 438.
    const WindowPoint mode = SpriteSize(mModeSprite);
    mModeFrameWidth = mode.x / kModeFrames;
    mModeFrameHeight = mode.y;
    mModePosition = {static_cast<int32_t>(Width()) - mModeFrameWidth - kEdgeGap,
                     static_cast<int32_t>(Height()) - mModeFrameHeight - kEdgeGap};
    const WindowPoint bracket = SpriteSize(mBracketSprites[0]);
    const int32_t halfW = static_cast<int32_t>(Width() / 2);
    const int32_t halfH = static_cast<int32_t>(Height() / 2);
    // The left bracket's size serves both sides. At 640 by 480 with a 16 by 64 bracket, the left
    // one goes to x = 320 - 60 - 8 = 252, the right one to 372, both at y = 240 - 32 = 208.
    mBracketPositions[0] = {halfW - kBracketSpread - (bracket.x >> 1), halfH - (bracket.y >> 1)};
    mBracketPositions[1] = {halfW + kBracketSpread - (bracket.x >> 1), halfH - (bracket.y >> 1)};
}

// A missing player counts as down, which keeps the live-view branches from running without a
// character.
int HUD::IsPlayerDown() const { return !mPlayer || mPlayer->mHealth.Get() <= kDownHealth; }

void HUD::DrawMainView()
{
    if (mPanels[kPanel_Main])
        mPanels[kPanel_Main]->Draw();
}

Vector3 HUD::GetEyePoint() const { return mPlayer ? mPlayer->GetAimPosition() : Vector3(); }

void HUD::SetViewEffect(int mode)
{
    if (mPlayerView)
        mPlayerView->GetViewport().SetEffect(mode);
}

int HUD::IsDynamicMode() const { return mPlayerView ? mPlayerView->IsDynamic() : 0; }

// --- Frame

void HUD::Update()
{
    if (!IsVisible())
        return;
    UpdateItemState();
    mVoiceQueue.Update();
    // Testing for the player view makes the camera start once, at the switch, rather than on each
    // frame the player stays down.
    if (IsPlayerDown() && mPanels[kPanel_Main] == mPlayerView) {
        mCameraView->Start();
        mPanels[kPanel_Main] = mCameraView;
    }
    GameEntity* cell = ClientPointInCell(GetEyePoint());
    Client* client = GetClient();
    // When the eye is in no cell, the client keeps the view cell it had.
    if (cell && client)
        client->SetViewCell(cell);
    OfferMouseStep();
    UpdatePanels();
    for (int g = kGaugeCount - 1; g >= 0; --g)
        if (HudItemIcon* icon = IconOf(mGauges[g]))
            icon->HudItemIcon::TickBlink();
    // Comes after the panels' update so that actions they add this frame go out now. The clearing
    // below happens even without a player, so nothing piles up.
    if (mPlayer)
        mPlayer->SetActions(HudState::mPendingActions);
    HudState::mPendingActions = 0;
    if (cell && mPanels[kPanel_Main] == mPlayerView)
        PlaceListenerAndLook(cell);
    mHeartMonitor->Update();
    // Draining stands outside the condition below, so the queue is emptied even while the player
    // is down. Once an end stage has begun, the check runs on event-free frames too, because its
    // deadlines are polled.
    const int counted = DrainGameEvents();
    if (!IsPlayerDown() && (IsDebugFlagSet(kDebugFlag_CheckMissionEnd) || counted > 0 || mEndStage != kEnd_None))
        OnMissionEnd();
    TakeTutorialMessage();
    // Runs after UpdatePanels, so a panel put in the slot here gets its first update on the next
    // frame.
    ChooseSmallPanel();
}

void HUD::OfferMouseStep()
{
    // Slots are asked from 0 upward and the first taker ends the round, so the main view is
    // offered the step last.
    for (HudElement* panel : mPanels)
        if (panel && panel->MouseStep())
            return;
}

void HUD::UpdatePanels()
{
    for (HudElement* panel : mPanels)
        if (panel)
            panel->Update();
    if (mTutorialText) {
        mTutorialText->Update();
        // The text is removed in the same pass in which it expires, before Draw can reach it.
        if (mTutorialText->IsExpired()) {
            delete mTutorialText;
            mTutorialText = nullptr;
        }
    }
}

void HUD::PlaceListenerAndLook(GameEntity* cell)
{
    const Vector3 eye = GetEyePoint();
    if (GEngine* engine = Engine())
        engine->SetListener(eye, Vector3{0.0f, HudState::mAimHeading, 0.0f});
    mSoundMixer->Update(cell, IsDynamicMode());
    mCommandMenu->SetLook(eye, HudState::mAimHeading, HudState::mAimPitch);
}

void HUD::TakeTutorialMessage()
{
    if (!mPlayer || !mPlayer->PopTutorialMsg(mTutorialMessage, kMaxTutorialMessage) || !mTutorialMessage[0])
        return;
    const uint32_t w = Width();
    const uint32_t h = Height();
    // The box is half the window wide and centred near the bottom: at 640 by 480 it spans x 160 to
    // 480 and y 420 to 450.
    const WindowRect box{static_cast<int32_t>(w / 2 - w / 4), static_cast<int32_t>(h - h / 8),
                         static_cast<int32_t>(w / 2 + w / 4), static_cast<int32_t>(h - h / 16)};
    // A new message replaces one still on screen; deleting null is harmless when there is none.
    delete mTutorialText;
    mTutorialText = new TutorialText(this, GetString(mTutorialMessage), box, kTutorialFont);
    mTutorialMessage[0] = '\0';
}

void HUD::ChooseSmallPanel()
{
    // The optiwand takes the slot ahead of the remote view but leaves mRemoteViewOn alone, so the
    // remote view returns once another item is selected.
    if (mPlayer && mPlayer->GetSelectedItemIndex() == kOptiwandItem) {
        mOptiwandOn = 1;
        mPanels[kPanel_Small] = mOptiwandView;
        return;
    }
    mOptiwandOn = 0;
    mOptiwandView->ResetAim();
    mPanels[kPanel_Small] = mRemoteViewOn ? mRemoteView : nullptr;
}

void HUD::Draw()
{
    if (!IsVisible())
        return;
    UpdateItemState();
    if (!IsPlayerDown()) {
        DrawMainView();
        DrawWeaponStatusPictures();
        // Goes from the small panel down to panel 0, so lower-numbered panels are painted over
        // higher ones, and all of them over the main view.
        for (int p = kPanel_Main - 1; p >= 0; --p)
            if (mPanels[p])
                mPanels[p]->Draw();
        DrawModeIndicator();
        CheckGas();
        DrawUseProgress();
    } else {
        DrawMainView();
        // CheckGas does not run on this branch, so a warning that was already playing has to be
        // silenced here.
        if (GEngine* engine = Engine(); engine && mGasWarningSound)
            engine->StopSound(mGasWarningSound, 0);
    }
    // Without a player the health is 0, so the monitor is drawn; at full health it is left out.
    const int health = mPlayer ? mPlayer->mHealth.Get() : 0;
    if (health < kFullHealth) {
        mHeartMonitor->SetHealth(health);
        mHeartMonitor->Draw();
    }
    mExitButton->Draw();
    if (mTutorialText)
        mTutorialText->Draw();
}

void HUD::DrawModeIndicator()
{
    GEngine* engine = Engine();
    if (!engine || !mModeSprite || !engine->mScreenSprite)
        return;
    const int frame = mPlayerView ? mPlayerView->GetModeFrame() : 0;
    // Frame 2 of 32-pixel frames copies the columns from 64 up to 96.
    const WindowRect source{frame * mModeFrameWidth, 0, (frame + 1) * mModeFrameWidth, mModeFrameHeight};
    engine->BlitSprite(engine->mScreenSprite, mModeSprite, &mModePosition, &source);
}

void HUD::CheckGas()
{
    GEngine* engine = Engine();
    const auto* room = dynamic_cast<const cell*>(ClientPointInCell(GetEyePoint()));
    if (room && room->mAtmosphere.Get() == 1) {
        mGasStrip->Draw();
        // Restarting only after the sound has finished makes the warning repeat without
        // overlapping itself. Leaving the room, or being in no cell, takes the other branch and
        // stops it.
        if (engine && mGasWarningSound && engine->IsSoundDone(mGasWarningSound))
            engine->PlaySound(mGasWarningSound, 1, nullptr);
    } else if (engine && mGasWarningSound) {
        engine->StopSound(mGasWarningSound, 0);
    }
}

// --- Buttons and input

int HUD::HandleCommand(int button, int pressed)
{
    if (!IsVisible())
        return 0;
    // Press and release are both taken, so neither reaches the panels, but only the press changes
    // the view size.
    if (button == kButton_IncViewSize || button == kButton_DecViewSize) {
        if (pressed && gGameApp) {
            if (button == kButton_IncViewSize)
                gGameApp->GrowView();
            else
                gGameApp->ShrinkView();
        }
        return 1;
    }
    UpdateItemState();
    if (mExitButton->HandleCommand(button, pressed))
        return 1;
    for (HudElement* panel : mPanels)
        if (panel && panel->HandleCommand(button, pressed))
            return 1;
    // Gauges hear only buttons that the exit button and the panels declined, and hearing one does
    // not consume it.
    for (HudElement* gauge : mGauges)
        if (HudItemIcon* icon = IconOf(gauge))
            icon->HudItemIcon::OnKey(button, pressed);
    if (button == kButton_WeaponStatus && pressed) {
        mWeaponStatusShown = !mWeaponStatusShown;
        return 1;
    }
    return 0;
}

int HUD::RunBinding(int key, int keyData, int down)
{
    if (!IsVisible())
        return 0;
    // The input counts as taken even when there is no console to run the binding.
    if (gGameApp && gGameApp->mConsole)
        gGameApp->mConsole->RunKeyBinding(key, keyData, down);
    return 1;
}

int HUD::OnLButtonDown(WindowPoint) { return RunBinding(kKeyLeftButton, 0, 1); }
int HUD::OnMButtonDown(WindowPoint) { return RunBinding(kKeyMiddleButton, 0, 1); }
int HUD::OnRButtonDown(WindowPoint) { return RunBinding(kKeyRightButton, 0, 1); }
int HUD::OnLButtonUp(WindowPoint) { return RunBinding(kKeyLeftButton, 0, 0); }
int HUD::OnMButtonUp(WindowPoint) { return RunBinding(kKeyMiddleButton, 0, 0); }
int HUD::OnRButtonUp(WindowPoint) { return RunBinding(kKeyRightButton, 0, 0); }
int HUD::OnKeyDown(int key, int keyData) { return RunBinding(key, keyData, 1); }
int HUD::OnKeyUp(int key, int keyData) { return RunBinding(key, keyData, 0); }
int HUD::OnMouseMove(WindowPoint) { return IsVisible() ? 1 : 0; }

// --- Drawables and layout

int HUD::CollectDrawables(RenderObject** out, int capacity)
{
    if (!mRenderingMainView || !out || capacity <= 0)
        return 0;
    int count = 0;
    if (mPanels[kPanel_Main])
        count = std::clamp(mPanels[kPanel_Main]->CollectDrawables(out, capacity), 0, capacity);
    if (mWeaponStatusShown)
        count += CollectWeaponStatus(out + count, capacity - count);
    return count;
}

void HUD::OnWindowResize()
{
    for (HudElement* gauge : mGauges) {
        if (HudItemIcon* icon = IconOf(gauge))
            icon->HudItemIcon::OnWindowResize();
        if (gauge)
            gauge->OnWindowResize();
    }
    for (HudElement* panel : mPanels)
        if (panel)
            panel->OnWindowResize();
    mGasStrip->OnWindowResize();
    mHeartMonitor->OnWindowResize();
    mExitButton->OnWindowResize();
    // Repeats the constructor's placement with the new client size, since these two positions are
    // stored in absolute pixels.
    PlaceModeAndBrackets();
}

void HUD::ToggleRemoteView()
{
    // The optiwand holds the small panel, so the toggle is ignored until it is put away.
    if (mOptiwandOn)
        return;
    mRemoteViewOn = !mRemoteViewOn;
    if (!mRemoteViewOn)
        mRemoteView->StopSound();
}

void HUD::SelectRemoteOfficer(int slot, int pressed)
{
    Char* officer = GetOfficer(slot);
    if (!officer)
        return;
    // Pressing the button of the officer already chosen toggles the view, while another officer's
    // button switches to him and turns the view on. An empty slot is ignored before this point.
    if (slot == mRemoteOfficer && pressed) {
        ToggleRemoteView();
        return;
    }
    mRemoteOfficer = slot;
    mRemoteView->SetOfficer(officer);
    // With the optiwand out, the officer is still changed but the view is not switched on.
    if (!mOptiwandOn)
        mRemoteViewOn = 1;
}
