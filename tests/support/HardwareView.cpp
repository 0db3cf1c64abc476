/*
 * Builds a window, a display, a back buffer and a 3D device, and lends the display and device to
 * an engine so that tests can draw for real and read the pixels back. Open works in that order and
 * stops at the first step that fails, leaving what it has made in the members for Close. Close
 * takes the device down first and the window last, and the destructor runs it again harmlessly.
 * Clear and Picture need an Open that succeeded.
 */
#include "support/HardwareView.h"

#include <cstring>
#include <utility>

#include "engine/GEngine.h"
#include "platform/Device3D.h"

namespace {

MessageResult Procedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    return GetWindowSystem().DefaultWindowProcedure(window, message, wParam, lParam);
}

} // namespace

bool HardwareView::Open(GEngine* engine, int width, int height)
{
    mEngine = engine;
    mWidth = width;
    mHeight = height;
    WindowSystem& windows = GetWindowSystem();
    windows.RegisterWindowClass({"HardwareView", &Procedure, nullptr, 0});
    WindowCreateParams params;
    params.className = "HardwareView";
    params.width = width;
    params.height = height;
    mWindow = windows.CreateAppWindow(params);
    if (!mWindow)
        return false;
    mDisplay = GetDisplaySystem().CreateObject(nullptr, mWindow);
    if (!mDisplay)
        return false;
    // Close releases once, so the reference added here stays behind for the engine's mDirectDraw,
    // which Close leaves alone.
    mDisplay->AddRef();
    engine->mDirectDraw = mDisplay;
    SurfaceDesc desc;
    desc.width = width;
    desc.height = height;
    if (mDisplay->CreateSurface(desc, &mBack) != kDisplay_Ok)
        return false;
    Device3D* device = nullptr;
    if (mDisplay->CreateDevice3D(mBack, true, &device) != kDisplay_Ok || !device)
        return false;
    engine->mDevice3D = device;
    // With the reference at 4 and GreaterEqual, a pixel of alpha 3 is dropped and one of alpha 4
    // is drawn.
    const std::pair<RenderState, uint32_t> defaults[] = {
        {kRenderState_ZEnable, 1},          {kRenderState_ZWriteEnable, 1},
        {kRenderState_ZFunc, kDeviceCompare_LessEqual}, {kRenderState_CullMode, kCull_None},
        {kRenderState_ShadeMode, kShade_Gouraud}, {kRenderState_AlphaRef, 4},
        {kRenderState_FogEnable, 1},        {kRenderState_FogColor, 0},
        {kRenderState_AlphaTestEnable, 1},  {kRenderState_AlphaFunc, kDeviceCompare_GreaterEqual}};
    for (const auto& [state, value] : defaults)
        device->SetRenderState(state, value);
    device->SetTextureStageState(0, kStage_ColorOp, kTextureOp_Modulate);
    device->SetTextureStageState(0, kStage_ColorArg1, kTextureArg_Texture);
    device->SetTextureStageState(0, kStage_ColorArg2, kTextureArg_Diffuse);
    // SelectArg1 takes alpha from the texture alone; the diffuse alpha set as the second argument
    // has no effect.
    device->SetTextureStageState(0, kStage_AlphaOp, kTextureOp_SelectArg1);
    device->SetTextureStageState(0, kStage_AlphaArg1, kTextureArg_Texture);
    device->SetTextureStageState(0, kStage_AlphaArg2, kTextureArg_Diffuse);
    for (int stage = 1; stage < kMaxTextureStages; ++stage)
        device->SetTextureStageState(stage, kStage_ColorOp, kTextureOp_Disable);
    return true;
}

void HardwareView::Close()
{
    if (mEngine) {
        mEngine->mShader = nullptr;
        delete mEngine->mDevice3D;
        mEngine->mDevice3D = nullptr;
        mEngine = nullptr;
    }
    if (mBack)
        mBack->Release();
    mBack = nullptr;
    if (mDisplay)
        mDisplay->Release();
    mDisplay = nullptr;
    if (mWindow)
        GetWindowSystem().DestroyWindow(mWindow);
    mWindow = nullptr;
}

void HardwareView::Clear()
{
    // Depth 1.0 is the far end, so under the LessEqual test the first thing drawn at a pixel
    // passes.
    mEngine->mDevice3D->Clear({0, 0, mWidth, mHeight}, kClear_Target | kClear_ZBuffer, 0, 1.0f);
}

std::vector<uint16_t> HardwareView::Picture() const
{
    std::vector<uint16_t> out(size_t(mWidth) * size_t(mHeight));
    // Copying by row packs the result: pixel (x, y) lands at y * mWidth + x, however the surface
    // spaces its rows.
    for (int y = 0; y < mHeight; ++y)
        std::memcpy(&out[size_t(y) * size_t(mWidth)], mBack->Row(y), size_t(mWidth) * 2);
    return out;
}
