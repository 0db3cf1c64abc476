/*
 * Holds a character's items and steps the one in hand through being put away, taken out, used and
 * reloaded. mState decides which requests are accepted: one that is taken tells the held item to
 * begin and leaves the inventory busy until the done or canceled event of that action makes it
 * ready again. Changing items takes two such rounds, the old item away and then the one in
 * mNextItem out. An item's number is its row in the kind's table, and number 0 is the empty hand.
 * The drawing part turns the flashlight state into beam lights and a corona.
 */
#include "characters/CharInv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "characters/Char.h"
#include "characters/CharItem.h"
#include "characters/GunItem.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/TextUtils.h"
#include "game/DebugTrace.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "game/tables/CharacterDataTables.h"
#include "game/tables/ParamList.h"
#include "game/tables/WeaponDataTables.h"
#include "objects/EntityHandleProperty.h"
#include "objects/GameEntity.h"
#include "objects/PluginRegistry.h"

namespace {

constexpr int kFullCount = 100;
constexpr int kSteeredHealth = 16;
constexpr float kBeamRadius = 20.0f;
constexpr float kBeamNearSq = 225.0f;
constexpr float kBeamFarSq = 129600.0f;
constexpr float kBeamGrowth = 7.702677e-6f;
constexpr float kCoronaCone = 0.5f;
constexpr float kCoronaRoll = 0.1745f;

// The radius of a beam light d units away: 20 at 15 units or nearer, close to 40 from 360 on.
float BeamRadius(float d)
{
    // Grows with the squared distance, so slowly at first: at 100 units (10000 - 225) *
    // 7.702677e-6 is 0.075 and the radius 21.5.
    const float d2 = std::clamp(d * d, kBeamNearSq, kBeamFarSq);
    return ((d2 - kBeamNearSq) * kBeamGrowth + 1.0f) * kBeamRadius;
}

}  // namespace

const char* ItemStateName(int state)
{
    // Indexed by state, so the order must follow the kItemState_ values.
    static constexpr const char* kNames[] = {"READY", "TAKING OUT", "PUTTING AWAY", "RELOADING", "USING", "CANCELLING"};
    return state >= 0 && state < 6 ? kNames[state] : "INVALID";
}

CharInv::CharInv(Char* owner, const char* kindName) : mOwner(owner), mKindName(kindName)
{
    // The starting values are stored before the members join the record, so none is sent as a
    // change: every copy starts with them.
    mNextItem = kNoItem;
    mFlashlight = kFlashlight_Clearing;
    mState = kItemState_Ready;
    mCurrentItem.Register(kPropertyMode_ServerToClient, 1);
    mNextItem.Register(kPropertyMode_ServerToClient, 1);
    mFlashlight.Register(kPropertyMode_ServerToClient, 1);
    // The corona and the lights are registered as local, because UpdateFlashlight works them out
    // from mFlashlight, which is sent.
    mCorona.Register(kPropertyMode_Local, 0);
    for (LightProperty& light : mBeamLights)
        light.Register(kPropertyMode_Local, 0);
    mMuzzleLight.Register(kPropertyMode_Local, 0);
    mState.Register(kPropertyMode_ServerToClient, 1);
}

CharInv::~CharInv()
{
    for (CharItem* item : mItems)
        delete item;
}

void CharInv::ReadItems()
{
    // Reads once: a second call with items present changes nothing.
    if (!mKindName.Text()[0] || !mItems.empty())
        return;
    char file[300];
    std::snprintf(file, sizeof file, "%s_data.dat", mKindName.Text());
    // A kind without its data file (made bare, before any spawn) carries nothing; its spawn
    // reports the missing file.
    FileManagerList* files = EngineGlobals::mFileManagers;
    if (!files || !files->Exists(file, nullptr, 0))
        return;
    const ItemDataTable* table = GetItemTable(file);
    if (!table)
        return;
    mItems.reserve(static_cast<size_t>(table->Count()));
    for (int i = 0; i < table->Count(); ++i) {
        const ItemEntry* row = table->GetEntry(i);
        const char* name = row->className.Text();
        // Number 0 stands for nothing held and for an empty primary or secondary slot, so its row
        // must be the None item.
        if (i == 0 && !StrEqualNoCase(name, "None"))
            ParamError("'None' inventory item must be first");
        CharItem* item = PluginRegistry::Global().CreateAs<CharItem>(kPluginType_CharItem, name, 0);
        if (!item)
            ParamError("Character item class '%s' not found", name);
        item->SetOwner(mOwner);
        item->SetDataRow(row);
        // One item per row in table order keeps an item's index equal to its row, and that index
        // is what goes to the clients.
        mItems.push_back(item);
    }
}

