#pragma once

#include <cstdint>

#include "platform/Device3D.h"

// The drawing side of the OpenGL 3D device: textures, the stage combiners, pre-transformed
// vertices and validation. Called with the device's context current.

// A texture object of the current context.
DeviceTexture* GlCreateTexture();

// What a draw needs of the device's state.
struct GlDrawState {
    const uint32_t* renderStates;                        // kRenderState_Count values
    const uint32_t (*stageStates)[kStage_Count];         // kMaxTextureStages rows
    DeviceTexture* const* textures;                      // kMaxTextureStages entries
    int targetWidth;
    int targetHeight;
};

// Draws screen-space vertices of format 0x1C4 or 0x2C4 (indices may be null) perspective-correct:
// clip position (x w, y w, z w, w) with w = 1 / rhw under a pixel orthographic projection, fog
// from the specular alpha. Returns 0, or an error for an unknown type or format.
uint32_t GlDrawPrimitive(const GlDrawState& state, int type, uint32_t format, const void* vertices, int count,
                         const uint16_t* indices, int indexCount);

// Turns texturing off on every unit but the first and makes the first the active one, so that a
// plain textured draw is not combined with what the stages left bound.
void GlUseFirstTextureUnitOnly();

// 0 with the passes (1) when the enabled stages fit the context's texture units.
uint32_t GlValidateStages(const GlDrawState& state, uint32_t* passes);
