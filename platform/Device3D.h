#pragma once

#include <cstdint>
#include <vector>

#include "platform/Display.h"

// The 3D device on a back buffer: our stand-in for the Direct3D device. The hardware one draws
// through OpenGL 2.1 into a picture of the back buffer's size with a depth buffer; when a scene
// begins the back buffer's picture goes to it and when the scene ends what it drew is read back
// into the back buffer, so 2D blits and locks see one picture. The software one draws nothing
// itself (the software rasteriser writes the back buffer) and clears the back buffer's memory.

// Texture capability bits.
constexpr uint32_t kTextureCaps_SquareOnly = 0x00000020u;
// Blend capability bits (source and destination blend capabilities).
constexpr uint32_t kBlendCaps_Zero = 0x001u;
constexpr uint32_t kBlendCaps_One = 0x002u;
constexpr uint32_t kBlendCaps_SrcColor = 0x004u;
constexpr uint32_t kBlendCaps_InvSrcColor = 0x008u;
constexpr uint32_t kBlendCaps_SrcAlpha = 0x010u;
constexpr uint32_t kBlendCaps_InvSrcAlpha = 0x020u;
constexpr uint32_t kBlendCaps_DestAlpha = 0x040u;
constexpr uint32_t kBlendCaps_InvDestAlpha = 0x080u;
constexpr uint32_t kBlendCaps_DestColor = 0x100u;
constexpr uint32_t kBlendCaps_InvDestColor = 0x200u;

struct Device3DCaps {
    uint32_t textureCaps = 0;
    uint32_t sourceBlendCaps = 0;
    uint32_t destBlendCaps = 0;
    int maxTextureBlendStages = 0;
    int maxSimultaneousTextures = 0;
};

// Render states, by the names the engine sets.
enum RenderState : int {
    kRenderState_ZEnable,
    kRenderState_ZWriteEnable,
    kRenderState_ZFunc,
    kRenderState_TexturePerspective,
    kRenderState_CullMode,
    kRenderState_SrcBlend,
    kRenderState_DestBlend,
    kRenderState_ShadeMode,
    kRenderState_ColorKeyEnable,
    kRenderState_DitherEnable,
    kRenderState_SubPixel,
    kRenderState_SpecularEnable,
    kRenderState_AlphaRef,
    kRenderState_FogEnable,
    kRenderState_FogColor,
    kRenderState_AlphaTestEnable,
    kRenderState_AlphaFunc,
    kRenderState_AlphaBlendEnable,
    kRenderState_FillMode,
    kRenderState_Count
};

// Compare functions, blend factors, cull and shade modes.
enum : uint32_t {
    kDeviceCompare_Never = 1, kDeviceCompare_Less, kDeviceCompare_Equal, kDeviceCompare_LessEqual, kDeviceCompare_Greater,
    kDeviceCompare_NotEqual, kDeviceCompare_GreaterEqual, kDeviceCompare_Always
};
enum : uint32_t {
    kDeviceBlend_Zero = 1, kDeviceBlend_One, kDeviceBlend_SrcColor, kDeviceBlend_InvSrcColor, kDeviceBlend_SrcAlpha, kDeviceBlend_InvSrcAlpha,
    kDeviceBlend_DestAlpha, kDeviceBlend_InvDestAlpha, kDeviceBlend_DestColor, kDeviceBlend_InvDestColor
};
enum : uint32_t { kCull_None = 1, kCull_Clockwise, kCull_CounterClockwise };
enum : uint32_t { kShade_Flat = 1, kShade_Gouraud };

// Texture stage states.
enum TextureStageState : int {
    kStage_ColorOp,
    kStage_ColorArg1,
    kStage_ColorArg2,
    kStage_AlphaOp,
    kStage_AlphaArg1,
    kStage_AlphaArg2,
    kStage_MagFilter,
    kStage_MinFilter,
    kStage_TexCoordIndex,
    kStage_Address,
    kStage_Count
};
constexpr int kMaxTextureStages = 8;
enum : uint32_t { kTextureOp_Disable = 1, kTextureOp_SelectArg1, kTextureOp_SelectArg2, kTextureOp_Modulate };
enum : uint32_t { kTextureArg_Diffuse = 0, kTextureArg_Current = 1, kTextureArg_Texture = 2 };
enum : uint32_t { kFilter_Point = 1, kFilter_Linear = 2 };
enum : uint32_t { kFill_Point = 1, kFill_Wireframe = 2, kFill_Solid = 3 };
enum : uint32_t { kDeviceAddress_Wrap = 1, kDeviceAddress_Mirror = 2, kDeviceAddress_Clamp = 3 };
// The answer of a validation the device cannot draw.
constexpr uint32_t kDisplay_TooManyOperations = 0x8876081Du;

