/*
 * Carries out the operations that state-machine rows name, each on the text of its row. The item
 * handlers pass the event on to the inventory, which decides by its own state what to do with it.
 * The animation handlers build a record name from the row's base name, look it up with AnimExists
 * where a variant may be lacking, and end in a play call on the body. A crouch or stand that
 * cannot start sends the machine back to its previous state. Being downed and being killed share
 * Collapse, which also settles the pose on the ground.
 */
#include "characters/Char.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "characters/AnimChannel.h"
#include "characters/CharHandlerTable.h"
#include "engine/MathUtils.h"
#include "engine/TextUtils.h"
#include "game/DebugTrace.h"
#include "game/GameApp.h"
#include "game/tables/CharacterDataTables.h"
#include "objects/CollisionPass.h"

// The handlers of the state machine: the item handlers drive the inventory; the posture and
// animation handlers are at the end.

void Char::HandleDoNothing(const char*) {}

void Char::HandleDebug(const char* param)
{
    // The machine exists only on the server, and a text other than "on" switches the flag off.
    if (mStateMachine)
        mStateMachine->SetDebug(StrEqualNoCase(param, "on"));
}

void Char::HandleItemTrans(const char*) { mInventory.SelectItem(mNextItem.Get()); }

void Char::HandleItemUse(const char*)
{
    mInventory.UseItem(mUseStrength.Get(), mUseTarget);
    // The aim line belongs to this one use, so its ends are dropped even when the inventory
    // ignored the use.
    mAimLineFrom = nullptr;
    mAimLineTo = nullptr;
}

void Char::HandleItemOnTime(const char*) { mInventory.OnItemOnTime(); }

void Char::HandleItemDone(const char*) { mInventory.OnItemDone(); }

void Char::HandleItemCanceled(const char*) { mInventory.OnItemCanceled(); }

void Char::HandleItemTrigger(const char*) { mInventory.OnItemTrigger(); }

void Char::HandleItemTakeOutDone(const char*) { mInventory.OnTakeOutDone(); }

void Char::HandleItemTakeOutCanceled(const char*) { mInventory.OnTakeOutCanceled(); }

void Char::HandleItemPutAwayDone(const char*) { mInventory.OnPutAwayDone(); }

void Char::HandleItemPutAwayCanceled(const char*) { mInventory.OnPutAwayCanceled(); }

void Char::HandleItemLink(const char*) { mInventory.LinkItem(); }

void Char::HandleItemUnlink(const char*) { mInventory.UnlinkItem(); }

void Char::HandleItemReload(const char*) { mInventory.Reload(); }

void Char::HandleItemReloadDone(const char*) { mInventory.OnReloadDone(); }

void Char::HandleItemReloadCanceled(const char*) { mInventory.OnReloadCanceled(); }

void Char::HandleItemReloadLink(const char*) { mInventory.ReloadLink(); }

void Char::HandleItemReloadUnlink(const char*) { mInventory.ReloadUnlink(); }

void Char::HandleItemDrop(const char*) { mInventory.DropItem(); }

void Char::HandleSpawnInventoryEvidence(const char*) { mInventory.SpawnEvidence(); }

void Char::HandleItemDropMag(const char*) { mInventory.DropMag(); }

void Char::HandleGenericUse(const char*) { mInventory.GenericUse(mUseStrength.Get(), mUseTarget); }

void Char::HandleGenericOnTime(const char*) { mInventory.OnGenericOnTime(); }

void Char::HandleGenericDone(const char*) { mInventory.OnGenericDone(); }

void Char::HandleGenericCanceled(const char*) { mInventory.OnGenericCanceled(); }

void Char::HandleGenericTrigger(const char*) { mInventory.OnGenericTrigger(); }

void Char::HandlePlayDialog(const char*) {}

void Char::HandlePlayHide(const char*)
{
    PlayHideAnim("%s_hide_%s");
    // HandlePlayUnhide leaves this off; HandleUnhideDone turns it on again.
    mCollideActors = 0;
}

void Char::HandlePlayUnhide(const char*) { PlayHideAnim("%s_unhide_%s"); }

void Char::HandlePlayHideDie(const char*)
{
    mInventory.DropItem();
    PlayHideAnim("%s_hide_%s_die");
    mHideLocation.Set("");
}

void Char::HandleUnhideDone(const char*)
{
    mCollideActors = 1;
    SetStateNamed("standing");
    mHideLocation.Set("");
}

// --- Posture and animation.

