#pragma once

#include <cstdint>

#include "engine/Geometry.h"
#include "engine/Resource.h"
#include "engine/String.h"
#include "engine/Transform.h"
#include "world/RenderObject.h"

class Frustum;
class Texture;
struct SpriteEntry;
struct Vertex32;

// Sprite flag bits.
constexpr uint32_t kSprite_Animating = 0x1;
constexpr uint32_t kSprite_Looping = 0x2;
constexpr uint32_t kSprite_MirrorOnly = 0x4;

// A textured quad that is not world geometry (glows, flashes, coronas, shadows, light shafts,
// floating text), driven by one entry of the sprites table. Drawn against the root view: sprites
// are clipped to the screen, not to the portal they were seen through.
class Sprite3D : public RenderObject {
public:
    static constexpr float kMinMove = 0.001f;

    // The entry of that index of the sprites table (none: a sprite without frames); a given entry
    // is used instead of the table's.
    explicit Sprite3D(int entryIndex, const SpriteEntry* entry = nullptr);

    const char* TypeName() const override { return "sprite3d"; }
    void Render(Frustum* view, RenderObject** objects, int count) override;
    int TraceBounds(const Vector3& start, const Vector3& end, Vector3* hit, float* bestSqDist) override;

    virtual void Animate(float elapsed);
    virtual void Draw(Frustum* view) = 0;
    virtual void SetDirection(const Vector3& direction, float coneThreshold, float rollFactor);
    virtual void SetAngleLimit(float angle);
    virtual void SetPosition(const Vector3& point);
    virtual void SetColor(float red, float green, float blue);
    virtual void SetTransform(const Transform& placement);
    virtual void SetText(const char* text);

    void SetAlpha(float scale);
    void NextFrame();
    void SetAnimating(int on, float frameTime);
    void SetViewFlag(int on);

    // The texture of the current frame; null without frames.
    Texture* GetFrameTexture() const;
    int GetFrameCount() const;

    const SpriteEntry* mEntry = nullptr;
    int32_t mEntryIndex;
    int32_t mFrame = 0;
    float mFrameTime = 0.0f;
    float mFrameStart = 0.0f;
    uint32_t mSpriteFlags = 0;
    float mScale = 1.0f;
    float mAlphaScale = 1.0f;
    int32_t mAlpha = 255;
    float mDepthOffset = 0.0f;
    uint32_t mColour = 0;

protected:
    float HalfWidth() const;
    float HalfHeight() const;
    int BlendMode() const;
    int EntryAlpha() const;
    // The eye of the view (reflected in a mirror view).
    static const Vector3& Eye(const Frustum* view);
    // Stores the point when it moved by kMinMove or more on an axis and places the sprite; false
    // when the move was too small.
    bool MoveTo(Vector3& stored, const Vector3& point);
    // The cube around the position of half size max(half width, half height, scale x depth offset).
    void CubeBounds(const Vector3& position);
    // The quad for size factor k at depth z, oriented by the rows right, up, toward-eye and the
    // position, then carried into view space; drawn with the frame's texture, the colour and the
    // entry's blend mode.
    void DrawOrientedQuad(Frustum* view, const Transform& orientation, float k, float z, uint32_t colour,
                          Texture* texture);
    // View-space corners with the given texture coordinates.
    void DrawViewQuad(Frustum* view, const Vector3* worldCorners, const float* uv, uint32_t colour);
};

// Faces the eye, optionally only within a cone about its direction and rolled as it leaves it.
class FacingSprite : public Sprite3D {
public:
    explicit FacingSprite(int entryIndex, const SpriteEntry* entry = nullptr) : Sprite3D(entryIndex, entry) {}
    void Draw(Frustum* view) override;
    void UpdateBounds() override;
    void SetDirection(const Vector3& direction, float coneThreshold, float rollFactor) override;
    void SetPosition(const Vector3& point) override;

    Vector3 mPosition;
    Vector3 mDirection;
    float mConeThreshold = 1.0f;
    float mRollFactor = 0.0f;
};

// Stands upright and turns about the world's y axis toward the eye.
class UprightSprite : public Sprite3D {
public:
    explicit UprightSprite(int entryIndex, const SpriteEntry* entry = nullptr) : Sprite3D(entryIndex, entry) {}
    void Draw(Frustum* view) override;
    void UpdateBounds() override;
    void SetPosition(const Vector3& point) override;

    Vector3 mPosition;
};

// A light's glow: additive, never hidden by depth, faded in and out by a line-of-sight trace
// every kTestInterval seconds.
class CoronaSprite : public Sprite3D {
public:
    static constexpr float kTestInterval = 0.125f;
    static constexpr float kForgetAfter = 2.0f;
    static constexpr float kFadeRate = 6.6666665f;
    static constexpr float kRangeInHalfWidths = 20.0f;
    static constexpr float kMinSizeShare = 0.2f;
    static constexpr uint32_t kTraceMask = 0x1310080;

