/*
 * Builds the product of texture, lightmap and diffuse colour in one draw, in two arrangements of
 * texture stages. Validate drives the rest: SetStages writes the operations, arguments and
 * coordinate sets, Enable switches the stages on, the device is asked, and Disable returns to
 * single-texture drawing. Enable and Disable rewrite colour operations alone, so they rely on the
 * arguments SetStages left in the device.
 */
#include "engine/MultitextureShader.h"

#include "engine/EngineGlobals.h"
#include "engine/Rasterizer.h"
#include "engine/TextureSurface.h"
#include "platform/Device3D.h"

namespace {

constexpr int kValidationSide = 8;

void SetOps(Device3D* d, int stage, uint32_t op, uint32_t arg1, uint32_t arg2)
{
    d->SetTextureStageState(stage, kStage_ColorOp, op);
    d->SetTextureStageState(stage, kStage_ColorArg1, arg1);
    d->SetTextureStageState(stage, kStage_ColorArg2, arg2);
    d->SetTextureStageState(stage, kStage_AlphaOp, op);
    d->SetTextureStageState(stage, kStage_AlphaArg1, arg1);
    d->SetTextureStageState(stage, kStage_AlphaArg2, arg2);
}

} // namespace

bool MultitextureShader::Validate(Device3D* device)
{
    if (!device)
        return false;
    Rasterizer* r = EngineGlobals::mRasterizer;
    TextureSurface first, second;
    first.Allocate(kValidationSide, kValidationSide, 0);
    second.Allocate(kValidationSide, kValidationSide, 1);
    if (r) {
        r->SetTexture(&first, 0);
        r->SetTexture(&second, 1);
    }
    SetStages(device);
    Enable(device);
    uint32_t passes = 0;
    const bool valid = device->ValidateDevice(&passes) == 0 && passes <= 1;
    Disable(device);
    // The textures are locals, so they are unbound before they go out of scope.
    if (r) {
        r->SetTexture(nullptr, 0);
        r->SetTexture(nullptr, 1);
    }
    return valid;
}

void MultitextureShaderA::SetStages(Device3D* d)
{
    SetOps(d, 0, kTextureOp_Modulate, kTextureArg_Texture, kTextureArg_Diffuse);
    d->SetTextureStageState(0, kStage_TexCoordIndex, 0);
    SetOps(d, 1, kTextureOp_Modulate, kTextureArg_Texture, kTextureArg_Current);
    d->SetTextureStageState(1, kStage_TexCoordIndex, 1);
}

void MultitextureShaderA::Enable(Device3D* d) { d->SetTextureStageState(1, kStage_ColorOp, kTextureOp_Modulate); }

// Direct3D stops at the first disabled stage, so stage 0's texture times diffuse is the result.
void MultitextureShaderA::Disable(Device3D* d) { d->SetTextureStageState(1, kStage_ColorOp, kTextureOp_Disable); }

void MultitextureShaderB::SetStages(Device3D* d)
{
    SetOps(d, 0, kTextureOp_SelectArg1, kTextureArg_Texture, kTextureArg_Diffuse);
    d->SetTextureStageState(0, kStage_TexCoordIndex, 0);
    SetOps(d, 1, kTextureOp_Modulate, kTextureArg_Texture, kTextureArg_Current);
    d->SetTextureStageState(1, kStage_TexCoordIndex, 1);
    // Diffuse, left out of stage 0, comes in here: texture 0.8, lightmap 0.5 and diffuse 0.5 give
    // 0.4 after stage 1 and 0.2 after this one.
    SetOps(d, 2, kTextureOp_Modulate, kTextureArg_Current, kTextureArg_Diffuse);
}

void MultitextureShaderB::Enable(Device3D* d)
{
    d->SetTextureStageState(0, kStage_ColorOp, kTextureOp_SelectArg1);
    d->SetTextureStageState(1, kStage_ColorOp, kTextureOp_Modulate);
    d->SetTextureStageState(2, kStage_ColorOp, kTextureOp_Modulate);
}

void MultitextureShaderB::Disable(Device3D* d)
{
    // Stage 0 goes back to modulating, or single-texture drawing would lose the diffuse colour.
    d->SetTextureStageState(0, kStage_ColorOp, kTextureOp_Modulate);
    d->SetTextureStageState(1, kStage_ColorOp, kTextureOp_Disable);
    d->SetTextureStageState(2, kStage_ColorOp, kTextureOp_Disable);
}
