#include "objects/CollisionPass.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/BoxGrid.h"
#include "engine/Geometry.h"
#include "engine/MathUtils.h"
#include "entities/Actor.h"
#include "game/DebugTrace.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "objects/ClassInfo.h"
#include "objects/EntityHandle.h"
#include "objects/EntityRecord.h"
#include "objects/Server.h"

namespace {

constexpr float kMoveEpsilon = 0.001f;
constexpr float kPushMargin = 0.001f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kFallHeadingStep = 0.0872665f;  // 5 degrees
constexpr int kFallSteps = 12;
constexpr float kFallLengthPerRadius = 3.5f;
constexpr float kFreeFallCost = 2.0f;
constexpr float kGroundReach = 5000.0f;
constexpr float kMaxFallPitch = 0.7853982f;

struct Contact {
    EntityHandle first;
    EntityHandle second;
};

// The one contact list; it lives for one collision pass.
Contact gContacts[kMaxCollisionContacts];
int gContactCount = 0;

// Which pairs of listed actors the contact list holds: a row of bits for each listed actor, so
// that the pass looks a pair up without walking the list. Its room is kept.
class ListedPairs {
public:
    void Take(size_t count)
    {
        mWords = (count + 63) / 64;
        mBits.assign(count * mWords, 0);
    }
    void Clear() { std::fill(mBits.begin(), mBits.end(), 0); }
    void Add(size_t a, size_t b)
    {
        Row(a)[b / 64] |= uint64_t(1) << (b % 64);
        Row(b)[a / 64] |= uint64_t(1) << (a % 64);
    }
    bool Has(size_t a, size_t b) { return (Row(a)[b / 64] >> (b % 64)) & 1; }

private:
    uint64_t* Row(size_t i) { return &mBits[i * mWords]; }

    std::vector<uint64_t> mBits;
    size_t mWords = 0;
};
ListedPairs gPairsNow;
constexpr int kUnlisted = -1;

void ClearContacts()
{
    for (Contact& c : gContacts)
        c = Contact{};
    gContactCount = 0;
    gPairsNow.Clear();
}

EntityHandle HandleOf(const actor* a)
{
    EntityHandle h;
    h.SetFromRecord(a);
    return h;
}

bool SameHandle(const EntityHandle& a, const EntityHandle& b)
{
    return a.mIndex == b.mIndex && a.mMagic == b.mMagic;
}

// CollisionContactKnown, from the bits when both actors are listed.
bool ContactKnown(const actor* first, int firstIndex, const actor* second, int secondIndex)
{
    if (firstIndex != kUnlisted && secondIndex != kUnlisted)
        return gPairsNow.Has(size_t(firstIndex), size_t(secondIndex));
    return CollisionContactKnown(first, second);
}

void RecordContact(const actor* first, int firstIndex, const actor* second, int secondIndex)
{
    if (gContactCount >= kMaxCollisionContacts || ContactKnown(first, firstIndex, second, secondIndex))
        return;
    gContacts[gContactCount++] = {HandleOf(first), HandleOf(second)};
    if (firstIndex != kUnlisted && secondIndex != kUnlisted)
        gPairsNow.Add(size_t(firstIndex), size_t(secondIndex));
}

bool Moved(const Vector3& a, const Vector3& b)
{
    return std::fabs(a.x - b.x) >= kMoveEpsilon || std::fabs(a.y - b.y) >= kMoveEpsilon ||
           std::fabs(a.z - b.z) >= kMoveEpsilon;
}

bool NeedsResolution(const actor* a)
{
    if (!a->mCollideActors.Get() && !a->mCollideWorld.Get())
        return false;
    if (Moved(a->mPos.Get(), a->mLastPos.Get()))
        return true;
    return a->mRender.Get() == actor::kRender_Solid &&
           std::fabs(a->mAngle.Get() - a->mLastAngle.Get()) >= kMoveEpsilon;
}

actor* ActorAt(const EntityList& list, int i)
{
    EntityRecord* record = list.GetAt(i);
    return record && record->mEntity ? static_cast<actor*>(record->mEntity) : nullptr;
}

// The server's actors as the pass (or a resolution called on its own) began, so the many walks
// of a resolution read a compact list instead of the entity records; its room is kept. Each
// keeps its collision box, taken again whenever a collision operation was handed the actor.
std::vector<actor*> gActorsNow;
std::vector<BBox> gBoxesTaken;
BoxGrid gBoxesNow;
int gNesting = 0;

// Marks a pass or a resolution under way, whose walks read the list taken as it began.
struct Nested {
    Nested() { ++gNesting; }
    ~Nested() { --gNesting; }
};

// The world's answers to the cylinder tests of one resolution, by the bits of their queries: the
// world does not change while actors are resolved, and a jammed actor asks again and again from
// where it stands. An answer keeps which outputs the world's test wrote.
class WorldSweepMemo {
public:
    void Forget()
    {
        if (++mSerial == 0) {
            mEntries.fill(Entry{});
            mSerial = 1;
        }
    }
    int Sweep(const Vector3& centre, float radius, float up, float down, float* sqDist, Vector3* point)
    {
        const float values[kKeyWords] = {centre.x, centre.y, centre.z, radius, up, down};
        uint32_t key[kKeyWords];
        std::memcpy(key, values, sizeof key);
        Entry& entry = mEntries[Slot(key)];
        if (entry.serial != mSerial || std::memcmp(entry.key, key, sizeof key) != 0) {
            entry.serial = mSerial;
            std::memcpy(entry.key, key, sizeof key);
            float d = kUnwritten;
            Vector3 p{kUnwritten, kUnwritten, kUnwritten};
            entry.hit = WorldCollideSweep(centre, radius, up, down, &d, &p);
            entry.sqDistWritten = !SameBits(d, kUnwritten);
            entry.pointWritten = !SameBits(p.x, kUnwritten) || !SameBits(p.y, kUnwritten) || !SameBits(p.z, kUnwritten);
            entry.sqDist = d;
            entry.point = p;
        }
        if (entry.sqDistWritten)
            *sqDist = entry.sqDist;
        if (entry.pointWritten)
            *point = entry.point;
        return entry.hit;
    }

private:
    static constexpr int kKeyWords = 6;
    static constexpr size_t kEntries = 1024;
    // A NaN that no test writes: an output still holding it was left alone.
    static constexpr float kUnwritten = std::bit_cast<float>(0x7FC0DEADu);
    struct Entry {
        uint32_t key[kKeyWords] = {};
        uint32_t serial = 0;
        int hit = 0;
        bool sqDistWritten = false;
        bool pointWritten = false;
        float sqDist = 0.0f;
        Vector3 point;
    };

