/*
 * Sends drawing to the engine's 3D device, looked up anew on each call, and skips the device work
 * when there is none. Frames nest: the outermost BeginFrame and EndFrame open and close the scene.
 * In between, SetTexture and SetBlendMode compare with what was last sent, and SendState filters a
 * blend row column by column. The outermost BeginFrame empties the texture and state caches, so
 * nothing sent in an earlier frame is relied on.
 */
#include "engine/D3DRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/MultitextureShader.h"
#include "engine/TextureSurface.h"
#include "platform/Device3D.h"

namespace {
// The engine's "nofilter" debug flag: point sampling instead of linear.
constexpr uint32_t kDebugFlag_NoFilter = 1024;
} // namespace

D3DRasterizer::D3DRasterizer() : Rasterizer(kFrameBufferBytes)
{
    // With kUnknown in every column, the first SendState for each one reaches the device.
    for (int32_t& s : mStates)
        s = kUnknown;
}

Device3D* D3DRasterizer::Device()
{
    const GEngine* engine = EngineGlobals::mApplication;
    return engine ? engine->mDevice3D : nullptr;
}

MultitextureShader* D3DRasterizer::Shader()
{
    const GEngine* engine = EngineGlobals::mApplication;
    return engine ? static_cast<MultitextureShader*>(engine->mShader) : nullptr;
}

void D3DRasterizer::BeginFrame()
{
    Rasterizer::BeginFrame();
    Device3D* device = Device();
    // The base class call comes first, so a count of 1 here means the outermost begin; nested ones
    // leave the scene and the caches alone.
    if (GetNesting() != 1 || !device)
        return;
    const GEngine* engine = EngineGlobals::mApplication;
    device->BeginScene();
    const bool wire = engine && engine->mTextureMode == GEngine::kRenderMode_Wire;
    device->SetRenderState(kRenderState_FillMode, wire ? kFill_Wireframe : kFill_Solid);
    // Read once per outermost frame, so a changed flag shows from the next one. Only stages 0 and
    // 1 get filter states.
    const bool point = engine && (engine->mDebugFlags & kDebugFlag_NoFilter);
    for (int stage = 0; stage < 2; ++stage) {
        device->SetTextureStageState(stage, kStage_MagFilter, point ? kFilter_Point : kFilter_Linear);
        device->SetTextureStageState(stage, kStage_MinFilter, point ? kFilter_Point : kFilter_Linear);
    }
    for (int stage = 0; stage < kStages; ++stage) {
        // The cache entry and the device binding must be cleared together: SetTexture skips a
        // surface the cache already holds, null included, so a texture left bound here could not
        // be removed by setting null.
        mStageTextures[stage] = nullptr;
        device->SetTexture(stage, nullptr);
    }
    for (int32_t& s : mStates)
        s = kUnknown;
}

void D3DRasterizer::ApplyColourScale()
{
    const GEngine* engine = EngineGlobals::mApplication;
    if (!engine)
        return;
    uint32_t colour = 0xFF000000u;
    bool scaled = false;
    for (int c = 0; c < 3; ++c) {
        // Above 1 a device cannot brighten by multiplying; the effects cover the picture instead.
        const float f = std::clamp(engine->mBrightness[c], 0.0f, 1.0f);
        // Brightness (1, 0.5, 1) gives levels 255, 128 and 255 (127.5 rounds up) and packs to
        // 0xFFFF80FF, with channel 0 in bits 16 to 23.
        const auto level = static_cast<uint32_t>(std::lround(f * 255.0f));
        scaled |= level != 255;
        colour |= level << (16 - 8 * c);
    }
    // With all three levels at 255 the multiply would change nothing, so the full-viewport
    // rectangle is saved.
    if (scaled)
        DrawScreenRect(*this, mViewportLeft, mViewportTop, mViewportLeft + mViewportWidth,
                       mViewportTop + mViewportHeight, colour, kBlendMode_ScreenMultiply);
}

void D3DRasterizer::EndFrame()
{
    // What the frame drew is multiplied by the engine's colour scale, as the software
    // rasteriser's brightness table does it.
    if (GetNesting() == 1 && Device())
        ApplyColourScale();
    // The colour scale has to be drawn before this, while the frame is still open; afterwards a
    // count of 0 marks the outermost end.
    Rasterizer::EndFrame();
    Device3D* device = Device();
    if (GetNesting() != 0 || !device)
        return;
    // Mode 1 is positive, so this also disables the shader when a negative mode was current.
    SetBlendMode(1);
    device->EndScene();
}

