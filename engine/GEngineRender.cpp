#include <algorithm>

#include "engine/ByteOrder.h"
#include "engine/Camera.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/Rasterizer.h"
#include "world/Frustum.h"

// The engine's camera forwards, its 3D frame and the debug-line overlay.

namespace {
constexpr int kDebugRecordBytes = 32;
constexpr int kMaxDebugStrip = 2047;
constexpr int kDebugColourOffset = 16;
} // namespace

void GEngine::SetCameraYaw(float angle, int update)
{
    if (mCamera)
        mCamera->SetYaw(angle, update);
}

void GEngine::SetCameraPitch(float angle, int update)
{
    if (mCamera)
        mCamera->SetPitch(angle, update);
}

void GEngine::SetCameraRoll(float angle, int update)
{
    if (mCamera)
        mCamera->SetRoll(angle, update);
}

void GEngine::SetCameraPosition(const Vector3& point, int update)
{
    if (mCamera)
        mCamera->SetFocus(point, update);
}

void GEngine::CameraLookAt(const Vector3& point)
{
    if (mCamera)
        mCamera->SetEye(point);
}

Vector3 GEngine::GetCameraView() const { return mCamera ? mCamera->mEye : Vector3{}; }

Vector3 GEngine::GetCameraPosition() const { return mCamera ? mCamera->mFocus : Vector3{}; }

void GEngine::RenderBeginFrame()
{
    if (mRasterizerChoice != kRasterizer_Software && mTextureMode == kRenderMode_Lightmapped && !mModulation)
        mTextureMode = kRenderMode_Flat;
    if (EngineGlobals::mRasterizer)
        EngineGlobals::mRasterizer->BeginFrame();
}

void GEngine::RenderEndFrame()
{
    if (EngineGlobals::mRasterizer)
        EngineGlobals::mRasterizer->EndFrame();
}

void GEngine::DrawDebugLines(Frustum* frustum)
{
    Rasterizer* r = EngineGlobals::mRasterizer;
    const auto* records = static_cast<const uint8_t*>(mDebugLines);
    if (!r || !frustum || !records || mDebugLineCount <= 0)
        return;
    const int n = mDebugLineStrip ? std::min(mDebugLineCount, kMaxDebugStrip) : mDebugLineCount;
    // The segments and their indices live in the frame's memory.
    auto* vertices = static_cast<Vertex32*>(r->ScratchAlloc(static_cast<uint32_t>(n) * sizeof(Vertex32)));
    auto* indices = static_cast<uint16_t*>(r->ScratchAlloc(static_cast<uint32_t>(2 * kMaxDebugStrip) * sizeof(uint16_t)));
    if (!vertices || !indices)
        return;
    for (int i = 0; i < n; ++i) {
        const uint8_t* record = records + i * kDebugRecordBytes;
        Vector3 p{GetF32(record), GetF32(record + 4), GetF32(record + 8)};
        frustum->mTransform.TransformPoint(p, p);
        vertices[i] = Vertex32{p.x, p.y, p.z, 0.0f, GetU32(record + kDebugColourOffset), 0u, 0.0f, 0.0f};
    }
    if (mDebugLineStrip) {
        for (int i = 0; i + 1 < n; ++i) {
            indices[2 * i] = static_cast<uint16_t>(i);
            indices[2 * i + 1] = static_cast<uint16_t>(i + 1);
        }
        frustum->DrawLineList(vertices, n, indices, 2 * n - 2, vertices[0].diffuse);
        return;
    }
    static constexpr uint16_t kPair[2] = {0, 1};
    for (int i = 0; i + 1 < n; i += 2)
        frustum->DrawLineList(vertices + i, 2, kPair, 2, vertices[i].diffuse);
}