    static bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
    static size_t Slot(const uint32_t* key)
    {
        uint32_t h = 2166136261u;
        for (int i = 0; i < kKeyWords; ++i)
            h = (h ^ key[i]) * 16777619u;
        return (h ^ (h >> 15)) % kEntries;
    }

    std::array<Entry, kEntries> mEntries{};
    uint32_t mSerial = 1;
};
WorldSweepMemo gWorldSweeps;

int ListIndexOf(const actor* a)
{
    for (size_t i = 0; i < gActorsNow.size(); ++i)
        if (gActorsNow[i] == a)
            return int(i);
    return kUnlisted;
}

int ListIndexOfHandle(const EntityHandle& handle)
{
    for (size_t i = 0; i < gActorsNow.size(); ++i)
        if (SameHandle(HandleOf(gActorsNow[i]), handle))
            return int(i);
    return kUnlisted;
}

void TakeActors(const EntityList& list)
{
    gActorsNow.clear();
    gBoxesTaken.clear();
    for (int i = 0; i < list.GetCount(); ++i)
        if (actor* a = ActorAt(list, i)) {
            gActorsNow.push_back(a);
            gBoxesTaken.emplace_back();
            a->GetCollisionBounds(&gBoxesTaken.back());
        }
    gBoxesNow.Take(gBoxesTaken);
    gWorldSweeps.Forget();
    // A resolution called on its own finds the contacts of those before it.
    gPairsNow.Take(gActorsNow.size());
    for (int i = 0; i < gContactCount; ++i) {
        const int first = ListIndexOfHandle(gContacts[i].first);
        const int second = ListIndexOfHandle(gContacts[i].second);
        if (first != kUnlisted && second != kUnlisted)
            gPairsNow.Add(size_t(first), size_t(second));
    }
}

// After a collision operation that may have moved the actor.
void TakeBoundsAgain(int index)
{
    if (index == kUnlisted)
        return;
    BBox box;
    gActorsNow[size_t(index)]->GetCollisionBounds(&box);
    gBoxesNow.Set(size_t(index), box);
}

bool Contains(actor* const* list, int count, const actor* a)
{
    for (int i = 0; i < count; ++i)
        if (list[i] == a)
            return true;
    return false;
}

struct ActorHit {
    actor* other = nullptr;
    int index = kUnlisted;
    float sqDist = kTraceNoHit;
    Vector3 point;
};

// The nearest other actor that `mover` runs into, among those of at least `minMass`; the pairs in
// `skipped` and, below the immovable mass, those already in the contact list are left out.
ActorHit NearestActorHit(actor* mover, int moverIndex, float minMass, actor* const* skipped, int skippedCount)
{
    ActorHit best;
    // A listed mover's box was taken again after each operation that could have moved it.
    BBox moverBounds;
    if (moverIndex != kUnlisted)
        moverBounds = gBoxesNow.At(size_t(moverIndex));
    else
        mover->GetCollisionBounds(&moverBounds);
    gBoxesNow.ForEachMeeting(moverBounds, [&](size_t i) {
        actor* other = gActorsNow[i];
        if (other == mover || !other->mCollideActors.Get() || other->mMass.Get() < minMass)
            return;
        float sqDist = kTraceNoHit;
        Vector3 point;
        if (!other->TestCollision(mover, &sqDist, &point) || sqDist >= best.sqDist)
            return;
        // Testing first and then looking up the pair keeps the list walk off the common misses.
        if (Contains(skipped, skippedCount, other) ||
            (minMass < actor::kImmovableMass && ContactKnown(mover, moverIndex, other, int(i))))
            return;
        best = {other, int(i), sqDist, point};
    });
    return best;
}

void Resolve(actor* mover, int moverIndex, int depth, float minMass);

// Resolves the actor hit of one pass; false when it was a mere touch (a massless actor).
bool ResolveActorHit(actor* mover, int moverIndex, const ActorHit& hit, int depth, float minMass)
{
    RecordContact(mover, moverIndex, hit.other, hit.index);
    if (mover->IsMassless() || hit.other->IsMassless())
        return false;
    if (minMass < actor::kImmovableMass) {
        hit.other->PushOutOf(mover, hit.sqDist, hit.point);
        TakeBoundsAgain(hit.index);
        TakeBoundsAgain(moverIndex);
        Resolve(hit.other, hit.index, depth + 1, 0.0f);
        Resolve(mover, moverIndex, depth + 1, actor::kImmovableMass);
        Resolve(hit.other, hit.index, depth + 1, actor::kImmovableMass);
    }
    mover->ResolveCollision(hit.other);
    TakeBoundsAgain(moverIndex);
    TakeBoundsAgain(hit.index);
    Resolve(mover, moverIndex, depth + 1, actor::kImmovableMass);
    return true;
}

void ResolveWorldHit(actor* mover, int moverIndex, int pass, float sqDist, const Vector3& point)
{
    if (pass == 0)
        RecordContact(nullptr, kUnlisted, mover, moverIndex);
    Vector3 direction;
    mover->mPos.Get().Sub(direction, point);
    direction.Normalize();
    mover->PushBy(sqDist, point, direction);
    TakeBoundsAgain(moverIndex);
}

Vector3 Horizontal(const Vector3& v)
{
    Vector3 h = v;
    h.y = 0.0f;
    return h;
}

float HorizontalDistance(const Vector3& a, const Vector3& b)
{
    Vector3 d;
    a.Sub(d, b);
    return Horizontal(d).Length();
}

// One push of p out of the world: p moves away from the nearest world point to the radius.
bool PushOnce(Vector3& p, float radius, float up, float down, bool cylinder)
{
    float sqDist = kTraceNoHit;
    Vector3 world;
    const int touched = cylinder ? WorldCollideSweep(p, radius, up, down, &sqDist, &world)
                                 : WorldCollide(p, radius, &sqDist, &world);
    if (!touched)
        return false;
    Vector3 away;
    p.Sub(away, world);
    away.Normalize();
    away.Scale(away, radius - std::sqrt(sqDist) + kPushMargin);
    p.AddTo(away);
    return true;
}

int PushOutOfWorld(const Vector3& point, float radius, float up, float down, bool cylinder,
                   Vector3* result)
{
    Vector3 p = point;
    for (int pushes = 0; pushes < kMaxWorldPushes; ++pushes) {
        if (!PushOnce(p, radius, up, down, cylinder))
            return pushes > 0 ? 1 : 0;
        if (result)
            *result = p;
    }
    return 2;
}

// Moves p out of the world and out of every immovable colliding actor but `self`, one push
// each a round, for at most kMaxWorldPushes rounds while something was hit.
void PushFree(Vector3& p, actor* self, float radius, float up, float down)
{
    Server* server = GetServer();
    for (int round = 0; round < kMaxWorldPushes; ++round) {
        bool hit = PushOnce(p, radius, up, down, true);
        if (server && PushOutOfActors(server->mActors, p, self, radius, up, down, true))
            hit = true;
        if (!hit)
            return;
    }
}

float MemberFloat(GameEntity* entity, const char* name)
{
    char text[64];
    if (!ClassInfo::GetPropertyText(entity->GetClassInfo(), entity, name, text, sizeof text))
        return 0.0f;
    return float(std::atof(text));
}

void ResolveMovedActors(const EntityList& list)
{
    TakeActors(list);
    const Nested nested;
    for (size_t i = 0; i < gActorsNow.size(); ++i)
        if (NeedsResolution(gActorsNow[i]))
            Resolve(gActorsNow[i], int(i), 0, 0.0f);
}

void Resolve(actor* mover, int moverIndex, int depth, float minMass)
{
    if (depth > kMaxCollisionDepth) {
        DebugTrace("Limiting collision detection recursion to %d", kMaxCollisionDepth);
        return;
    }
    const Nested nested;
    for (int pass = 0; pass < kCollisionPasses; ++pass) {
        float worldDist = kTraceNoHit;
        Vector3 worldPoint;
        if (mover->mCollideWorld.Get() && !mover->TestWorldCollision(&worldDist, &worldPoint))
            worldDist = kTraceNoHit;
        // Massless contacts are mere touches: the next nearest actor is tried after each.
        actor* touched[kMaxCollisionContacts];
        int touchedCount = 0;
        bool pushed = false;
        while (mover->mCollideActors.Get() && touchedCount < kMaxCollisionContacts) {
            const ActorHit hit = NearestActorHit(mover, moverIndex, minMass, touched, touchedCount);
            if (!hit.other || hit.sqDist > worldDist)
                break;
            if (ResolveActorHit(mover, moverIndex, hit, depth, minMass)) {
                pushed = true;
                break;
            }
            touched[touchedCount++] = hit.other;
        }
        if (pushed)
            continue;
        if (worldDist == kTraceNoHit)
            return;
        ResolveWorldHit(mover, moverIndex, pass, worldDist, worldPoint);
    }
}

}  // namespace