void D3DRasterizer::SendState(Device3D* device, int column, int32_t value)
{
    // The cache holds the last value sent per column, so rows that share values cost no device
    // calls for them.
    if (mStates[column] == value)
        return;
    mStates[column] = value;
    const uint32_t v = static_cast<uint32_t>(value);
    switch (column) {
    case BlendModeRow::kSrcBlend: device->SetRenderState(kRenderState_SrcBlend, v); break;
    case BlendModeRow::kDestBlend: device->SetRenderState(kRenderState_DestBlend, v); break;
    case BlendModeRow::kSpecular: device->SetRenderState(kRenderState_SpecularEnable, v); break;
    case BlendModeRow::kZWrite: device->SetRenderState(kRenderState_ZWriteEnable, v); break;
    case BlendModeRow::kZFunc: device->SetRenderState(kRenderState_ZFunc, v); break;
    case BlendModeRow::kAlphaBlend: device->SetRenderState(kRenderState_AlphaBlendEnable, v); break;
    // The column left over is texture addressing, a state of texture stage 0 rather than a render
    // state.
    default: device->SetTextureStageState(0, kStage_Address, v); break;
    }
}

// The sign chooses multitexturing and the absolute value the table row. Going from 3 to -3 enables
// the shader, if there is one, but resends no table state, because row 3's values are already
// cached. A row outside the table, or no device, leaves the current mode as it was.
void D3DRasterizer::SetBlendMode(int mode)
{
    const int row = std::abs(mode);
    Device3D* device = Device();
    // The overbright switch may have changed since the mode was set: its specular state follows.
    if ((mode == mBlendMode && mSpecular == mModeSpecular) || row < 1 || row >= kBlendModeCount || !device)
        return;
    MultitextureShader* shader = Shader();
    if (shader) {
        // Only a change of sign switches the shader, so this test needs the old mBlendMode and
        // must run before it is overwritten below.
        if (mode < 0 && mBlendMode >= 0)
            shader->Enable(device);
        else if (mode >= 0 && mBlendMode < 0)
            shader->Disable(device);
    }
    const BlendModeRow& r = BlendModeTable[row];
    // The specular column is sent as 0 while mSpecular is off, whatever the row holds.
    for (int c = 0; c < BlendModeRow::kColumns; ++c)
        SendState(device, c, c == BlendModeRow::kSpecular && !mSpecular ? 0 : r.value[c]);
    if (!shader && r.value[BlendModeRow::kAlphaBlend]) {
        // Rows 8 to 11 take their alpha from the stage's first argument, other blended rows from
        // the second. This state is not among the cached columns, so it goes out each time such a
        // mode is set.
        const bool textureAlpha = row >= 8 && row <= 11;
        device->SetTextureStageState(0, kStage_AlphaOp, textureAlpha ? kTextureOp_SelectArg1 : kTextureOp_SelectArg2);
    }
    mBlendMode = mode;
    mModeSpecular = mSpecular;
}

void D3DRasterizer::SetTexture(TextureSurfaceBase* surface, int stage)
{
    Device3D* device = Device();
    if (stage < 0 || stage >= kStages || !device)
        return;
    // A changed surface is uploaded again even while it stays bound.
    DeviceTexture* texture = surface ? surface->GetDeviceTexture(*device) : nullptr;
    if (surface == mStageTextures[stage])
        return;
    mStageTextures[stage] = surface;
    device->SetTexture(stage, texture);
}

// Without a device nothing is drawn and the answer is 0.
int D3DRasterizer::DrawPrimitive(int type, uint32_t format, const void* vertices, int count, uint32_t flags)
{
    Device3D* device = Device();
    return device ? static_cast<int>(device->DrawPrimitive(type, format, vertices, count, flags)) : 0;
}

int D3DRasterizer::DrawIndexedPrimitive(int type, uint32_t format, const void* vertices, int vertexCount,
                                        const uint16_t* indices, int indexCount, uint32_t flags)
{
    Device3D* device = Device();
    return device ? static_cast<int>(
                        device->DrawIndexedPrimitive(type, format, vertices, vertexCount, indices, indexCount, flags))
                  : 0;
}
