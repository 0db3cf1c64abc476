/*
 * Builds lights from map keys or run-time values, keeps them registered in the world cells they
 * reach, and works out how strongly they shine on a point. Changes to position, range, colour or
 * direction end in Relink, which derives the box and squared ranges, puts a dynamic light into new
 * cells and marks lightmaps stale. Light and cell list each other, so both sides are changed
 * together. Cell assignment and the intensity test rely on the box, so UpdateDerived has to run
 * after origin or range change.
 */
#include "world/SceneLight.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/MathUtils.h"
#include "engine/TextUtils.h"
#include "engine/Transform.h"
#include "game/tables/ParamList.h"
#include "world/Scene.h"
#include "world/WorldSolid.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kChangeEpsilon = 0.001f;

bool Differs(const Vector3& a, const Vector3& b)
{
    return std::fabs(a.x - b.x) >= kChangeEpsilon || std::fabs(a.y - b.y) >= kChangeEpsilon ||
           std::fabs(a.z - b.z) >= kChangeEpsilon;
}

// Writes out only when the key exists and holds three numbers, so a default set beforehand
// survives a missing or malformed key.
bool ReadVector(const ParamList& keys, const char* key, Vector3& out)
{
    int found = 0;
    const char* text = keys.GetString(key, &found);
    float x, y, z;
    if (!found || std::sscanf(text, "%f %f %f", &x, &y, &z) != 3)
        return false;
    out.Set(x, y, z);
    return true;
}

bool ReadFloat(const ParamList& keys, const char* key, float& out)
{
    int found = 0;
    const char* text = keys.GetString(key, &found);
    return found && std::sscanf(text, "%f", &out) == 1;
}

bool SoftwareRasterizer()
{
    const GEngine* engine = EngineGlobals::mApplication;
    return engine && engine->mRasterizerChoice == GEngine::kRasterizer_Software;
}

// Boxes that merely touch count as overlapping.
bool BoxesOverlap(const Vector3& aMin, const Vector3& aMax, const BBox& b)
{
    return aMin.x <= b.max.x && b.min.x <= aMax.x && aMin.y <= b.max.y && b.min.y <= aMax.y &&
           aMin.z <= b.max.z && b.min.z <= aMax.z;
}

} // namespace

SceneLight::SceneLight(Scene* scene) : SceneLight(scene, 1, 1) {}

SceneLight::SceneLight(Scene* scene, int recordsGrowBy, int cellsGrowBy)
    : mScene(scene), mLightmapRecords(recordsGrowBy), mCells(cellsGrowBy)
{
    mLightmapRecords.SetOwnsElements(1);
}

SceneLight::~SceneLight()
{
    LeaveCells();
    ClearLightmapRecords();
}

SceneLight* SceneLight::CreateFromEntity(Scene* scene, const ParamList& keys)
{
    auto* light = new SceneLight(scene, 100, 20);
    SceneLightParams& p = light->mParams;
    p.colour.Set(1.0f, 1.0f, 1.0f);
    p.flags = kLightFlag_On;
    ReadVector(keys, "origin", p.origin);
    ReadVector(keys, "color", p.colour);
    ReadFloat(keys, "startrange", p.startRange);
    ReadFloat(keys, "endrange", p.endRange);
    if (p.startRange > p.endRange)
        std::swap(p.startRange, p.endRange);
    // Coming after the swap, this also covers an entity without range keys: both ranges are then 0
    // and the end range becomes 1.
    if (p.endRange < kMinEndRange)
        p.endRange = kMinEndRange;
    float degrees;
    if (ReadFloat(keys, "hotspot", degrees)) {
        p.hotspot = degrees * kDegreesToRadians;
        p.kind = kLight_Spot;
    }
    if (ReadFloat(keys, "falloff", degrees)) {
        p.falloff = degrees * kDegreesToRadians;
        p.kind = kLight_Spot;
    }
    // The beam starts along +Z and is turned by vangle about X, then by hangle about Y; a missing
    // angle counts as 0.
    if (p.kind == kLight_Spot) {
        float hangle = 0.0f, vangle = 0.0f;
        ReadFloat(keys, "hangle", hangle);
        ReadFloat(keys, "vangle", vangle);
        Transform t;
        t.RotateX(vangle * kDegreesToRadians);
        t.RotateY(hangle * kDegreesToRadians);
        const Vector3 forward{0.0f, 0.0f, 1.0f};
        Vector3 direction;
        t.TransformPoint(forward, direction);
        p.direction = direction;
    }
    int found = 0;
    // Only an explicit 0 turns the light off; without the key it stays on.
    const int enabled = keys.GetInt("enabled", &found);
    if (found && enabled == 0)
        p.flags &= ~kLightFlag_On;
    if (keys.GetInt("style") > 0)
        p.flags |= kLightFlag_Switchable;
    // Tested after the spot keys, so the class name wins even when a hotspot or falloff was given.
    if (StrEqualNoCase(keys.GetString("classname"), "light_ambient")) {
        p.kind = kLight_Ambient;
        p.endRange = kAmbientReach;
    }
    // Has to come before the cell search below, which reads the box derived here.
    light->UpdateDerived();

    WorldSolid* world = scene ? scene->GetWorldSolid() : nullptr;
    bool named = false;
    char cells[kMaxCellsText + 1];
    // strtok writes into its buffer, so it works on a copy, cut to kMaxCellsText characters.
    StrCopyN(cells, keys.GetString("cells"), sizeof cells);
    if (world) {
        for (char* name = std::strtok(cells, " ,\t"); name; name = std::strtok(nullptr, " ,\t")) {
            named = true;
            for (int c = 1; c <= world->GetCellCount(); ++c)
                if (StrEqualNoCase(world->GetCell(c)->mName, name))
                    light->AddCell(world->GetCell(c));
        }
        // The box decides only when the entity names no cell. A name that matches nothing still
        // counts as named and leaves the light without that cell. Cells are numbered from 1.
        if (!named)
            for (int c = 1; c <= world->GetCellCount(); ++c)
                if (BoxesOverlap(p.boxMin, p.boxMax, world->GetCell(c)->GetTree()->mBox))
                    light->AddCell(world->GetCell(c));
    }
    return light;
}

