#pragma once

class Device3D;

// Stage set-ups that draw a texture and its lightmap in one pass; stage 1 reads the second
// texture coordinate set. Stateless; the engine owns the one in use.
class MultitextureShader {
public:
    virtual ~MultitextureShader() = default;
    // Sets the stages up with two blank 8 x 8 alpha textures bound and asks the device: valid when
    // it answers success in at most one pass. Leaves the shader disabled and the stages unbound.
    virtual bool Validate(Device3D* device);
    virtual void Enable(Device3D* device) = 0;
    virtual void Disable(Device3D* device) = 0;

protected:
    // The shader's stage states (Validate sets them before enabling).
    virtual void SetStages(Device3D* device) = 0;
};

// Stage 0 texture x diffuse, stage 1 texture x current.
class MultitextureShaderA : public MultitextureShader {
public:
    void Enable(Device3D* device) override;
    void Disable(Device3D* device) override;

protected:
    void SetStages(Device3D* device) override;
};

// Stage 0 the texture alone, stage 1 texture x current, stage 2 current x diffuse.
class MultitextureShaderB : public MultitextureShader {
public:
    void Enable(Device3D* device) override;
    void Disable(Device3D* device) override;

protected:
    void SetStages(Device3D* device) override;
};