// A texture of the device, filled from 16-bit texels: the opaque format (5-6-5) or the alpha
// format (4-4-4-4). Whoever made it deletes it.
class DeviceTexture {
public:
    virtual ~DeviceTexture();
    virtual void Upload(const uint16_t* texels, int width, int height, bool alpha) = 0;
};

// Clear flags.
constexpr uint32_t kClear_Target = 1;
constexpr uint32_t kClear_ZBuffer = 2;

// The viewport: the screen rectangle it covers and its clip volume.
struct Viewport3D {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    float clipX = -1.0f;
    float clipY = 1.0f;
    float clipWidth = 2.0f;
    float clipHeight = 2.0f;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

class Device3D {
public:
    virtual ~Device3D();

    virtual bool IsHardware() const = 0;
    virtual uint32_t GetCaps(Device3DCaps* caps) = 0;
    // The texture formats, in the device's order.
    virtual std::vector<DisplayPixelFormat> EnumerateTextureFormats() = 0;
    uint32_t SetRenderState(RenderState state, uint32_t value);
    uint32_t GetRenderState(RenderState state) const { return mRenderStates[state]; }
    uint32_t SetTextureStageState(int stage, TextureStageState state, uint32_t value);
    uint32_t GetTextureStageState(int stage, TextureStageState state) const { return mStageStates[stage][state]; }
    virtual uint32_t SetViewport(const Viewport3D& viewport);
    const Viewport3D& GetViewport() const { return mViewport; }
    // Clears the rectangle of the target (colour 0xAARRGGBB) and/or the depth (to z).
    virtual uint32_t Clear(const WindowRect& rect, uint32_t flags, uint32_t colour, float z) = 0;
    virtual uint32_t BeginScene() = 0;
    virtual uint32_t EndScene() = 0;
    bool InScene() const { return mInScene; }
    virtual void EvictManagedTextures() {}
    // A new texture of the device (null on the software device).
    virtual DeviceTexture* CreateTexture() { return nullptr; }
    // Binds the texture (null: none) to the stage.
    virtual uint32_t SetTexture(int stage, DeviceTexture* texture);
    DeviceTexture* GetTexture(int stage) const { return mTextures[stage]; }
    // Screen-space vertices of format 0x1C4 or 0x2C4 as primitives; the software device draws
    // nothing (the software rasteriser writes the target itself).
    virtual uint32_t DrawPrimitive(int type, uint32_t format, const void* vertices, int count, uint32_t flags);
    virtual uint32_t DrawIndexedPrimitive(int type, uint32_t format, const void* vertices, int vertexCount,
                                          const uint16_t* indices, int indexCount, uint32_t flags);
    // Whether the stage set-up can be drawn, and in how many passes (*passes).
    virtual uint32_t ValidateDevice(uint32_t* passes);

    DisplaySurface* GetTarget() const { return mTarget; }

protected:
    explicit Device3D(DisplaySurface* target);
    // Applies one state to the drawing backend.
    virtual void ApplyRenderState(RenderState, uint32_t) {}
    virtual void ApplyStageState(int, TextureStageState, uint32_t) {}

    DisplaySurface* mTarget;  // one reference
    bool mInScene = false;
    Viewport3D mViewport;
    uint32_t mRenderStates[kRenderState_Count] = {};
    uint32_t mStageStates[kMaxTextureStages][kStage_Count] = {};
    DeviceTexture* mTextures[kMaxTextureStages] = {};
};

// The software device: clears go to the target's memory; scenes only mark their begin and end.
class SoftwareDevice3D final : public Device3D {
public:
    explicit SoftwareDevice3D(DisplaySurface* target) : Device3D(target) {}
    bool IsHardware() const override { return false; }
    uint32_t GetCaps(Device3DCaps* caps) override;
    std::vector<DisplayPixelFormat> EnumerateTextureFormats() override;
    uint32_t Clear(const WindowRect& rect, uint32_t flags, uint32_t colour, float z) override;
    uint32_t BeginScene() override;
    uint32_t EndScene() override;
};

// Packs a 0xAARRGGBB colour into a 16-bit pixel of the format.
uint16_t PackArgb(const DisplayPixelFormat& format, uint32_t argb);