void SceneLight::UpdateDerived()
{
    SceneLightParams& p = mParams;
    p.endRangeSquared = p.endRange * p.endRange;
    p.inverseEndRangeSquared = p.endRangeSquared > 0.0f ? 1.0f / p.endRangeSquared : 0.0f;
    const float reach = p.kind == kLight_Ambient ? kAmbientReach : p.endRange;
    p.boxMin.Set(p.origin.x - reach, p.origin.y - reach, p.origin.z - reach);
    p.boxMax.Set(p.origin.x + reach, p.origin.y + reach, p.origin.z + reach);
    const float channels[] = {p.colour.x, p.colour.y, p.colour.z};
    // Brings each channel to six bits: 1.0 gives 255 and then 63, 0.5 gives 127 and then 31.
    for (int c = 0; c < 3; ++c)
        p.colourLevels[c] = uint8_t(uint8_t(TruncateToInt(channels[c] * 255.0f)) >> 2);
}

// Derived fields in the passed block, such as the box and squared range, are overwritten by
// Relink, so callers need not fill them in.
void SceneLight::SetParams(const SceneLightParams& params)
{
    mParams = params;
    Relink();
}

// The box comes first because the portal flood tests it. A dynamic light leaves its old cells
// before the flood, since AssignCells stops at a cell already listed; if no cell holds the origin
// it ends up in none. Static lights keep their cells. With the software rasterizer only the
// derived values are refreshed.
void SceneLight::Relink()
{
    UpdateDerived();
    if (SoftwareRasterizer())
        return;
    if (IsDynamic()) {
        LeaveCells();
        WorldSolid* world = mScene ? mScene->GetWorldSolid() : nullptr;
        if (WorldCell* cell = world ? world->FindCellAt(mParams.origin) : nullptr)
            AssignCells(cell);
    }
    MarkLightmapsStale();
}

void SceneLight::MarkLightmapsStale()
{
    for (int i = 0; i < mLightmapRecords.GetCount(); ++i)
        mLightmapRecords.Get(i)->mPolygon->flags |= kPolygon_LightmapStale;
    for (int i = 0; i < mCells.GetCount(); ++i)
        GetCell(i)->mLightsChanged = 1;
}

// Compares with the stored values, which stay put when a move is skipped, so a slow drift adds up
// until it reaches 0.001 and is then applied.
void SceneLight::Move(const Vector3& origin, const Vector3& colour, float endRange, const Vector3* direction)
{
    const bool changed = !direction || Differs(origin, mParams.origin) || Differs(colour, mParams.colour) ||
                         std::fabs(endRange - mParams.endRange) >= kChangeEpsilon ||
                         Differs(*direction, mParams.direction);
    if (!changed)
        return;
    mParams.origin = origin;
    mParams.direction = direction ? *direction : origin;
    mParams.colour = colour;
    mParams.endRange = endRange;
    Relink();
}

