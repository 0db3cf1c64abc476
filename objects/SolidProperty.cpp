/*
 * Places, tests and saves one movable solid of the running scene. The solid is held by number and
 * looked up afresh by GetSolid on each use, so a missing app, scene or solid turns a call into a
 * no-op or an empty answer. The placing methods build a whole transform from a pivot, a turn and a
 * position, and replace the solid's previous one. The tests hand over to the solid and report
 * squared distances.
 */
#include "objects/SolidProperty.h"

#include <cmath>
#include <cstdio>

#include "engine/EngineGlobals.h"
#include "engine/Stream.h"
#include "game/GameApp.h"
#include "game/WorldTrace.h"
#include "world/DynamicSolid.h"
#include "world/Scene.h"
#include "world/WorldSolid.h"

namespace {

ResourceHandle RunningScene() { return gGameApp ? gGameApp->mScene : 0; }

Scene* RunningSceneObject()
{
    return (gGameApp && gGameApp->mScene) ? gGameApp->GetScene(gGameApp->mScene) : nullptr;
}

} // namespace

SolidProperty::SolidProperty(int mode, int reliable) { Register(mode, reliable); }

void SolidProperty::SetHandle(uint32_t number)
{
    if (number != mNumber)
        RenderObject::NoteBoundsChanged();
    mNumber = number;
}

DynamicSolid* SolidProperty::GetSolid() const
{
    if (mNumber == 0 || !gGameApp || !RunningScene())
        return nullptr;
    // Solid number 1 is the world; every later one is movable.
    if (mNumber < 2)
        return nullptr;
    // The cast is unchecked, so a number of 2 or more has to name a DynamicSolid in this scene.
    return static_cast<DynamicSolid*>(gGameApp->GetSceneEntity(RunningScene(), int(mNumber)));
}

void SolidProperty::Place(const Vector3& position, const Vector3& pivot, const Vector3& axis, float angle)
{
    DynamicSolid* solid = GetSolid();
    if (!solid)
        return;
    Transform t;
    // Turns smaller than kMinTurn in either direction are dropped, and the pivot shifts with them,
    // since they would cancel.
    if (std::fabs(angle) >= kMinTurn) {
        t.Translate(-pivot.x, -pivot.y, -pivot.z);
        t.RotateAxis(axis, angle);
        t.Translate(pivot.x, pivot.y, pivot.z);
    }
    // The position says where the centre should go, so the centre is subtracted. With the centre
    // at x 10 and a position of x 15, an unturned solid is shifted by 5.
    const Vector3& origin = solid->GetCentre();
    t.Translate(position.x - origin.x, position.y - origin.y, position.z - origin.z);
    solid->SetTransform(t);
}

void SolidProperty::PlaceFull(const Vector3& position, const Vector3& pivot, float yaw, float pitch, float roll,
                              float baseYaw, float basePitch, float baseRoll)
{
    DynamicSolid* solid = GetSolid();
    if (!solid)
        return;
    Transform t;
    t.Translate(-pivot.x, -pivot.y, -pivot.z);
    // The base angles are undone in the reverse of the order in which the new ones are applied.
    // When both sets are equal, the roll pair cancels, then pitch, then yaw, and only the move
    // remains. Reordering these six lines would break that.
    t.RotateY(-baseYaw);
    t.RotateX(-basePitch);
    t.RotateZ(-baseRoll);
    t.RotateZ(roll);
    t.RotateX(pitch);
    t.RotateY(yaw);
    const Vector3& origin = solid->GetCentre();
    t.Translate(pivot.x + position.x - origin.x, pivot.y + position.y - origin.y, pivot.z + position.z - origin.z);
    solid->SetTransform(t);
}

int SolidProperty::GetSceneObject(RenderObject** out, int capacity) const
{
    DynamicSolid* solid = GetSolid();
    if (!solid || capacity < 1)
        return 0;
    out[0] = solid;
    return 1;
}

// Loads the solid when needed, unlike GetPlacedBounds, which answers null until the solid is
// loaded and has a tree. The pointer refers to the solid's own box, so it must not outlive the
// solid.
const BBox* SolidProperty::GetEntry() const
{
    DynamicSolid* solid = GetSolid();
    if (!solid)
        return nullptr;
    if (!solid->IsLoaded())
        solid->Resource::Load();
    solid->Touch();
    return &solid->GetBounds();
}

const BBox* SolidProperty::GetPlacedBounds() const
{
    const DynamicSolid* solid = GetSolid();
    return solid && solid->IsLoaded() && solid->GetTree() ? &solid->GetBounds() : nullptr;
}

bool SolidProperty::IsLoaded() const
{
    const DynamicSolid* solid = GetSolid();
    return solid && solid->IsLoaded();
}

