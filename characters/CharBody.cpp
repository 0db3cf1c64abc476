/*
 * Runs a character's animation as two channels, one for the legs and one for the rest, beside
 * controllers for turning, spine, face and blood drops. A play request looks its record up by
 * name, picks a channel from the record's region and goes through PlayOnRegion, which weighs
 * priorities and cancels the other channel when the full body is involved. LoadAnimTable or
 * FindLegBones must have loaded the tables before a request can find a record. Update advances the
 * controllers and settles, between the two channels, whether aiming is allowed; OnAnimEvent turns
 * event texts into sounds and footsteps.
 */
#include "characters/CharBody.h"

#include <cstdio>

#include "characters/AnimChannel.h"
#include "characters/BloodDrops.h"
#include "characters/Char.h"
#include "characters/CharFace.h"
#include "characters/CharItem.h"
#include "characters/CharTurn.h"
#include "characters/SpineAim.h"
#include "engine/TextUtils.h"
#include "game/DebugTrace.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/CharacterDataTables.h"

namespace {

// The bones the lower-body channel animates; the upper-body channel animates every other.
constexpr const char* kLegBones[] = {
    "Biped Pelvis", "Biped R Thigh", "Biped R Calf", "Biped R Foot", "Biped R Toe0",
    "Biped L Thigh", "Biped L Calf", "Biped L Foot", "Biped L Toe0",
};
constexpr uint16_t kBoneMark_Lower = 1;
constexpr uint16_t kBoneMark_Upper = 2;
constexpr float kVisibleSeconds = 0.5f;
constexpr int kNoPriority = -1;

constexpr const char* kSoundEvent = "sound=";
// Must equal the length of the prefix above, since it is both the compare length and the offset to
// the name: "sound= step" skips 6 characters to " step", and SkipBlanks then leaves "step".
constexpr int kSoundEventChars = 6;
constexpr const char* kItemSoundEvent = "itemsound=";
constexpr int kItemSoundEventChars = 10;

// The foot events: which foot, and whether it is set down.
struct FootEvent {
    const char* text;
    int foot;
    int planted;
};
constexpr FootEvent kFootEvents[] = {
    {"LPLANT", 0, 1},
    {"LLIFT", 0, 0},
    {"RPLANT", 1, 1},
    {"RLIFT", 1, 0},
};

const char* SkipBlanks(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    return text;
}

Vector3 MotionVector(const AnimEntry& record, int first, float scale = 1.0f)
{
    return Vector3{record.position[first] * scale, record.position[first + 1] * scale,
                   record.position[first + 2] * scale};
}

}  // namespace

CharBody::CharBody(Char* owner) : mOwner(owner)
{
    mUpperAnim = std::make_unique<UpperBodyAnim>(this, owner);
    mLowerAnim = std::make_unique<LowerBodyAnim>(this, owner);
    mSpine = std::make_unique<SpineAim>(this, owner);
    mTurn = std::make_unique<CharTurn>(this, owner);
    mBlood = std::make_unique<BloodDrops>(this, owner);
    mFace = std::make_unique<CharFace>(this, owner);
}

CharBody::~CharBody()
{
    // Without these resets the members would go in reverse order of declaration, the face first
    // and the turn controller last.
    mUpperAnim.reset();
    mLowerAnim.reset();
    mSpine.reset();
    mTurn.reset();
    mBlood.reset();
    mFace.reset();
}

void CharBody::LoadTables()
{
    char file[300];
    std::snprintf(file, sizeof file, "%s_data.dat", mOwner->GetClassName());
    // The leading :: is needed because the class's own GetTransTable and GetAnimTable, which take
    // no arguments, would otherwise hide the free functions. The body keeps bare pointers and does
    // not free them.
    mTransTable = ::GetTransTable(file);
    mAnimTable = ::GetAnimTable(file);
}

void CharBody::LoadAnimTable()
{
    LoadTables();
    mLowerAnim->SetTables(mAnimTable, mTransTable);
    mUpperAnim->SetTables(mAnimTable, mTransTable);
    mSpine->Spawn();
    mTurn->Spawn();
    mBlood->Spawn();
    mFace->Spawn();
}

