/*
 * Draws pre-transformed vertices through the fixed-function OpenGL pipeline, translating the
 * device's render and stage states anew for each draw. GlDrawPrimitive checks its arguments, loads
 * the extension functions, sets up combiners, projection and fog, then sends the vertices in
 * immediate mode. GlValidateStages uses the same stage count, so it tells beforehand whether the
 * stages fit. The state set by a draw remains in the context afterwards, which is why
 * GlUseFirstTextureUnitOnly exists for plain draws that follow.
 */
#include "platform/GlDraw.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kFormatTex2 = 0x2C4;
constexpr uint32_t kFormatTex1 = 0x1C4;
constexpr uint32_t kErrorInvalid = kDisplay_InvalidParams;

// Extension functions are looked up at the first draw, when a context is current. The loaded flag
// is set even if a lookup gives null, so callers test the pointer itself and draw without that
// effect.
struct GlCalls {
    PFNGLSECONDARYCOLOR3UBPROC secondaryColor3ub = nullptr;
    PFNGLFOGCOORDFPROC fogCoordf = nullptr;
    bool loaded = false;

    void Load()
    {
        if (loaded)
            return;
        secondaryColor3ub = reinterpret_cast<PFNGLSECONDARYCOLOR3UBPROC>(SDL_GL_GetProcAddress("glSecondaryColor3ub"));
        fogCoordf = reinterpret_cast<PFNGLFOGCOORDFPROC>(SDL_GL_GetProcAddress("glFogCoordf"));
        loaded = true;
    }
};
GlCalls gl;

// Owns one GL texture name, so both creation and destruction need the context to be current.
class GlTexture final : public DeviceTexture {
public:
    GlTexture() { glGenTextures(1, &mName); }
    ~GlTexture() override { glDeleteTextures(1, &mName); }

    void Upload(const uint16_t* texels, int width, int height, bool alpha) override
    {
        glBindTexture(GL_TEXTURE_2D, mName);
        // Rows are packed 16-bit texels. Under GL's default alignment of 4, a row 3 texels wide (6
        // bytes) would be read as 8 and the image would skew.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
        if (alpha)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA4, width, height, 0, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, texels);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB5, width, height, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, texels);
    }

    GLuint mName = 0;
};

// A white texel for stages that combine without a texture.
GLuint WhiteTexture()
{
    static GLuint name = 0;
    if (!name) {
        const uint16_t white = 0xFFFF;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB5, 1, 1, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, &white);
    }
    return name;
}

// An argument other than texture or current falls back to the vertex colour. On unit 0 GL_PREVIOUS
// is the vertex colour too.
GLint Source(uint32_t arg)
{
    switch (arg) {
    case kTextureArg_Texture: return GL_TEXTURE;
    case kTextureArg_Current: return GL_PREVIOUS;
    default: return GL_PRIMARY_COLOR;
    }
}

// One stage's operation as a combiner: the function and its two sources.
void Combine(GLenum function, GLenum source0, GLenum source1, uint32_t op, uint32_t arg1, uint32_t arg2)
{
    // Operations other than the two selects are drawn as a modulate. GL_REPLACE reads only the
    // first source, so selecting the second argument means moving it into the first slot.
    GLint mode = GL_MODULATE;
    GLint first = Source(arg1);
    if (op == kTextureOp_SelectArg1)
        mode = GL_REPLACE;
    else if (op == kTextureOp_SelectArg2) {
        mode = GL_REPLACE;
        first = Source(arg2);
    }
    glTexEnvi(GL_TEXTURE_ENV, function, mode);
    glTexEnvi(GL_TEXTURE_ENV, source0, first);
    glTexEnvi(GL_TEXTURE_ENV, source1, Source(arg2));
}

// The number of stages before the first disabled one.
int ActiveStages(const GlDrawState& s)
{
    // An operation of 0 ends the count just as a disabled one does. Stages after a gap are not
    // counted: modulate, disable, modulate gives 1. The bound is tested first to keep n inside the
    // table.
    int n = 0;
    while (n < kMaxTextureStages && s.stageStates[n][kStage_ColorOp] != kTextureOp_Disable &&
           s.stageStates[n][kStage_ColorOp] != 0)
        ++n;
    return n;
}

int TextureUnits()
{
    // Preset to 1 in case the query writes nothing; the cap below keeps unit numbers inside the
    // stage tables.
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    return std::min<int>(units, kMaxTextureStages);
}

void ApplyStages(const GlDrawState& s, int active, int units)
{
    for (int unit = 0; unit < units; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        // Units past the last active stage may still be enabled from an earlier draw and would add
        // their texture to this one.
        if (unit >= active) {
            glDisable(GL_TEXTURE_2D);
            continue;
        }
        const uint32_t* st = s.stageStates[unit];
        auto* texture = static_cast<GlTexture*>(s.textures[unit]);
        glEnable(GL_TEXTURE_2D);
        // GL skips the combiner of a unit without a complete texture, so a stage with none samples
        // white, which leaves the other source of a modulate unchanged.
        glBindTexture(GL_TEXTURE_2D, texture ? texture->mName : WhiteTexture());
        const GLint filterMag = st[kStage_MagFilter] == kFilter_Point ? GL_NEAREST : GL_LINEAR;
        // Only level 0 is uploaded, so the filter must not use mipmaps; GL's default minifying
        // filter would make the texture incomplete.
        const GLint filterMin = st[kStage_MinFilter] == kFilter_Point ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filterMag);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filterMin);
        const GLint wrap = st[kStage_Address] == kDeviceAddress_Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        Combine(GL_COMBINE_RGB, GL_SOURCE0_RGB, GL_SOURCE1_RGB, st[kStage_ColorOp], st[kStage_ColorArg1],
                st[kStage_ColorArg2]);
        Combine(GL_COMBINE_ALPHA, GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA, st[kStage_AlphaOp], st[kStage_AlphaArg1],
                st[kStage_AlphaArg2]);
    }
    glActiveTexture(GL_TEXTURE0);
}