    explicit CoronaSprite(int entryIndex, const SpriteEntry* entry = nullptr) : Sprite3D(entryIndex, entry) {}
    void Animate(float elapsed) override;
    void Draw(Frustum* view) override;
    void UpdateBounds() override;
    void SetDirection(const Vector3& direction, float coneThreshold, float rollFactor) override;
    void SetPosition(const Vector3& point) override;
    void SetColor(float red, float green, float blue) override;

    Vector3 mPosition;
    Vector3 mDirection;
    float mConeThreshold = 1.0f;
    float mRollFactor = 0.0f;
    float mCoronaColour[3] = {1.0f, 1.0f, 1.0f};
    float mFade = 0.0f;
    int32_t mVisible = 0;
    float mLastTestTime = 0.0f;
    float mLastSeenTime = 0.0f;

private:
    // The eye-to-corona trace of a main view; false when nothing was drawn-worthy (fade 0).
    void TestVisibility(const Vector3& eye);
};

// A quad placed by a transform, optionally hidden when seen too edge-on.
class XformSprite : public Sprite3D {
public:
    explicit XformSprite(int entryIndex, const SpriteEntry* entry = nullptr);
    void Draw(Frustum* view) override;
    void UpdateBounds() override;
    void SetAngleLimit(float angle) override;
    void SetTransform(const Transform& placement) override;

    Transform mPlacement;
    Vector3 mCorners[4];
    Plane mPlane;
    float mAngleLimit = 0.0f;

protected:
    // False when an angle limit is set and the eye sees the quad too edge-on.
    bool FacesEye(const Frustum* view) const;
    void DrawCorners(Frustum* view, const Vector3* corners, const float* uv);
    void PlaceQuad(const Transform& placement);
};

// A flat mark laid on the surface up to kReach units below its position.
class ShadowSprite : public Sprite3D {
public:
    static constexpr float kReach = 60.0f;
    static constexpr float kBoundsLift = 2.0f;
    static constexpr float kMinEyeHeight = 0.01f;
    static constexpr uint32_t kTraceMask = 0x1009C;

    explicit ShadowSprite(int entryIndex, const SpriteEntry* entry = nullptr);
    void Draw(Frustum* view) override;
    void UpdateBounds() override;
    void SetPosition(const Vector3& point) override;
    void SetTransform(const Transform& placement) override;

    Vector3 mPosition;
    Transform mPlacement;
    Vector3 mCorners[4];
    Plane mPlane;
    bool mPlaced = false;
};

// Three crossed quads through one centre (light shafts, smoke).
class VolumeSprite : public XformSprite {
public:
    explicit VolumeSprite(int entryIndex, const SpriteEntry* entry = nullptr) : XformSprite(entryIndex, entry) {}
    void Draw(Frustum* view) override;
    void UpdateBounds() override;
    void SetTransform(const Transform& placement) override;

    Vector3 mQuads[2][4];
};

// A text drawn onto a texture of its own that faces the eye.
class TextSprite : public Sprite3D {
public:
    static constexpr const char* kFontName = "Hel_11pt_Blue";
    static constexpr int kMaxLineChars = 299;
    static constexpr int kMinTop = 4;
    static constexpr int kLeft = 8;
    static constexpr int kMargin = 4;

    explicit TextSprite(int entryIndex, const SpriteEntry* entry = nullptr);
    ~TextSprite() override;
    void Draw(Frustum* view) override;
    void UpdateBounds() override;
    void SetPosition(const Vector3& point) override;
    void SetText(const char* text) override;

    Vector3 mPosition;
    String mText;
    Texture* mTexture = nullptr;
    // How many times the text was drawn onto the texture.
    int32_t mRenders = 0;

private:
    void RenderText();
};

// A quad with N - 1 more copies turned about its y axis, each cut into halves so that crossing
// quads are drawn as separate pieces.
class ConeVolumeSprite : public XformSprite {
public:
    static constexpr float kHalfGap = 0.01f;

    ConeVolumeSprite(int entryIndex, int planes, const SpriteEntry* entry = nullptr);
    void Draw(Frustum* view) override;
    void UpdateBounds() override;
    void SetTransform(const Transform& placement) override;

    Vector3 mLeft[2][4];
    Vector3 mRight[2][4];
    int32_t mPlaneCount;
};

// The kind the entry's type names (a type outside 1 to 8 gives a facing sprite).
Sprite3D* CreateSprite3D(int entryIndex);
