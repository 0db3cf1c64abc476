/*
 * Builds a scene's static lighting and saves it with the scene. Polygons first get a rectangle on
 * one of their cell's surfaces and an RGB range in a shared data area. Then the static lights are
 * sampled texel by texel: fixed light is summed into the RGB range, switchable light goes into
 * separate records. Last, the data is regrouped into one block per cell and the offsets are
 * rewritten to match. The steps share the selected light, solid and polygon as members and depend
 * on this order. A guard object puts the scene back when a build ends early.
 */
#include "world/LightmapBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/EngineGlobals.h"
#include "engine/FatalError.h"
#include "engine/GEngine.h"
#include "platform/MessageBox.h"
#include "platform/WindowSystem.h"
#include "world/Decal.h"
#include "world/DynamicSolid.h"
#include "world/Lightmap.h"
#include "world/LightmapRecord.h"
#include "world/Scene.h"
#include "world/SceneLight.h"
#include "world/WorldSolid.h"

namespace {

constexpr const char* kCaption = "Create lightmaps";
constexpr uint32_t kNoBlocker = 0xFFFFFFFF;
constexpr float kLevelScale = 255.0f;
// 255 / 16: sixteen sub-samples of intensity 1 sum to 16, which gives 255 and, after the shift by
// 2, level 63.
constexpr float kSubSampleScale = 15.9375f;
constexpr float kSubSampleStep = kLightmapTexelSpan / 3.0f;
// Offsets from a texel's centre: the centre itself, then the four corners. The centre has to stay
// first, since a call with one probe tests just that entry.
const float kProbeOffsets[LightmapBuilder::kProbes][2] = {{0, 0}, {-8, 8}, {8, 8}, {8, -8}, {-8, -8}};

bool BoxesOverlap(const Vector3& aMin, const Vector3& aMax, const Vector3& bMin, const Vector3& bMax)
{
    return aMin.x <= bMax.x && bMin.x <= aMax.x && aMin.y <= bMax.y && bMin.y <= aMax.y && aMin.z <= bMax.z &&
           bMin.z <= aMax.z;
}

// A cell's polygons in index order: its own list is sorted by where the textures lie in memory,
// which would make the build's layout differ from run to run.
std::vector<uint16_t> PolygonsInOrder(const WorldCell& cell)
{
    std::vector<uint16_t> polygons = cell.mPolygons;
    std::sort(polygons.begin(), polygons.end());
    return polygons;
}

// A movable solid's lightmaps go to the cell it is placed in at load (the one holding its model's
// centre), wherever the map's entities have moved it since; outside every cell, cell 0.
int HomeCell(const WorldSolid& world, const Solid& solid)
{
    // Solids that are not a DynamicSolid give a null cast and fall to cell 0. The result counts
    // from 0, while WorldSolid::GetCell counts from 1.
    const auto* movable = dynamic_cast<const DynamicSolid*>(&solid);
    int index = 0;
    if (!movable || !world.FindCellAt(movable->GetCentre(), &index))
        return 0;
    return index;
}

bool InCellsOf(const SceneLight& light, const WorldCell* cell)
{
    for (int i = 0; i < light.GetCellCount(); ++i)
        if (light.GetCell(i) == cell)
            return true;
    return false;
}

// What a build changes, as it was before: restored on every exit but a finished build, so a
// cancelled (or failed) build leaves the scene as loaded.
struct ScenePlacements {
    // One polygon's lightmap fields. No index is stored with them, so the destructor must walk
    // solids, polygons and decal pieces in the constructor's order.
    struct Placement {
        uint16_t cell;
        int32_t surface;
        uint16_t texel;
        uint32_t data;
        float scaleU, scaleV, offsetU, offsetV;
    };