bool SolidProperty::GetBounds(Vector3* min, Vector3* max) const
{
    const BBox* bounds = GetEntry();
    if (!bounds)
        return false;
    *min = bounds->min;
    *max = bounds->max;
    return true;
}

// Without a solid the output keeps its old value, so the caller should set it beforehand.
void SolidProperty::GetPosition(Vector3* out) const
{
    if (DynamicSolid* solid = GetSolid())
        *out = solid->GetCentre();
}

int SolidProperty::SphereTest(const Vector3& centre, float radius, float* sqDist, Vector3* point) const
{
    DynamicSolid* solid = GetSolid();
    return solid ? solid->SphereTest(centre, radius, sqDist, point) : 0;
}

int SolidProperty::FloorTest(const Vector3& centre, float radius, float up, float down, float* sqDist,
                             Vector3* point) const
{
    DynamicSolid* solid = GetSolid();
    return solid ? solid->CylinderTest(centre, radius, up, down, sqDist, point) : 0;
}

void SolidProperty::TraceSegment(const Vector3& start, const Vector3& end, uint32_t mask, TraceResult& result) const
{
    DynamicSolid* solid = GetSolid();
    if (!solid)
        return;
    SolidHit hit;
    solid->TraceLine(hit, start, end, result.mDistance, mask);
    // Only a strictly nearer hit replaces the result, so one result can be passed through several
    // solids to find the nearest.
    if (hit.sqDist < result.mDistance)
        result.FromWorldHit(hit);
}

// Puts the solid into the two cells that the portals lead to. Portal number 0 means none, and the
// cells are set only when both portals have a target.
void SolidProperty::ConnectCells(uint32_t portalA, uint32_t portalB)
{
    DynamicSolid* solid = GetSolid();
    Scene* scene = RunningSceneObject();
    WorldSolid* world = scene ? scene->GetWorldSolid() : nullptr;
    if (!solid || !world || portalA == 0 || portalB == 0)
        return;
    const Portal* a = world->GetPortal(portalA);
    const Portal* b = world->GetPortal(portalB);
    if (!a || !b)
        return;
    WorldCell* cells[] = {a->mTarget, b->mTarget};
    const int count = (cells[0] && cells[1]) ? 2 : 0;
    if (count)
        solid->SetCells(cells, count);
    // Switches both automatic placing modes off, as SetCollisionMode does for a mode other than 1
    // or 2.
    solid->mFlags &= ~(kRenderObject_PlaceAtCentre | kRenderObject_PlaceByFlood);
}

void SolidProperty::SetCollisionMode(int mode)
{
    DynamicSolid* solid = GetSolid();
    if (!solid)
        return;
    solid->mFlags &= ~(kRenderObject_PlaceAtCentre | kRenderObject_PlaceByFlood);
    if (mode == 1)
        solid->mFlags |= kRenderObject_PlaceAtCentre;
    else if (mode == 2)
        solid->mFlags |= kRenderObject_PlaceByFlood;
}

int SolidProperty::Load(Stream* stream)
{
    uint32_t number = 0;
    // A missing number is read as 0, which means no solid: the property ends up empty, and the
    // load still succeeds.
    if (LoadWord(stream, number, 4) != 4)
        number = 0;
    SetHandle(number);
    if (mNumber == 0)
        return 1;
    float m[12];
    // Twelve floats are 48 bytes. They are read before the solid is looked up, so the stream stays
    // in step even when the scene has no such solid.
    if (LoadFloats(stream, m, 12) != 48)
        return 0;
    if (DynamicSolid* solid = GetSolid()) {
        Transform t;
        for (int i = 0; i < 12; ++i)
            t.m[i] = m[i];
        solid->SetTransform(t);
    }
    return 1;
}

int SolidProperty::Save(Stream* stream)
{
    if (SaveWord(stream, mNumber, 4) != 4)
        return 0;
    if (mNumber == 0)
        return 1;
    DynamicSolid* solid = GetSolid();
    // A number whose solid is absent still writes a default transform, because Load expects 48
    // bytes after any non-zero number. The record is thus 4 bytes for number 0 and 52 otherwise.
    const Transform t = solid ? solid->GetTransform() : Transform();
    return SaveFloats(stream, t.m, 12) == 48 ? 1 : 0;
}

int SolidProperty::NetWrite(uint8_t*) { return 0; }

int SolidProperty::NetRead(const uint8_t*, int) { return 0; }

int SolidProperty::FromString(const char*) { return 0; }

void SolidProperty::ToString(char* buffer, int size) { std::snprintf(buffer, size_t(size), "%u", mNumber); }

int SolidProperty::CheckChanged() { return 0; }
