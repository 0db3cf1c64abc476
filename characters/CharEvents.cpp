/*
 * Turns what is asked of a character, such as complying, using an item, speaking or aiming, into
 * named events, and applies the lasting effects of several of them only when the event was taken.
 * Requests with a notice mainly go through PostNoticeEvent, while a few post the event directly
 * and answer the notice themselves. PostMove unpacks the action word that SetActions stored and
 * posts an event for each bit it knows. The eye and aim points are computed from the stored
 * position, heading and offsets.
 */
#include "characters/Char.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "characters/CharHandlerTable.h"
#include "engine/Geometry.h"
#include "engine/MathUtils.h"
#include "game/GameApp.h"
#include "game/GameServices.h"

namespace {

constexpr float kDegreesPerRadian = 57.295776f;
constexpr uint8_t kMaxComplianceLevel = 3;
constexpr float kComplianceDelay = 0.3f;
constexpr int kGameEvent_Secured = 7;
constexpr int kGameEvent_Escaped = 8;

// The single-bit rows of the action word, in the order their events are posted.
struct ActionEvent {
    uint32_t bit;
    const char* event;
};
constexpr ActionEvent kActionEvents[] = {
    {Char::kAction_Stand, "stand"},          {Char::kAction_Crouch, "crouch"},
    {Char::kAction_NoLean, "nolean"},        {Char::kAction_LeanLeft, "llean"},
    {Char::kAction_LeanRight, "rlean"},      {Char::kAction_ItemUse, "itemuse"},
    {Char::kAction_GenericUse, "genericuse"}, {Char::kAction_Stop, "stop"},
    {Char::kAction_Aim, "aim"},              {Char::kAction_ItemReload, "itemreload"},
    {Char::kAction_ItemTrans, "itemtrans"},  {Char::kAction_Flashlight, "flashlight"},
};

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The point along the heading's sideways axis and up, from the offset (sideways, vertical, lean
// roll) turned by the roll.
Vector3 ViewPoint(const Vector3& position, float eyeHeight, float heading, const Vector3& offset)
{
    // Turns the offset by the roll: with offset (1, 0) and a quarter turn, c is 0 and s is 1, so
    // the sideways unit becomes one unit of height.
    const float c = std::cos(offset.z), s = std::sin(offset.z);
    const float sx = offset.x * c - offset.y * s;
    const float sy = offset.x * s + offset.y * c;
    return Vector3{position.x + std::cos(heading) * sx, position.y + eyeHeight + sy, position.z - std::sin(heading) * sx};
}

}  // namespace

float WrapAngle(float angle) { return WrapTwoTurns(angle); }

// Numbers 0 to 11 give constant strings. Any other number is written into one static buffer, so
// that result holds only until the next such call: 12 gives "id=12", and a call with 13 then
// changes the same text.
const char* GetPlayerColourName(int number)
{
    static constexpr const char* kNames[] = {"player0", "player1", "player2", "player3", "player4", "player5",
                                             "player6", "player7", "red1",    "red2",    "blue1",   "blue2"};
    if (number >= 0 && number < int(std::size(kNames)))
        return kNames[number];
    static char other[24];
    std::snprintf(other, sizeof other, "id=%d", number);
    return other;
}

int Char::PostComply(NotifyProperty* notice)
{
    const int taken = PostNoticeEvent("comply", notice);
    if (taken) {
        mMoveGoal.Clear();
        mComplianceTime = GameApp::mGameTime;
    }
    return taken;
}

int Char::PostUncomply(NotifyProperty* notice) { return PostNoticeEvent("uncomply", notice); }

int Char::PostSecure(NotifyProperty* notice)
{
    const int taken = PostNoticeEvent("secure", notice);
    // A refused event leaves the character as it was. A taken one switches off both kinds of
    // collision, and the game is told before the evidence is spawned and mSecured is set.
    if (taken) {
        mCollideActors = 0;
        mCollideWorld = 0;
        SendGameEvent(kGameEvent_Secured, this, nullptr);
        mInventory.SpawnEvidence();
        mMoveGoal.Clear();
        mSecured = 1;
    }
    return taken;
}

int Char::PostFlashbanged(NotifyProperty* notice) { return PostNoticeEvent("flashbanged", notice); }

int Char::PostGassed(NotifyProperty* notice) { return PostNoticeEvent("gassed", notice); }

int Char::PostUnhide(NotifyProperty* notice) { return PostNoticeEvent("unhide", notice); }

