/*
 * Checks which states the rasterizer sends to its device, and in what order. The frame calls,
 * SetBlendMode and SetTexture run against a recording device that turns scene calls, texture
 * bindings, render states and stage states into lines of text. A test calls Sent to take the lines
 * gathered so far, often right after BeginFrame to drop what opening the frame sent, and compares
 * the next batch with lines built by R and S. Where the order of sending does not matter, tests
 * read the resulting state back from the device instead.
 */
#include "engine/D3DRasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/MultitextureShader.h"
#include "engine/TextureSurface.h"
#include "platform/Device3D.h"
#include "platform/Display.h"
#include "platform/FakeDisplay.h"
#include "support/EngineStub.h"

namespace {

// A texture that counts its uploads.
class CountingTexture : public DeviceTexture {
public:
    // The counter belongs to the device that made the texture, so the uploads of all its textures
    // add up in one number, and the device must outlive any upload.
    explicit CountingTexture(int* uploads) : mUploads(uploads) {}
    void Upload(const uint16_t*, int, int, bool) override { ++*mUploads; }
    int* mUploads;
};

// A device that writes down every state it is sent, in order.
class RecordingDevice : public Device3D {
public:
    explicit RecordingDevice(DisplaySurface* target) : Device3D(target) {}
    DeviceTexture* CreateTexture() override { return new CountingTexture(&mUploads); }
    int mUploads = 0;
    bool IsHardware() const override { return true; }
    uint32_t GetCaps(Device3DCaps* caps) override
    {
        *caps = Device3DCaps{};
        return 0;
    }
    std::vector<DisplayPixelFormat> EnumerateTextureFormats() override { return {}; }
    uint32_t Clear(const WindowRect&, uint32_t, uint32_t, float) override { return 0; }
    uint32_t BeginScene() override
    {
        mLog.push_back("BeginScene");
        return 0;
    }
    uint32_t EndScene() override
    {
        mLog.push_back("EndScene");
        return 0;
    }
    uint32_t SetTexture(int stage, DeviceTexture* texture) override
    {
        mLog.push_back("Texture " + std::to_string(stage) + (texture ? " set" : " none"));
        // The base class still gets the binding after it is logged, so recording adds to its work
        // and does not replace it.
        return Device3D::SetTexture(stage, texture);
    }
    uint32_t ValidateDevice(uint32_t* passes) override
    {
        *passes = mPasses;
        return 0;
    }
    // The pass count ValidateDevice reports; a test raises it to 2 to make shader validation fail.
    uint32_t mPasses = 1;
    std::vector<std::string> mLog;

protected:
    void ApplyRenderState(RenderState state, uint32_t value) override
    {
        // R builds its expected lines in this same format, and S does so for the stage states
        // below; change both sides together, or the comparisons fail.
        mLog.push_back("R" + std::to_string(state) + "=" + std::to_string(value));
    }
    void ApplyStageState(int stage, TextureStageState state, uint32_t value) override
    {
        mLog.push_back("S" + std::to_string(stage) + "." + std::to_string(state) + "=" + std::to_string(value));
    }
};

class D3DRasterizerTest : public ::testing::Test {
protected:
    // Builds from the bottom up: display, target surface, device on that surface, engine, and last
    // the rasterizer, which is created with the application global already set.
    void SetUp() override
    {
        mDisplay = mFake.CreateObject(nullptr, nullptr);
        SurfaceDesc desc;
        desc.width = desc.height = 16;
        ASSERT_EQ(mDisplay->CreateSurface(desc, &mTarget), kDisplay_Ok);
        mDevice = std::make_unique<RecordingDevice>(mTarget);
        mEngine = std::make_unique<EngineStub>();
        mEngine->mDevice3D = mDevice.get();
        // A second reference for the engine's mDirectDraw; the fixture keeps its own and gives it
        // back in TearDown.
        mDisplay->AddRef();
        mEngine->mDirectDraw = mDisplay;
        EngineGlobals::mApplication = mEngine.get();
        mRaster = std::make_unique<D3DRasterizer>();
        EngineGlobals::mRasterizer = mRaster.get();
    }
    // Takes things down in the reverse order: the rasterizer goes before the device, and the
    // device before the surface it draws to. The engine stub is destroyed later, with the fixture,
    // so its pointers to the shader and the device are cleared here first.
    void TearDown() override
    {
        EngineGlobals::mRasterizer = nullptr;
        EngineGlobals::mApplication = nullptr;
        // Shaders are locals of the tests and are already gone at this point.
        mEngine->mShader = nullptr;
        mEngine->mDevice3D = nullptr;
        mRaster.reset();
        mDevice.reset();
        mTarget->Release();
        mDisplay->Release();
    }
    // The states sent since the last call.
    std::vector<std::string> Sent()
    {
        std::vector<std::string> out;
        // Swapping with an empty list also clears the log, so each call starts a new batch.
        out.swap(mDevice->mLog);
        return out;
    }
    static std::string R(RenderState s, uint32_t v) { return "R" + std::to_string(s) + "=" + std::to_string(v); }
    static std::string S(int stage, TextureStageState s, uint32_t v)
    {
        return "S" + std::to_string(stage) + "." + std::to_string(s) + "=" + std::to_string(v);
    }

