/*
 * Hands camera changes and frame boundaries on to mCamera and the shared rasterizer, doing nothing
 * where either is null; the position is the camera's focus, while the look-at point and view are
 * its eye.
 */
#include "engine/Camera.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/Rasterizer.h"

// The engine's camera forwards and its 3D frame.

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
    // The fallback overwrites mTextureMode itself and RenderEndFrame does not restore it, so flat
    // mode lasts until something sets the mode again. It comes before BeginFrame so that the frame
    // starts in the final mode.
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
