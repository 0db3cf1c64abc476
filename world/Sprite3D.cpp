/*
 * Draws the camera-facing, fixed and crossed textured quads that glows, shadows, light shafts and
 * floating text are made of. CreateSprite3D picks a class from the table entry's type; setters
 * then store a position or transform, recompute corners and put the sprite into the scene's cells,
 * or just refresh its bounds when no scene exists. Each frame Animate advances the picture from
 * the game clock, and Render culls the sprite and hands the root view to the class's Draw. Flags,
 * colour, alpha and scale live in the base and are shared by the kinds. Coronas also carry a fade
 * that Draw and Animate update between them.
 */
#include "world/Sprite3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/Rasterizer.h"
#include "engine/TextUtils.h"
#include "engine/Texture.h"
#include "engine/TextureSurface.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "game/tables/PresentationDataTables.h"
#include "objects/Client.h"
#include "ui/Font.h"
#include "world/Frustum.h"

namespace {

constexpr float kPi = 3.14159265f;

// Pairs of u and v in the corner order used by the quads here: (-w, h), (w, h), (w, -h), (-w, -h).
// A new quad must list its corners in that order or its picture is turned or mirrored.
const float kQuadUV[8] = {0, 0, 1, 0, 1, 1, 0, 1};
const float kLeftHalfUV[8] = {0, 0, 0.5f, 0, 0.5f, 1, 0, 1};
const float kRightHalfUV[8] = {0.5f, 0, 1, 0, 1, 1, 0.5f, 1};

float GameTime() { return GameApp::mGameTime; }


// Null before the application or its scene exists; the placing methods then fall back to
// UpdateBounds alone.
Scene* CurrentScene() { return gGameApp && gGameApp->mScene ? gGameApp->GetScene(gGameApp->mScene) : nullptr; }

// The axes fill the first three rows and the position the last, so a local point (x, y, z) lands
// at x * right + y * up + z * zAxis + position.
Transform FromRows(const Vector3& right, const Vector3& up, const Vector3& z, const Vector3& position)
{
    Transform t;
    t.m[0] = right.x, t.m[1] = right.y, t.m[2] = right.z;
    t.m[3] = up.x, t.m[4] = up.y, t.m[5] = up.z;
    t.m[6] = z.x, t.m[7] = z.y, t.m[8] = z.z;
    t.m[9] = position.x, t.m[10] = position.y, t.m[11] = position.z;
    return t;
}

// Faces the eye: the z row points at the eye, up is the world's up made perpendicular to it, and
// right = z x up as in the camera (right = up x forward), so the picture is not seen mirrored.
// A roll turns the quad about its own z axis first.
Transform FacingOrientation(const Vector3& position, const Vector3& eye, float roll)
{
    const Vector3 e = Normalized(Minus(eye, position));
    // Since e is a unit vector, e.y is the world up's share along e; taking it away leaves the
    // part at right angles to the view line.
    const Vector3 up = Normalized(Minus(Vector3{0, 1, 0}, Scaled(e, e.y)));
    const Vector3 right = Cross(e, up);
    Transform t;
    // The roll has to go in before the facing rows are multiplied on, so that it turns the quad in
    // its own plane and not about a world axis.
    t.RotateZ(roll);
    t.PostMultiply(FromRows(right, up, e, position));
    return t;
}

void CornersOf(const Transform& t, const Vector3 (&local)[4], Vector3* out)
{
    for (int i = 0; i < 4; ++i)
        t.TransformPoint(local[i], out[i]);
}

// Builds the plane from the first three corners, so their order decides which side the normal is
// on. With d = -c0 . n, a point on the plane gives n . x + d = 0.
Plane PlaneOf(const Vector3* c)
{
    Plane p;
    p.normal = Normalized(Cross(Minus(c[1], c[0]), Minus(c[2], c[0])));
    p.d = -c[0].Dot(p.normal);
    return p;
}

void ExtendBy(BBox& box, const Vector3* points, int count)
{
    for (int i = 0; i < count; ++i)
        box.Extend(points[i]);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Base

Sprite3D::Sprite3D(int entryIndex, const SpriteEntry* entry)
    : RenderObject("sprite3D"), mEntry(entry ? entry : GetSpriteEntry(entryIndex)), mEntryIndex(entryIndex)
{
    mFrameStart = GameTime();
    if (mEntry) {
        mFrameTime = mEntry->frameTime;
        if (mEntry->frameTime > 0.0f)
            mSpriteFlags |= kSprite_Animating;
        if (mEntry->loops)
            mSpriteFlags |= kSprite_Looping;
        mAlpha = std::clamp(mEntry->alpha, 0, 255);
    }
    const float brightness = mEntry ? mEntry->brightness : 1.0f;
    // Brightness becomes equal red, green and blue: 0.5 gives int(127.5) = 127, so with alpha 255
    // the colour is 0xFF7F7F7F. A later SetColor replaces this grey.
    const uint32_t grey = uint32_t(std::clamp(int(brightness * 255.0f), 0, 255));
    mColour = uint32_t(mAlpha) << 24 | grey << 16 | grey << 8 | grey;
    mBounds.Reset();
}

// Culls twice: first against the view passed in, which may be narrower than the screen, then
// against its root, which is the one drawn with. The visit stamp is set between the two tests, so
// a sprite the root rejects is still stamped but keeps its old mLastDrawnTime.
void Sprite3D::Render(Frustum* view, RenderObject**, int)
{
    if (!view || !view->TestBox(mBounds))
        return;
    // Mirror views have a stamp of their own, so being visited in a mirror does not count as being
    // visited in the main view.
    if (view->IsMirrorView())
        mMirrorStamp = EngineGlobals::mVisitStamp2;
    else
        mViewStamp = EngineGlobals::mVisitStamp;
    Frustum* root = view->mRoot ? view->mRoot : view;
    if (root != view && !root->TestBox(mBounds))
        return;
    mLastDrawnTime = GameTime();
    Draw(root);
}

int Sprite3D::TraceBounds(const Vector3&, const Vector3&, Vector3*, float*) { return 0; }

// Advances by elapsed game time, not by calls, so the argument is unused. Needs the animating
// flag, at least one frame and a positive frame time.
void Sprite3D::Animate(float)
{
    const int count = GetFrameCount();
    if (!(mSpriteFlags & kSprite_Animating) || count == 0 || mFrameTime <= 0.0f)
        return;
    const float e = GameTime() - mFrameStart;
    if (e <= mFrameTime)
        return;
    // Rounds to the nearest number of frames, so a slow update skips some: at 0.1 s a frame, 0.26
    // s moves on 3 frames and 0.24 s moves on 2.
    mFrame += int(e / mFrameTime + 0.5f);
    // Passing the end restarts at frame 0 whatever the overshoot, or holds the last frame when not
    // looping.
    if (mFrame >= count)
        mFrame = (mSpriteFlags & kSprite_Looping) ? 0 : count - 1;
    // The clock restarts from now, so the rounded-off remainder is not carried into the next
    // frame.
    mFrameStart = GameTime();
}

void Sprite3D::SetDirection(const Vector3&, float, float) {}
void Sprite3D::SetAngleLimit(float) {}
void Sprite3D::SetPosition(const Vector3&) {}
void Sprite3D::SetTransform(const Transform&) {}
void Sprite3D::SetText(const char*) {}

void Sprite3D::SetColor(float red, float green, float blue)
{
    // Clamping keeps each channel within 8 bits, so the sums below cannot carry into a
    // neighbouring channel.
    auto channel = [](float c) { return uint32_t(std::clamp(int(c * 255.0f), 0, 255)); };
    mColour = (uint32_t(mAlpha) << 24) + (channel(red) << 16) + (channel(green) << 8) + channel(blue);
}

void Sprite3D::SetAlpha(float scale)
{
    mAlphaScale = scale;
    // Scales the entry's alpha and not the current one, so repeated calls do not compound: an
    // entry alpha of 200 with scale 0.5 gives 100 however often it is set. The scale is also kept
    // because CoronaSprite::Draw works out its own alpha.
    mAlpha = std::clamp(int(float(EntryAlpha()) * scale), 0, 255);
    mColour = (mColour & 0x00FFFFFFu) | uint32_t(mAlpha) << 24;
}

void Sprite3D::NextFrame()
{
    const int count = GetFrameCount();
    // Wraps to 0 at the end even when the looping flag is clear, and gives 0 when there are no
    // frames.
    mFrame = count > 0 && mFrame + 1 < count ? mFrame + 1 : 0;
}

void Sprite3D::SetAnimating(int on, float frameTime)
{
    if (on)
        mSpriteFlags |= kSprite_Animating;
    else
        mSpriteFlags &= ~kSprite_Animating;
    // A negative time asks for the entry's own. With no entry the negative value is stored, and
    // Animate then does nothing.
    mFrameTime = frameTime < 0.0f && mEntry ? mEntry->frameTime : frameTime;
}

// CoronaSprite::Draw reads this flag: set, the corona is drawn in mirror views and skipped in
// others; clear, the reverse.
void Sprite3D::SetViewFlag(int on)
{
    if (on)
        mSpriteFlags |= kSprite_MirrorOnly;
    else
        mSpriteFlags &= ~kSprite_MirrorOnly;
}

int Sprite3D::GetFrameCount() const { return mEntry ? int(mEntry->frames.size()) : 0; }

Texture* Sprite3D::GetFrameTexture() const
{
    const int count = GetFrameCount();
    GEngine* engine = EngineGlobals::mApplication;
    if (count == 0 || !engine)
        return nullptr;
    // The clamp keeps the index valid even if mFrame was set from outside; a zero handle gives
    // null.
    const ResourceHandle handle = mEntry->frames[size_t(std::clamp(mFrame, 0, count - 1))];
    return handle ? engine->GetTexture(handle) : nullptr;
}

float Sprite3D::HalfWidth() const { return mEntry ? mEntry->firstExtent : 0.0f; }
float Sprite3D::HalfHeight() const { return mEntry ? mEntry->secondExtent : 0.0f; }
int Sprite3D::BlendMode() const { return mEntry ? mEntry->blendMode : kSpriteBlend_Normal; }
int Sprite3D::EntryAlpha() const { return mEntry ? mEntry->alpha : 255; }

const Vector3& Sprite3D::Eye(const Frustum* view) { return view->mEye; }

bool Sprite3D::MoveTo(Vector3& stored, const Vector3& point)
{
    // The comparison is with the last stored point, which a rejected move leaves alone, so slow
    // drift adds up and is accepted once it reaches kMinMove on some axis.
    if (std::fabs(point.x - stored.x) < kMinMove && std::fabs(point.y - stored.y) < kMinMove &&
        std::fabs(point.z - stored.z) < kMinMove)
        return false;
    stored = point;
    if (Scene* scene = CurrentScene())
        PlaceInCells(scene);
    else
        UpdateBounds();
    return true;
}

void Sprite3D::CubeBounds(const Vector3& p)
{
    // The same extent on every axis makes the box independent of the eye, so it need not be
    // rebuilt when the camera moves and the quad turns.
    const float half = std::max({HalfWidth(), HalfHeight(), mScale * mDepthOffset});
    mBounds.min = {p.x - half, p.y - half, p.z - half};
    mBounds.max = {p.x + half, p.y + half, p.z + half};
}

void Sprite3D::DrawOrientedQuad(Frustum* view, const Transform& orientation, float k, float z, uint32_t colour,
                                Texture* texture)
{
    const float w = k * HalfWidth(), h = k * HalfHeight();
    // In a facing orientation the local z axis points at the eye, so a positive z puts the quad
    // behind its position and a negative one brings it nearer.
    const Vector3 local[4] = {{-w, h, -z}, {w, h, -z}, {w, -h, -z}, {-w, -h, -z}};
    Transform toView = orientation;
    // Placement first, then the view: the product takes local corners straight into view space.
    toView.PostMultiply(view->mTransform);
    Vertex32 vertices[4];
    for (int i = 0; i < 4; ++i) {
        Vector3 p;
        toView.TransformPoint(local[i], p);
        vertices[i] = {p.x, p.y, p.z, 1.0f, colour, 0, kQuadUV[2 * i], kQuadUV[2 * i + 1]};
    }
    view->DrawPolygon(vertices, 4, texture, 0, colour, BlendMode());
}

void Sprite3D::DrawViewQuad(Frustum* view, const Vector3* worldCorners, const float* uv, uint32_t colour)
{
    Vertex32 vertices[4];
    for (int i = 0; i < 4; ++i) {
        Vector3 p;
        view->mTransform.TransformPoint(worldCorners[i], p);
        vertices[i] = {p.x, p.y, p.z, 1.0f, colour, 0, uv[2 * i], uv[2 * i + 1]};
    }
    view->DrawPolygon(vertices, 4, GetFrameTexture(), 0, colour, BlendMode());
}

Sprite3D* CreateSprite3D(int entryIndex)
{
    const SpriteEntry* entry = GetSpriteEntry(entryIndex);
    // An unknown index falls back to the facing kind, so the result is a new sprite even without
    // an entry. The entry is read here just for its type; the constructor looks it up again.
    switch (entry ? entry->type : kSpriteType_Facing) {
    case kSpriteType_Upright:
        return new UprightSprite(entryIndex);
    case kSpriteType_Corona:
        return new CoronaSprite(entryIndex);
    case kSpriteType_Xform:
        return new XformSprite(entryIndex);
    case kSpriteType_Shadow:
        return new ShadowSprite(entryIndex);
    case kSpriteType_Volume:
        return new VolumeSprite(entryIndex);
    case kSpriteType_Text:
        return new TextSprite(entryIndex);
    // The two cone types share one class and differ in the number of crossing planes.
    case kSpriteType_VolumeC2:
        return new ConeVolumeSprite(entryIndex, 2);
    case kSpriteType_VolumeC3:
        return new ConeVolumeSprite(entryIndex, 3);
    default:
        return new FacingSprite(entryIndex);
    }
}

// ---------------------------------------------------------------------------------------------
// Facing and upright

void FacingSprite::SetDirection(const Vector3& direction, float coneThreshold, float rollFactor)
{
    mDirection = direction;
    mConeThreshold = coneThreshold;
    mRollFactor = rollFactor;
}

void FacingSprite::SetPosition(const Vector3& point) { MoveTo(mPosition, point); }

void FacingSprite::UpdateBounds() { CubeBounds(mPosition); }

void FacingSprite::Draw(Frustum* view)
{
    const Vector3 d = Normalized(Minus(mPosition, Eye(view)));
    float a = 1.0f;
    // A threshold of 1 turns the cone off, which also keeps the division below from being by zero.
    if (mConeThreshold < 1.0f) {
        // Maps the cosine to 1 on the axis and 0 at the cone's edge: with threshold 0.5 and cosine
        // 0.75, a is 0.5, and a roll factor of 2 then gives a roll of 1. Here d runs from the eye
        // to the sprite.
        a = (d.Dot(mDirection) - mConeThreshold) / (1.0f - mConeThreshold);
        if (a < 0.01f)
            return;
    }
    const float roll = mRollFactor != 0.0f ? std::fabs((1.0f - a) * mRollFactor) : 0.0f;
    DrawOrientedQuad(view, FacingOrientation(mPosition, Eye(view), roll), mScale, mScale * mDepthOffset, mColour,
                     GetFrameTexture());
}

void UprightSprite::SetPosition(const Vector3& point) { MoveTo(mPosition, point); }

void UprightSprite::UpdateBounds() { CubeBounds(mPosition); }

void UprightSprite::Draw(Frustum* view)
{
    const Vector3 d = Normalized(Minus(mPosition, Eye(view)));
    Transform orientation;
    // Only the heading is used, so the quad's y axis stays the world's y however high or low the
    // eye is. The translation follows the turn so that the quad spins in place.
    orientation.RotateY(VecHeadingAngle(d));
    orientation.Translate(mPosition.x, mPosition.y, mPosition.z);
    DrawOrientedQuad(view, orientation, mScale, mScale * mDepthOffset, mColour, GetFrameTexture());
}

// ---------------------------------------------------------------------------------------------
// Corona

void CoronaSprite::SetDirection(const Vector3& direction, float coneThreshold, float rollFactor)
{
    mDirection = direction;
    mConeThreshold = coneThreshold;
    mRollFactor = rollFactor;
}

void CoronaSprite::SetPosition(const Vector3& point) { MoveTo(mPosition, point); }

// Kept as floats apart from mColour, because Draw multiplies them by the current fade to make a
// new colour each time.
void CoronaSprite::SetColor(float red, float green, float blue)
{
    mCoronaColour[0] = red;
    mCoronaColour[1] = green;
    mCoronaColour[2] = blue;
}

void CoronaSprite::UpdateBounds() { CubeBounds(mPosition); }

// Moves mFade toward 1 or 0 at kFadeRate per second, a full fade in about 0.15 s. The target comes
// from mVisible, which Draw sets.
void CoronaSprite::Animate(float elapsed)
{
    Sprite3D::Animate(elapsed);
    if (mVisible) {
        // A corona that is no longer drawn gets no new traces, so its last answer would stand for
        // good. After kForgetAfter seconds without a sighting it is dropped at once, and fades in
        // anew when next seen.
        if (GameTime() - mLastSeenTime > kForgetAfter) {
            mVisible = 0;
            mFade = 0.0f;
        } else {
            mFade = std::min(mFade + elapsed * kFadeRate, 1.0f);
        }
    } else {
        mFade = std::max(mFade - elapsed * kFadeRate, 0.0f);
    }
}

// Limits the trace to one per kTestInterval and keeps the old answer in between; Animate's fade
// smooths the steps. A trace that reaches the corona without a hit counts as a sighting.
void CoronaSprite::TestVisibility(const Vector3& eye)
{
    const float now = GameTime();
    if (now - mLastTestTime <= kTestInterval)
        return;
    Client* client = GetClient();
    GameEntity* player = client ? client->GetLocalObject() : nullptr;
    const TraceResult hit = ClientWorldTrace(eye, mPosition, player, kTraceMask, 0);
    mVisible = hit.mDistance >= kTraceNoHit ? 1 : 0;
    mLastTestTime = now;
    if (mVisible)
        mLastSeenTime = now;
}

void CoronaSprite::Draw(Frustum* view)
{
    const bool mirror = view->IsMirrorView();
    if (mirror != ((mSpriteFlags & kSprite_MirrorOnly) != 0))
        return;
    const Vector3& eye = Eye(view);
    Vector3 v = Minus(eye, mPosition);
    const float dist = v.Normalize();
    float f = mFade;
    // Fades toward the cone's edge and stops at 0 outside it. Here v runs from the corona to the
    // eye, the opposite of d in FacingSprite::Draw, so mDirection points toward the viewers that
    // see it brightest.
    if (mConeThreshold < 1.0f)
        f = std::max(f * (v.Dot(mDirection) - mConeThreshold) / (1.0f - mConeThreshold), 0.0f);
    const float range = HalfWidth() * kRangeInHalfWidths;
    // Out of range, the fade is cleared at once instead of running down; the brightness below
    // nears 0 at this distance anyway, so no jump shows.
    if (dist >= range) {
        mFade = 0.0f;
        mVisible = 0;
        return;
    }
    if (!mirror) {
        // The test must come before the fade check: a corona starts at fade 0, and returning first
        // would mean it is never traced and never becomes visible.
        TestVisibility(eye);
        if (mFade <= 0.0f)
            return;
    } else {
        Vector3 p;
        view->mTransform.TransformPoint(mPosition, p);
        const float nearDistance = EngineGlobals::mRasterizer ? EngineGlobals::mRasterizer->mNear : 0.0f;
        // A mirror view's eye is a reflected point, so no trace is made from it; lying beyond the
        // near plane counts as being seen.
        if (p.z - nearDistance < kMinMove) {
            mVisible = 0;
            return;
        }
        mVisible = 1;
        mLastSeenTime = GameTime();
    }
    // Size grows with distance and brightness falls. With half width 10 the range is 200: at
    // distance 50, s is 0.25, the size factor 0.5 and the brightness 0.75 f. Beyond a fifth of the
    // range the quad's apparent size therefore stays about constant; nearer, s is held at
    // kMinSizeShare and it looms larger.
    const float s = std::max(dist / range, kMinSizeShare);
    const float g = (1.0f - s) * f;
    const float roll = mRollFactor != 0.0f ? std::fabs((1.0f - g) * mRollFactor) : 0.0f;
    const float a = float(EntryAlpha()) * mAlphaScale * g;
    auto level = [](float x) { return uint32_t(std::clamp(int(std::lround(x)), 0, 255)); };
    // The strength a scales red, green and blue as well as alpha, so that fading darkens the glow
    // to black. With a = 100, a red of 0.5 becomes 50.
    const uint32_t colour = level(a) << 24 | level(a * mCoronaColour[0]) << 16 | level(a * mCoronaColour[1]) << 8 |
                            level(a * mCoronaColour[2]);
    DrawOrientedQuad(view, FacingOrientation(mPosition, eye, roll), 2.0f * s * mScale, 2.0f * s * mDepthOffset,
                     colour, GetFrameTexture());
}

// ---------------------------------------------------------------------------------------------
// Transform-placed kinds

XformSprite::XformSprite(int entryIndex, const SpriteEntry* entry) : Sprite3D(entryIndex, entry)
{
    mPlane.normal = {0, 1, 0};
    mPlane.d = 0.0f;
}

// Stores the cosine of an angle in radians, measured from the quad's normal. At 60 degrees the
// limit is 0.5, and FacesEye hides the quad when the view line is further than that from the
// normal. From 90 degrees up the limit is off.
void XformSprite::SetAngleLimit(float angle) { mAngleLimit = std::cos(angle); }

// Sets the corners and plane but leaves the bounds alone, so that derived classes can fill their
// further quads before the sprite is placed.
void XformSprite::PlaceQuad(const Transform& placement)
{
    mPlacement = placement;
    const float w = HalfWidth(), h = HalfHeight();
    const Vector3 local[4] = {{-w, h, 0}, {w, h, 0}, {w, -h, 0}, {-w, -h, 0}};
    CornersOf(placement, local, mCorners);
    mPlane = PlaneOf(mCorners);
}

void XformSprite::SetTransform(const Transform& placement)
{
    PlaceQuad(placement);
    if (Scene* scene = CurrentScene())
        PlaceInCells(scene);
    else
        UpdateBounds();
}

void XformSprite::UpdateBounds()
{
    mBounds.Reset();
    ExtendBy(mBounds, mCorners, 4);
}

bool XformSprite::FacesEye(const Frustum* view) const
{
    if (mAngleLimit <= 0.0f)
        return true;
    const Vector3 centre{(mBounds.min.x + mBounds.max.x) * 0.5f, (mBounds.min.y + mBounds.max.y) * 0.5f,
                         (mBounds.min.z + mBounds.max.z) * 0.5f};
    const float facing = Normalized(Minus(centre, Eye(view))).Dot(mPlane.normal);
    // Tests the size of the cosine without its sign, so both sides of the quad can be seen and
    // just the edge-on band is hidden.
    return !(-mAngleLimit < facing && facing < mAngleLimit);
}

void XformSprite::DrawCorners(Frustum* view, const Vector3* corners, const float* uv)
{
    DrawViewQuad(view, corners, uv, mColour);
}

void XformSprite::Draw(Frustum* view)
{
    if (FacesEye(view))
        DrawCorners(view, mCorners, kQuadUV);
}

void VolumeSprite::SetTransform(const Transform& placement)
{
    PlaceQuad(placement);
    const float w = HalfWidth(), h = HalfHeight();
    const Vector3 xz[4] = {{-w, 0, h}, {w, 0, h}, {w, 0, -h}, {-w, 0, -h}};
    const Vector3 yz[4] = {{0, -w, h}, {0, w, h}, {0, w, -h}, {0, -w, -h}};
    CornersOf(placement, xz, mQuads[0]);
    CornersOf(placement, yz, mQuads[1]);
    // Placing comes last, since UpdateBounds reads all three quads; placed earlier, the box would
    // be built from stale corners.
    if (Scene* scene = CurrentScene())
        PlaceInCells(scene);
    else
        UpdateBounds();
}

void VolumeSprite::UpdateBounds()
{
    XformSprite::UpdateBounds();
    ExtendBy(mBounds, mQuads[0], 4);
    ExtendBy(mBounds, mQuads[1], 4);
}

void VolumeSprite::Draw(Frustum* view)
{
    // One test against the first quad's plane decides for all three.
    if (!FacesEye(view))
        return;
    DrawCorners(view, mCorners, kQuadUV);
    DrawCorners(view, mQuads[0], kQuadUV);
    DrawCorners(view, mQuads[1], kQuadUV);
}

ConeVolumeSprite::ConeVolumeSprite(int entryIndex, int planes, const SpriteEntry* entry)
    : XformSprite(entryIndex, entry), mPlaneCount(std::clamp(planes, 2, 3))
{
}

void ConeVolumeSprite::SetTransform(const Transform& placement)
{
    PlaceQuad(placement);
    const float w = HalfWidth(), h = HalfHeight();
    const Vector3 left[4] = {{-w, h, 0}, {-kHalfGap, h, 0}, {-kHalfGap, -h, 0}, {-w, -h, 0}};
    const Vector3 right[4] = {{kHalfGap, h, 0}, {w, h, 0}, {w, -h, 0}, {kHalfGap, -h, 0}};
    for (int i = 1; i < mPlaneCount; ++i) {
        Transform turn;
        // Spreads the planes over half a turn, since a quad turned by 180 degrees covers itself
        // again: 90 degrees for two planes, 60 and 120 for three. Turning before the placement
        // keeps the turn about the quad's own y axis.
        turn.RotateY(float(i) * kPi / float(mPlaneCount));
        turn.PostMultiply(placement);
        CornersOf(turn, left, mLeft[i - 1]);
        CornersOf(turn, right, mRight[i - 1]);
    }
    if (Scene* scene = CurrentScene())
        PlaceInCells(scene);
    else
        UpdateBounds();
}

void ConeVolumeSprite::UpdateBounds()
{
    XformSprite::UpdateBounds();
    for (int i = 0; i + 1 < mPlaneCount; ++i) {
        ExtendBy(mBounds, mLeft[i], 4);
        ExtendBy(mBounds, mRight[i], 4);
    }
}

void ConeVolumeSprite::Draw(Frustum* view)
{
    if (!FacesEye(view))
        return;
    // The first plane is drawn whole; each further one is two halves that stop kHalfGap short of
    // the centre line, each with its half of the picture.
    DrawCorners(view, mCorners, kQuadUV);
    for (int i = 0; i + 1 < mPlaneCount; ++i) {
        DrawCorners(view, mLeft[i], kLeftHalfUV);
        DrawCorners(view, mRight[i], kRightHalfUV);
    }
}

// ---------------------------------------------------------------------------------------------
// Shadow

ShadowSprite::ShadowSprite(int entryIndex, const SpriteEntry* entry) : Sprite3D(entryIndex, entry)
{
    mPlane.normal = {0, 0, 1};
    mPlane.d = 0.0f;
}

void ShadowSprite::SetPosition(const Vector3& point)
{
    // mPlaced lets the first call through even when the point is close to the initial mPosition,
    // which would otherwise leave the shadow unplaced.
    if (mPlaced && std::fabs(point.x - mPosition.x) < kMinMove && std::fabs(point.y - mPosition.y) < kMinMove &&
        std::fabs(point.z - mPosition.z) < kMinMove)
        return;
    mPosition = point;
    mPlaced = true;
    const TraceResult hit = ClientWorldTrace(point, Vector3{point.x, point.y - kReach, point.z}, nullptr, kTraceMask, 0);
    // With nothing within kReach below, the mark lies level at the point itself.
    const bool onSurface = hit.mDistance < kTraceNoHit;
    const Vector3 at = onSurface ? hit.mPoint : point;
    const Vector3 normal = onSurface ? Normalized(hit.mNormal) : Vector3{0, 1, 0};
    // Any unit vector not parallel to the normal gives the other two rows.
    const Vector3 helper = std::fabs(normal.x) < 0.9f ? Vector3{1, 0, 0} : Vector3{0, 0, 1};
    // On a level floor the normal is (0, 1, 0) and the helper (1, 0, 0), giving forward (0, 0, 1)
    // and right (1, 0, 0).
    const Vector3 forward = Normalized(Cross(helper, normal));
    const Vector3 right = Cross(normal, forward);
    SetTransform(FromRows(right, normal, forward, at));
}

void ShadowSprite::SetTransform(const Transform& placement)
{
    mPlacement = placement;
    const float w = HalfWidth(), h = HalfHeight();
    // The quad lies in the local xz plane, and this corner order makes the plane's normal the
    // local y axis, which SetPosition sets to the surface normal.
    const Vector3 local[4] = {{-w, 0, h}, {w, 0, h}, {w, 0, -h}, {-w, 0, -h}};
    CornersOf(placement, local, mCorners);
    mPlane = PlaneOf(mCorners);
    if (Scene* scene = CurrentScene())
        PlaceInCells(scene);
    else
        UpdateBounds();
}

void ShadowSprite::UpdateBounds()
{
    mBounds.Reset();
    ExtendBy(mBounds, mCorners, 4);
    // On level ground the four corners have the same height, so raising one gives the box some
    // thickness for the culling tests.
    mBounds.Extend(Vector3{mCorners[3].x, mCorners[3].y + kBoundsLift, mCorners[3].z});
}

void ShadowSprite::Draw(Frustum* view)
{
    // The mark shows from above its surface only; an eye behind or almost in the plane sees
    // nothing.
    if (mPlane.Distance(Eye(view)) < kMinEyeHeight)
        return;
    Vertex32 vertices[4];
    for (int i = 0; i < 4; ++i)
        vertices[i] = {mCorners[i].x, mCorners[i].y, mCorners[i].z, 1.0f, mColour, 0, kQuadUV[2 * i],
                       kQuadUV[2 * i + 1]};
    // The corners go in as world coordinates, unlike the other kinds, which transform to view
    // space first.
    view->DrawWorldPolygon(vertices, 4, GetFrameTexture(), 1, BlendMode(), mAlpha, 1, 1);
}

// ---------------------------------------------------------------------------------------------
// Text

TextSprite::TextSprite(int entryIndex, const SpriteEntry* entry) : Sprite3D(entryIndex, entry)
{
    Texture* frame = GetFrameTexture();
    TextureSurfaceBase* level = frame ? frame->GetLevel(0) : nullptr;
    if (!level)
        return;
    // A texture owned by this sprite, sized like the frame's first level, so that writing text
    // does not alter the frame shared through the engine. Without a frame it stays null and
    // RenderText does nothing.
    mTexture = new Texture("");
    mTexture->Create(level->GetWidth(), level->GetHeight(), level->IsAlpha() ? 1 : 0);
}

TextSprite::~TextSprite() { delete mTexture; }

void TextSprite::SetPosition(const Vector3& point) { MoveTo(mPosition, point); }

void TextSprite::UpdateBounds() { CubeBounds(mPosition); }

void TextSprite::SetText(const char* text)
{
    if (StrEqualNoCase(mText.Text(), text ? text : ""))
        return;
    // Null counts as empty text. RenderText then leaves the old picture in place, and Draw skips
    // the sprite.
    mText = text ? text : "";
    RenderText();
}

void TextSprite::RenderText()
{
    if (!mText.Text()[0] || !mTexture)
        return;
    // Copying the frame over the whole texture first wipes the previous text.
    if (Texture* frame = GetFrameTexture())
        mTexture->BlitFrom(frame, nullptr, nullptr);
    ++mRenders;
    TextureSurfaceBase* target = mTexture->GetLevel(0);
    const Font* font = gGameApp && target ? gGameApp->GetFont(kFontName) : nullptr;
    if (!font)
        return;
    const char* text = mText.Text();
    int lines = 1;
    for (const char* c = text; *c; ++c)
        lines += *c == '\n' ? 1 : 0;
    const int width = target->GetWidth(), height = target->GetHeight();
    const int lineHeight = font->GetHeight();
    // Centres the block vertically: height 128 with three lines of 12 gives 64 - 18 = 46, and the
    // lines are drawn at y 58, 70 and 82. Tall blocks start at kMinTop.
    const int top = std::max(height / 2 - lineHeight * lines / 2, kMinTop);
    const char* line = text;
    // Stops at the end of the text or when the next row would not fit; the lines left over are
    // dropped. An empty line still uses up its row because i advances.
    for (int i = 0; *line && top + (i + 2) * lineHeight < height; ++i) {
        const char* end = std::strchr(line, '\n');
        // The cap leaves room in the buffer for the closing zero.
        const int length = std::min(int(end ? end - line : std::strlen(line)), kMaxLineChars);
        char buffer[kMaxLineChars + 1];
        std::memcpy(buffer, line, size_t(length));
        buffer[length] = '\0';
        const int last = font->MeasureString(buffer, width - kMargin);
        if (last >= 0) {
            // The measured value is taken as the index of the last character to keep, so 9 keeps
            // ten characters. The rest of the line is cut off, not wrapped, and a negative value
            // draws nothing.
            buffer[std::min(last + 1, length)] = '\0';
            font->DrawStringImpl(buffer, target, WindowPoint{kLeft, top + (i + 1) * lineHeight});
        }
        if (!end)
            break;
        line = end + 1;
    }
    target->MarkChanged();
}

void TextSprite::Draw(Frustum* view)
{
    if (!mText.Text()[0])
        return;
    DrawOrientedQuad(view, FacingOrientation(mPosition, Eye(view), 0.0f), mScale, mScale * mDepthOffset, mColour,
                     mTexture);
}