int PushOutOfActors(const EntityList& actors, Vector3& p, const GameEntity* self, float radius, float up, float down,
                    bool immovableOnly)
{
    int hit = 0;
    for (int i = 0; i < actors.GetCount(); ++i) {
        actor* other = ActorAt(actors, i);
        if (!other || other == self || !other->mCollideActors.Get() || (immovableOnly && !other->IsImmovable()))
            continue;
        float sqDist = kTraceNoHit;
        Vector3 contact;
        if (other->TestPoint(p, radius, up, down, &sqDist, &contact)) {
            p = other->NearestSurfacePoint(p, radius, sqDist, contact);
            hit = 1;
        }
    }
    return hit;
}

void CollisionPass()
{
    ClearContacts();
    Server* server = GetServer();
    if (!server)
        return;
    ResolveMovedActors(server->mActors);
    for (int i = 0; i < gContactCount; ++i) {
        const Contact& c = gContacts[i];
        auto* second = static_cast<actor*>(c.second.ResolveServer());
        if (c.first.mMagic == 0) {
            if (second)
                second->OnTouchWorld();
            continue;
        }
        auto* first = static_cast<actor*>(c.first.ResolveServer());
        if (first && second) {
            first->OnTouch(second);
            second->OnTouch(first);
        }
    }
    ClearContacts();
}