namespace {

// Room for any record name built from a base name; a longer one names no record.
constexpr int kMaxAnimName = 64;
constexpr int kMaxRandomVariants = 4;
// A seen character plays a rarer idle when a draw from 0 to 10 comes up 5.
constexpr int kIdleDrawTop = 10;
constexpr int kIdleDrawRare = 5;
constexpr int kRareIdleVariants = 3;
constexpr float kFidgetFirst = 8.0f;
constexpr float kFidgetMin = 5.0f;
constexpr float kFidgetMax = 8.0f;
// The player's character never fidgets.
constexpr float kFidgetNever = 1e8f;
constexpr float kLeanSide = 10.0f;
constexpr float kStandProbe = 0.75f;

constexpr uint8_t kPosture_Secured = 2;
constexpr uint8_t kPosture_Downed = 3;

// The fall letters by mDownedDir.
constexpr char kFallLetters[] = {'F', 'B', 'L', 'R'};
constexpr int kLastFallDir = 3;

// The direction of each value of the action word's low four bits; letter 0 for an invalid one.
struct MoveDirection {
    char letter;
    Vector3 vector;
};
constexpr float kDiagonal = 0.707f;
// Indexed by the bits 1 forward, 2 back, 4 left and 8 right. Opposite bits together, or no bits,
// give letter 0: 3 is forward with back. Diagonals borrow the letter F or B and differ in the
// vector: 9 is forward with right, 'F' and (0.707, 0, 0.707).
const MoveDirection kMoveDirections[16] = {
    {0, {}},
    {'F', {0.0f, 0.0f, 1.0f}},
    {'B', {0.0f, 0.0f, -1.0f}},
    {0, {}},
    {'L', {-1.0f, 0.0f, 0.0f}},
    {'F', {-kDiagonal, 0.0f, kDiagonal}},
    {'B', {-kDiagonal, 0.0f, -kDiagonal}},
    {0, {}},
    {'R', {1.0f, 0.0f, 0.0f}},
    {'F', {kDiagonal, 0.0f, kDiagonal}},
    {'B', {kDiagonal, 0.0f, -kDiagonal}},
    {0, {}},
    {0, {}},
    {0, {}},
    {0, {}},
    {0, {}},
};

// The formatted name; false when it does not fit.
template <class... Args>
bool ComposeName(char (&out)[kMaxAnimName], const char* format, Args... args)
{
    // snprintf answers the length the whole name needs without its terminator, so 63 fits and 64
    // or more was cut.
    const int written = std::snprintf(out, sizeof out, format, args...);
    return written >= 0 && written < kMaxAnimName;
}

// The table's lookup answers its first record for a missing name, so a hit must carry the name.
bool AnimExists(const CharBody& body, const char* name)
{
    const AnimDataTable* table = body.GetAnimTable();
    const AnimEntry* record = table ? table->FindByName(name) : nullptr;
    return record && StrEqualNoCase(record->name.Text(), name);
}

}  // namespace

int Char::PlayAnim(const char* name)
{
    return name && *name ? mBody.PlayAnim(name, nullptr, 0.0f) : 0;
}

int Char::GetLeanSide() const
{
    // Compared exactly, since the lean handlers store this very constant. A right lean answers 1
    // and a left one 2, the reverse of the flags they give the spine.
    const float roll = mViewOffset.Get().z;
    if (roll == -kLeanAngle)
        return 1;
    if (roll == kLeanAngle)
        return 2;
    return 0;
}

void Char::HandlePlay(const char* param) { PlayAnim(param); }

void Char::HandleLowerDone(const char*) { mBody.PostToLower(1); }

void Char::HandleUpperDone(const char*) { mBody.PostToUpper(1); }

void Char::HandlePlayRandom(const char* base)
{
    char name[kMaxAnimName];
    int count = 0;
    // Counts the variants without a gap from _0 on: with _0, _1 and _3 present the count is 2 and
    // _3 is not played.
    while (count < kMaxRandomVariants && ComposeName(name, "%s_%d", base, count) && AnimExists(mBody, name))
        ++count;
    if (count == 0) {
        PlayAnim(base);
        return;
    }
    if (ComposeName(name, "%s_%d", base, RandomInt(0, count - 1)))
        PlayAnim(name);
}