void CharInv::SetState(int state)
{
    mState = static_cast<uint8_t>(state);
    DebugTrace("inventory state set to %s", ItemStateName(state));
}

// --- Items and look-ups.

int CharInv::GetCurrentItem() const
{
    // A number without an item, as when the list is not read yet, falls back to 0; GetItem still
    // answers null while the list is empty.
    const int index = mCurrentItem.Get();
    return index < GetItemListCount() ? index : 0;
}

uint8_t CharInv::GetNextItem() const
{
    const uint8_t index = mNextItem.Get();
    return index < GetItemListCount() ? index : kNoItem;
}

CharItem* CharInv::GetItem(int index) const
{
    return index >= 0 && index < GetItemListCount() ? mItems[static_cast<size_t>(index)] : nullptr;
}

CharItem* CharInv::GetGunAt(int index) const
{
    CharItem* item = GetItem(index);
    return item && item->IsGun() ? item : nullptr;
}

CharItem* CharInv::GetCurrentGun() const { return GetGunAt(GetCurrentItem()); }

int CharInv::IsGunLinked() const
{
    CharItem* gun = GetCurrentGun();
    return gun && gun->IsLinked() ? 1 : 0;
}

int CharInv::FindItemIndex(const char* name) const
{
    // An empty name asks for the None item, so with the items read it finds index 0 instead of -1.
    const char* wanted = name && name[0] ? name : "none";
    for (int i = 0; i < GetItemListCount(); ++i)
        if (StrEqualNoCase(mItems[static_cast<size_t>(i)]->GetName(), wanted))
            return i;
    return -1;
}

int CharInv::FindItem(const char* name)
{
    const int index = FindItemIndex(name);
    if (index < 0)
        mOwner->Fatal("Item '%s' not found", name ? name : "");
    return index;
}

CharItem* CharInv::FindItemByName(const char* name) { return GetItem(FindItem(name)); }

// Stores the number only; SwitchToItem also moves the link from the old item to the new one.
void CharInv::SetCurrentItem(int index) { mCurrentItem = static_cast<uint8_t>(index); }

void CharInv::SwitchToItem(int index)
{
    CharItem* item = GetItem(index);
    if (!item)
        return;
    // The old item is unlinked before the number changes, because Held goes by the number.
    if (CharItem* held = Held())
        held->Unlink();
    mCurrentItem = static_cast<uint8_t>(index);
    item->Link();
}

int CharInv::GetItemCount(int index) const
{
    CharItem* item = GetItem(index);
    return item ? item->GetCount() : 0;
}

int CharInv::GetUseProgress() const
{
    CharItem* item = Held();
    return item ? item->GetUseProgress() : 0;
}

void CharInv::GetStatusNote(char* text, int size) const
{
    if (CharItem* item = Held())
        item->GetStatusNote(text, size);
    else if (size > 0)
        text[0] = '\0';
}

int CharInv::FindUseTarget(float heading, float pitch, int* inReach, int* exit)
{
    CharItem* item = Held();
    if (!item) {
        if (inReach)
            *inReach = 0;
        return 0;
    }
    return item->FindUseTarget(heading, pitch, inReach, exit);
}

void CharInv::ResetItems()
{
    for (CharItem* item : mItems) {
        item->Init();
        item->SetCount(kFullCount);
    }
}

void CharInv::Update(float dt)
{
    CharItem* item = Held();
    if (!item)
        return;
    // A gun in a ready hand must be linked, so code that makes the inventory ready has to see to
    // the link.
    if (item->IsGun() && mState.Get() == kItemState_Ready && !item->IsLinked())
        ParamError("%s is holding %s, but not linked", mOwner->mCharName.Get(), item->GetName());
    item->Update(dt);
}