    explicit ScenePlacements(Scene& scene) : mScene(scene)
    {
        for (int i = 0; i < scene.GetSolidCount(); ++i) {
            const Solid* solid = scene.GetSolid(i);
            for (uint32_t p = 0; p < solid->GetPolygonCount(); ++p) {
                const SolidPolygon& q = solid->GetPolygon(p);
                mPlacements.push_back({q.cell, q.lightmapSurface, q.lightmapTexel, q.lightmapData, q.lightmapScaleU,
                                       q.lightmapScaleV, q.lightmapOffsetU, q.lightmapOffsetV});
                for (const DecalPiece* piece = FirstDecalPiece(q); piece; piece = piece->mNext)
                    mPieceCoords.emplace_back(piece->mLightmapCoords, piece->mLightmapCoords + 2 * piece->mCount);
            }
        }
        for (int i = 0; i < scene.GetLightCount(); ++i)
            mLightsOn.push_back(scene.GetLight(i)->IsOn());
        WorldSolid* world = scene.GetWorldSolid();
        for (int c = 1; c <= world->GetCellCount(); ++c)
            mSurfaceCounts.push_back(world->GetCell(c)->mSurfaceCount);
    }
    ~ScenePlacements()
    {
        if (mKept)
            return;
        size_t k = 0, pieces = 0;
        for (int i = 0; i < mScene.GetSolidCount(); ++i) {
            Solid* solid = mScene.GetSolid(i);
            for (uint32_t p = 0; p < solid->GetPolygonCount(); ++p, ++k) {
                SolidPolygon& q = solid->GetPolygon(p);
                const Placement& s = mPlacements[k];
                q.cell = s.cell;
                q.lightmapSurface = s.surface;
                q.lightmapTexel = s.texel;
                q.lightmapData = s.data;
                q.lightmapScaleU = s.scaleU;
                q.lightmapScaleV = s.scaleV;
                q.lightmapOffsetU = s.offsetU;
                q.lightmapOffsetV = s.offsetV;
                for (DecalPiece* piece = FirstDecalPiece(q); piece; piece = piece->mNext) {
                    const std::vector<float>& coords = mPieceCoords[pieces++];
                    std::copy(coords.begin(), coords.end(), piece->mLightmapCoords);
                }
            }
        }
        // The scene had no lightmaps, so every record is the build's own.
        for (int i = 0; i < mScene.GetLightCount(); ++i) {
            // A cancel can leave the light loop while a light is switched on for sampling, so its
            // on state is restored too.
            SceneLight* light = mScene.GetLight(i);
            light->ClearLightmapRecords();
            light->SetEnabled(mLightsOn[size_t(i)] ? 1 : 0);
        }
        WorldSolid* world = mScene.GetWorldSolid();
        for (int c = 1; c <= world->GetCellCount(); ++c) {
            world->GetCell(c)->SetSurfaceCount(mSurfaceCounts[size_t(c - 1)]);
            world->GetCell(c)->SetLightmapData(nullptr, 0);
        }
    }
    ScenePlacements(const ScenePlacements&) = delete;
    ScenePlacements& operator=(const ScenePlacements&) = delete;

    Scene& mScene;
    std::vector<Placement> mPlacements;
    std::vector<std::vector<float>> mPieceCoords;
    std::vector<bool> mLightsOn;
    std::vector<uint32_t> mSurfaceCounts;
    bool mKept = false;
};

// The scene stays locked for the build, whichever way it ends.
struct SceneLock {
    explicit SceneLock(Scene& scene) : mScene(scene) { mScene.Lock(); }
    ~SceneLock() { mScene.Unlock(); }
    SceneLock(const SceneLock&) = delete;
    SceneLock& operator=(const SceneLock&) = delete;
    Scene& mScene;
};

} // namespace

// ---- The game's window

void WindowBuildHost::ShowProgress(const char* text)
{
    GEngine* engine = EngineGlobals::mApplication;
    if (!engine)
        return;
    if (EngineGlobals::mFullScreen)
        engine->DrawSpriteText(engine->mScreenSprite, text, WindowPoint{0, 0}, 0xFFFFFF, 0);
    else
        GetWindowSystem().SetWindowTitle(engine->mWindow, text);
}

int WindowBuildHost::EscapePressed()
{
    WindowMessage message;
    return GetWindowSystem().PeekMessageOfType(message, kWindowMessage_KeyDown) &&
           message.wParam == LightmapBuilder::kEscapeKey;
}

int WindowBuildHost::Ask(const char* text, const char* caption)
{
    const GEngine* engine = EngineGlobals::mApplication;
    return GetMessageBoxes().Ask(engine ? engine->mWindow : nullptr, text, caption) ? 1 : 0;
}

void WindowBuildHost::Tell(const char* text, const char* caption)
{
    const GEngine* engine = EngineGlobals::mApplication;
    GetMessageBoxes().Show(engine ? engine->mWindow : nullptr, text, caption);
}

void WindowBuildHost::Finish()
{
    const GEngine* engine = EngineGlobals::mApplication;
    if (engine && !EngineGlobals::mFullScreen)
        GetWindowSystem().SetWindowTitle(engine->mWindow, "");
}