void Char::HandlePlayBase(const char* base)
{
    const uint8_t posture = mState.Get();
    if ((posture == kPosture_Downed && mSecured.Get()) || !*base)
        return;
    char name[kMaxAnimName];
    if (posture == kPosture_Downed) {
        // The stored time spaces the fidgets 5 to 8 units of game time apart, however often the
        // event comes.
        if (GameApp::mGameTime < mDownedFidgetTime.Get())
            return;
        mDownedFidgetTime = GameApp::mGameTime + RandomFloat(kFidgetMin, kFidgetMax);
        const char letter = kFallLetters[std::min<int>(mDownedDir.Get(), kLastFallDir)];
        if (ComposeName(name, "%s_%c", base, letter))
            PlayAnim(name);
        return;
    }
    const bool seen = !mClientCopy || mClientCopy->mBody.IsVisible();
    int variant = 0;
    if (seen && RandomInt(0, kIdleDrawTop) == kIdleDrawRare)
        variant = RandomInt(0, kRareIdleVariants - 1);
    if (!ComposeName(name, "%s_%d", base, variant))
        return;
    // Out of sight the variant is 0, and it starts only when the lower body is playing something
    // else, so an unseen idle is not restarted over and over.
    if (!seen) {
        const AnimEntry* playing = mBody.GetLower().GetCurrentRecord();
        if (!playing || StrEqualNoCase(playing->name.Text(), name))
            return;
    }
    // The result needs no check: _0 is as long as the name that just fitted.
    if (variant != 0 && !AnimExists(mBody, name))
        ComposeName(name, "%s_0", base);
    PlayAnim(name);
}

void Char::HandlePlayMove(const char* base)
{
    uint32_t actions = static_cast<uint32_t>(mActions.Get());
    const bool wounded = mHealth.Get() < kWoundedHealth;
    // A badly wounded character other than an officer cannot go fast. The bit is also taken out of
    // mActions, so later readers see the slow move.
    if (wounded && !IsKindOf(kOfficerClassName) && (actions & kAction_Fast)) {
        actions &= ~uint32_t(kAction_Fast);
        mActions = static_cast<int32_t>(actions);
    }
    const MoveDirection& way = kMoveDirections[actions & 0xFu];
    if (!way.letter) {
        DebugTrace("Ignoring invalid movement action");
        return;
    }
    char name[kMaxAnimName];
    if (!ComposeName(name, "%s_%c%s", base, way.letter, (actions & kAction_Fast) ? "_Fast" : "_Slow"))
        return;
    const bool doubled = (actions & kAction_DoubleSpeed) != 0;
    Vector3 vector = way.vector;
    if (doubled)
        vector.Set(vector.x * 2.0f, vector.y * 2.0f, vector.z * 2.0f);
    char woundedName[kMaxAnimName];
    // The wounded form is used below the health limit or until mWoundedTime, and only if the table
    // has it. A base "Walk" with forward and fast gives Walk_F_Fast, then Walk_F_Fast_W.
    if ((wounded || GameApp::mGameTime < mWoundedTime.Get()) && ComposeName(woundedName, "%s_W", name) &&
        AnimExists(mBody, woundedName))
        std::memcpy(name, woundedName, sizeof name);
    mBody.PlayAnimDir(name, vector, !mIsClientControlled.Get() && !doubled ? 1 : 0);
}

// The previous state is read before SetState overwrites it, so the two change places: after a
// failed crouch from standing, standing is current and the crouch is previous.
void Char::RestorePreviousState()
{
    if (mStateMachine)
        mStateMachine->SetState(mStateMachine->GetPreviousState());
}

void Char::HandleStandToCrouch(const char* anim)
{
    // The view height drops only when the animation was queued; otherwise the state goes back and
    // the height stays.
    if (PlayAnim(anim) == 1) {
        const Vector3& view = mViewOffset.Get();
        mViewOffset.Set(view.x, mCrouchOffset.Get(), view.z);
    } else {
        DebugTrace("Crouch failed to queue, continuing in previous state");
        RestorePreviousState();
    }
    mAutoCrouchFlags = static_cast<uint8_t>(mAutoCrouchFlags.Get() & ~kAutoCrouch_Auto);
}

bool Char::HasRoomToStand()
{
    const Vector3 at = mPos.Get();
    if (NeedsCrouchAt(at))
        return false;
    // A character that no client controls is tested at its centre only. For the others four more
    // points at 0.75 of the radius are tried: with a radius of 20, a low ceiling 15 units to a
    // side is found too.
    if (!mIsClientControlled.Get())
        return true;
    const float reach = kStandProbe * mBoundRadius.Get();
    const Vector3 probes[] = {{reach, 0.0f, 0.0f}, {-reach, 0.0f, 0.0f}, {0.0f, 0.0f, reach}, {0.0f, 0.0f, -reach}};
    for (const Vector3& probe : probes)
        if (NeedsCrouchAt(Vector3{at.x + probe.x, at.y + probe.y, at.z + probe.z}))
            return false;
    return true;
}

void Char::HandleCrouchToStand(const char* anim)
{
    if (HasRoomToStand() && PlayAnim(anim) == 1) {
        const Vector3& view = mViewOffset.Get();
        mViewOffset.Set(view.x, 0.0f, view.z);
        return;
    }
    DebugTrace("Stand failed to queue, continuing in previous state");
    RestorePreviousState();
    // Marks a stand that was held back, for lack of room or of an animation; a later crouch clears
    // the mark.
    mAutoCrouchFlags = static_cast<uint8_t>(mAutoCrouchFlags.Get() | kAutoCrouch_Auto);
}

