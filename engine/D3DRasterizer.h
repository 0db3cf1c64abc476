#pragma once

#include <cstdint>

#include "engine/Rasterizer.h"

class Device3D;
class MultitextureShader;

// The hardware rasteriser: everything goes to the 3D device, with the blend-mode table's states,
// the textures of the 8 stages and the 7 table states sent only when they change.
class D3DRasterizer : public Rasterizer {
public:
    static constexpr uint32_t kFrameBufferBytes = 1048576;
    static constexpr int kStages = 8;
    static constexpr int32_t kUnknown = -1;

    D3DRasterizer();

    void BeginFrame() override;
    // The outermost end leaves blend mode 1 set, then ends the scene.
    void EndFrame() override;
    void SetBlendMode(int mode) override;
    void SetTexture(TextureSurfaceBase* surface, int stage) override;
    // Passed unchanged to the device; its result is returned.
    int DrawPrimitive(int type, uint32_t format, const void* vertices, int count, uint32_t flags) override;
    int DrawIndexedPrimitive(int type, uint32_t format, const void* vertices, int vertexCount,
                             const uint16_t* indices, int indexCount, uint32_t flags) override;

private:
    // The engine's 3D device, or null: the display set-up may replace it while the rasteriser
    // lives.
    static Device3D* Device();
    // The engine's current multitexture shader, or null.
    static MultitextureShader* Shader();
    void SendState(Device3D* device, int column, int32_t value);
    // Multiplies the frame's picture by the engine's colour scale (channels above 1 count as 1).
    void ApplyColourScale();

    TextureSurfaceBase* mStageTextures[kStages] = {};
    int32_t mStates[BlendModeRow::kColumns];
    // The specular flag the current blend mode was sent with.
    int32_t mModeSpecular = 0;
};
