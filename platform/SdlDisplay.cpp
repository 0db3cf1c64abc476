// The display on SDL: the primary surface is shown in the program's window through its OpenGL
// context (or SDL's window surface where the driver has no OpenGL), and the hardware 3D device
// draws with OpenGL 2.1 into a framebuffer object of the back buffer's size.

#include <SDL.h>
#include <SDL_opengl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "platform/Device3D.h"
#include "platform/GlDraw.h"
#include "platform/Display.h"
#include "platform/SdlGlContext.h"
#include "platform/SdlVideo.h"
#include "platform/SdlWindowSystem.h"

namespace {

// The display modes offered: the five sizes, in 16-bit RGB 5-6-5; full screen scales them to the
// desktop.
constexpr int kModeSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};

// One entry for each window that SdlGlMakeCurrent was asked about, until SdlGlForget removes it. A
// null context is stored too and records that creation failed.
std::map<SDL_Window*, SDL_GLContext>& Contexts()
{
    static auto* contexts = new std::map<SDL_Window*, SDL_GLContext>;  // lives as long as the process
    return *contexts;
}

// The framebuffer-object entry points (core in 3.0, an extension on 2.1).
struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;

    // Needs a current context, since SDL looks up extensions and entry points through it.
    // genFramebuffers doubles as the mark that loading succeeded, so later calls return at once.
    bool Load()
    {
        if (genFramebuffers)
            return true;
        // The ARB extension uses the core names unchanged, while the EXT names carry a suffix:
        // glGenFramebuffers is then looked up as glGenFramebuffersEXT.
        const char* suffix = SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object") ? ""
                             : SDL_GL_ExtensionSupported("GL_EXT_framebuffer_object") ? "EXT"
                                                                                       : nullptr;
        if (!suffix)
            return false;
        auto get = [suffix](const char* name) { return SDL_GL_GetProcAddress((std::string(name) + suffix).c_str()); };
        genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(get("glGenFramebuffers"));
        deleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(get("glDeleteFramebuffers"));
        bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(get("glBindFramebuffer"));
        genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(get("glGenRenderbuffers"));
        deleteRenderbuffers = reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(get("glDeleteRenderbuffers"));
        bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(get("glBindRenderbuffer"));
        renderbufferStorage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(get("glRenderbufferStorage"));
        framebufferRenderbuffer = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(get("glFramebufferRenderbuffer"));
        checkFramebufferStatus = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(get("glCheckFramebufferStatus"));
        bool complete = genFramebuffers && deleteFramebuffers && bindFramebuffer && genRenderbuffers &&
                        deleteRenderbuffers && bindRenderbuffer && renderbufferStorage && framebufferRenderbuffer &&
                        checkFramebufferStatus;
        // One missing entry point makes the whole set unusable. Clearing this pointer lets the
        // next call try again and keeps the GlDevice3D destructor from calling through the set.
        if (!complete)
            genFramebuffers = nullptr;
        return complete;
    }
};

FramebufferCalls gFbo;

// A GL texture that takes 16-bit pictures; it is reallocated only when the picture's size changes.
struct PictureTexture {
    // The name 0 means that no texture was made yet; DrawPicture makes it on first use. The size
    // is that of the storage allocated last.
    GLuint id = 0;
    int width = 0;
    int height = 0;
};

