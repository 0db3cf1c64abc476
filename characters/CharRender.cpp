/*
 * Gives a character its visible side and the shapes that traces test. CreateSceneObjects looks up
 * the skin entry, gives the shadow its sprite, prints the name on the vest and may put a blood
 * stain on a hurt character. After that, UpdateSceneObjects runs per frame to move the shadow,
 * body, held items and smoothed view offset, and UpdateSkins places the skins. Both trace methods
 * share one filter, AnswersTrace, and override the collide flag for the length of the base call.
 */
#include <cctype>
#include <cmath>
#include <cstdio>

#include "characters/Char.h"
#include "effects/Effect.h"
#include "engine/MathUtils.h"
#include "game/DebugTrace.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"

namespace {

constexpr uint8_t kFullHealth = 100;
// Below this the character is downed or dead.
constexpr uint8_t kStandingHealth = 16;
// mState: complying and secured.
constexpr uint8_t kCharState_Complying = 1;
constexpr uint8_t kCharState_Secured = 2;
constexpr float kViewOffsetEpsilon = 0.001f;
// Compared with the dot product of two unit directions, before and after a step: near -1 means
// that the step went past the target.
constexpr float kOvershootDot = -0.9f;
constexpr int kLabelX = 0;
constexpr int kLabelY = 4;

// The stain: a segment from 240 units out at a random bearing and height toward the spine,
// against the character's own skin only.
constexpr const char* kStainBone = "Biped spine2";
constexpr float kStainReach = 240.0f;
constexpr int kStainLow = -24;
constexpr int kStainHigh = 80;
constexpr uint32_t kStainTraceFlags = 0x100000;
constexpr float kStainLift = 2.0f;

struct VestFont {
    const char* name;
    // The fixed font that stands in for every named one draws in this colour, so the vests differ.
    uint32_t colour;
};
constexpr VestFont kRedVest = {"arial_15pt_red_vest", 0xFF3030};
constexpr VestFont kBlueVest = {"arial_15pt_blue_vest", 0x3070FF};
constexpr VestFont kWhiteVest = {"arial_15pt_white_vest", 0xFFFFFF};

// Ids 8 and 9 get red, 10 and 11 blue, and every other id falls through to white.
const VestFont& VestFontOf(int charId)
{
    if (charId == 8 || charId == 9)
        return kRedVest;
    if (charId == 10 || charId == 11)
        return kBlueVest;
    return kWhiteVest;
}

float GameTime() { return GameApp::mGameTime; }

// The first two components' difference, normalised when it has a length.
Vector3 FlatDirection(const Vector3& to, const Vector3& from)
{
    Vector3 d{to.x - from.x, to.y - from.y, 0.0f};
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Equal points leave a zero vector instead of dividing by zero; FollowViewOffset relies on
    // this when only the roll differs.
    if (length > 0.0f) {
        d.x /= length;
        d.y /= length;
    }
    return d;
}

}  // namespace

const char* Char::VestFontFor(int charId) { return VestFontOf(charId).name; }

// An invisible character answers nothing. A visible one that does not collide still answers kinds
// 1, 3 and 4.
bool Char::AnswersTrace(uint32_t kind) const
{
    if (!mVisible.Get())
        return false;
    return mCollideActors.Get() || kind == 1 || kind == 3 || kind == 4;
}

void Char::CreateSceneObjects()
{
    actor::CreateSceneObjects();
    mAmmoTable = GetAmmoTable(GetClassName());
    // A character made without any skin (only tests make one) shows nothing: no error, no label,
    // no stain.
    const bool skinned = GetSkinIndex(0) != kNoSkin;
    mSkinEntry = skinned ? GetSkinEntry(GetSkinIndex(0)) : nullptr;
    if (skinned && !mSkinEntry)
        Fatal("skin entry");
    mBody.FindLegBones();
    mInventory.CreateSceneObjects();
    int shadow = 0;
    if (GetSpriteData("shadow", &shadow))
        mShadow.SetSprite(shadow);
    // Starting at the current offset keeps the view from sliding into place on the first frames.
    mClientViewOffset = mViewOffset.Get();
    MakeVestLabel();
    if (mHealth.Get() < kFullHealth && gGameApp && gGameApp->IsBloodShown())
        PlaceStartStain();
}