// ---- The builder

LightmapBuilder::LightmapBuilder(LightmapBuildHost* host) : mHost(host), mLevels(kMaxLevels), mData(kDataAreaSize) {}

LightmapBuilder::~LightmapBuilder() = default;

// Runs the stages in order: snapshot, surface assignment, lighting light by light, packing,
// saving. A return from inside the light loop destroys the snapshot object, which undoes what was
// written so far.
int LightmapBuilder::CreateLightmaps(Scene* scene, int supersample)
{
    SceneLock lock(*scene);
    mScene = scene;
    mWorld = scene->GetWorldSolid();
    mSupersample = supersample;
    // Offset 0 stands for no data in polygons and records, so real data starts at byte 1.
    mDataOffset = 1;
    mSamples = 0;
    mLastPercent = -1;
    if (!mWorld)
        return 0;
    // A scene with lightmaps is refused before the snapshot is made, because restoring one clears
    // the lights' records and the cells' blocks.
    if (mWorld->mHasLightmaps) {
        mHost->Tell("Lightmaps have already been created for this scene.", kCaption);
        return 0;
    }
    // Constructed after the lock and so destroyed before it: the restore runs while the scene is
    // still locked.
    ScenePlacements saved(*scene);
    mMaps.clear();
    std::fill(mData.begin(), mData.end(), 0);
    // Progress is counted in polygons, once for surface assignment and then once per light: 500
    // polygons and 4 lights make totals of 500 and 2000.
    mTotal = 0;
    for (int i = 0; i < scene->GetSolidCount(); ++i)
        mTotal += int(scene->GetSolid(i)->GetPolygonCount());
    AssignLightmapSurfaces();
    mTotal *= scene->GetLightCount();
    mDone = 0;

    for (int l = 0; l < scene->GetLightCount(); ++l) {
        mLight = scene->GetLight(l);
        const SceneLightParams& params = mLight->GetParams();
        // Dynamic lights are left out, and so are lights that are off, unless they are switchable
        // and keep their light in records.
        if (mLight->IsDynamic() || (!mLight->IsOn() && !(params.flags & kLightFlag_Switchable)))
            continue;
        mLight->ClearLightmapRecords();
        const bool wasOn = mLight->IsOn();
        mLight->SetEnabled(1);
        for (mSolidIndex = 0; mSolidIndex < scene->GetSolidCount(); ++mSolidIndex) {
            mSolid = scene->GetSolid(mSolidIndex);
            // The world's polygons are reached through the light's own cells; other solids are
            // scanned whole and their polygons tested against those cells.
            if (mSolid == mWorld) {
                for (int c = 0; c < mLight->GetCellCount(); ++c) {
                    for (uint16_t p : PolygonsInOrder(*mLight->GetCell(c))) {
                        if (!CalculateLightmaps(p))
                            return 0;
                        ++mDone;
                    }
                }
                continue;
            }
            for (uint32_t p = 0; p < mSolid->GetPolygonCount(); ++p) {
                const WorldCell* cell = mSolid->FindPolygonCell(mSolid->GetPolygon(p));
                if (cell && InCellsOf(*mLight, cell) && !CalculateLightmaps(p))
                    return 0;
                ++mDone;
            }
        }
        mLight->SetEnabled(wasOn ? 1 : 0);
    }
    // Has to follow the last light, since it replaces the offsets into mData that the light loop
    // writes through.
    PackCellLightmaps();
    mHost->Finish();
    mWorld->mHasLightmaps = 1;
    saved.mKept = true;
    // The built blocks live only in memory until the file holds them: never evict them.
    if (GEngine* engine = EngineGlobals::mApplication)
        engine->mLightmapCacheSize = Scene::kSavedLightmapBudget;
    scene->Save();
    mMaps.clear();
    return 1;
}

// Loads the members the other methods work on. Polygon, plane, size and mapping belong together,
// so they are changed here in one go.
void LightmapBuilder::SelectPolygon(Solid* solid, uint32_t index)
{
    mSolid = solid;
    mPolygon = &solid->GetPolygon(index);
    mPlane = solid->GetPolygonPlane(*mPolygon);
    mWidth = mPolygon->lightmapWidth;
    mHeight = mPolygon->lightmapHeight;
    mMapping = solid->GetLightmapFrame(*mPolygon);
}