// Draws a 16-bit picture as a textured quad over the rectangle (GL window coordinates, origin
// bottom left) of a viewport of the given size, leaving the GL state as it was.
void DrawPicture(PictureTexture& texture, const DisplaySurface& picture, int viewWidth, int viewHeight, int x, int y,
                 int w, int h)
{
    // The attribute stack does not hold the matrices, so both are pushed separately. Pixel store
    // settings are client state and are not covered either, which is why the row length is reset
    // by hand below.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    GlUseFirstTextureUnitOnly();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_LIGHTING);
    glViewport(0, 0, viewWidth, viewHeight);
    if (!texture.id)
        glGenTextures(1, &texture.id);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    // Rows are 16-bit pixels, so they are only sure to start on 2-byte boundaries. With GL's
    // default of 4, a 641-pixel row of 1282 bytes would be read as 1284 and the picture would
    // slant.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    // GL counts the row length in pixels and the pitch is in bytes: a pitch of 1280 gives 640.
    // This skips the padding of a surface whose rows are longer than its width.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, picture.GetPitch() / 2);
    if (texture.width != picture.GetWidth() || texture.height != picture.GetHeight()) {
        texture.width = picture.GetWidth();
        texture.height = picture.GetHeight();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, texture.width, texture.height, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                     picture.Row(0));
        // These settings stay with the texture object, so they are needed only here. The default
        // minifying filter expects mipmaps, and without them the texture would count as incomplete
        // and not be applied.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.width, texture.height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                        picture.Row(0));
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Replace takes the texel as it is, so the current vertex colour left by earlier drawing
    // cannot tint the picture.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
    // Converts window pixels to the -1 to 1 range that the identity matrices pass through. In a
    // view 800 wide, x 200 and w 400 give left -0.5 and right 0.5.
    float left = 2.0f * x / viewWidth - 1.0f;
    float right = 2.0f * (x + w) / viewWidth - 1.0f;
    float bottom = 2.0f * y / viewHeight - 1.0f;
    float top = 2.0f * (y + h) / viewHeight - 1.0f;
    glBegin(GL_QUADS);
    // The first row uploaded is the picture's top row and lies at texture coordinate 0, so 0 is
    // paired with the top edge. Swapping the two would show the picture upside down.
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(left, top);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(right, top);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(right, bottom);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(left, bottom);
    glEnd();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}

// A 5-6-5 pixel as 0xRRGGBB, each channel widened to 8 bits as the picture's texture does.
uint32_t PictureColour(uint16_t pixel)
{
    // Adding half of max rounds to the nearest value: 16 of 31 becomes (4080 + 15) / 31 = 132.
    // Both ends are exact, 0 staying 0 and 31 becoming 255.
    auto widen = [](uint32_t v, uint32_t max) { return (v * 255 + max / 2) / max; };
    return widen(pixel >> 11, 31) << 16 | widen(pixel >> 5 & 63, 63) << 8 | widen(pixel & 31, 31);
}

