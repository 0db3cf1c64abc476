/*
 * Draws a framed camera view in the top-right corner that looks along one officer's aim, or
 * flickering static with a noise once his health is at kDownHealth or below. SetOfficer keeps the
 * officer, prepares his name strip and runs OnWindowResize, which loads the art and works out the
 * positions Draw uses. Draw goes from back to front: frame, picture or static, then name. The
 * noise belongs to the static alone, so the picture path, the path without an officer and the
 * destructor stop it.
 */
#include "ui/hud/RemoteView.h"

#include <algorithm>
#include <cmath>

#include "characters/Char.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/MathUtils.h"
#include "engine/Transform.h"
#include "game/GameApp.h"
#include "ui/Font.h"

namespace {

GEngine* Engine() { return EngineGlobals::mApplication; }

// The order must match RemoteView::Piece, since the layout indexes the loaded sprites with kTop to
// kBottom.
constexpr const char* kSmallPieces[4] = {"UI_VPORT_TOP640", "UI_VPORT_LEFT640", "UI_VPORT_RIGHT640",
                                         "UI_VPORT_BOTT640"};
constexpr const char* kLargePieces[4] = {"UI_VPORT_TOP1024", "UI_VPORT_LEFT1024", "UI_VPORT_RIGHT1024",
                                         "UI_VPORT_BOTT1024"};
constexpr const char* kSmallStatics[3] = {"UI_STATIC_SMALL_01", "UI_STATIC_SMALL_02", "UI_STATIC_SMALL_03"};
constexpr const char* kLargeStatics[3] = {"UI_STATIC_LARGE_01", "UI_STATIC_LARGE_02", "UI_STATIC_LARGE_03"};
constexpr int kFirstOfficerId = 8;
constexpr int kLastOfficerId = 11;
constexpr uint32_t kColourKey = 0xFF00FF;

// A sprite that failed to load counts as 0 by 0, so the layout still runs and its neighbours close
// the gap.
WindowPoint SizeOf(ResourceHandle sprite)
{
    WindowPoint size{0, 0};
    if (sprite && Engine())
        Engine()->GetSpriteSize(sprite, &size);
    return size;
}

int ChosenDisplayWidth()
{
    return gGameApp ? gGameApp->mPreferences.mWidth : EngineGlobals::mClientWidth;
}

void Blit(ResourceHandle sprite, WindowPoint at, const WindowRect* source)
{
    if (sprite && Engine())
        Engine()->BlitSprite(Engine()->mScreenSprite, sprite, &at, source);
}

} // namespace

RemoteView::RemoteView(Char* officer) : HudViewport(WindowRect{0, 0, 0, 0}, nullptr, WindowPoint{}, 0)
{
    SetOfficer(officer);
}

RemoteView::~RemoteView() { StopSound(); }

void RemoteView::SetOfficer(Char* officer)
{
    if (!officer)
        return;
    // Cleared first, because an officer with an id outside 8 to 11 gets no name strip, and both
    // the layout and DrawName test this handle.
    mNameSprite = 0;
    mOfficer = officer;
    const int id = officer->mCharID.Get();
    if (id >= kFirstOfficerId && id <= kLastOfficerId) {
        mNameSprite = LoadHudSprite(kNameSprite);
        if (mNameSprite) {
            const WindowRect name{0, 0, kNameWidth, kNameHeight};
            Engine()->FillSprite(mNameSprite, kColourKey, &name, 1.0f);
        }
    }
    // Must come after the name sprite is settled: the layout places the name and picks its font
    // only when that sprite exists.
    OnWindowResize();
}