    FakeDisplaySystem mFake;
    DisplayObject* mDisplay = nullptr;
    DisplaySurface* mTarget = nullptr;
    std::unique_ptr<RecordingDevice> mDevice;
    std::unique_ptr<EngineStub> mEngine;
    std::unique_ptr<D3DRasterizer> mRaster;
};

TEST_F(D3DRasterizerTest, NestedFramesOpenTheSceneOnceAndLeaveModeOne)
{
    mRaster->BeginFrame();
    mRaster->BeginFrame();
    // Leaves a blending mode current, so that the return to mode 1 at the outermost EndFrame shows
    // in the states below.
    mRaster->SetBlendMode(9);
    mRaster->EndFrame();
    std::vector<std::string> log = Sent();
    EXPECT_EQ(std::count(log.begin(), log.end(), "BeginScene"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "EndScene"), 0);
    // Both BeginFrame calls are in this batch, so a count of 1 also shows that the nested one does
    // not unbind the stages again.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Texture 7 none"), 1) << "every stage unbound";
    mRaster->EndFrame();
    log = Sent();
    ASSERT_FALSE(log.empty());
    // The reset to mode 1 has to go out before the scene is closed, so EndScene must be the last
    // line.
    EXPECT_EQ(log.back(), "EndScene");
    EXPECT_EQ(mRaster->mBlendMode, 1);
    EXPECT_EQ(mDevice->GetRenderState(kRenderState_SrcBlend), static_cast<uint32_t>(kBlend_One));
    EXPECT_EQ(mDevice->GetRenderState(kRenderState_AlphaBlendEnable), 0u);
}

TEST_F(D3DRasterizerTest, StatesAreSentOnlyWhenTheyChange)
{
    mRaster->BeginFrame();
    Sent();
    mRaster->SetBlendMode(9);
    // Six render states, the address and the (uncached) stage-0 alpha from the texture.
    const std::vector<std::string> nine = {R(kRenderState_SrcBlend, kBlend_SrcAlpha),
                                           R(kRenderState_DestBlend, kBlend_InvSrcAlpha),
                                           R(kRenderState_SpecularEnable, 0),
                                           R(kRenderState_ZWriteEnable, 0),
                                           R(kRenderState_ZFunc, kCompare_LessEqual),
                                           R(kRenderState_AlphaBlendEnable, 1),
                                           S(0, kStage_Address, kDeviceAddress_Wrap),
                                           S(0, kStage_AlphaOp, kTextureOp_SelectArg1)};
    EXPECT_EQ(Sent(), nine);
    mRaster->SetBlendMode(9);
    // Repeating the mode sends nothing at all, not even the alpha source that is described as
    // uncached.
    EXPECT_TRUE(Sent().empty());
    // Mode 12 sets the same states; only the uncached alpha source changes to the vertex.
    mRaster->SetBlendMode(12);
    EXPECT_EQ(Sent(), (std::vector<std::string>{S(0, kStage_AlphaOp, kTextureOp_SelectArg2)}));
    // The specular column applies only while the specular flag is set.
    mRaster->mSpecular = 1;
    mRaster->SetBlendMode(9);
    EXPECT_EQ(Sent(), (std::vector<std::string>{R(kRenderState_SpecularEnable, 1), S(0, kStage_AlphaOp, kTextureOp_SelectArg1)}));
    mRaster->EndFrame();
    // After a new frame begin the same mode goes out in full.
    mRaster->BeginFrame();
    Sent();
    mRaster->SetBlendMode(9);
    // The full list includes SpecularEnable = 0, although the flag was set to 1 in the last frame:
    // a new frame must forget both the sent states and the flag.
    EXPECT_EQ(Sent(), nine);
    mRaster->EndFrame();
}

// The overbright switch is set by a view's colour in the middle of a frame, often while the mode
// it needs is already current: the specular state follows it without another mode in between.
TEST_F(D3DRasterizerTest, TheSameModeAfterTheOverbrightSwitchSendsItsSpecularState)
{
    // Mode 5 keeps specular off even with the flag set; the other three turn it on. Mode -7 covers
    // the case with the shader enabled, which is why a shader is installed.
    struct Case {
        int mode;
        uint32_t specularAfter;
    } cases[] = {{1, 1}, {9, 1}, {5, 0}, {-7, 1}};
    auto shader = std::make_unique<MultitextureShaderA>();
    mEngine->mShader = shader.get();
    for (const Case& c : cases) {
        mRaster->BeginFrame();
        mRaster->SetBlendMode(c.mode);
        EXPECT_EQ(mDevice->GetRenderState(kRenderState_SpecularEnable), 0u) << c.mode;
        mRaster->mSpecular = 1;
        // Drops the lines of the first switch, so the count below sees just what the repeated mode
        // sends.
        Sent();
        mRaster->SetBlendMode(c.mode);
        EXPECT_EQ(mDevice->GetRenderState(kRenderState_SpecularEnable), c.specularAfter) << c.mode;
        std::vector<std::string> log = Sent();
        EXPECT_EQ(std::count(log.begin(), log.end(), S(1, kStage_ColorOp, kTextureOp_Modulate)), 0)
            << c.mode << ": the shader is not enabled twice";
        // With mode and flag both unchanged, the third call must be silent again.
        mRaster->SetBlendMode(c.mode);
        EXPECT_TRUE(Sent().empty()) << c.mode;
        mRaster->EndFrame();
    }
    // The shader is a local and dies at the end of this test, before TearDown runs.
    mEngine->mShader = nullptr;
}

TEST_F(D3DRasterizerTest, NegativeModesSwitchTheShader)
{
    MultitextureShaderA shader;
    mEngine->mShader = &shader;
    mRaster->BeginFrame();
    Sent();
    mRaster->SetBlendMode(-7);
    std::vector<std::string> log = Sent();
    // Mode -7 uses the states of row 7 with the shader on; stage 1 has to be switched to modulate
    // before any of them is sent.
    EXPECT_EQ(log.front(), S(1, kStage_ColorOp, kTextureOp_Modulate)) << "enabled first";
    EXPECT_NE(std::find(log.begin(), log.end(), R(kRenderState_ZFunc, kCompare_Equal)), log.end());
    // From -7 to 7: the shader goes off, every state of row 7 stays cached.
    mRaster->SetBlendMode(7);
    EXPECT_EQ(Sent(), (std::vector<std::string>{S(1, kStage_ColorOp, kTextureOp_Disable)}));
    mRaster->EndFrame();
}

TEST_F(D3DRasterizerTest, TexturesAreBoundOncePerStage)
{
    OpaqueTextureSurface a, b;
    a.Allocate(8, 8, 0);
    b.Allocate(8, 8, 0);
    mRaster->BeginFrame();
    Sent();
    mRaster->SetTexture(&a, 0);
    mRaster->SetTexture(&a, 0);
    mRaster->SetTexture(&b, 1);
    mRaster->SetTexture(nullptr, 1);
    // Stage 9 is out of range and must be ignored: it adds no line to the log and no upload to the
    // count.
    mRaster->SetTexture(&a, 9);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"Texture 0 set", "Texture 1 set", "Texture 1 none"}));
    // One upload each for a and b; binding a again with unchanged texels adds none.
    EXPECT_EQ(mDevice->mUploads, 2);
    // Changed texels go up again without binding the stage anew.
    a.Texels()[0] = 0x1234;
    // The stage already holds this texture, so the log stays empty while the upload count goes
    // from 2 to 3.
    mRaster->SetTexture(&a, 0);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(mDevice->mUploads, 3);
    mRaster->EndFrame();
}

TEST_F(D3DRasterizerTest, ShaderValidationAsksForOnePass)
{
    MultitextureShaderA a;
    MultitextureShaderB b;
    EXPECT_TRUE(a.Validate(mDevice.get()));
    EXPECT_TRUE(b.Validate(mDevice.get()));
    // Validation leaves the shader disabled.
    EXPECT_EQ(mDevice->GetTextureStageState(1, kStage_ColorOp), kTextureOp_Disable);
    EXPECT_EQ(mDevice->GetTextureStageState(0, kStage_ColorOp), kTextureOp_Modulate);
    // A device that needs two passes must be refused by both shaders, even though they passed a
    // moment ago, so an earlier result may not be reused.
    mDevice->mPasses = 2;
    EXPECT_FALSE(a.Validate(mDevice.get()));
    EXPECT_FALSE(b.Validate(mDevice.get()));
}

} // namespace