int Char::PostItemDrop(NotifyProperty* notice)
{
    const int taken = PostEventNamed("itemdrop");
    // The notice is answered with 0 whether or not the event was taken, so only the return value
    // tells a caller which happened.
    AnswerNotice(notice, 0);
    return taken;
}

int Char::PostItemTrans(const char* itemName, NotifyProperty* notice)
{
    // Stored before the post so that the item is known while the event is handled; a refusal puts
    // kNoItem back so that no pending change stays behind.
    mNextItem = static_cast<uint8_t>(mInventory.FindItem(itemName));
    const int taken = PostNoticeEvent("itemtrans", notice);
    if (!taken)
        mNextItem = CharInv::kNoItem;
    return taken;
}

int Char::PostItemUse(int strength, const EntityHandleProperty* target, NotifyProperty* notice, const Vector3* from,
                      const Vector3* to)
{
    // Strength is kept in one byte, so it must lie in 0 to 255; 300 would be stored as 44. A null
    // target stores a default handle, which keeps the target of an earlier use from being used
    // again.
    mUseStrength = static_cast<uint8_t>(strength);
    mUseTarget = target ? target->Get() : EntityHandle{};
    mAimLineFrom = from;
    mAimLineTo = to;
    const int taken = PostNoticeEvent("itemuse", notice);
    // The points are the caller's: none may outlive the call.
    mAimLineFrom = nullptr;
    mAimLineTo = nullptr;
    return taken;
}

int Char::PostGenericUse(int strength, const EntityHandleProperty* target, NotifyProperty* notice)
{
    mUseStrength = static_cast<uint8_t>(strength);
    mUseTarget = target ? target->Get() : EntityHandle{};
    return PostNoticeEvent("genericuse", notice);
}

int Char::PostItemReloadArg(NotifyProperty* notice) { return PostNoticeEvent("itemreload", notice); }

int Char::PostItemReload(NotifyProperty* notice)
{
    // The ammunition is settled before the event, and a zero result posts nothing.
    // PostItemReloadArg posts the same event without this step.
    if (!mInventory.ChooseReloadAmmo(GetSelectedItemIndex()))
        return 0;
    return PostNoticeEvent("itemreload", notice);
}

int Char::PostDialog()
{
    const int taken = PostEventNamed("dialog");
    if (taken)
        mBody.StopDialog();
    return taken;
}

int Char::PostDialogFromTrigger(int line, int dialogIndex, int lineIndex, NotifyProperty* notice)
{
    // Refreshed before the line starts because CharFace::Speak reads mPlayersVisible to choose
    // between the near and the far hearing range.
    UpdatePlayersVisible();
    const int taken = PostEventNamed("dialog");
    if (taken)
        mBody.PlayDialog(line, dialogIndex, lineIndex, notice);
    else
        AnswerNotice(notice, -1);
    return taken;
}

void Char::SendEvacDone(NotifyProperty* notice) { Evacuate(notice); }

void Char::Escape(NotifyProperty* notice)
{
    AnswerNotice(notice, 0);
    mVisible = 0;
    mCollideActors = 0;
    mCollideWorld = 0;
    SendGameEvent(kGameEvent_Escaped, this, nullptr);
    mMoveGoal.Clear();
}

void Char::PostMove()
{
    // The move bits are removed only after their event, while each single bit below is removed
    // before its own, so the move event is handled with its bits still in mActions.
    if (uint32_t(mActions.Get()) & kAction_MoveMask) {
        PostEventNamed("move");
        mActions = int32_t(uint32_t(mActions.Get()) & ~kAction_MoveMask);
    }
    for (const ActionEvent& row : kActionEvents) {
        // The word is read afresh for each row, so clearing mActions while an event is handled
        // also cancels the events still waiting.
        if (mActions.Get() == 0)
            break;
        if (uint32_t(mActions.Get()) & row.bit) {
            mActions = int32_t(uint32_t(mActions.Get()) & ~row.bit);
            PostEventNamed(row.event);
        }
    }
    mActions = 0;
}

void Char::SetAimAngles(float heading, float pitch)
{
    // Wrapping infinity never ends and NaN compares false everywhere: such an aim is dropped.
    if (!std::isfinite(heading) || !std::isfinite(pitch))
        return;
    mAimPitch = std::clamp(pitch, -kAimPitchLimit, kAimPitchLimit);
    mAimHeading = WrapAngle(heading);
    PostEventNamed("aim");
}