void Char::MakeVestLabel()
{
    const ResourceHandle panel = mSkins[0].GetPartTexture("NAME");
    if (!panel)
        return;
    // A longer name is cut to kMaxLabelChars by snprintf.
    char text[kMaxLabelChars + 1];
    std::snprintf(text, sizeof text, "%s", mCharName.Get());
    // The cast to unsigned char matters: toupper is undefined for negative values, which plain
    // char can give for accented letters.
    for (char* c = text; *c; ++c)
        *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    ReleaseVestLabel();
    const ResourceHandle label = CreateTexture(panel);
    const VestFont& font = VestFontOf(mCharID.Get());
    CreateTextTexture(label, font.name, text, font.colour, kLabelX, kLabelY);
    mSkins[0].SetPartTexture("NAME", label);
    mVestLabel = label;
    mVestPlate = panel;
}

// The plate goes back on the skin before the label is deleted, so the skin is not left holding a
// dead texture. Clearing the handles makes a second call do nothing.
void Char::ReleaseVestLabel()
{
    if (!mVestLabel)
        return;
    mSkins[0].SetPartTexture("NAME", mVestPlate);
    DeleteTexture(mVestLabel);
    mVestLabel = 0;
    mVestPlate = 0;
}

void Char::PlaceStartStain()
{
    const int bone = mSkins[0].FindBone(kStainBone);
    if (!bone)
        return;
    const Vector3 spine = mSkins[0].GetBoneWorldPosition(bone);
    const float rise = static_cast<float>(RandomInt(kStainLow, kStainHigh));
    const float bearing = RandomFloat(0.0f, 360.0f) * 0.017453292f;
    // The bearing turns in the x-z plane: at 90 degrees the segment starts 240 units from the
    // spine along -x, with z unchanged.
    const Vector3 from{spine.x - kStainReach * std::sin(bearing), spine.y + rise,
                       spine.z - kStainReach * std::cos(bearing)};
    TraceResult hit;
    mSkins[0].TraceRay(from, spine, kStainTraceFlags, hit);
    if (!(hit.mDistance < kTraceNoHit))
        return;
    const Vector3& n = hit.mNormal;
    // The stain starts 2 units off the skin along its normal and faces back into it.
    const Vector3 at{hit.mPoint.x + kStainLift * n.x, hit.mPoint.y + kStainLift * n.y, hit.mPoint.z + kStainLift * n.z};
    const Vector3 facing{-n.x, -n.y, -n.z};
    EntityHandle self;
    self.SetFromRecord(this);
    char parameters[96];
    std::snprintf(parameters, sizeof parameters, "sprite=%s, depth=4, target=%s", "bleed_preplaced", self.ToText());
    SpawnEffect("decal", &at, &facing, parameters);
}

void Char::UpdateSceneObjects(float dt)
{
    if (mHealth.Get() < kStandingHealth)
        for (SkinProperty& skin : mSkins)
            skin.SetInstanceMode(2);
    mShadow.SetPosition(mPos.Get());
    mBody.Update(dt);
    actor::UpdateSceneObjects(dt);
    mInventory.RenderUpdate(dt);
    FollowViewOffset(dt);
    // Drops at most one level per call and restarts the timer from now, so a long gap does not
    // remove several levels at once. The level stops at 1 here.
    if (mComplianceLevel.Get() > 1 && mComplianceTime.Get() < GameTime()) {
        mComplianceLevel = static_cast<uint8_t>(mComplianceLevel.Get() - 1);
        mComplianceTime = GameTime() + kComplianceDecayStep;
    }
}

