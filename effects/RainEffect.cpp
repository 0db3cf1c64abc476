/*
 * Simulates and draws rain in a ring around the local player. RainEffect reads the parameters and
 * offers one RainDrops object, placed in the viewer's current cell, to the renderer. The
 * simulation runs inside Render: a drop waits, falls, starts a splash if it met the ground, and is
 * then respawned near the player. Drops and splashes live in vectors sized once by SetUp and are
 * reused, with positions worked out from game time instead of per-frame steps.
 */
#include "effects/RainEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "effects/EffectParams.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/MathUtils.h"
#include "engine/PolygonClip.h"
#include "engine/Rasterizer.h"
#include "game/DebugTrace.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/ParamList.h"
#include "game/tables/PresentationDataTables.h"
#include "objects/ClassInfo.h"
#include "objects/Client.h"
#include "objects/GameEntity.h"
#include "world/Frustum.h"
#include "world/Scene.h"
#include "world/Solid.h"
#include "world/TextureUse.h"
#include "world/WorldSolid.h"

namespace {

constexpr float kDegrees = 0.017453292f;
constexpr uint32_t kDrawFlags = kDrawFlag_DoNotClip | kDrawFlag_DoNotUpdateExtents;

Scene* ClientScene()
{
    return gGameApp && gGameApp->mScene ? gGameApp->GetScene(gGameApp->mScene) : nullptr;
}

// kAbsentValue is also the limit passed to TraceLine, so a squared distance below it marks a real
// hit.
bool Hits(const SolidHit& hit)
{
    return hit.sqDist < kAbsentValue;
}

// The vertex stays in view space for clipping. The 1 and the 0 after the position and colour are
// placeholders that Project fills in.
Vertex32 ViewVertex(const Frustum& view, const Vector3& p, uint32_t colour, float u, float v)
{
    Vector3 c;
    view.mTransform.TransformPoint(p, c);
    return Vertex32{c.x, c.y, c.z, 1.0f, colour, 0, u, v};
}

// Projects clipped view-space vertices with the view's fog as specular.
void Project(const Rasterizer& r, const Frustum& view, Vertex32* vertices, int count)
{
    // Vertices must be clipped first, as the division needs a z other than 0. The order matters
    // too: fog and rhw read the view-space z, which the last line replaces with screen depth. With
    // z 200, x 50, scale 400 and centre 320, the screen x is 320 + 400 * 50 / 200 = 420.
    for (int i = 0; i < count; ++i) {
        Vertex32& v = vertices[i];
        v.specular = view.FogWord(v.z);
        v.rhw = 1.0f / v.z;
        v.x = r.mCentreX + r.mScaleX * v.x * v.rhw;
        v.y = r.mCentreY - r.mScaleY * v.y * v.rhw;
        v.z = r.ScreenDepth(v.rhw);
    }
}

// The fraction is cut off: brightness 255 with 0.5 gives 127.
uint32_t Channel(float brightness, float c)
{
    return static_cast<uint32_t>(std::clamp(brightness * c, 0.0f, 255.0f));
}

}  // namespace

RainDrops::RainDrops() : RenderObject("rain")
{
    mBounds.Reset();
}

void RainDrops::UpdateBounds()
{
    mBounds.Reset();
}

// Replaces all drops and splashes. The new drops have start and end times of 0, so the first draw
// at a later game time respawns them. A count of 1 leaves no splash slots. The sprite entry is
// kept by pointer and must outlive this object.
void RainDrops::SetUp(int count, const Vector3& colour, int blocker, const SpriteEntry* splash)
{
    mDropCount = count;
    mSplashCount = count / 2;
    mDrops.assign(static_cast<size_t>(mDropCount), RainDrop{});
    mSplashes.assign(static_cast<size_t>(mSplashCount), RainSplash{});
    mColour.Set(std::clamp(colour.x, 0.0f, 1.0f), std::clamp(colour.y, 0.0f, 1.0f), std::clamp(colour.z, 0.0f, 1.0f));
    mBlocker = blocker;
    mSplashSprite = splash;
}