void CharBody::FindLegBones()
{
    SkinProperty& skin = mOwner->mSkins[0];
    // Everything is marked upper first and the leg bones then override it; in the other order the
    // blanket mark would wipe out the legs. A bone that cannot be marked is traced and the loop
    // goes on.
    skin.SetAllBoneGroups(kBoneMark_Upper);
    for (const char* bone : kLegBones)
        if (!skin.SetBoneGroup(bone, kBoneMark_Lower))
            DebugTrace("Bone '%s' not found", bone);
    LoadTables();
    mLowerAnim->SetClientTables(mAnimTable, mTransTable);
    mUpperAnim->SetClientTables(mAnimTable, mTransTable);
    mTurn->CreateSceneObjects();
    mSpine->CreateSceneObjects();
    mBlood->CreateSceneObjects();
    mFace->CreateSceneObjects();
}

void CharBody::ServerUpdate(float dt)
{
    mTurn->ServerUpdate(dt);
    mUpperAnim->ServerUpdate(dt);
    mLowerAnim->ServerUpdate(dt);
    mSpine->ServerUpdate(dt);
    mBlood->ServerUpdate(dt);
    mFace->ServerUpdate(dt);
}

void CharBody::Update(float dt)
{
    // The limit is inclusive: a skin last drawn at 10.0 still counts as visible at 10.5 but not at
    // 10.6.
    mVisible = GameApp::mGameTime - mOwner->mSkins[0].GetLastDrawTime() <= kVisibleSeconds ? 1 : 0;
    mTurn->Update(dt);
    mLowerAnim->Update(dt);
    // The choice falls after the lower channel's update and before the upper's, so the upper
    // channel updates with a flag that reflects this frame's legs. Its own last record is still
    // the one from before its update.
    const AnimEntry* upperLast = mUpperAnim->GetLastRecord();
    // kRegion_Full is 0, so the region alone cannot stand for "playing on the full body"; the
    // record index is tested for -1 first.
    const bool lowerOnFullBody = mLowerAnim->GetLast() != -1 && mLowerAnim->GetRegion() == kRegion_Full;
    if (lowerOnFullBody || (upperLast && upperLast->kind == kAnimKind_Abs)) {
        mAimAllowed = 0;
        mUpperAnim->SetLastAimBlend(-1.0f);
    } else {
        mAimAllowed = 1;
    }
    mUpperAnim->Update(dt);
    mSpine->Update(dt);
    mBlood->Update(dt);
    mFace->Update(dt);
}

int CharBody::PlayAnim(const char* name, NotifyProperty* notify, float minTime)
{
    int index = 0;
    const AnimEntry* record = mAnimTable ? mAnimTable->FindByName(name, &index) : nullptr;
    if (!record) {
        // A caller that waits on the notice gets its answer even when there is no table or no
        // record.
        if (notify)
            AddTimedEntityPair(notify, -3, 0.0f);
        return 0;
    }
    if (record->region == kRegion_Upper)
        return PlayOnRegion(record, index, mUpperAnim.get(), mLowerAnim.get(), notify, minTime);
    // Full and lower records both run on the lower channel. Motion is set only after a start, so a
    // refused request leaves the motion of the running record alone.
    if (!PlayOnRegion(record, index, mLowerAnim.get(), mUpperAnim.get(), notify, minTime))
        return 0;
    mLowerAnim->SetMotion(MotionVector(*record, 0), MotionVector(*record, 3), MotionVector(*record, 6), 0);
    return 1;
}

int CharBody::PlayAnimDir(const char* name, const Vector3& direction, int follow)
{
    int index = 0;
    const AnimEntry* record = mAnimTable ? mAnimTable->FindByName(name, &index) : nullptr;
    if (!record || record->region == kRegion_Upper)
        return 0;
    if (PlayOnRegion(record, index, mLowerAnim.get(), mUpperAnim.get(), nullptr, 0.0f)) {
        // Takes only the third value of each vector, at indexes 2, 5 and 8. A speed of 100 along
        // (0.6, 0, 0.8) gives (60, 0, 80), so the length of the direction scales the speed too.
        const auto along = [&](int first) {
            const float speed = record->position[first + 2];
            return Vector3{direction.x * speed, direction.y * speed, direction.z * speed};
        };
        mLowerAnim->SetMotion(along(0), along(3), along(6), follow);
    }
    return 0;
}