int CharInv::ChooseReloadAmmo(int index)
{
    auto* gun = dynamic_cast<GunItem*>(GetGunAt(index));
    if (!gun)
        return 0;
    // Chosen against the kind in use, not against the last choice: with 1 in use, repeated calls
    // keep giving 2.
    gun->SetReloadAmmo(gun->mAmmoInUse.Get() == 1 ? 2 : 1);
    return 1;
}

// Starts from type -1 and zero rounds, which is the answer for an index without a gun. Only the
// kind in use gets a count of rounds in the gun; the other stays 0.
void CharInv::GetGunInfo(int index, GunInfo* info) const
{
    *info = GunInfo{{-1, -1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
    auto* gun = dynamic_cast<GunItem*>(GetGunAt(index));
    if (!gun)
        return;
    if (const GunEntry* row = GetGunData(gun->GetName())) {
        info->type[0] = row->primaryAmmo.type;
        info->type[1] = row->secondaryAmmo.type;
    }
    info->inGun[gun->GetKindInUse()] = gun->GetRoundsInGun();
    for (int kind = 0; kind < 2; ++kind) {
        info->carried[kind] = gun->GetRoundsCarried(kind);
        info->perLoad[kind] = gun->GetRoundsPerLoad(kind);
        info->bestReload[kind] = gun->GetBestReloadRounds(kind);
    }
}

// --- The state machine.

void CharInv::SelectItem(int index)
{
    const int state = mState.Get();
    if (index < 0 || index >= GetItemListCount()) {
        DebugTrace("ignoring transition (item index %d is invalid) (state=%s)", index, ItemStateName(state));
        return;
    }
    CharItem* item = GetItem(index);
    if (item->IsDropped()) {
        DebugTrace("%s: ignoring transition (dropped)", item->GetName());
        return;
    }
    if (state == kItemState_Reloading || state == kItemState_Using) {
        DebugTrace("%s: ignoring transition (reloading or using)", item->GetName());
        return;
    }
    // The hand is already emptying, so only the goal changes: on the way to item 3 a request for 5
    // makes OnPutAwayDone take out 5. This comes before the already-selected test, so the item
    // being put away can be asked back.
    if (state == kItemState_PuttingAway) {
        mNextItem = static_cast<uint8_t>(index);
        return;
    }
    if (state != kItemState_Ready && state != kItemState_TakingOut && state != kItemState_Cancelling)
        return;
    if (index == GetCurrentItem()) {
        DebugTrace("%s: ignoring transition (already selected)", item->GetName());
        return;
    }
    if (state == kItemState_TakingOut)
        CancelTransition();
    // Held remembers a lit flashlight, so that OnTakeOutDone can light the next item's.
    if (mFlashlight.Get() == kFlashlight_On)
        mFlashlight = kFlashlight_Held;
    // Goal and state are stored before the item starts, since OnPutAwayDone reads both.
    mNextItem = static_cast<uint8_t>(index);
    SetState(kItemState_PuttingAway);
    Held()->StartPutAway();
}

void CharInv::CancelTransition()
{
    const int state = mState.Get();
    if (state != kItemState_TakingOut && state != kItemState_PuttingAway)
        return;
    SetState(kItemState_Cancelling);
    CharItem* item = Held();
    const AnimDataTable* table = mOwner->mBody.GetAnimTable();
    // The take-out record tells which half of the body to stop, for putting away as well. Without
    // a record, or with one of another region, it is the lower half.
    const AnimEntry* record = item && table ? table->FindByName(item->GetTakeOutAnim()) : nullptr;
    if (record && record->region == kAnimRegion_Upper)
        mOwner->mBody.CancelUpper();
    else
        mOwner->mBody.CancelLower();
}

void CharInv::OnPutAwayDone()
{
    // An event that arrives in another state, such as after a cancel, is ignored.
    if (mState.Get() != kItemState_PuttingAway)
        return;
    // Unlinked while it is still the held item; then the number moves on. No goal, or one outside
    // the list, gives item 0.
    if (CharItem* item = Held())
        item->Unlink();
    const uint8_t next = GetNextItem();
    mCurrentItem = next == kNoItem ? 0 : next;
    mNextItem = kNoItem;
    SetState(kItemState_TakingOut);
    if (CharItem* item = Held())
        item->StartTakeOut();
}

void CharInv::OnTakeOutDone()
{
    if (mState.Get() != kItemState_TakingOut)
        return;
    SetState(kItemState_Ready);
    CharItem* item = Held();
    if (!item)
        return;
    // An item without a flashlight leaves the state at held, so a later item that has one can
    // light up.
    if (mFlashlight.Get() == kFlashlight_Held && item->HasFlashlight())
        mFlashlight = kFlashlight_On;
    if (!item->IsLinked())
        item->Link();
}

void CharInv::OnTakeOutCanceled()
{
    // Read before the state is overwritten. Cancelling means the inventory asked for the stop
    // itself, for another item or a drop, and the link is left as it is; after a stop from
    // elsewhere the item is linked again.
    const bool relink = mState.Get() != kItemState_Cancelling;
    SetState(kItemState_Ready);
    CharItem* item = Held();
    if (relink && item && !item->IsLinked())
        item->Link();
}

void CharInv::OnPutAwayCanceled() { OnTakeOutCanceled(); }

void CharInv::UseItem(int strength, EntityHandleProperty& target)
{
    CharItem* item = Held();
    if (mState.Get() != kItemState_Ready || !item || !item->IsLinked()) {
        DebugTrace("%s: item use ignored (state=%s)", item ? item->GetName() : "", ItemStateName(mState.Get()));
        return;
    }
    // Guards guns only; GenericUse has the same conditions but no such test.
    if (item->IsGun() && IsGuardedTarget(target))
        return;
    // An answer of 1 makes the inventory busy; after any other it stays ready for the next
    // request.
    if (item->Use(strength, &target) == 1)
        SetState(kItemState_Using);
}

bool CharInv::IsGuardedTarget(const EntityHandleProperty& target) const
{
    // The rule binds only shooters whose ID lies in the element range, ends included; another ID
    // gets false at once. Their victims are spared when secured or in posture 1 or 2.
    const int id = mOwner->mCharID.Get();
    if (id < kFirstElementId || id > kLastElementId)
        return false;
    const Char* victim = AsChar(target.ResolveServer());
    if (!victim)
        return false;
    const int posture = victim->mState.Get();
    if (!victim->mSecured.Get() && posture != 1 && posture != 2)
        return false;
    DebugTrace("Preventing AI assassination: shooter=%s, target=%s", mOwner->mCharName.Get(), victim->mCharName.Get());
    return true;
}

void CharInv::GenericUse(int strength, EntityHandleProperty& target)
{
    CharItem* item = Held();
    if (mState.Get() != kItemState_Ready || !item || !item->IsLinked()) {
        DebugTrace("%s: generic use denied -- busy or not ready (state=%s)", item ? item->GetName() : "",
                   ItemStateName(mState.Get()));
        return;
    }
    if (item->GenericUse(strength, &target) == 1)
        SetState(kItemState_Using);
}

void CharInv::Reload()
{
    CharItem* item = Held();
    if (!item)
        return;
    const char* reason = nullptr;
    // Tested first, so an item that can't reload is reported as such even while the inventory is
    // busy.
    if (!item->CanReload())
        reason = "can't reload";
    else if (mState.Get() != kItemState_Ready || !item->IsLinked())
        reason = "busy or not ready";
    if (reason) {
        DebugTrace("%s: reload denied -- %s (state=%s)", item->GetName(), reason, ItemStateName(mState.Get()));
        return;
    }
    if (item->StartReload() == 1)
        SetState(kItemState_Reloading);
}

void CharInv::OnItemDone()
{
    // Ready is set before the item hears of it, so a state that UseDone may bring about is not
    // overwritten.
    SetState(kItemState_Ready);
    if (CharItem* item = Held())
        item->UseDone();
}

void CharInv::OnItemCanceled()
{
    SetState(kItemState_Ready);
    if (CharItem* item = Held())
        item->UseCanceled();
}

void CharInv::OnGenericDone()
{
    SetState(kItemState_Ready);
    if (CharItem* item = Held())
        item->GenericDone();
}

void CharInv::OnGenericCanceled()
{
    SetState(kItemState_Ready);
    if (CharItem* item = Held())
        item->GenericCanceled();
}

void CharInv::OnReloadDone()
{
    SetState(kItemState_Ready);
    if (CharItem* item = Held())
        item->ReloadDone();
}

void CharInv::OnReloadCanceled()
{
    const bool relink = mState.Get() != kItemState_Cancelling;
    SetState(kItemState_Ready);
    CharItem* item = Held();
    // An interrupted reload restores the link through the reload's own operation, not through
    // Link.
    if (relink && item)
        item->ReloadLink();
}

void CharInv::DropItem()
{
    const int state = mState.Get();
    // In the middle of a change the held item may be unlinked, and the test below would refuse it,
    // so it is linked first.
    if (state == kItemState_TakingOut || state == kItemState_PuttingAway) {
        CancelTransition();
        if (CharItem* item = Held())
            item->Link();
    }
    CharItem* item = Held();
    if (!item || !item->IsLinked())
        return;
    item->Drop();
    const uint8_t index = static_cast<uint8_t>(GetCurrentItem());
    // The slot is freed so that PickUp can fill it and SpawnEvidence no longer finds the dropped
    // item there.
    if (mOwner->mPrimaryItem.Get() == index)
        mOwner->mPrimaryItem = 0;
    if (mOwner->mSecondaryItem.Get() == index)
        mOwner->mSecondaryItem = 0;
    mCurrentItem = 0;
}

void CharInv::SpawnEvidence()
{
    const int primary = mOwner->mPrimaryItem.Get();
    const int secondary = mOwner->mSecondaryItem.Get();
    for (int i = 0; i < GetItemListCount(); ++i) {
        CharItem* item = mItems[static_cast<size_t>(i)];
        if (!item->IsDropped() && (i == primary || i == secondary))
            item->SpawnWorldCopy();
    }
}

void CharInv::PickUp(int index, const EntityHandleProperty* worldItem)
{
    CharItem* item = GetItem(index);
    if (!item)
        return;
    // Fills the first free slot, 0 being free; with both taken the item still goes into the hand
    // but no slot names it.
    if (mOwner->mPrimaryItem.Get() == 0)
        mOwner->mPrimaryItem = static_cast<uint8_t>(index);
    else if (mOwner->mSecondaryItem.Get() == 0)
        mOwner->mSecondaryItem = static_cast<uint8_t>(index);
    if (CharItem* held = Held())
        held->Unlink();
    mCurrentItem = static_cast<uint8_t>(index);
    item->Link();
    item->OnPickUp(worldItem);
    // The world entity is triggered last, after OnPickUp has been given its handle; with a null
    // handle nothing is triggered.
    if (GameEntity* entity = worldItem ? worldItem->ResolveServer() : nullptr)
        entity->Trigger();
}

// --- Forwarders to the held item.

#define TROV_FORWARD(Operation, ItemOperation) \
    void CharInv::Operation()                  \
    {                                          \
        if (CharItem* item = Held())           \
            item->ItemOperation();             \
    }
// These do nothing without a held item, and none of them looks at mState.
TROV_FORWARD(OnItemOnTime, OnUseTime)
TROV_FORWARD(OnItemTrigger, Trigger)
TROV_FORWARD(LinkItem, Link)
TROV_FORWARD(UnlinkItem, Unlink)
TROV_FORWARD(ReloadLink, ReloadLink)
TROV_FORWARD(ReloadUnlink, ReloadUnlink)
TROV_FORWARD(DropMag, DropMag)
TROV_FORWARD(OnGenericOnTime, GenericOnTime)
TROV_FORWARD(OnGenericTrigger, GenericTrigger)
#undef TROV_FORWARD

// --- The flashlight and drawing (client).

void CharInv::ToggleFlashlight()
{
    CharItem* item = Held();
    if (!item || !item->HasFlashlight())
        return;
    const uint8_t state = mFlashlight.Get();
    // Off is not stored here: UpdateFlashlight returns at once on off, so clearing is what lets it
    // reach ClearBeam, which disables the lights and then stores off.
    mFlashlight = state == kFlashlight_Off || state == kFlashlight_Clearing ? kFlashlight_On : kFlashlight_Clearing;
}

void CharInv::CreateSceneObjects()
{
    mOwner->mSkins[0].SetPartVisible("handgun", 0);
    for (CharItem* item : mItems)
        item->CreateSceneObjects();
    int corona = 0;
    if (GetSpriteData("flight_corona", &corona))
        mCorona.SetSprite(corona);
    if (mOwner->mIsClientControlled.Get())
        mCorona.SetFrame(1);
}

void CharInv::RenderUpdate(float dt)
{
    if (CharItem* item = Held())
        item->RenderUpdate(dt);
    // A client-controlled character with health of 16 or more does not get its beam from
    // mAimHeading and mAimPitch here.
    if (!mOwner->mIsClientControlled.Get() || mOwner->mHealth.Get() < kSteeredHealth)
        UpdateFlashlight(mOwner->mAimHeading.Get(), mOwner->mAimPitch.Get());
}

int CharInv::CollectRenderObjects(RenderObject** out, int capacity)
{
    int count = 0;
    if (mFlashlight.Get() == kFlashlight_On && capacity > 0)
        count += mCorona.GetRenderSprite(out, capacity);
    if (CharItem* item = Held())
        count += item->GetRenderObjects(out + count, capacity - count);
    return count;
}

void CharInv::ClearBeam()
{
    mBeamLights[0].SetEnabled(0);
    mBeamLights[1].SetEnabled(0);
    mFlashlight = kFlashlight_Off;
}

void CharInv::PlaceBeamLight(int ray, const Vector3& start, const Vector3& direction, float distance, bool place)
{
    LightProperty& light = mBeamLights[ray];
    if (!place) {
        light.SetEnabled(0);
        return;
    }
    // Stands kBeamLightBack short of the surface that was hit, on the side the beam comes from.
    light.Place(Plus(start, Scaled(direction, distance - kBeamLightBack)), Vector3{1.0f, 1.0f, 1.0f}, BeamRadius(distance),
                nullptr);
    light.SetEnabled(1);
}

void CharInv::UpdateFlashlight(float heading, float pitch)
{
    if (!IsHardwareRasterizer() || mFlashlight.Get() == kFlashlight_Off)
        return;
    CharItem* item = Held();
    if (mFlashlight.Get() != kFlashlight_On || !item || !item->HasFlashlight() || !item->IsLinked()) {
        ClearBeam();
        return;
    }
    const Vector3 start = mOwner->GetAimPosition();
    // A unit vector, so scaling it by a distance gives a point that far away. Heading 0 looks
    // along +z, a quarter turn along +x, and a positive pitch points down.
    const Vector3 direction{std::cos(pitch) * std::sin(heading), -std::sin(pitch), std::cos(pitch) * std::cos(heading)};
    const Vector3 end = Plus(start, Scaled(direction, kBeamLength));
    float distance[2];
    for (int ray = 0; ray < 2; ++ray) {
        const TraceResult hit = ClientWorldTrace(start, end, mOwner, kBeamMask[ray], 0);
        // The trace answers a squared distance. The no-hit value is passed on without the root, so
        // the tests below still know it.
        distance[ray] = hit.mDistance < kTraceNoHit ? std::sqrt(hit.mDistance) : kTraceNoHit;
    }
    // The second light only where it stands apart from the first.
    PlaceBeamLight(0, start, direction, distance[0], distance[0] < kTraceNoHit);
    // With hits at 100 and 110 the gap of 10 is under the radius of 21.8, so one light serves; at
    // 100 and 130 the gap of 30 exceeds 22.6 and both are placed.
    PlaceBeamLight(1, start, direction, distance[1],
                   distance[1] < kTraceNoHit && std::fabs(distance[1] - distance[0]) >= BeamRadius(distance[1]));
    Vector3 point;
    Vector3 along;
    // The corona sits at the point the item gives for its light, not at the aim position where the
    // beam starts.
    item->GetFlashlightPoint(&point, &along);
    mCorona.SetPosition(point);
    mCorona.SetFacing(along, kCoronaCone, kCoronaRoll);
    mCorona.SetColor(mOwner->mSkins[0].GetColor());
}