// Maps the comparison numbers 1 to 8 to GL, for depth and alpha tests alike; 4 gives GL_LEQUAL. 0
// never passes, and a number past the table passes always.
GLenum CompareFunction(uint32_t value)
{
    static const GLenum functions[] = {GL_NEVER, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                       GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return value < 9 ? functions[value] : GL_ALWAYS;
}

// Maps the blend numbers 1 to 10 to GL; 5 and 6 are source alpha and its complement, the usual
// pair for transparency. 0 and numbers past the table count as GL_ONE.
GLenum BlendFactor(uint32_t value)
{
    static const GLenum factors[] = {GL_ONE, GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                     GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                                     GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR};
    return value < 11 ? factors[value] : GL_ONE;
}

void Enable(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

// The hardware device: a framebuffer object with colour and depth of the back buffer's size.
class GlDevice3D final : public Device3D {
public:
    // Makes no GL objects yet. Create must have returned true before the device is used.
    GlDevice3D(SDL_Window* window, DisplaySurface* target) : Device3D(target), mWindow(window) {}

    ~GlDevice3D() override
    {
        // Deleting GL objects acts on the current context, so the window's own has to be made
        // current first. Without loaded entry points Create made no objects, and there is nothing
        // to free.
        if (!gFbo.genFramebuffers || !SdlGlMakeCurrent(mWindow))
            return;
        if (mFramebuffer) {
            gFbo.bindFramebuffer(GL_FRAMEBUFFER, 0);
            gFbo.deleteFramebuffers(1, &mFramebuffer);
        }
        GLuint buffers[] = {mColour, mDepth};
        // GL ignores the name 0 here, so this also holds for a device whose Create stopped before
        // making the buffers.
        gFbo.deleteRenderbuffers(2, buffers);
        if (mPicture.id)
            glDeleteTextures(1, &mPicture.id);
        // The driver frees deleted buffers only once the drawing that used them is done; without
        // the wait a device's buffers (two of the window's size) may stay for the rest of the run.
        glFinish();
    }

    // On false the objects made so far stay in the members, and the destructor frees them when the
    // caller deletes the device. The context must be current before Load, hence the order of the
    // test.
    bool Create()
    {
        if (!SdlGlMakeCurrent(mWindow) || !gFbo.Load())
            return false;
        int w = mTarget->GetWidth();
        int h = mTarget->GetHeight();
        gFbo.genFramebuffers(1, &mFramebuffer);
        gFbo.genRenderbuffers(1, &mColour);
        gFbo.genRenderbuffers(1, &mDepth);
        gFbo.bindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
        gFbo.bindRenderbuffer(GL_RENDERBUFFER, mColour);
        // The colour buffer has 8 bits a channel although the back buffer has 16 bits a pixel. Its
        // alpha channel gives the destination alpha blend factors something to read.
        gFbo.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        gFbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColour);
        gFbo.bindRenderbuffer(GL_RENDERBUFFER, mDepth);
        gFbo.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        gFbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mDepth);
        bool complete = gFbo.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // The window's framebuffer is bound again, since this context also presents the primary
        // surface. BeginScene and Clear bind the device's own when they need it.
        gFbo.bindFramebuffer(GL_FRAMEBUFFER, 0);
        mReadBack.resize(static_cast<std::size_t>(w) * h);
        return complete;
    }

    bool IsHardware() const override { return true; }

    uint32_t GetCaps(Device3DCaps* caps) override
    {
        constexpr uint32_t kAllBlends = 0x3FF;
        // Stays 1 when the context cannot be made current, so the caps then claim no more than a
        // single texture.
        GLint units = 1;
        if (SdlGlMakeCurrent(mWindow))
            glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
        *caps = Device3DCaps{};
        caps->sourceBlendCaps = kAllBlends;
        caps->destBlendCaps = kAllBlends;
        caps->maxTextureBlendStages = std::min<int>(units, kMaxTextureStages);
        caps->maxSimultaneousTextures = std::min<int>(units, kMaxTextureStages);
        return kDisplay_Ok;
    }

    std::vector<DisplayPixelFormat> EnumerateTextureFormats() override
    {
        DisplayPixelFormat argb1555{kPixelFormat_RGB | kPixelFormat_AlphaPixels, 16, 0x7C00, 0x03E0, 0x001F, 0x8000};
        return {Rgb565Format(), argb1555, Argb4444Format()};
    }

    // Outside a scene the GL viewport is left alone, because the context may be presenting;
    // BeginScene applies the viewport later.
    uint32_t SetViewport(const Viewport3D& viewport) override
    {
        Device3D::SetViewport(viewport);
        if (mInScene)
            ApplyViewport();
        return kDisplay_Ok;
    }

    // In a scene, colour and depth are both cleared in the framebuffer object. Outside one, the
    // colour goes into the back buffer's memory and only the depth has to go to GL, unless the
    // device still keeps the last picture. An empty area returns success with nothing cleared.
    uint32_t Clear(const WindowRect& rect, uint32_t flags, uint32_t colour, float z) override
    {
        int w = mTarget->GetWidth();
        int h = mTarget->GetHeight();
        // Cuts the area to the target. On a 640 by 480 target, left -10, top 470, right 50, bottom
        // 500 becomes 0, 470, 50, 480.
        WindowRect r{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, w), std::min(rect.bottom, h)};
        if (r.left >= r.right || r.top >= r.bottom || !SdlGlMakeCurrent(mWindow))
            return kDisplay_Ok;
        // Outside a scene the back buffer's memory is the picture; the depth is the device's. While
        // the device keeps the picture it read back last, it clears its own copy alike.
        const bool target = (flags & kClear_Target) != 0;
        // If only the back buffer were cleared, the comparison in BeginScene would fail and the
        // whole picture would be uploaded again. Clearing all three copies alike avoids that.
        const bool keep = !mInScene && target && mPictureKept;
        if (!mInScene && target) {
            const uint16_t pixel = PackArgb(mTarget->GetFormat(), colour);
            mTarget->Blit(&r, nullptr, nullptr, kBlit_ColorFill | kBlit_Wait, pixel);
            if (keep) {
                for (int y = r.top; y < r.bottom; ++y) {
                    // The copy is stored bottom row first as glReadPixels delivers it, so in a
                    // picture 480 high, row 0 of the target is row 479 here.
                    uint16_t* row = mReadBack.data() + static_cast<std::size_t>(h - 1 - y) * w;
                    std::fill(row + r.left, row + r.right, pixel);
                }
                // The colour as the picture would bring it: the 5-6-5 pixel widened.
                colour = 0xFF000000u | PictureColour(pixel);
            }
        }
        GLbitfield mask = 0;
        if (flags & kClear_ZBuffer)
            mask |= GL_DEPTH_BUFFER_BIT;
        if ((mInScene || keep) && target)
            mask |= GL_COLOR_BUFFER_BIT;
        // Reached with an empty mask when only the colour was asked for outside a scene and no
        // picture is kept; the fill above was then the whole job.
        if (!mask)
            return kDisplay_Ok;
        gFbo.bindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
        glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_SCISSOR_BIT);
        glEnable(GL_SCISSOR_TEST);
        // glClear ignores the viewport but obeys the scissor box, which counts from the bottom: an
        // area ending at row 480 of 480 starts at y 0.
        glScissor(r.left, h - r.bottom, r.right - r.left, r.bottom - r.top);
        // glClear obeys the write masks too. A scene that turned depth writing off would otherwise
        // make the depth clear do nothing; the attribute stack brings the scene's masks back
        // afterwards.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        // The colour is packed as alpha, red, green, blue from the top byte down: 0x80FF0000 gives
        // red 1.0 and alpha about 0.5.
        glClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
                     (colour >> 24) / 255.0f);
        glClearDepth(z);
        glClear(mask);
        glPopAttrib();
        // Within a scene the framebuffer object must stay bound, since the draws that follow rely
        // on it.
        if (!mInScene)
            gFbo.bindFramebuffer(GL_FRAMEBUFFER, 0);
        return kDisplay_Ok;
    }

    // Scenes do not nest: a second call before EndScene fails. The picture is drawn before the
    // states are applied, and mInScene is set last, once the framebuffer, states and viewport are
    // in place.
    uint32_t BeginScene() override
    {
        if (mInScene)
            return kDisplay_Generic;
        if (!SdlGlMakeCurrent(mWindow))
            return kDisplay_Generic;
        gFbo.bindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
        // The scene starts from what the back buffer shows: unless it still shows what the last
        // scene left, the picture goes to the device.
        if (!mPictureKept || !TargetShowsReadBack())
            DrawPicture(mPicture, *mTarget, mTarget->GetWidth(), mTarget->GetHeight(), 0, 0, mTarget->GetWidth(),
                        mTarget->GetHeight());
        // Drawing will now change the colour buffer while mReadBack still holds the old picture,
        // so the two no longer match until EndScene reads back again.
        mPictureKept = false;
        // States set between scenes were not sent to GL, and presenting uses the same context, so
        // the whole table is sent at each start.
        ApplyAllStates();
        ApplyViewport();
        mInScene = true;
        return kDisplay_Ok;
    }

    uint32_t EndScene() override
    {
        if (!mInScene)
            return kDisplay_Generic;
        // Cleared before the context is tried, so a failure still ends the scene. The back buffer
        // then keeps its old picture and mPictureKept stays false, which makes the next scene
        // upload it.
        mInScene = false;
        if (!SdlGlMakeCurrent(mWindow))
            return kDisplay_Generic;
        int w = mTarget->GetWidth();
        int h = mTarget->GetHeight();
        // mReadBack has no gaps between rows. With GL's default alignment of 4, a row of odd width
        // would be padded by 2 bytes and the data would run past the buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 2);
        glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, mReadBack.data());
        // GL delivers the bottom row first and the surface starts at the top, so rows are copied
        // in reverse. Going row by row also respects a pitch larger than the width.
        for (int y = 0; y < h; ++y)
            std::memcpy(mTarget->Row(h - 1 - y), mReadBack.data() + static_cast<std::size_t>(y) * w,
                        static_cast<std::size_t>(w) * 2);
        mPictureKept = true;
        gFbo.bindFramebuffer(GL_FRAMEBUFFER, 0);
        return kDisplay_Ok;
    }

    DeviceTexture* CreateTexture() override { return SdlGlMakeCurrent(mWindow) ? GlCreateTexture() : nullptr; }

    uint32_t DrawPrimitive(int type, uint32_t format, const void* vertices, int count, uint32_t) override
    {
        if (!mInScene || !SdlGlMakeCurrent(mWindow))
            return kDisplay_Generic;
        return GlDrawPrimitive(DrawState(), type, format, vertices, count, nullptr, 0);
    }

    uint32_t DrawIndexedPrimitive(int type, uint32_t format, const void* vertices, int vertexCount,
                                  const uint16_t* indices, int indexCount, uint32_t) override
    {
        // Null indices are refused here because DrawPrimitive passes null to the same function for
        // a draw without indices.
        if (!mInScene || !SdlGlMakeCurrent(mWindow) || !indices)
            return kDisplay_Generic;
        return GlDrawPrimitive(DrawState(), type, format, vertices, vertexCount, indices, indexCount);
    }

    // Unlike the draw calls this does not need an open scene, only the context.
    uint32_t ValidateDevice(uint32_t* passes) override
    {
        if (!SdlGlMakeCurrent(mWindow))
            return kDisplay_Generic;
        return GlValidateStages(DrawState(), passes);
    }