void Char::AimAtPoint(const Vector3& point)
{
    if (!IsFinite(point))
        return;
    const float roll = mViewOffset.Get().z;
    const float height = mEyeHeight.Get() + mViewOffset.Get().y;
    const Vector3& p = mPos.Get();
    // The eye sits at the end of a pole of length height, tipped by the roll: with roll 0 it is
    // height straight above the position.
    const Vector3 eye{p.x - height * std::sin(roll), p.y + height * std::cos(roll), p.z};
    Vector3 direction;
    point.Sub(direction, eye);
    direction.Normalize();
    float heading = 0.0f, pitch = 0.0f;
    VecYawPitch(direction, heading, pitch);
    SetAimAngles(heading, pitch);
}

Vector3 Char::GetEyePosition() const
{
    return ViewPoint(mPos.Get(), mEyeHeight.Get(), mAimHeading.Get(), mViewOffset.Get());
}

Vector3 Char::GetAimPosition() const
{
    return ViewPoint(mPos.Get(), mEyeHeight.Get(), mAimHeading.Get(), mClientViewOffset.Get());
}

void Char::GetAimAngles(float* heading, float* pitch) const
{
    if (heading)
        *heading = mAimHeading.Get();
    if (pitch)
        *pitch = mAimPitch.Get();
}

void Char::SetAimCmd(float heading, float pitch)
{
    if (!std::isfinite(heading) || !std::isfinite(pitch))
        return;
    char text[96];
    // Degrees with two decimals: a heading of pi/2 and a pitch of 0 give "90.00 0.00". The largest
    // finite floats take 43 characters each, so the buffer holds two of them, the space and the
    // terminator.
    std::snprintf(text, sizeof text, "%.2f %.2f", heading * kDegreesPerRadian, pitch * kDegreesPerRadian);
    mAimCmd.Set(text);
    // Marks the text as changed even when it equals the last command, so that a repeated command
    // is sent again.
    mAimCmd.SetAllChangeBits();
    mInventory.UpdateFlashlight(heading, pitch);
}

void Char::SetActions(uint32_t word)
{
    mActions = static_cast<int32_t>(word);
    mActions.SetAllChangeBits();
}

void Char::SetUseStrength(int value) { mUseStrength = static_cast<uint8_t>(value); }

void Char::SetNextItem(int index) { mNextItem = static_cast<uint8_t>(index); }

int Char::GetSelectedItemIndex() const
{
    return mInventory.GetState() == kItemState_PuttingAway ? mInventory.GetNextItem() : mInventory.GetCurrentItem();
}

CharItem* Char::GetInventoryItem(int index) const { return mInventory.GetItem(index); }

int Char::GetNextItemIndex() const { return mInventory.GetNextItem(); }

int Char::GetUseProgress() { return mInventory.GetUseProgress(); }

int Char::FindUseTarget(float heading, float pitch, int* inReach, int* exit)
{
    return mInventory.FindUseTarget(heading, pitch, inReach, exit);
}

int Char::GetItemCount(int index) const { return mInventory.GetItemCount(index); }

void Char::SetAICommand(int order, const EntityHandleProperty* entity, const EntityHandleProperty* door,
                        const Vector3& point, int team, int option)
{
    // Stored one higher, so order 0 becomes 1 and stays distinct from a zero byte.
    mAICmd = static_cast<uint8_t>(order + 1);
    mAICmdEntity = entity ? entity->Get() : EntityHandle{};
    mAICmdDoor = door ? door->Get() : EntityHandle{};
    mAICmdPoint = point;
    // Team in the high four bits, option in the low four: team 2 with option 5 gives 37. An option
    // above 15 would spill into the team.
    mAICmdTeam = static_cast<uint8_t>(team * 16 + option);
    mAICmd.SetAllChangeBits();
}

void Char::RaiseCompliance()
{
    if (mComplianceLevel.Get() >= kMaxComplianceLevel)
        return;
    mComplianceLevel = static_cast<uint8_t>(mComplianceLevel.Get() + 1);
    mComplianceTime = GameApp::mGameTime + kComplianceDelay;
}

int Char::PopTutorialMsg(char* buffer, int size)
{
    if (!mTutorialMsg.Get()[0])
        return 0;
    // Without a usable buffer the message is still cleared and 1 returned, which lets a caller
    // discard it.
    if (buffer && size > 0)
        mTutorialMsg.ToString(buffer, size);
    mTutorialMsg.Set("");
    return 1;
}

void Char::SetSkinsParam(uint32_t mask)
{
    for (SkinProperty& skin : mSkins)
        skin.SetColor(mask);
    mShadow.SetColor(mask);
}