// Moves x and y along a straight line at constant speed, and the roll in z separately at its own
// rate.
void Char::FollowViewOffset(float dt)
{
    const Vector3& target = mViewOffset.Get();
    Vector3 view = mClientViewOffset.Get();
    if (std::fabs(target.x - view.x) <= kViewOffsetEpsilon && std::fabs(target.y - view.y) <= kViewOffsetEpsilon &&
        std::fabs(target.z - view.z) <= kViewOffsetEpsilon)
        return;
    const Vector3 d = FlatDirection(target, view);
    view.x += d.x * dt * kViewOffsetSpeed;
    view.y += d.y * dt * kViewOffsetSpeed;
    const Vector3 after = FlatDirection(target, view);
    // With x at 4, a target of 5 and a step of 2, x lands on 6; the direction flips from 1 to -1,
    // the dot is -1 and x snaps to 5. Without the snap the view would swing around the target.
    if (after.x * d.x + after.y * d.y < kOvershootDot) {
        view.x = target.x;
        view.y = target.y;
    }
    const float step = dt * kViewRollSpeed;
    if (view.z < target.z)
        view.z = std::fmin(view.z + step, target.z);
    else
        view.z = std::fmax(view.z - step, target.z);
    mClientViewOffset = view;
}

int Char::GetRenderObjects(RenderObject** out, int capacity)
{
    if (!mVisible.Get())
        return 0;
    int count = actor::GetRenderObjects(out, capacity);
    // Each later source writes behind the entries already stored and gets only the room left, so
    // the total stays within capacity.
    if (mCollideActors.Get() && gGameApp && gGameApp->DetailIs2() && count < capacity)
        count += mShadow.GetRenderSprite(out + count, capacity - count);
    if (count < capacity)
        count += mInventory.CollectRenderObjects(out + count, capacity - count);
    return count;
}

void Char::GetBoundBox(BBox* box)
{
    const Vector3& p = mPos.Get();
    const float w = mCharBoundRadius.Get();
    const float h = mBoundBoxHeight.Get();
    // Complying or being secured lowers the box only once kComplianceBoxDelay has passed since
    // mComplianceTime.
    const bool held = (mState.Get() == kCharState_Complying || mState.Get() == kCharState_Secured) &&
                      mComplianceTime.Get() + kComplianceBoxDelay < GameTime();
    // An exact comparison: any offset other than the crouch value itself keeps the full height.
    // Only the top drops; the bottom stays at p.y - h.
    const bool low = mViewOffset.Get().y == mCrouchOffset.Get() || held;
    box->min.Set(p.x - w, p.y - h, p.z - w);
    box->max.Set(p.x + w, p.y + (low ? kShortBoxTop * h : h), p.z + w);
}

void Char::UpdateSkins()
{
    for (int slot = 0; slot < kSkinSlots; ++slot)
        if (GetSkinIndex(slot) != kNoSkin && !mSkins[slot].CreateInstances(GetSkinIndex(slot), GetMagic()))
            DebugTrace("skin %d not found", GetSkinIndex(slot));
    // Slot 0 must be placed first, because the linked skins hang from its grips: slot 2 attaches
    // to "grip2".
    mSkins[0].PlaceWithAngles(Plus(mPos.Get(), mRenderOffset.Get()), mOrigin.Get(), mAngle.Get(), mPitch.Get(),
                              mBank.Get());
    for (int slot = 1; slot < kSkinSlots; ++slot) {
        if (!mSkinLink[slot].Get() || GetSkinIndex(slot) == kNoSkin)
            continue;
        char grip[16];
        std::snprintf(grip, sizeof grip, "grip%d", slot);
        mSkins[slot].AttachToGrip(mSkins[0], grip);
    }
}

void Char::TraceRay(const Vector3& start, const Vector3& end, uint32_t mask, TraceResult& result, uint32_t purpose)
{
    if (!AnswersTrace(purpose))
        return;
    // The flag is forced to 1 so that a kind admitted by AnswersTrace is traced as for a colliding
    // character. The saved value must go back afterwards, so no return may come in between.
    const uint8_t collide = mCollideActors.Get();
    mCollideActors = 1;
    actor::TraceRay(start, end, mask, result, purpose);
    mCollideActors = collide;
}

int Char::TraceBoundingSphere(const Vector3& start, const Vector3& end, uint32_t mask, uint32_t purpose,
                              float* entry, float* exit)
{
    // A refused trace returns 0 and leaves entry and exit unwritten.
    if (!AnswersTrace(purpose))
        return 0;
    const uint8_t collide = mCollideActors.Get();
    mCollideActors = 1;
    const int hit = actor::TraceBoundingSphere(start, end, mask, purpose, entry, exit);
    mCollideActors = collide;
    return hit;
}