void SceneLight::AimAt(const Vector3& point)
{
    Vector3 d;
    point.Sub(d, mParams.origin);
    d.Normalize();
    if (!Differs(d, mParams.direction))
        return;
    mParams.direction = d;
    Relink();
}

// Switching changes neither box nor cells, so marking the lightmaps is enough and no relinking is
// needed.
void SceneLight::SetEnabled(int on)
{
    if (!(mParams.flags & kLightFlag_Switchable) || IsOn() == (on != 0))
        return;
    if (on)
        mParams.flags |= kLightFlag_On;
    else
        mParams.flags &= ~kLightFlag_On;
    MarkLightmapsStale();
}

// Leaves *intensity untouched when it returns 0, so callers must check the result first. Ambient
// lights answer before the box test and so reach every point at full strength.
int SceneLight::GetIntensity(const Vector3& point, float* intensity) const
{
    const SceneLightParams& p = mParams;
    if (!IsOn())
        return 0;
    if (p.kind == kLight_Ambient) {
        *intensity = 1.0f;
        return 1;
    }
    if (point.x < p.boxMin.x || point.x > p.boxMax.x || point.y < p.boxMin.y || point.y > p.boxMax.y ||
        point.z < p.boxMin.z || point.z > p.boxMax.z)
        return 0;
    const float dist = point.Distance(p.origin);
    if (dist > p.endRange)
        return 0;
    float f = 1.0f;
    if (dist > p.startRange) {
        float span = p.endRange - p.startRange;
        if (span <= 0.0f)
            span = 1.0f;
        // Fades with the square of the way through the range: with start 100 and end 200, a point
        // at distance 150 gets 1 - 2500/10000 = 0.75.
        const float t = dist - p.startRange;
        f = 1.0f - t * t / (span * span);
        if (f < kMinIntensity)
            return 0;
    }
    if (p.kind == kLight_Spot) {
        Vector3 toPoint;
        point.Sub(toPoint, p.origin);
        toPoint.Normalize();
        // Rounding can push the dot product slightly outside -1 to 1, where acos gives NaN.
        const float c = std::fmax(-1.0f, std::fmin(1.0f, toPoint.Dot(p.direction)));
        // Hotspot and falloff are full cone angles, hence the doubling. With 40 and 60 degrees, a
        // point 25 degrees off the axis has a = 50 and is scaled by 1 - 100/400 = 0.75.
        const float a = 2.0f * std::acos(c);
        if (a > p.falloff)
            return 0;
        if (a > p.hotspot) {
            float span = p.falloff - p.hotspot;
            if (span <= 0.0f)
                span = 1.0f;
            const float t = a - p.hotspot;
            f *= 1.0f - t * t / (span * span);
        }
    }
    if (f < kMinIntensity)
        return 0;
    *intensity = std::fmin(f, 1.0f);
    return 1;
}

void SceneLight::AddCell(WorldCell* cell)
{
    mCells.Add(cell);
    cell->AddLight(this);
}

// Each cell drops its pointer to the light before the list is emptied, because the list is what
// tells which cells to visit. The cells themselves are not owned.
void SceneLight::LeaveCells()
{
    for (int i = 0; i < mCells.GetCount(); ++i)
        GetCell(i)->RemoveLight(this);
    mCells.Clear(0);
}

void SceneLight::AssignCells(WorldCell* cell)
{
    // Ends the recursion: portals lead back to cells already visited, and a second entry would
    // register the light twice.
    if (mCells.Find(cell) >= 0)
        return;
    AddCell(cell);
    const BBox box{mParams.boxMin, mParams.boxMax};
    for (int i = 0; i < cell->GetPortalCount(); ++i) {
        const Portal* portal = cell->GetPortal(i);
        if (portal->mTarget && portal->mTarget != cell && BoxesOverlap(portal->mBox.min, portal->mBox.max, box))
            AssignCells(portal->mTarget);
    }
}

void SceneLight::AddLightmapRecord(LightmapRecord* record) { mLightmapRecords.Add(record); }

void SceneLight::ClearLightmapRecords()
{
    // Records are detached while they still exist; DeleteAll then frees them.
    for (int i = 0; i < mLightmapRecords.GetCount(); ++i)
        mLightmapRecords.Get(i)->Detach();
    mLightmapRecords.DeleteAll(1);
}

uint32_t SceneLight::GetMemoryUsage(uint32_t* secondary) const
{
    if (secondary)
        *secondary = 0;
    return uint32_t(sizeof(*this) + mLightmapRecords.GetCount() * (sizeof(LightmapRecord) + sizeof(void*)) +
                    mCells.GetCount() * sizeof(void*));
}