// Goes cell by cell, so a cell's surfaces are filled first by its world polygons in index order,
// then by the solids that have it as their home cell.
void LightmapBuilder::AssignLightmapSurfaces()
{
    mDone = 0;
    for (mCellIndex = 0; mCellIndex < mWorld->GetCellCount(); ++mCellIndex) {
        const WorldCell* cell = mWorld->GetCell(mCellIndex + 1);
        for (uint16_t p : PolygonsInOrder(*cell)) {
            SelectPolygon(mWorld, p);
            AllocateLightmapSurface(mCellIndex);
            ++mDone;
            ShowLightmapProgress("Assigning lightmap surfaces", 0);
        }
        for (int i = 0; i < mScene->GetSolidCount(); ++i) {
            Solid* solid = mScene->GetSolid(i);
            if (solid == mWorld)
                continue;
            if (HomeCell(*mWorld, *solid) != mCellIndex)
                continue;
            for (uint32_t p = 0; p < solid->GetPolygonCount(); ++p) {
                SelectPolygon(solid, p);
                // PackCellLightmaps gathers data by this field, so it must name the cell whose
                // surface the polygon is about to get.
                mPolygon->cell = uint16_t(mCellIndex);
                AllocateLightmapSurface(mCellIndex);
                ++mDone;
            }
            ShowLightmapProgress("Assigning lightmap surfaces", 0);
        }
    }
}

// Places the polygon by first fit: the cell's surfaces are tried in creation order, each row by
// row, and a new one is opened when none has a free w x h rectangle. A polygon that returns early
// keeps its surface and data offset as they were.
void LightmapBuilder::AllocateLightmapSurface(int cell)
{
    // A lightmap of 128 x 120 has 15360 texels and passes the 15376 limit; 128 x 121 has 15488 and
    // gets no surface.
    const int w = mWidth, h = mHeight;
    // Larger lightmaps fit neither a surface nor the level buffer.
    if ((mPolygon->flags & kPolygon_NoLightmap) || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide ||
        uint32_t(w * h) > kMaxLevels)
        return;
    const uint32_t bytes = uint32_t(w * h * 3);
    if (uint64_t(mDataOffset) + bytes > kDataAreaSize)
        FatalErrorf("Max lmap data size exceeded");
    auto isFree = [&](const SurfaceMap& map, int x, int y) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                if (map.used[size_t((y + j) * kLightmapSurfaceSide + x + i)])
                    return false;
        return true;
    };
    SurfaceMap* found = nullptr;
    int fx = 0, fy = 0;
    int surfaces = 0;
    for (SurfaceMap& map : mMaps) {
        if (map.cell != cell)
            continue;
        ++surfaces;
        // Both loops test found, so the scan ends at the first hit. x and y still step on once,
        // which is why fx and fy keep the position.
        for (int y = 0; !found && y <= kLightmapSurfaceSide - h; ++y)
            for (int x = 0; !found && x <= kLightmapSurfaceSide - w; ++x)
                if (isFree(map, x, y)) {
                    found = &map;
                    fx = x;
                    fy = y;
                }
        if (found)
            break;
    }
    // With no room found, surfaces has counted all of the cell's maps and so is the next number,
    // starting from 0.
    if (!found) {
        mMaps.push_back({cell, surfaces, std::vector<uint8_t>(kLightmapSurfaceTexels, 0)});
        mWorld->GetCell(cell + 1)->SetSurfaceCount(uint32_t(surfaces + 1));
        // Taken after push_back, which can move the elements of mMaps.
        found = &mMaps.back();
    }
    for (int j = 0; j < h; ++j)
        std::memset(&found->used[size_t((fy + j) * kLightmapSurfaceSide + fx)], 1, size_t(w));
    mPolygon->lightmapSurface = found->surface;
    // Row times 128 plus column: row 2, column 5 gives 261. The largest value, 16383, fits in 16
    // bits.
    mPolygon->lightmapTexel = uint16_t(fy * kLightmapSurfaceSide + fx);
    mPolygon->lightmapData = mDataOffset;
    mDataOffset += bytes;
    // 2048 is 128 texels of 16 units, the span of a whole surface, so coordinates run from 0 to 1
    // across it.
    mPolygon->lightmapScaleU = float(mPolygon->lightmapStepU) / 2048.0f;
    mPolygon->lightmapScaleV = float(mPolygon->lightmapStepV) / 2048.0f;
    // Moves the lightmap's origin onto its rectangle. With fx 32 and an origin S of 64 the offset
    // is 0.25 - 0.03125 = 0.21875; S = 64 then lands at 0.03125 + 0.21875 = 0.25, which is column
    // 32.
    mPolygon->lightmapOffsetU = float(fx) / 128.0f - mPolygon->lightmapOriginS / 2048.0f;
    mPolygon->lightmapOffsetV = float(fy) / 128.0f - mPolygon->lightmapOriginT / 2048.0f;
    // Marks laid before the build hold the polygon's texture coordinates; from now on they sample
    // its lightmap.
    for (DecalPiece* piece = FirstDecalPiece(*mPolygon); piece; piece = piece->mNext)
        for (uint32_t k = 0; k < piece->mCount; ++k) {
            float* uv = &piece->mLightmapCoords[2 * k];
            LightmapCoords(*mPolygon, uv[0], uv[1], &uv[0], &uv[1]);
        }
}