protected:
    // Outside a scene nothing is sent to GL; BeginScene sends the whole table of states instead.
    void ApplyRenderState(RenderState state, uint32_t value) override
    {
        if (mInScene && SdlGlMakeCurrent(mWindow))
            ApplyState(state, value);
    }

private:
    GlDrawState DrawState() const
    {
        return {mRenderStates, mStageStates, mTextures, mTarget->GetWidth(), mTarget->GetHeight()};
    }

    void ApplyAllStates()
    {
        for (int state = 0; state < kRenderState_Count; ++state)
            ApplyState(static_cast<RenderState>(state), mRenderStates[state]);
    }

    // Blend factors and the alpha test are pairs that GL sets in one call. Those cases ignore
    // value and read both halves from mRenderStates, so the new value must be stored there before
    // this runs.
    void ApplyState(RenderState state, uint32_t value)
    {
        switch (state) {
        case kRenderState_ZEnable: Enable(GL_DEPTH_TEST, value != 0); break;
        case kRenderState_ZWriteEnable: glDepthMask(value ? GL_TRUE : GL_FALSE); break;
        case kRenderState_ZFunc: glDepthFunc(CompareFunction(value)); break;
        case kRenderState_CullMode:
            // GL can only drop back faces, so the winding to drop is made the back one: for
            // kCull_Clockwise, counter-clockwise faces are the front. Values other than the two
            // windings turn culling off.
            Enable(GL_CULL_FACE, value == kCull_Clockwise || value == kCull_CounterClockwise);
            glCullFace(GL_BACK);
            glFrontFace(value == kCull_Clockwise ? GL_CCW : GL_CW);
            break;
        case kRenderState_SrcBlend:
        case kRenderState_DestBlend:
            glBlendFunc(BlendFactor(mRenderStates[kRenderState_SrcBlend]), BlendFactor(mRenderStates[kRenderState_DestBlend]));
            break;
        case kRenderState_AlphaBlendEnable: Enable(GL_BLEND, value != 0); break;
        case kRenderState_ShadeMode: glShadeModel(value == kShade_Flat ? GL_FLAT : GL_SMOOTH); break;
        case kRenderState_DitherEnable: Enable(GL_DITHER, value != 0); break;
        case kRenderState_AlphaTestEnable: Enable(GL_ALPHA_TEST, value != 0); break;
        case kRenderState_AlphaRef:
        case kRenderState_AlphaFunc:
            // GL takes the reference as a fraction, so 128 becomes about 0.502.
            glAlphaFunc(CompareFunction(mRenderStates[kRenderState_AlphaFunc]), mRenderStates[kRenderState_AlphaRef] / 255.0f);
            break;
        case kRenderState_FogEnable: Enable(GL_FOG, value != 0); break;
        case kRenderState_FogColor: {
            // The top byte of the value is not used, as GL's fog changes only red, green and blue.
            GLfloat fog[4] = {((value >> 16) & 0xFF) / 255.0f, ((value >> 8) & 0xFF) / 255.0f, (value & 0xFF) / 255.0f,
                              1.0f};
            glFogfv(GL_FOG_COLOR, fog);
            break;
        }
        // States without a case set nothing in GL here; they still reach the drawing functions
        // through DrawState.
        default: break;
        }
    }

    // Whether the back buffer's memory is the picture read back at the last scene end.
    bool TargetShowsReadBack() const
    {
        // Nothing tells the device when the surface's memory is written, so the contents are
        // compared. The check stops at the first row that differs; only an unchanged picture costs
        // a full pass.
        const int w = mTarget->GetWidth();
        const int h = mTarget->GetHeight();
        for (int y = 0; y < h; ++y)
            if (std::memcmp(mTarget->Row(h - 1 - y), mReadBack.data() + static_cast<std::size_t>(y) * w,
                            static_cast<std::size_t>(w) * 2) != 0)
                return false;
        return true;
    }

    void ApplyViewport()
    {
        int h = mTarget->GetHeight();
        // The viewport counts from the top and GL from the bottom: with a target 480 high, y 100
        // and height 200 give a GL origin of 180.
        glViewport(mViewport.x, h - mViewport.y - mViewport.height, mViewport.width, mViewport.height);
        glDepthRange(mViewport.minZ, mViewport.maxZ);
    }

    SDL_Window* mWindow;
    GLuint mFramebuffer = 0;
    GLuint mColour = 0;
    GLuint mDepth = 0;
    PictureTexture mPicture;
    // The picture read back at the last scene end, bottom row first; mPictureKept while the
    // device's colour buffer still holds it (and the clears since).
    std::vector<uint16_t> mReadBack;
    bool mPictureKept = false;
};