GLenum PrimitiveMode(int type)
{
    switch (type) {
    case 1: return GL_POINTS;
    case 2: return GL_LINES;
    case 3: return GL_LINE_STRIP;
    case 4: return GL_TRIANGLES;
    case 5: return GL_TRIANGLE_STRIP;
    case 6: return GL_TRIANGLE_FAN;
    default: return GL_INVALID_ENUM;
    }
}

} // namespace

DeviceTexture* GlCreateTexture() { return new GlTexture; }

uint32_t GlDrawPrimitive(const GlDrawState& s, int type, uint32_t format, const void* vertices, int count,
                         const uint16_t* indices, int indexCount)
{
    const GLenum mode = PrimitiveMode(type);
    if (mode == GL_INVALID_ENUM || (format != kFormatTex1 && format != kFormatTex2) || !vertices || count <= 0)
        return kErrorInvalid;
    gl.Load();
    const int units = TextureUnits();
    const int active = std::min(ActiveStages(s), units);
    ApplyStages(s, active, units);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Puts y = 0 at the top. Near 0 and far -1 turn depth z into 2z - 1, so 0 lands on -1 and 1 on
    // 1, the ends of GL's clip range.
    glOrtho(0.0, s.targetWidth, s.targetHeight, 0.0, 0.0, -1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, s.renderStates[kRenderState_FillMode] == kFill_Wireframe ? GL_LINE : GL_FILL);
    const bool specular = s.renderStates[kRenderState_SpecularEnable] != 0 && gl.secondaryColor3ub;
    if (specular)
        glEnable(GL_COLOR_SUM);
    else
        glDisable(GL_COLOR_SUM);
    const bool fog = s.renderStates[kRenderState_FogEnable] != 0 && gl.fogCoordf;
    if (fog) {
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_START, 0.0f);
        glFogf(GL_FOG_END, 1.0f);
        glFogi(GL_FOG_COORD_SRC, GL_FOG_COORD);
    }

    // Eight 4-byte fields: x, y, z, rhw, diffuse, specular and one texture coordinate pair. The
    // larger format adds a second pair, 8 bytes more.
    const int stride = format == kFormatTex2 ? 40 : 32;
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    const int n = indices ? indexCount : count;
    glBegin(mode);
    for (int i = 0; i < n; ++i) {
        const int index = indices ? indices[i] : i;
        // Indices beyond the vertex array are passed over, so nothing is read past its end.
        if (index >= count)
            continue;
        float f[10] = {};
        std::memcpy(f, bytes + index * stride, static_cast<size_t>(stride));
        // The two colours are packed integers lying in float slots, so their bits are copied, not
        // converted. A diffuse of 0x80FF4000 gives red 255, green 64, blue 0 and alpha 128.
        uint32_t diffuse, highlight;
        std::memcpy(&diffuse, &f[4], 4);
        std::memcpy(&highlight, &f[5], 4);
        glColor4ub(static_cast<GLubyte>(diffuse >> 16), static_cast<GLubyte>(diffuse >> 8), static_cast<GLubyte>(diffuse),
                   static_cast<GLubyte>(diffuse >> 24));
        if (specular)
            gl.secondaryColor3ub(static_cast<GLubyte>(highlight >> 16), static_cast<GLubyte>(highlight >> 8), static_cast<GLubyte>(highlight));
        // Linear fog from 0 to 1 keeps a share of 1 - coordinate of the colour, which makes that
        // share alpha / 255: 255 shows no fog, 0 only fog.
        if (fog)
            gl.fogCoordf(1.0f - static_cast<float>(highlight >> 24) / 255.0f);
        for (int unit = 0; unit < active; ++unit) {
            // Coordinate set 1 is used only if the vertex carries it; otherwise the first pair
            // serves.
            const bool second = s.stageStates[unit][kStage_TexCoordIndex] == 1 && format == kFormatTex2;
            glMultiTexCoord2f(GL_TEXTURE0 + unit, second ? f[8] : f[6], second ? f[9] : f[7]);
        }
        const float rhw = f[3];
        // With rhw 0.5, w is 2 and x = 100 is sent as 200; GL's division by w restores 100 while
        // textures are interpolated in perspective. An rhw of 0 or less takes w = 1, which avoids
        // dividing by zero.
        const float w = rhw > 0.0f ? 1.0f / rhw : 1.0f;
        glVertex4f(f[0] * w, f[1] * w, f[2] * w, w);
    }
    glEnd();
    return 0;
}

uint32_t GlValidateStages(const GlDrawState& s, uint32_t* passes)
{
    if (passes)
        *passes = 0;
    if (ActiveStages(s) > TextureUnits())
        return kDisplay_TooManyOperations;
    if (passes)
        *passes = 1;
    return 0;
}

void GlUseFirstTextureUnitOnly()
{
    const int units = TextureUnits();
    for (int unit = 1; unit < units; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glDisable(GL_TEXTURE_2D);
    }
    glActiveTexture(GL_TEXTURE0);
}