// Acts when mDone is a multiple of 100 and otherwise returns 1 at once. 0 means the user confirmed
// a cancel, which is possible only with check set; surface assignment passes 0.
int LightmapBuilder::ShowLightmapProgress(const char* text, int check)
{
    if (mDone % kProgressEvery != 0)
        return 1;
    // Widened to 64 bits because mDone * 100 leaves the int range above about 21 million steps. A
    // zero total reports 100 instead of dividing by zero.
    const int percent = mTotal > 0 ? int(int64_t(mDone) * 100 / mTotal) : 100;
    if (percent != mLastPercent) {
        mLastPercent = percent;
        char line[128];
        std::snprintf(line, sizeof line, "%s: %d%% complete", text, percent);
        mHost->ShowProgress(line);
    }
    if (check && mHost->EscapePressed() && mHost->Ask("Cancel lightmap creation?", kCaption))
        return 0;
    return 1;
}

// mMapping holds nine floats: the direction of s, the direction of t and the point where both are
// 0.
Vector3 LightmapBuilder::MapPoint(float s, float t) const
{
    const float* m = mMapping;
    return {s * m[0] + t * m[3] + m[6], s * m[1] + t * m[4] + m[7], s * m[2] + t * m[5] + m[8]};
}

// Lights one polygon of mSolid with mLight. 0 means the user cancelled; a polygon the light does
// not reach still returns 1. The cheap rejections by flags, facing and bounding box come before
// the segment tests made per texel.
int LightmapBuilder::CalculateLightmaps(uint32_t polygonIndex)
{
    if (!ShowLightmapProgress("Calculating lightmaps", 1))
        return 0;
    SelectPolygon(mSolid, polygonIndex);
    const SceneLightParams& light = mLight->GetParams();
    const bool anySide = (mPolygon->flags & kPolygon_LitFromAnySide) != 0;
    if ((mPolygon->flags & kPolygon_NoLightmap) || mPolygon->lightmapSurface < 0)
        return 1;
    // A light behind the plane, or less than 0.01 in front of it, is skipped. Ambient light is not
    // tested by position, and polygons lit from any side have no back.
    if (light.kind != kLight_Ambient && !anySide && mPlane.Distance(light.origin) < kFacingEpsilon)
        return 1;
    const uint32_t n = uint32_t(mWidth * mHeight);
    // The buffer is reused for each polygon and dark texels are not written below, so old levels
    // must be cleared first.
    std::fill(mLevels.begin(), mLevels.begin() + n, 0);
    const bool switchable = (light.flags & kLightFlag_Switchable) != 0;

    if (light.kind == kLight_Ambient) {
        if (switchable) {
            auto* record = new LightmapRecord(mSolid, mPolygon, mLight, 0, uint16_t(mWidth), uint16_t(mHeight));
            record->Attach();
            mLight->AddLightmapRecord(record);
            return 1;
        }
        // Fixed ambient light is added in 8-bit steps, not through the 6-bit levels: a red of 0.1
        // adds int(25.5) = 25. The clamp at 0 matters for negative colours.
        const int add[3] = {int(light.colour.x * kLevelScale), int(light.colour.y * kLevelScale),
                            int(light.colour.z * kLevelScale)};
        uint8_t* base = &mData[mPolygon->lightmapData];
        for (uint32_t k = 0; k < n * 3; ++k)
            base[k] = uint8_t(std::clamp(base[k] + add[k % 3], 0, 255));
        return 1;
    }

    // A bias of 0 turns off the angle term in SampleLight for polygons with vertex colours.
    const float bias = mSolid->HasVertexColours(*mPolygon) ? 0.0f : kBias;
    Vector3 corners[255];
    const int count = mSolid->GetCorners(*mPolygon, corners);
    if (count == 0)
        return 1;
    Vector3 lo = corners[0], hi = corners[0];
    for (int i = 1; i < count; ++i) {
        lo.Set(std::min(lo.x, corners[i].x), std::min(lo.y, corners[i].y), std::min(lo.z, corners[i].z));
        hi.Set(std::max(hi.x, corners[i].x), std::max(hi.y, corners[i].y), std::max(hi.z, corners[i].z));
    }
    // Grows the box by up to three texels, 48 units, within the polygon's plane, so a light that
    // touches only texels just past the edges is kept. With s along x and t along y, x and y grow
    // by 48 and z by 0.
    const Vector3 grow{std::fabs(kBoxGrowth * (mMapping[0] + mMapping[3])),
                       std::fabs(kBoxGrowth * (mMapping[1] + mMapping[4])),
                       std::fabs(kBoxGrowth * (mMapping[2] + mMapping[5]))};
    lo.Set(lo.x - grow.x, lo.y - grow.y, lo.z - grow.z);
    hi.Set(hi.x + grow.x, hi.y + grow.y, hi.z + grow.z);
    if (!BoxesOverlap(lo, hi, light.boxMin, light.boxMax))
        return 1;

    bool lit = false;
    for (int j = 0; j < mHeight; ++j) {
        for (int i = 0; i < mWidth; ++i) {
            const float s = kLightmapTexelSpan * float(i) + mPolygon->lightmapOriginS;
            const float t = kLightmapTexelSpan * float(j) + mPolygon->lightmapOriginT;
            const float half = kLightmapTexelSpan * 0.5f;
            int level = 0;
            if (!mSupersample || anySide) {
                Vector3 point;
                float intensity = 0.0f;
                // One unblocked probe is enough, and the light is measured there. Intensity 0.5
                // becomes int(127.5) = 127 and level 127 >> 2 = 31; anything under 4 of 255 ends
                // as level 0.
                if (FindLitSample(s + half, t + half, &point, kProbes, 0) &&
                    SampleLight(point, mPlane, bias, &intensity))
                    level = std::min(255, int(intensity * kLevelScale)) >> 2;
            } else {
                // The probes decide the cost: with none visible the texel stays dark, with all
                // five visible the 16 sub-samples skip their own segment tests, and a mixed result
                // tests each sub-sample, which grades the shadow's edge.
                const int seen = FindLitSample(s + half, t + half, nullptr, kProbes, 1);
                float sum = 0.0f;
                for (int a = 0; seen > 0 && a < kSubSamples; ++a) {
                    for (int b = 0; b < kSubSamples; ++b) {
                        const float ss = s + kSubSampleStep * float(a);
                        const float tt = t + kSubSampleStep * float(b);
                        Vector3 point = MapPoint(ss, tt);
                        float intensity = 0.0f;
                        if ((seen == kProbes || FindLitSample(ss, tt, &point, 1, 0)) &&
                            SampleLight(point, mPlane, bias, &intensity))
                            sum += intensity;
                    }
                }
                // With 10 of the 16 sub-samples lit at 0.5 the sum is 5, giving int(79.69) = 79
                // and level 19.
                level = std::min(255, int(sum * kSubSampleScale)) >> 2;
            }
            if (level) {
                mLevels[size_t(j * mWidth + i)] = uint8_t(level);
                lit = true;
            }
        }
    }
    if (lit)
        PackLightmapData();
    return 1;
}