// Shows the primary surface and makes the hardware device. Both use the window's single GL
// context, so each has to bind the framebuffer it draws into.
class SdlDisplayObject final : public DisplayObject {
public:
    explicit SdlDisplayObject(WindowHandle window) : DisplayObject(window) {}

    ~SdlDisplayObject() override
    {
        // mSdlWindow is set only when the OpenGL path of ShowPrimary has run; it names the window
        // whose context owns the texture.
        if (mPresentTexture.id && SdlGlMakeCurrent(mSdlWindow))
            glDeleteTextures(1, &mPresentTexture.id);
    }

    bool Has3D() override
    {
        SDL_Window* window = Native();
        // The order matters: a context is asked for only when the window was made for OpenGL, and
        // Load works only once that context is current.
        return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) && SdlGlMakeCurrent(window) && gFbo.Load();
    }

    // Joins the video driver's name with GL's vendor, renderer and version, separated by slashes,
    // and hashes the text. The same driver gives the same 16 bytes on each run, while a changed
    // version string gives others.
    void GetIdentity(uint8_t identity[16]) override
    {
        std::string text = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (Has3D()) {
            // glGetString needs a current context, which Has3D has just provided.
            for (GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION}) {
                const GLubyte* value = glGetString(name);
                text += '/';
                text += value ? reinterpret_cast<const char*>(value) : "";
            }
        }
        // Two 64-bit FNV-1a hashes of the driver's description, with different seeds.
        uint64_t a = 0xcbf29ce484222325ull;
        uint64_t b = 0x84222325cbf29ce4ull;
        for (unsigned char c : text) {
            a = (a ^ c) * 0x100000001b3ull;
            b = (b ^ c) * 0x100000001b3ull;
        }
        std::memcpy(identity, &a, 8);
        std::memcpy(identity + 8, &b, 8);
    }

    std::vector<DisplayModeInfo> EnumerateModes() override
    {
        std::vector<DisplayModeInfo> modes;
        for (const auto& size : kModeSizes)
            modes.push_back({size[0], size[1], Rgb565Format()});
        return modes;
    }

    uint32_t GetAvailableTextureMemory(uint32_t* freeBytes) override
    {
        // Textures live in system memory: what is free of it bounds them.
        long pages = sysconf(_SC_AVPHYS_PAGES);
        long pageSize = sysconf(_SC_PAGESIZE);
        // sysconf returns -1 on failure, which counts as no free memory. The product is taken in
        // 64 bits and then capped to fit the result: 8 GiB free is reported as 4294967295 bytes.
        uint64_t bytes = pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) : 0;
        *freeBytes = static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
        return kDisplay_Ok;
    }

    // Draws through OpenGL when the window has a usable context, otherwise through SDL's window
    // surface. Without a window, or with an empty surface, it does nothing; PictureArea relies on
    // that check because it divides by the surface's size.
    void ShowPrimary(DisplaySurface& primary) override
    {
        SDL_Window* window = Native();
        if (!window || primary.GetWidth() <= 0 || primary.GetHeight() <= 0)
            return;
        int viewWidth = 0;
        int viewHeight = 0;
        if ((SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) && SdlGlMakeCurrent(window)) {
            // This size is in pixels, which on high-density screens can differ from the window's
            // own size.
            SDL_GL_GetDrawableSize(window, &viewWidth, &viewHeight);
            if (viewWidth <= 0 || viewHeight <= 0)
                return;
            // Framebuffer 0 is the window. Without this the picture could land in a device's
            // framebuffer object.
            if (gFbo.Load())
                gFbo.bindFramebuffer(GL_FRAMEBUFFER, 0);
            mSdlWindow = window;
            SDL_Rect area = PictureArea(primary, viewWidth, viewHeight);
            // Bars beside a picture that does not fill the window are black.
            if (area.x > 0 || area.y > 0 || area.w < viewWidth || area.h < viewHeight) {
                // After a swap the contents of the window's back buffer are undefined, so the bars
                // are cleared on each showing.
                glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            // The area counts from the top and DrawPicture from the bottom: in a view 1080 high, y
            // 100 and height 600 become 380.
            DrawPicture(mPresentTexture, primary, viewWidth, viewHeight, area.x, viewHeight - area.y - area.h, area.w,
                        area.h);
            SDL_GL_SwapWindow(window);
            return;
        }
        SDL_Surface* screen = SDL_GetWindowSurface(window);
        if (!screen)
            return;
        // Wraps the primary's pixels without copying them, so freeing this surface below leaves
        // the primary's memory in place.
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(primary.Row(0), primary.GetWidth(), primary.GetHeight(),
                                                                  16, primary.GetPitch(), SDL_PIXELFORMAT_RGB565);
        if (picture) {
            SDL_Rect area = PictureArea(primary, screen->w, screen->h);
            SDL_FillRect(screen, nullptr, 0);
            // Converts to the window's pixel format as well as scaling. SDL writes the clipped
            // rectangle back into area, which is why it is a local copy.
            SDL_BlitScaled(picture, nullptr, screen, &area);
            SDL_FreeSurface(picture);
            SDL_UpdateWindowSurface(window);
        }
    }

protected:
    Device3D* MakeHardwareDevice(DisplaySurface* backBuffer) override
    {
        SDL_Window* window = Native();
        if (!window)
            return nullptr;
        // The caller receives the new device. When Create fails, deleting it frees whatever GL
        // objects were already made, and null is returned.
        auto* device = new GlDevice3D(window, backBuffer);
        if (!device->Create()) {
            delete device;
            return nullptr;
        }
        return device;
    }

private:
    // Looked up at each use instead of being stored, and null until SDL's video has started.
    SDL_Window* Native() const { return SdlVideoStarted() ? SdlWindowSystem::Instance().NativeWindow(mWindow) : nullptr; }

    // Windowed, the picture fills the client area from its top-left corner; full screen it is
    // scaled to the window, keeping its proportions, and centred.
    SDL_Rect PictureArea(const DisplaySurface& primary, int viewWidth, int viewHeight) const
    {
        // No scaling happens here: a 640 by 480 picture in an 800 by 600 window leaves 160 columns
        // at the right and 120 rows at the bottom.
        if (!mFullScreen)
            return {0, 0, primary.GetWidth(), primary.GetHeight()};
        // Tries the full width first and falls back to the full height. A 1280 by 1024 picture on
        // 1920 by 1080 would need 1536 rows, so it becomes 1350 by 1080 with bars of 285 at each
        // side. The products are taken in 64 bits so that large sizes cannot overflow.
        int w = viewWidth;
        int h = static_cast<int>(static_cast<int64_t>(viewWidth) * primary.GetHeight() / primary.GetWidth());
        if (h > viewHeight) {
            h = viewHeight;
            w = static_cast<int>(static_cast<int64_t>(viewHeight) * primary.GetWidth() / primary.GetHeight());
        }
        return {(viewWidth - w) / 2, (viewHeight - h) / 2, w, h};
    }

    PictureTexture mPresentTexture;
    SDL_Window* mSdlWindow = nullptr;
};