void RainDrops::Respawn(RainDrop& drop, const Vector3& p, float now)
{
    const float a = static_cast<float>(NextRandom() % 360) * kDegrees;
    // A remainder of 0 gives 10 and one of 239 gives 249, so no streak starts right on top of the
    // player.
    const float d = static_cast<float>(NextRandom() % kRingRadius + kInnerRadius);
    Vector3 top{p.x + std::sin(a) * d, p.y + kTopHeight, p.z + std::cos(a) * d};
    Scene* scene = ClientScene();
    GEngine* engine = EngineGlobals::mApplication;
    if (mBlocker >= 2 && engine && gGameApp) {
        if (Solid* blocker = engine->GetSceneEntity(gGameApp->mScene, mBlocker)) {
            // A movable solid nobody places has never had its bounds made.
            if (blocker->GetBounds().min.x > blocker->GetBounds().max.x)
                blocker->UpdateBounds();
            SolidHit hit;
            // Looks for cover between 2000 above the player and the player's own height. On a hit
            // the drop is left unchanged with its end time passed, so the next draw tries another
            // spot.
            blocker->TraceLine(hit, top, Vector3{top.x, p.y, top.z}, kAbsentValue, kTraceMask);
            if (Hits(hit))
                return;
        }
    }
    // The high point served the blocker test only. The visible fall runs from 100 above the player
    // to at most 100 below.
    top.y = p.y + kGroundReach;
    const Vector3 bottom{top.x, p.y - kGroundReach, top.z};
    drop.top = top;
    drop.ground = bottom;
    drop.splashes = 0;
    if (WorldSolid* world = scene ? scene->GetWorldSolid() : nullptr) {
        SolidHit hit;
        world->TraceLine(hit, top, bottom, kAbsentValue, kTraceMask);
        // Without a hit the drop falls the full 200 and leaves no splash.
        if (Hits(hit)) {
            drop.ground = hit.point;
            drop.splashes = 1;
        }
    }
    // The random delay of up to 1 keeps drops that respawn together from falling together.
    drop.startTime = now + RandomFloat(0.0f, 1.0f);
    drop.endTime = drop.startTime + RandomFloat(0.1f, 0.5f);
    const float b = static_cast<float>(RandomInt(100, 255));
    // One brightness for all three channels varies the shade but keeps the tint. Alpha sits in the
    // top byte, followed by red, green and blue.
    drop.colour = kStreakAlpha << 24 | Channel(b, mColour.x) << 16 | Channel(b, mColour.y) << 8 | Channel(b, mColour.z);
    drop.length = static_cast<float>(RandomInt(1, 6));
}

// Uses the first free slot; with none free, the splash is dropped.
void RainDrops::StartSplash(const Vector3& ground, float now)
{
    for (RainSplash& splash : mSplashes) {
        if (splash.active)
            continue;
        splash.active = 1;
        splash.startTime = now;
        splash.sprite = mSplashSprite;
        // Raised by the half height that DrawSplash uses, so the lower edge rests on the ground: a
        // ground of 0 and an extent of 8 span 0 to 16.
        splash.position.Set(ground.x, ground.y + (mSplashSprite ? mSplashSprite->secondExtent : 0.0f), ground.z);
        return;
    }
}

void RainDrops::DrawDrop(Frustum& view, RainDrop& drop, const Vector3& player, float now)
{
    if (now <= drop.endTime) {
        // Still waiting, or a drop never yet spawned while the game time is 0. The second test
        // also keeps the division below from dividing by 0.
        if (now < drop.startTime || drop.endTime <= drop.startTime)
            return;
        const float f = (now - drop.startTime) / (drop.endTime - drop.startTime);
        const Vector3 head{drop.top.x + (drop.ground.x - drop.top.x) * f, drop.top.y + (drop.ground.y - drop.top.y) * f,
                           drop.top.z + (drop.ground.z - drop.top.z) * f};
        // The streak is cut at the ground: a head 3 above it with length 5 gets a tail 3 below the
        // head, not 5.
        const Vector3 tail{head.x, std::max(head.y - drop.length, drop.ground.y), head.z};
        Vertex32 segment[2] = {ViewVertex(view, head, drop.colour, 0.0f, 0.0f),
                               ViewVertex(view, tail, drop.colour, 0.0f, 0.0f)};
        if (!ClipPolygon32b(segment, view.mPlanes, view.mPlaneCount, 0))
            return;
        Rasterizer& r = *EngineGlobals::mRasterizer;
        Project(r, view, segment, 2);
        r.DrawPrimitive(kPrimitive_LineList, kVertexFormat_Tex1, segment, 2, kDrawFlags);
        return;
    }
    // The splash must come first, because Respawn overwrites the ground point and the splash flag.
    if (drop.splashes)
        StartSplash(drop.ground, now);
    Respawn(drop, player, now);
}