void ResolveCollisions(actor* mover, int depth, float minMass)
{
    if (depth > kMaxCollisionDepth) {
        DebugTrace("Limiting collision detection recursion to %d", kMaxCollisionDepth);
        return;
    }
    Server* server = GetServer();
    if (!server || !mover)
        return;
    if (gNesting == 0) {
        TakeActors(server->mActors);
    } else {
        // Called from within a collision operation, which may have moved the actors it was handed.
        for (size_t i = 0; i < gActorsNow.size(); ++i)
            TakeBoundsAgain(int(i));
    }
    Resolve(mover, ListIndexOf(mover), depth, minMass);
}

int CollisionWorldSweep(const Vector3& centre, float radius, float up, float down, float* sqDist, Vector3* point)
{
    if (gNesting == 0)
        return WorldCollideSweep(centre, radius, up, down, sqDist, point);
    return gWorldSweeps.Sweep(centre, radius, up, down, sqDist, point);
}

int CollisionContactKnown(const actor* first, const actor* second)
{
    const EntityHandle a = HandleOf(first);
    const EntityHandle b = HandleOf(second);
    for (int i = 0; i < gContactCount; ++i) {
        const Contact& c = gContacts[i];
        if ((SameHandle(c.first, a) && SameHandle(c.second, b)) ||
            (SameHandle(c.first, b) && SameHandle(c.second, a)))
            return 1;
    }
    return 0;
}