void Char::HandleExplicitCrouch(const char*)
{
    mAutoCrouchFlags = static_cast<uint8_t>(mAutoCrouchFlags.Get() & ~kAutoCrouch_Auto);
}

void Char::HandleNoLean(const char*)
{
    mBody.SetSpineFlag(0);
    // y holds the crouch height, which the lean handlers keep so that leaning and crouching do not
    // disturb each other.
    mViewOffset.Set(0.0f, mViewOffset.Get().y, 0.0f);
}

void Char::HandleLLean(const char*)
{
    mBody.SetSpineFlag(1);
    mViewOffset.Set(-kLeanSide, mViewOffset.Get().y, kLeanAngle);
}

void Char::HandleRLean(const char*)
{
    mBody.SetSpineFlag(2);
    mViewOffset.Set(kLeanSide, mViewOffset.Get().y, -kLeanAngle);
}

void Char::HandleTurn(const char*)
{
    mCharHeading = mTurnToHeading.Get();
    SetHeading(mTurnToHeading.Get());
}

// The items bring their aim animations; an empty hand has none to play.
void Char::HandleAim(const char*) {}

void Char::HandleFlashlight(const char*) { mInventory.ToggleFlashlight(); }

void Char::HandleDowned(const char* anim)
{
    Collapse(anim);
    // HandlePlayBase waits for this time before it plays a fidget, so other characters lie still
    // for the first 8 units.
    mDownedFidgetTime = mIsClientControlled.Get() ? kFidgetNever : GameApp::mGameTime + kFidgetFirst;
}

void Char::HandleKilled(const char* anim) { Collapse(anim); }

// Picks the fall by the quarter circle in which d lies, the fall direction relative to the heading
// from -pi to pi, so the body turns by at most an eighth of a circle. With d = 1.8 the letter is
// 'R' and the turn 1.8 - 1.571 = 0.229. The slope goes to pitch for falls along the body and to
// bank for sideways ones; the last value is the index into kFallLetters.
Char::FallPose Char::ChooseFall(float d, float groundPitch)
{
    constexpr float kQuarter = kAnglePi / 4.0f;
    constexpr float kThreeQuarters = 3.0f * kAnglePi / 4.0f;
    constexpr float kHalfPi = kAnglePi / 2.0f;
    if (d > kThreeQuarters)
        return {'B', d - kAnglePi, -groundPitch, 0.0f, 1};
    if (d < -kThreeQuarters)
        return {'B', d + kAnglePi, -groundPitch, 0.0f, 1};
    if (d > kQuarter)
        return {'R', d - kHalfPi, 0.0f, -groundPitch, 3};
    if (d >= -kQuarter)
        return {'F', d, groundPitch, 0.0f, 0};
    return {'L', d + kHalfPi, 0.0f, groundPitch, 2};
}

void Char::Collapse(const char* anim)
{
    if (!IsKindOf(kOfficerClassName)) {
        // Dropping comes first: it frees the item's slot, so SpawnEvidence does not lay out the
        // same item again.
        mInventory.DropItem();
        if (mState.Get() != kPosture_Secured)
            mInventory.SpawnEvidence();
    } else if (mInventory.GetFlashlightState() == CharInv::kFlashlight_On) {
        mInventory.ToggleFlashlight();
    }
    if (*anim) {
        float groundPitch = 0.0f;
        const float fall = FindFallDirection(this, mPos.Get(), mBoundRadius.Get(), mBoundHeightA.Get(),
                                             mBoundHeightB.Get(), &groundPitch);
        const float oldHeading = mCharHeading.Get();
        const float d = WrapHalfTurn(WrapAngle(fall - oldHeading));
        const FallPose pose = ChooseFall(d, groundPitch);
        char name[kMaxAnimName];
        if (ComposeName(name, "%s_%c", anim, pose.letter) && AnimExists(mBody, name)) {
            mCharHeading = oldHeading + pose.turn;
            mCharPitch = pose.pitch;
            mCharBank = pose.bank;
            mDownedDir = pose.dir;
            PlayAnim(name);
        } else {
            // With no directional record the body turns all the way to the fall direction and
            // counts as fallen forward, so later fidgets use the letter F.
            mCharHeading = oldHeading + d;
            mCharPitch = groundPitch;
            mCharBank = 0.0f;
            mDownedDir = 0;
            PlayAnim(anim);
        }
    }
    // Done for an empty animation name too, when no pose is chosen.
    mCollideActors = 0;
    mCollideWorld = 0;
    mDeadTime = GameApp::mGameTime;
}