void RainDrops::DrawSplash(Frustum& view, RainSplash& splash, float now)
{
    const SpriteEntry* sprite = splash.sprite;
    const int frames = sprite ? static_cast<int>(sprite->frames.size()) : 0;
    // A frame time of 0 or less has shown every frame at once.
    const float step = sprite && sprite->frameTime > 0.0f ? (now - splash.startTime) / sprite->frameTime + 0.5f
                                                          : static_cast<float>(frames);
    // Ends the splash after its last frame. A null sprite or one without frames also ends here, so
    // the code below can rely on a sprite with at least one frame. With 4 frames of 0.1, an age of
    // 0.12 gives step 1.7 and frame 1, and the end comes at about 0.35.
    if (!(step < static_cast<float>(frames))) {
        splash.active = 0;
        return;
    }
    const int frame = std::max(static_cast<int>(step), 0);
    GEngine* engine = EngineGlobals::mApplication;
    const Vector3 eye = engine ? engine->GetCameraPosition() : Vector3();
    // Leaving out the height makes the quad turn about the vertical axis only, so it stays upright
    // when seen from above. An eye straight overhead gives no direction, hence the fixed one.
    Vector3 toEye{eye.x - splash.position.x, 0.0f, eye.z - splash.position.z};
    if (toEye.Normalize() == 0.0f)
        toEye.Set(0.0f, 0.0f, 1.0f);
    const Vector3 right{toEye.z, 0.0f, -toEye.x};
    const float w = sprite->firstExtent;
    const float h = sprite->secondExtent;
    const Vector3& c = splash.position;
    const Vector3 corners[4] = {{c.x - right.x * w, c.y + h, c.z - right.z * w},
                                {c.x + right.x * w, c.y + h, c.z + right.z * w},
                                {c.x + right.x * w, c.y - h, c.z + right.z * w},
                                {c.x - right.x * w, c.y - h, c.z - right.z * w}};
    const float uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    // Clipping a quad can add corners, so the array is larger than four; it is clipped in place.
    Vertex32 quad[kMaxClipVertices];
    for (int i = 0; i < 4; ++i)
        quad[i] = ViewVertex(view, corners[i], 0xFFFFFFFF, uv[i][0], uv[i][1]);
    const int count = ClipPolygon32(quad, quad, 4, view.mPlanes, view.mPlaneCount, 0);
    if (count < 3)
        return;
    Rasterizer& r = *EngineGlobals::mRasterizer;
    Project(r, view, quad, count);
    Texture* texture = engine ? engine->GetTexture(sprite->frames[static_cast<size_t>(frame)]) : nullptr;
    r.SetTexture(GetTextureFrame(texture, 0), 0);
    r.DrawPrimitive(kPrimitive_TriangleFan, kVertexFormat_Tex1, quad, count, kDrawFlags);
}

// Advances the rain as well as drawing it. Mirror views, and frames without a known player
// position, leave before any state changes.
void RainDrops::Render(Frustum* view, RenderObject**, int)
{
    Rasterizer* r = EngineGlobals::mRasterizer;
    Vector3 player;
    if (!view || !r || view->IsMirrorView() || !GetLocalPlayerPosition(&player))
        return;
    mViewStamp = EngineGlobals::mVisitStamp;
    mLastDrawnTime = GameApp::mGameTime;
    const float now = GameApp::mGameTime;
    r->SetTexture(nullptr, 0);
    r->SetBlendMode(kStreakBlend);
    for (RainDrop& drop : mDrops)
        DrawDrop(*view, drop, player, now);
    if (mSplashSprite)
        r->SetBlendMode(mSplashSprite->blendMode);
    // Runs after the drops, so a splash started above is drawn in the same frame.
    for (RainSplash& splash : mSplashes)
        if (splash.active)
            DrawSplash(*view, splash, now);
}

void RainEffect::Parse(const Vector3*, const Vector3*, const ParamList& params)
{
    // 0 or less gives 100 drops, and 5000 is cut to 4096.
    int count = ReadInt(params, "count", kCountOfZero);
    count = count < 1 ? kCountOfZero : std::min(count, kMaxDrops);
    int found = 0;
    const int blocker = params.GetInt("blocker", &found);
    if (!found)
        DebugTrace("Rain blocker was not specified");
    const SpriteEntry* splash = GetSpriteData(ReadText(params, "splash", "raindrop"));
    // A missing blocker is passed as 0, which Respawn treats as none.
    mDrops.SetUp(count, ReadVector(params, "color", {0.5f, 0.5f, 0.7f}), found ? blocker : 0, splash);
}

// Nothing moves here, since Render works from game time; the constant 1 keeps the effect running.
int RainEffect::Update(float)
{
    return 1;
}

// Finds the world cell through the "Handle" text of the client's current cell. This is redone on
// each call, so the rain follows the viewer from cell to cell. A failed lookup returns 0 and
// leaves out untouched.
int RainEffect::GetRenderObjects(RenderObject** out, int capacity)
{
    Client* client = GetClient();
    Vector3 player;
    if (capacity < 1 || !client || !client->mCurrentCell || !GetLocalPlayerPosition(&player))
        return 0;
    char text[32];
    if (!ClassInfo::GetPropertyText(client->mCurrentCell->GetClassInfo(), client->mCurrentCell, "Handle", text,
                                    sizeof text))
        return 0;
    Scene* scene = ClientScene();
    WorldSolid* world = scene ? scene->GetWorldSolid() : nullptr;
    WorldCell* cell = world ? world->GetCell(std::atoi(text)) : nullptr;
    if (!cell)
        return 0;
    WorldCell* cells[1] = {cell};
    mDrops.SetCells(cells, 1);
    out[0] = &mDrops;
    return 1;
}