int CharBody::PlayOnRegion(const AnimEntry* record, int index, AnimChannel* channel, AnimChannel* other,
                           NotifyProperty* notify, float minTime)
{
    const AnimEntry* otherRecord = other->GetCurrentRecord();
    const AnimEntry* ownRecord = channel->GetCurrentRecord();
    const bool otherOnFullBody = otherRecord && other->GetRegion() == kRegion_Full;
    // A full-body record on the other channel sets the priority to beat, even when this channel
    // has a record of its own. Against priority 3, a 2 is refused and a 3 goes through; with
    // nothing playing the bar is -1, which a priority of 0 clears. A record that is already
    // current is refused too, unless it loops or has priority 0.
    const int oldPriority = otherOnFullBody ? otherRecord->priority : ownRecord ? ownRecord->priority : kNoPriority;
    bool refused = true;
    if (record->priority < oldPriority)
        DebugTrace("Ignoring %s, oldprior = %d", record->name.Text(), oldPriority);
    else if (channel->GetCurrent() == index && record->priority != 0 && !record->loops)
        DebugTrace("Ignoring %s, already playing", record->name.Text());
    else
        refused = false;
    if (refused) {
        if (notify)
            AddTimedEntityPair(notify, -3, 0.0f);
        return 0;
    }
    int region = record->region;
    if (region == kRegion_Lower && ItemLacksHoldAnim())
        region = kRegion_Full;
    // Uses the region after the hold check above, so a lower record that was widened to the full
    // body also stops the upper channel.
    if (otherRecord && (region == kRegion_Full || otherOnFullBody)) {
        DebugTrace("Stopping anim %s on region %d", otherRecord->name.Text(), other->GetRegion());
        other->Cancel();
    }
    DebugTrace("Playing anim %s on region %d", record->name.Text(), region);
    channel->Play(record, index, channel->GetEndEvent(), notify, minTime, region);
    return 1;
}

int CharBody::ItemLacksHoldAnim() const
{
    const CharInv& inventory = mOwner->mInventory;
    // While one item is being put away the next one decides, as that is what the hand will hold.
    // An empty hand counts as lacking the animation.
    const int item = inventory.GetState() == kItemState_PuttingAway ? inventory.GetNextItem() : inventory.GetCurrentItem();
    // Without a hold animation the legs' record moves the whole body.
    CharItem* held = inventory.GetItem(item);
    return held && held->GetAnimName(1)[0] ? 0 : 1;
}

int CharBody::IsLowerIdle() const { return mLowerAnim->IsPlaying() ? 0 : 1; }
int CharBody::GetLowerAnim() const { return mLowerAnim->GetCurrent(); }

void CharBody::PostToLower(int post) { mLowerAnim->EndAnim(1, post); }
void CharBody::PostToUpper(int post) { mUpperAnim->EndAnim(1, post); }
void CharBody::CancelLower() { mLowerAnim->Cancel(); }
void CharBody::CancelUpper() { mUpperAnim->Cancel(); }

void CharBody::PlayDialog(int line, int entry, int lineNumber, NotifyProperty* notify)
{
    mFace->PlayDialog(line, entry, lineNumber, notify);
}
void CharBody::StopDialog() { mFace->StopDialog(); }
void CharBody::SetSpineFlag(int side) { mSpine->mLeanSide = static_cast<uint8_t>(side); }
void CharBody::SetRecoil(float angle) { mSpine->mRecoil = angle; }

int CharBody::CanTorsoTurn() const
{
    const int id = mOwner->mCharID.Get();
    return mSpine->CanTurnTo(id >= 8 && id <= 11 ? kOfficerTurnTolerance : kTurnTolerance);
}

void CharBody::OnAnimEvent(const char* text)
{
    if (!text)
        return;
    if (StrEqualNoCaseN(text, kSoundEvent, kSoundEventChars)) {
        PlayEventSound(SkipBlanks(text + kSoundEventChars));
        return;
    }
    if (StrEqualNoCaseN(text, kItemSoundEvent, kItemSoundEventChars)) {
        // The item's sounds come with the items; a hand without one plays none.
        return;
    }
    for (const FootEvent& foot : kFootEvents)
        if (StrEqualNoCase(text, foot.text)) {
            mLowerAnim->OnFootEvent(foot.foot, foot.planted);
            return;
        }
    DebugTrace("Unknown animation event received: '%s'", text);
}

void CharBody::PlayEventSound(const char* name)
{
    DebugTrace("Sound event: %s", name);
    // One sound member serves all "sound=" events, so a new event cuts off the previous sound,
    // even when the new name has no data and nothing follows.
    mSound.SetPosition(mOwner->mPos.Get());
    mSound.Stop();
    if (HasSoundData(name))
        mSound.PlayAt(SoundProperty::FindSound(name));
}