void CollisionMassShares(const actor* a, const actor* b, float* shareA, float* shareB)
{
    const float ma = a->mMass.Get();
    const float mb = b->mMass.Get();
    if (a->IsImmovable() && b->IsImmovable()) {
        *shareA = *shareB = 0.0f;
    } else if (mb <= ma) {
        if (a->IsImmovable()) {
            *shareA = 0.0f;
            *shareB = 1.0f;
        } else {
            const float s = (mb / (a->IsMassless() ? 1.0f : ma)) * 0.5f;
            *shareA = s;
            *shareB = 1.0f - s;
        }
    } else if (b->IsImmovable()) {
        *shareA = 1.0f;
        *shareB = 0.0f;
    } else {
        const float s = (ma / (b->IsMassless() ? 1.0f : mb)) * 0.5f;
        *shareB = s;
        *shareA = 1.0f - s;
    }
}

int PushCylinderOutOfWorld(const Vector3& point, float radius, float up, float down, Vector3* result)
{
    return PushOutOfWorld(point, radius, up, down, true, result);
}

int PushSphereOutOfWorld(const Vector3& point, float radius, Vector3* result)
{
    return PushOutOfWorld(point, radius, 0.0f, 0.0f, false, result);
}

float FindFallDirection(actor* character, const Vector3& start, float radius, float up, float down,
                        float* pitch)
{
    const float length = radius * kFallLengthPerRadius;
    const float step = length / kFallSteps;
    float bestCost = kTraceNoHit;
    Vector3 best = start;
    // Wrapped first: far from 0 a step of 5 degrees no longer changes the heading.
    const float heading = WrapTwoTurns(MemberFloat(character, "CharHeading"));
    const float heightOffGround = character->mHeightOffGround.Get();
    for (float h = heading; h < heading + kTwoPi; h += kFallHeadingStep) {
        Vector3 direction{std::sin(h), 0.0f, std::cos(h)};
        Vector3 cursor = start;
        float cost = 0.0f;
        for (int s = 0; s < kFallSteps; ++s) {
            Vector3 target;
            direction.Scale(target, step);
            target.AddTo(cursor);
            Vector3 p = target;
            PushFree(p, character, radius, up, down);
            const float ground = character->GroundHeight(p, kGroundReach);
            if (ground < kTraceNoHit)
                p.y = ground + heightOffGround;
            cost += HorizontalDistance(p, target);
            if (cost >= bestCost)
                break;
            cursor = p;
            Vector3 away;
            p.Sub(away, start);
            direction = Horizontal(away);
            direction.Normalize();
        }
        const float rise = std::fabs(cursor.y - start.y);
        if (rise > length)
            cost += rise;
        if (cost < bestCost) {
            best = cursor;
            bestCost = cost;
            if (cost < kFreeFallCost)
                break;
        }
    }
    Vector3 toBest;
    best.Sub(toBest, start);
    const float horizontal = Horizontal(toBest).Length();
    float slope = horizontal > 0.0f ? -std::atan((best.y - start.y) / horizontal) : 0.0f;
    if (pitch)
        *pitch = std::clamp(slope, -kMaxFallPitch, kMaxFallPitch);
    Vector3 flat = Horizontal(toBest);
    flat.Normalize();
    return VecHeadingAngle(flat);
}
