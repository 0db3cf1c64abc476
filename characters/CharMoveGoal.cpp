#include "characters/CharMoveGoal.h"

#include <cmath>
#include <cstdio>

#include "characters/Char.h"
#include "engine/Geometry.h"
#include "engine/MathUtils.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/WeaponDataTables.h"

namespace {

// Within 6 units (squared) the goal is reached.
constexpr float kNearSquared = 36.0f;
// Against the stored direction: below -0.9 the target lies behind (passed); below 0.9 the way
// has turned and the direction follows it.
constexpr float kPassedDot = -0.9f;
constexpr float kSameWayDot = 0.9f;

constexpr float kDegree = 0.017453292f;
// The side sectors: up to 45 degrees forward, up to 135 sideways, then backward; the sector
// of the current side grows by 5 degrees so that a facing on a border does not flicker.
constexpr float kForwardSector = 45.0f * kDegree;
constexpr float kSidewaysSector = 135.0f * kDegree;
constexpr float kSideHysteresis = 5.0f * kDegree;
// The spine twists at most this far from the body.
constexpr float kTwistLimit = 50.0f * kDegree;
// The body faces its heading once within this.
constexpr float kFacedAngle = 5.0f * kDegree;

constexpr float kArrivedWait = 0.125f;
constexpr float kFacedWait = 0.25f;
constexpr float kLeanWait = 0.5f;

constexpr int kPosture_Crouched = 1;
constexpr int kLean_Left = 1;
constexpr int kLean_Right = 2;

// Secured, downed, dead or hiding.
bool IsOutOfAction(const Char& c)
{
    return c.mState.Get() >= 2 && c.mState.Get() <= 5;
}

Vector3 Flat(const Vector3& v)
{
    return {v.x, 0.0f, v.z};
}

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

uint32_t LeanBit(int side)
{
    if (side == kLean_Left)
        return Char::kAction_LeanLeft;
    if (side == kLean_Right)
        return Char::kAction_LeanRight;
    return Char::kAction_NoLean;
}

// The spine's lean side (0 none, 1 left, 2 right). The lean handlers give the spine its side
// together with the view's roll (+5 degrees left, -5 right), which the server copy keeps.
int SpineLeanSide(const Char& c)
{
    const float roll = c.mViewOffset.Get().z;
    if (roll == Char::kLeanAngle)
        return kLean_Left;
    if (roll == -Char::kLeanAngle)
        return kLean_Right;
    return 0;
}

// Whether the item in hand (the next one while the inventory puts one away) has a hold
// animation for the owner's aim type: fields 4 and 5 of its row in the kind's item list.
bool HeldItemHasAimAnim(Char& c)
{
    const int index = c.mInventory.GetState() == kItemState_PuttingAway ? c.mInventory.GetNextItem()
                                                                          : c.mInventory.GetCurrentItem();
    char file[300];
    std::snprintf(file, sizeof file, "%s_data.dat", c.mInventory.GetKindName());
    const ItemDataTable* table = GetItemTable(file);
    if (!table || index < 0 || index >= table->Count())
        return false;
    const int field = c.mAimType.Get() ? 3 : 2;  // animNames[0] is field 2
    return table->GetEntry(index)->animNames[field].Text()[0] != '\0';
}

// The side code for the aim's heading a against the body's way, from the current side.
int16_t ChooseSide(float a, int16_t current)
{
    const float h = current == CharMoveGoal::kSide_Forward || current == CharMoveGoal::kSide_Backward
                        ? kSideHysteresis
                        : -kSideHysteresis;
    if (std::fabs(a) <= kForwardSector + h)
        return CharMoveGoal::kSide_Forward;
    if (a >= kForwardSector + h && a <= kSidewaysSector - h)
        return CharMoveGoal::kSide_TurnedRight;
    if (a <= -(kForwardSector + h) && a >= -(kSidewaysSector - h))
        return CharMoveGoal::kSide_TurnedLeft;
    return CharMoveGoal::kSide_Backward;
}

}  // namespace

CharMoveGoal::CharMoveGoal(Char* owner) : mOwner(owner) {}

CharMoveGoal::~CharMoveGoal() = default;

int CharMoveGoal::Set(const Vector3& target, int speed, int posture, const Vector3* facing, int aimWhileMoving,
                      NotifyProperty* notice, int lean, int)
{
    Char& c = *mOwner;
    // A point that is not finite would turn the body's heading into NaN.
    if (IsOutOfAction(c) || !IsFinite(target) || (facing && !IsFinite(*facing))) {
        c.AnswerNotice(notice, -1);
        return -1;
    }
    const Vector3 position = Flat(c.mPos.Get());
    mStartPoint = position;
    mTarget = Flat(target);
    mTarget.Sub(mDirection, position);
    mAlreadyThere = mDirection.LengthSquared() < kNearSquared;

    mSpeedCode = static_cast<int16_t>(speed);
    mPostureCode = static_cast<int16_t>(posture);
    mLeanSide = static_cast<uint8_t>(lean);
    mAimWhileMoving = aimWhileMoving != 0;
    mStartTime = GameApp::mGameTime;
    mWaitEnd = 0.0f;
    mLeanChanged = mLeanSide != SpineLeanSide(c);
    mNotice.Assign(notice);

    mHasFacing = facing != nullptr;
    if (facing) {
        mFacingPoint = *facing;
        mNoAimAnim = !HeldItemHasAimAnim(c);
        mAimWhileMoving = mAimWhileMoving && !mNoAimAnim && !mLeanChanged;
    } else {
        mAimWhileMoving = 0;
        mNoAimAnim = 0;
    }

    mDirection.Normalize();
    mState = kState_Moving;
    Steer();
    return 0;
}

