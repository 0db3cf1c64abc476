#include "objects/CollisionPass.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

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

void ClearContacts()
{
    for (Contact& c : gContacts)
        c = Contact{};
    gContactCount = 0;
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

void RecordContact(const actor* first, const actor* second)
{
    if (gContactCount >= kMaxCollisionContacts || CollisionContactKnown(first, second))
        return;
    gContacts[gContactCount++] = {HandleOf(first), HandleOf(second)};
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

// The collision boxes of the listed actors, by side, so that one query meets them all in a few
// compares a side that the compiler runs side by side; their room is kept.
class ListedBoxes {
public:
    void Clear()
    {
        for (int s = 0; s < 3; ++s) {
            mLow[s].clear();
            mHigh[s].clear();
        }
    }
    void Add(const BBox& box)
    {
        const float low[3] = {box.min.x, box.min.y, box.min.z};
        const float high[3] = {box.max.x, box.max.y, box.max.z};
        for (int s = 0; s < 3; ++s) {
            mLow[s].push_back(low[s]);
            mHigh[s].push_back(high[s]);
        }
    }
    void Set(size_t i, const BBox& box)
    {
        const float low[3] = {box.min.x, box.min.y, box.min.z};
        const float high[3] = {box.max.x, box.max.y, box.max.z};
        for (int s = 0; s < 3; ++s) {
            mLow[s][i] = low[s];
            mHigh[s][i] = high[s];
        }
    }
    // Marks the boxes that meet `box` (1) in a list of the boxes' count rounded up to whole
    // words, whose tail is 0.
    const uint8_t* Meet(const BBox& box)
    {
        const size_t count = mLow[0].size();
        mMeets.assign((count + kWord - 1) / kWord * kWord, 0);
        const float* lowX = mLow[0].data();
        const float* lowY = mLow[1].data();
        const float* lowZ = mLow[2].data();
        const float* highX = mHigh[0].data();
        const float* highY = mHigh[1].data();
        const float* highZ = mHigh[2].data();
        uint8_t* meets = mMeets.data();
        for (size_t i = 0; i < count; ++i)
            meets[i] = uint8_t((lowX[i] <= box.max.x) & (box.min.x <= highX[i]) & (lowY[i] <= box.max.y) &
                               (box.min.y <= highY[i]) & (lowZ[i] <= box.max.z) & (box.min.z <= highZ[i]));
        return meets;
    }
    static constexpr size_t kWord = sizeof(uint64_t);

private:
    std::vector<float> mLow[3];
    std::vector<float> mHigh[3];
    std::vector<uint8_t> mMeets;
};

// The server's actors as the pass (or a resolution called on its own) began, so the many walks
// of a resolution read a compact list instead of the entity records; its room is kept. Each
// keeps its collision box, taken again whenever a collision operation was handed the actor.
std::vector<actor*> gActorsNow;
ListedBoxes gBoxesNow;
int gNesting = 0;
constexpr int kUnlisted = -1;

// Marks a pass or a resolution under way, whose walks read the list taken as it began.
struct Nested {
    Nested() { ++gNesting; }
    ~Nested() { --gNesting; }
};

void TakeActors(const EntityList& list)
{
    gActorsNow.clear();
    gBoxesNow.Clear();
    for (int i = 0; i < list.GetCount(); ++i)
        if (actor* a = ActorAt(list, i)) {
            gActorsNow.push_back(a);
            BBox box;
            a->GetCollisionBounds(&box);
            gBoxesNow.Add(box);
        }
}

int ListIndexOf(const actor* a)
{
    for (size_t i = 0; i < gActorsNow.size(); ++i)
        if (gActorsNow[i] == a)
            return int(i);
    return kUnlisted;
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
ActorHit NearestActorHit(actor* mover, float minMass, actor* const* skipped, int skippedCount)
{
    ActorHit best;
    BBox moverBounds;
    mover->GetCollisionBounds(&moverBounds);
    const uint8_t* meets = gBoxesNow.Meet(moverBounds);
    const size_t count = gActorsNow.size();
    for (size_t first = 0; first < count; first += ListedBoxes::kWord) {
        uint64_t word;
        std::memcpy(&word, meets + first, sizeof word);
        for (size_t i = first; word && i < std::min(count, first + ListedBoxes::kWord); ++i) {
            actor* other = gActorsNow[i];
            if (!meets[i] || other == mover || !other->mCollideActors.Get() || other->mMass.Get() < minMass)
                continue;
            float sqDist = kTraceNoHit;
            Vector3 point;
            if (!other->TestCollision(mover, &sqDist, &point) || sqDist >= best.sqDist)
                continue;
            // Testing first and then looking up the pair keeps the list walk off the common misses.
            if (Contains(skipped, skippedCount, other) ||
                (minMass < actor::kImmovableMass && CollisionContactKnown(mover, other)))
                continue;
            best = {other, int(i), sqDist, point};
        }
    }
    return best;
}

void Resolve(actor* mover, int moverIndex, int depth, float minMass);

// Resolves the actor hit of one pass; false when it was a mere touch (a massless actor).
bool ResolveActorHit(actor* mover, int moverIndex, const ActorHit& hit, int depth, float minMass)
{
    RecordContact(mover, hit.other);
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
        RecordContact(nullptr, mover);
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
        for (int i = 0; server && i < server->mActors.GetCount(); ++i) {
            actor* other = ActorAt(server->mActors, i);
            if (!other || other == self || !other->mCollideActors.Get() || !other->IsImmovable())
                continue;
            float sqDist = kTraceNoHit;
            Vector3 contact;
            if (other->TestPoint(p, radius, up, down, &sqDist, &contact)) {
                p = other->NearestSurfacePoint(p, radius, sqDist, contact);
                hit = true;
            }
        }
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
            const ActorHit hit = NearestActorHit(mover, minMass, touched, touchedCount);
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
    if (gNesting == 0)
        TakeActors(server->mActors);
    Resolve(mover, ListIndexOf(mover), depth, minMass);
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