// Returns how many probes see the light, or stops at the first with 1 unless countAll is set. out
// receives the first visible probe and is left untouched when all are blocked.
int LightmapBuilder::FindLitSample(float s, float t, Vector3* out, int probes, int countAll)
{
    const Vector3& origin = mLight->GetParams().origin;
    const uint32_t ignore = (mPolygon->flags & kPolygon_LitFromAnySide) ? mPolygon->lightBlocker : kNoBlocker;
    int unblocked = 0;
    for (int k = 0; k < probes; ++k) {
        const Vector3 point = MapPoint(s + kProbeOffsets[k][0], t + kProbeOffsets[k][1]);
        ++mSamples;
        // Only the world solid is tested, so other solids cast no shadows into the lightmaps.
        if (mWorld->SegmentBlocked(point, origin, mWorld->GetRoot(), ignore))
            continue;
        if (out && unblocked == 0)
            *out = point;
        ++unblocked;
        if (!countAll)
            return 1;
    }
    return unblocked;
}

int LightmapBuilder::SampleLight(const Vector3& point, const Plane& plane, float bias, float* intensity) const
{
    if (!mLight->GetIntensity(point, intensity))
        return 0;
    if (!(mPolygon->flags & kPolygon_LitFromAnySide) && bias > 0.0f) {
        Vector3 toLight;
        mLight->GetParams().origin.Sub(toLight, point);
        toLight.Normalize();
        // A quarter of the intensity follows the angle and the rest does not. With bias 0.25,
        // intensity 0.8 and c 0.5 the result is 0.1 + 0.6 = 0.7.
        const float c = std::clamp(toLight.Dot(plane.normal), 0.0f, 1.0f);
        *intensity = c * *intensity * bias + (1.0f - bias) * *intensity;
    }
    return 1;
}