void CharMoveGoal::Clear()
{
    mState = kState_Idle;
    mNotice.Assign(nullptr);
}

void CharMoveGoal::Update(float)
{
    if (mState == kState_Moving) {
        Steer();
    } else if (mState == kState_Waiting && mWaitEnd > 0.0f && GameApp::mGameTime >= mWaitEnd) {
        Answer(0);
        mState = kState_Idle;
        mOwner->mActions = static_cast<int32_t>(uint32_t(mOwner->mActions.Get()) | Char::kAction_Stop);
    }
}

void CharMoveGoal::Answer(int code)
{
    mOwner->AnswerNotice(&mNotice, code);
    mNotice.Assign(nullptr);
}

void CharMoveGoal::Steer()
{
    Char& c = *mOwner;
    if (IsOutOfAction(c)) {
        mState = kState_Idle;
        return;
    }
    const uint32_t posture = mPostureCode == kPosture_Crouched ? Char::kAction_Crouch : Char::kAction_Stand;
    c.mActions = static_cast<int32_t>(posture | LeanBit(mLeanSide));

    Vector3 way;
    mTarget.Sub(way, Flat(c.mPos.Get()));
    const float distanceSquared = way.LengthSquared();
    if (mAlreadyThere || distanceSquared < kNearSquared) {
        Arrive();
        return;
    }
    way.Normalize();
    const float dot = way.Dot(mDirection);
    if (dot < kPassedDot) {
        Arrive();
        return;
    }
    if (dot < kSameWayDot)
        mDirection = way;
    if (distanceSquared > kNearSquared)
        c.mCharHeading = VecHeadingAngle(way);

    if (!mHasFacing) {
        c.SetAimAngles(c.mCharHeading, 0.0f);
        mSideCode = kSide_Forward;
    } else {
        c.AimAtPoint(mFacingPoint);
        if (!mNoAimAnim) {
            mSideCode = ChooseSide(WrapHalfTurn(c.mAimHeading - c.mCharHeading), mSideCode);
        } else {
            mSideCode = kSide_Forward;
            if (mAlreadyThere)
                c.mCharHeading = c.mAimHeading.Get();
        }
    }

    uint32_t move = Char::kAction_Forward;
    if (mSideCode == kSide_Backward) {
        move = Char::kAction_Backward;
        c.mCharHeading = c.mCharHeading + kAnglePi;
    } else if (mSideCode == kSide_TurnedRight) {
        move = Char::kAction_Left;
        c.mCharHeading = c.mCharHeading + 0.5f * kAnglePi;
    } else if (mSideCode == kSide_TurnedLeft) {
        move = Char::kAction_Right;
        c.mCharHeading = c.mCharHeading - 0.5f * kAnglePi;
    }
    if (mSpeedCode == 1)
        move |= Char::kAction_Fast;
    else if (mSpeedCode == 2)
        move |= Char::kAction_Fast | Char::kAction_DoubleSpeed;
    c.mActions = static_cast<int32_t>(uint32_t(c.mActions.Get()) | move);
}

void CharMoveGoal::Arrive()
{
    Char& c = *mOwner;
    const float now = GameApp::mGameTime;
    if (mHasFacing) {
        c.AimAtPoint(mFacingPoint);
        const bool turnBody = mNoAimAnim ? mAlreadyThere != 0
                                         : std::fabs(WrapHalfTurn(c.mAimHeading - c.mCharHeading)) > kTwistLimit;
        if (turnBody)
            c.mCharHeading = c.mAimHeading.Get();
        if (mAimWhileMoving) {
            const float b = std::fabs(WrapHalfTurn(c.mAngle - c.mCharHeading));
            if (mAlreadyThere) {
                // The notice is answered when this wait ends.
                if (b < kFacedAngle) {
                    mState = kState_Waiting;
                    mWaitEnd = now + kFacedWait;
                }
                return;
            }
            if (b > kFacedAngle)
                return;
            mLeanChanged = 0;
        }
    }
    if (!mLeanChanged || now - mStartTime >= kLeanWait) {
        Answer(0);
        mState = kState_Waiting;
        mWaitEnd = now + kArrivedWait;
        return;
    }
    c.mActions = static_cast<int32_t>(uint32_t(c.mActions.Get()) | LeanBit(mLeanSide));
    mState = kState_Waiting;
    mWaitEnd = mStartTime + kLeanWait;
}