void RemoteView::OnWindowResize()
{
    const bool small = ChosenDisplayWidth() <= kSmallSetWidth;
    for (int p = 0; p < 4; ++p)
        mPieces[p] = LoadHudSprite(small ? kSmallPieces[p] : kLargePieces[p]);
    for (int f = 0; f < kStaticFrames; ++f)
        mStatics[f] = LoadHudSprite(small ? kSmallStatics[f] : kLargeStatics[f]);
    const WindowPoint top = SizeOf(mPieces[kTop]);
    const WindowPoint left = SizeOf(mPieces[kLeft]);
    const WindowPoint right = SizeOf(mPieces[kRight]);
    const WindowPoint bottom = SizeOf(mPieces[kBottom]);
    // The frame is measured from its bottom piece, which spans the full width. With a client width
    // of 1024 and a bottom piece 200 wide, x is 814; a right piece 20 wide then starts at 994, so
    // both end at 1014, kEdge short of the display's edge.
    const int x = EngineGlobals::mClientWidth - bottom.x - kEdge;
    mPiecePositions[kTop] = {x, kEdge};
    mPiecePositions[kLeft] = {x, kEdge + top.y};
    mPiecePositions[kRight] = {x - right.x + bottom.x, kEdge + top.y};
    mPiecePositions[kBottom] = {x, kEdge + top.y + left.y};
    mPictureCorner = {x + left.x, kEdge + top.y};
    SetViewport(WindowRect{mPictureCorner.x, mPictureCorner.y, mPiecePositions[kRight].x + 1,
                           mPiecePositions[kBottom].y + 1});
    if (mNameSprite) {
        // The strip is 20 high and starts 17 above the bottom piece, so its last 3 rows lie over
        // the frame.
        mNamePosition = {mPiecePositions[kLeft].x + 5, mPiecePositions[kBottom].y - 17};
        const int id = mOfficer ? mOfficer->mCharID.Get() : 0;
        mNameFont = gGameApp ? gGameApp->GetFont(id == 10 || id == 11 ? kBlueFont : kRedFont) : nullptr;
    }
    mLaidOut = 1;
}

void RemoteView::StopSound()
{
    if (mNoise.IsPlaying())
        mNoise.Stop();
}

void RemoteView::Update()
{
    if (mOfficer)
        HudViewport::Update();
}

void RemoteView::Draw()
{
    if (!mOfficer) {
        StopSound();
        return;
    }
    if (!mLaidOut)
        OnWindowResize();
    for (int p = 0; p < 4; ++p)
        Blit(mPieces[p], mPiecePositions[p], nullptr);
    // Checked at each draw, so the view changes between picture and static as soon as the health
    // crosses the limit.
    if (mOfficer->mHealth.Get() > kDownHealth)
        DrawPicture();
    else
        DrawStatic();
    DrawName();
}

void RemoteView::DrawPicture()
{
    const Vector3 from = mOfficer->GetAimPosition();
    float heading = 0.0f, pitch = 0.0f;
    mOfficer->GetAimAngles(&heading, &pitch);
    Transform look;
    // Pitch is applied before heading so that the tilt is about the officer's own sideways axis;
    // the translation comes last and puts the target one unit in front of his eye.
    look.RotateX(pitch);
    look.RotateY(heading);
    look.Translate(from.x, from.y, from.z);
    Vector3 to;
    look.TransformPoint(Vector3{0.0f, 0.0f, 1.0f}, to);
    GEngine* engine = Engine();
    const int id = mOfficer->mCharID.Get();
    // The officer's own skins stay out of his view.
    if (engine && id >= 0 && id < 24)
        engine->mViewMask = 1u << id;
    RenderView(from, to, 0.0f);
    // The mask is engine-wide state, so it goes back to 1 before anything else is rendered.
    if (engine)
        engine->mViewMask = 1;
    StopSound();
}

void RemoteView::DrawStatic()
{
    if (GameApp::mGameTime > mNextStaticChange) {
        // One of the two other frames, so the picture never holds still.
        mStaticFrame = (mStaticFrame + 1 + RandomInt(0, 1)) % kStaticFrames;
        // Counted from now and not from the missed deadline, so a long pause causes one change and
        // no burst of catching up.
        mNextStaticChange = GameApp::mGameTime + kStaticPeriod;
    }
    Blit(mStatics[mStaticFrame], mPictureCorner, nullptr);
    // Started only when silent; otherwise each draw would begin the noise again.
    if (mNoise.IsPlaying())
        return;
    GEngine* engine = Engine();
    if (engine)
        mNoise.PlayLocal(engine->LoadSoundRes(kNoise, 0), nullptr, 0.0f, 0.0f, 1, 100.0f, 1, 0);
}

void RemoteView::DrawName()
{
    if (!mNameSprite)
        return;
    if (mNameFont)
        mNameFont->DrawText(mOfficer->mCharName.Get(), mNameSprite, WindowPoint{0, 0},
                            WindowRect{0, 0, kNameWidth, kNameHeight}, Font::kAlign_Left, 0);
    const WindowRect name{0, 0, kNameWidth, kNameHeight};
    Blit(mNameSprite, mNamePosition, &name);
}