// Stores the levels of the selected polygon. Fixed light is merged into the RGB range for good,
// while switchable light keeps its own levels in a record, one byte per texel, so it stays
// separate. A uniform record needs no bytes and keeps offset 0.
void LightmapBuilder::PackLightmapData()
{
    const uint32_t n = uint32_t(mWidth * mHeight);
    if (uint64_t(mDataOffset) + n > kDataAreaSize)
        FatalErrorf("Max lmap data size exceeded");
    const SceneLightParams& light = mLight->GetParams();
    if (!(light.flags & kLightFlag_Switchable)) {
        AddLightToLightmap(&mData[mPolygon->lightmapData], mLevels.data(), light.colourLevels, n);
        return;
    }
    // Only a polygon lit fully everywhere takes the light's whole colour as a uniform record.
    const bool uniform = std::all_of(mLevels.begin(), mLevels.begin() + n, [](uint8_t v) { return v == kFullLevel; });
    uint32_t offset = 0;
    if (!uniform) {
        std::memcpy(&mData[mDataOffset], mLevels.data(), n);
        offset = mDataOffset;
        mDataOffset += n;
    }
    // The light owns the record; the polygon's list only refers to it.
    auto* record = new LightmapRecord(mSolid, mPolygon, mLight, offset, uint16_t(mWidth), uint16_t(mHeight));
    record->Attach();
    mLight->AddLightmapRecord(record);
}

// Copies each cell's data out of mData and rewrites the offsets to point into the cell's block. A
// second run would take block offsets for mData offsets, so it must run once per build.
void LightmapBuilder::PackCellLightmaps()
{
    std::vector<uint8_t> block(kCellBlockSize);
    for (int c = 0; c < mWorld->GetCellCount(); ++c) {
        // Byte 0 is left unused here too, so offset 0 still means no data.
        uint32_t offset = 1;
        auto copy = [&](uint32_t from, uint32_t bytes) {
            if (uint64_t(offset) + bytes > kCellBlockSize)
                FatalErrorf("Temporary lightmap data size exceeded");
            std::memcpy(&block[offset], &mData[from], bytes);
            const uint32_t at = offset;
            offset += bytes;
            return at;
        };
        for (int i = 0; i < mScene->GetSolidCount(); ++i) {
            Solid* solid = mScene->GetSolid(i);
            for (uint32_t p = 0; p < solid->GetPolygonCount(); ++p) {
                SolidPolygon& polygon = solid->GetPolygon(p);
                if (polygon.cell != c)
                    continue;
                // RGB data comes first, then the records' levels. A 4 x 3 polygon with two
                // non-uniform records, first in its block, gets offsets 1, 37 and 49, and the next
                // free byte is 61.
                const uint32_t texels = uint32_t(polygon.lightmapWidth) * polygon.lightmapHeight;
                if (polygon.lightmapData != 0)
                    polygon.lightmapData = copy(polygon.lightmapData, texels * 3);
                for (LightmapRecord* record : polygon.lightmapRecords)
                    if (record->mDataOffset != 0)
                        record->mDataOffset = copy(record->mDataOffset, uint32_t(record->mWidth) * record->mHeight);
            }
        }
        mWorld->GetCell(c + 1)->SetLightmapData(block.data(), offset);
    }
}