class SdlDisplaySystem final : public DisplaySystem {
public:
    std::vector<DisplayAdapterInfo> EnumerateAdapters(WindowHandle) override
    {
        DisplayAdapterInfo primary;
        primary.description = "Primary Display Driver";
        primary.driverName = "display";
        return {primary};
    }

    DisplayObject* CreateObject(const uint8_t* guid, WindowHandle window) override
    {
        // There is only the primary adapter.
        if (guid)
            return nullptr;
        return new SdlDisplayObject(window);
    }
};

}  // namespace

// Creates the window's context on first use and reuses it afterwards. The GL work in the classes
// above passes through here first, because GL calls act on whichever context is current.
bool SdlGlMakeCurrent(SDL_Window* window)
{
    if (!window)
        return false;
    auto& contexts = Contexts();
    auto found = contexts.find(window);
    if (found == contexts.end()) {
        SDL_GLContext context = SDL_GL_CreateContext(window);
        // Stored even when creation failed, so later calls return false without trying again until
        // SdlGlForget drops the entry.
        found = contexts.emplace(window, context).first;
    }
    return found->second && SDL_GL_MakeCurrent(window, found->second) == 0;
}

// Must run while the window still exists. A stale entry could otherwise be found by a later window
// that happens to get the same address.
void SdlGlForget(SDL_Window* window)
{
    auto& contexts = Contexts();
    auto found = contexts.find(window);
    if (found == contexts.end())
        return;
    if (found->second) {
        // Released first, so that the context being deleted is not the current one. Textures and
        // buffers made in it go with it.
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(found->second);
    }
    contexts.erase(found);
}

DisplaySystem& SdlDisplaySystemInstance()
{
    static auto* instance = new SdlDisplaySystem;  // lives as long as the process
    return *instance;
}
