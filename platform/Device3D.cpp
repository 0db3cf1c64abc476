/*
 * Keeps the state of a 3D device bound to one target surface and supplies the software variant,
 * which only clears that surface and tracks whether a scene is open. The state setters check their
 * indices, store the value and then pass it to a virtual Apply hook, so a derived device is handed
 * accepted indices only. Clears reach the target through its Blit and can therefore return that
 * call's failure codes.
 */
#include "platform/Device3D.h"

#include <algorithm>


uint16_t PackArgb(const DisplayPixelFormat& format, uint32_t argb)
{
    // The shifted words still carry the higher channels; PackRgba keeps the low byte of each. In
    // 5-6-5, 0xFFFF0000 gives 0xF800.
    return PackRgba(format, argb >> 16, argb >> 8, argb, argb >> 24);
}

Device3D::Device3D(DisplaySurface* target) : mTarget(target)
{
    // This reference keeps the target alive until the destructor releases it. The target must not
    // be null.
    mTarget->AddRef();
    mViewport.width = target->GetWidth();
    mViewport.height = target->GetHeight();
}

Device3D::~Device3D() { mTarget->Release(); }

uint32_t Device3D::SetRenderState(RenderState state, uint32_t value)
{
    if (state < 0 || state >= kRenderState_Count)
        return kDisplay_InvalidParams;
    mRenderStates[state] = value;
    ApplyRenderState(state, value);
    return kDisplay_Ok;
}

uint32_t Device3D::SetTextureStageState(int stage, TextureStageState state, uint32_t value)
{
    if (stage < 0 || stage >= kMaxTextureStages || state < 0 || state >= kStage_Count)
        return kDisplay_InvalidParams;
    mStageStates[stage][state] = value;
    ApplyStageState(stage, state, value);
    return kDisplay_Ok;
}

DeviceTexture::~DeviceTexture() = default;

uint32_t Device3D::SetTexture(int stage, DeviceTexture* texture)
{
    if (stage < 0 || stage >= kMaxTextureStages)
        return kDisplay_InvalidParams;
    mTextures[stage] = texture;
    return kDisplay_Ok;
}

uint32_t Device3D::DrawPrimitive(int, uint32_t, const void*, int, uint32_t) { return kDisplay_Ok; }

uint32_t Device3D::DrawIndexedPrimitive(int, uint32_t, const void*, int, const uint16_t*, int, uint32_t)
{
    return kDisplay_Ok;
}

uint32_t Device3D::ValidateDevice(uint32_t* passes)
{
    if (passes)
        *passes = 1;
    return kDisplay_Ok;
}

uint32_t Device3D::SetViewport(const Viewport3D& viewport)
{
    mViewport = viewport;
    return kDisplay_Ok;
}

uint32_t SoftwareDevice3D::GetCaps(Device3DCaps* caps)
{
    *caps = Device3DCaps{};
    caps->textureCaps = kTextureCaps_SquareOnly;
    caps->sourceBlendCaps = kBlendCaps_SrcAlpha | kBlendCaps_One | kBlendCaps_Zero;
    caps->destBlendCaps = kBlendCaps_InvSrcAlpha | kBlendCaps_One | kBlendCaps_Zero;
    caps->maxTextureBlendStages = 1;
    caps->maxSimultaneousTextures = 1;
    return kDisplay_Ok;
}

std::vector<DisplayPixelFormat> SoftwareDevice3D::EnumerateTextureFormats()
{
    return {Rgb565Format(), Argb4444Format()};
}

uint32_t SoftwareDevice3D::Clear(const WindowRect& rect, uint32_t flags, uint32_t colour, float)
{
    // A clear of depth alone succeeds without touching the target.
    if (!(flags & kClear_Target))
        return kDisplay_Ok;
    // Blit refuses a fill that leaves an unclipped surface, so the rectangle is cut first: on a
    // target 640 wide, left -5 becomes 0 and right 700 becomes 640.
    WindowRect r{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, mTarget->GetWidth()),
                 std::min(rect.bottom, mTarget->GetHeight())};
    if (r.left >= r.right || r.top >= r.bottom)
        return kDisplay_Ok;
    return mTarget->Blit(&r, nullptr, nullptr, kBlit_ColorFill | kBlit_Wait, PackArgb(mTarget->GetFormat(), colour));
}

uint32_t SoftwareDevice3D::BeginScene()
{
    if (mInScene)
        return kDisplay_Generic;
    mInScene = true;
    return kDisplay_Ok;
}

uint32_t SoftwareDevice3D::EndScene()
{
    if (!mInScene)
        return kDisplay_Generic;
    mInScene = false;
    return kDisplay_Ok;
}
