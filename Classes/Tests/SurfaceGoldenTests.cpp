// The frames the controller presents on the OpenGL ES device over llvmpipe:
// the launch, startKorva: and display-link ticks as the application runs
// them, on an empty scene korva-data builds. The frame's render step draws a
// pattern of immediate-mode quads into the engine colour surface; each of four
// surface configurations of a 128 x 128 main screen presents a frame equal to
// its reviewed PNG.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Classes/Korva/DisplayManager.h"
#include "Classes/Korva/DisplaySurfaceGLES.h"
#include "Classes/Korva/EAGLShellServices.h"
#include "Classes/Korva/EngineGlue.h"
#include "Classes/Korva/ShellServices.h"
#include "Classes/KorvaAppController.h"
#include "Classes/Player/HeadlessPlayer.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Device.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTestSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesGoldenImage.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Services/Quality.h"
#include "tools/DataTool/DataTool.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
// Side of the square main screen. Its scale is set to 1, so this is the size in points and in
// pixels.
constexpr int32_t kSide = 128;

// The pattern's program: each vertex's own colour.
const char* const kVertexColorProgram = "#version 300 es\n"
                                        "#ifdef VERTEX\n"
                                        "in vec4 _glesVertex;\n"
                                        "in vec4 _glesColor;\n"
                                        "out lowp vec4 v;\n"
                                        "void main() { gl_Position = vec4(_glesVertex.xyz, 1.0); v = _glesColor; }\n"
                                        "#endif\n"
                                        "#ifdef FRAGMENT\n"
                                        "in lowp vec4 v;\n"
                                        "out lowp vec4 color;\n"
                                        "void main() { color = v; }\n"
                                        "#endif\n";

// The program and opaque states the render step draws with, made on the
// running device.
struct PatternPass
{
    // Kept beside stages, whose parameters are taken from it, so both last as long as the pass.
    GpuProgramCreationOutput output;
    GpuProgram* program = nullptr;
    GfxShaderStages stages = {};
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceStencilState* stencil = nullptr;
    const DeviceRasterState* raster = nullptr;
};
// Filled once the device runs and read by DrawPattern on each frame, so it must be set before the
// render step is replaced and must outlast the last tick.
PatternPass* s_Pass = nullptr;
// Raised at the end of each drawn pattern; PresentedFrame compares it to prove that one tick drew
// one frame.
int32_t s_PatternFrames = 0;

void Quad(GfxDevice& device, const float (&corners)[8], const ColorRGBAf& color)
{
    // The corners are four x, y pairs in order round the quad. The vertex shader passes them
    // through with w = 1, so they are clip coordinates from -1 to 1. The colour comes first
    // because a vertex takes the colour current when it is issued.
    for (int i = 0; i < 4; ++i)
    {
        device.ImmediateColor(color.r, color.g, color.b, color.a);
        device.ImmediateVertex(corners[2 * i], corners[2 * i + 1], 0.0f);
    }
}

// Replaces the frame's render step: the main display's engine colour surface
// cleared dark blue; a green square over its middle half, a red
// diamond inside it (slanted edges show the samples) and a white bar one
// target pixel tall (the final blit's scale shows in it).
void DrawPattern()
{
    GfxDevice& device = GetGfxDevice();
    // The player loop may already have opened the frame, and it must not be opened twice.
    if (!device.IsInsideFrame())
        device.BeginFrame();
    // The surface is looked up on each frame because a change of resolution or sample count makes
    // new buffers; a pointer kept from an earlier frame could be stale.
    const KorvaDisplaySurfaceGLES& surface = *DisplayManager::Instance().mainDisplay()->surfaceGLES();
    RenderSurfaceBase* color = surface.engineColorBuffer;
    GraphicsHelper::SetRenderTargets(device, 1, &color, surface.engineDepthBuffer, 0, -1, 0, 0);
    // The size comes from the colour buffer and not from kSide, since the offscreen configurations
    // draw into 64 x 64.
    const int32_t width = color->width;
    const int32_t height = color->height;
    device.SetViewport({0, 0, width, height});
    device.Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, ColorRGBAf(0.0f, 0.0f, 0.5f, 1.0f), 1.0f, 0);
    device.SetBlendState(s_Pass->blend);
    device.SetDepthState(s_Pass->depth);
    device.SetStencilState(s_Pass->stencil, 0);
    device.SetRasterState(s_Pass->raster);
    // The reference cast throws if the running device does not have this interface, so a wrong
    // device stops the test and does not go on to draw nonsense.
    dynamic_cast<GfxThreadableDevice&>(device).SetShadersThreadable(s_Pass->stages);
    // Clip space is 2 units tall, so one pixel is 2 / height: 1/64 at a height of 128 and 1/32 at
    // 64. The bar starts at y = 0.75, which is the pixel edge 112 of 128 or 56 of 64, so it fills
    // one whole row of the target.
    const float bar = 2.0f / static_cast<float>(height);
    device.ImmediateBegin(kPrimitiveQuads, nullptr);
    Quad(device, {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f}, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    // Drawn after the square so that it lies over it; its corners at 0.4 stay inside the square's
    // edges at 0.5.
    Quad(device, {0.0f, -0.4f, 0.4f, 0.0f, 0.0f, 0.4f, -0.4f, 0.0f}, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    Quad(device, {-0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f + bar, -0.75f, 0.75f + bar}, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    device.ImmediateEnd();
    ++s_PatternFrames;
}

// The quality settings with the anti-aliasing the test sets; everything else
// answered by the installed provider.
class SampledQuality final : public QualityServices
{
public:
    // Holds the wrapped provider by reference, so that provider has to outlive this object.
    explicit SampledQuality(QualityServices& base) : m_Base(base) {}
    void ApplyQualitySettings() override { m_Base.ApplyQualitySettings(); }
    // Answers true whatever the base says, so that the level below, with the test's sample count,
    // is on offer.
    bool HasQualitySettings() override { return true; }
    const QualityLevelSettings& GetCurrentQualityLevel() override
    {
        // The base's level is copied anew on each call and only the anti-aliasing is changed, so
        // the base itself is not altered. The returned reference is to the member, which the next
        // call overwrites.
        m_Level = m_Base.GetCurrentQualityLevel();
        m_Level.antiAliasing = samples;
        return m_Level;
    }
    void SetShadowDistance(float distance) override { m_Base.SetShadowDistance(distance); }
    SharedLightmapSettingsData* AcquireSharedLightmapData() override { return m_Base.AcquireSharedLightmapData(); }
    LightProbes* GetSceneLightProbes() override { return m_Base.GetSceneLightProbes(); }
    float GetRealtimeSHScale() override { return m_Base.GetRealtimeSHScale(); }
    int32_t GetAsyncUploadTimeSlice() override { return m_Base.GetAsyncUploadTimeSlice(); }
    int32_t GetAsyncUploadBufferSize() override { return m_Base.GetAsyncUploadBufferSize(); }

    // Set by PresentedFrame before it asks for a frame; 0 means no multisampling.
    int32_t samples = 0;

private:
    QualityServices& m_Base;
    QualityLevelSettings m_Level;
};

class SurfaceGoldenTests : public ::testing::Test
{
protected:
    // The application as the process entry starts it, once: the bundle, the
    // controller's launch and its start on the first activation.
    static void SetUpTestSuite()
    {
        // An ASSERT that fails in here leaves the function at once with the later members still
        // null, which is why the teardown checks for null before it uses them.
        s_Folder = new TempFolder();
        DataDescription description;
        std::string error;
        ASSERT_TRUE(ParseDataDescription("scene Assets/Scenes/Empty.korva\n", "empty.txt", description, error)) << error;
        DataBuildOptions options;
        options.managedFolder = KORVA_PLAYER_MANAGED;
        std::string summary;
        const std::string bundle = s_Folder->Path() + "/empty";
        ASSERT_TRUE(BuildDataBundle(description, bundle, options, summary, error)) << error;

        static const char* const s_Arguments[] = {"SurfaceGoldenTests", nullptr};
        KorvaSetSystemVersionFlags(UIKitDevice::GetSystemVersion());
        KorvaParseCommandLine(1, const_cast<const char**>(s_Arguments));
        // The screen's size and scale, the folders and the player modules are all set before the
        // launch below, which builds on them.
        UIScreen::Main().bounds = UIRect{0.0, 0.0, kSide, kSide};
        UIScreen::Main().scale = 1.0;
        FileManager::SetFolderPath(FileManager::Folder::Bundle, bundle.c_str());
        InstallApplicationFolders();
        InstallHeadlessPlayerModules();
        KorvaSetScriptingRuntimeStart(&InitializeScriptingRuntime);
        // Time moves by one sixtieth of a second per step and not with the real clock, so the
        // ticks do not depend on the machine's speed.
        s_Clock = new SteppedRunLoopClock(1.0 / 60.0);
        NSRunLoop::Main().SetClock(s_Clock);

        KorvaAppController::RegisterClass();
        s_Controller = static_cast<KorvaAppController*>(ObjCGetClass(KorvaAppController::kClassName)->CreateInstance());
        UIApplication& application = UIApplication::Shared();
        application.SetDelegate(s_Controller);
        s_Controller->applicationDidFinishLaunchingWithOptions(application, std::any());
        application.SendEvent(UIApplicationEvent::Activate);
        // The activation only queues the start, so turns are run until the game's view shows. The
        // limit of 8 makes a start that never comes a failure and not an endless loop.
        for (int turn = 0; turn < 8 && !KorvaShellState.gameUIShown; ++turn)
            NSRunLoop::Main().RunOneTurn();
        ASSERT_TRUE(KorvaShellState.gameUIShown) << "startKorva: ran on a later turn";
        ASSERT_TRUE(GetEAGLShellServices().UsesDisplaySurfaces());

        s_Pass = new PatternPass();
        GfxDevice& device = GetGfxDevice();
        GpuProgram* program = device.CreateGpuProgram(4, kVertexColorProgram, std::strlen(kVertexColorProgram), s_Pass->output);
        ASSERT_NE(program, nullptr);
        ASSERT_TRUE(program->IsSupported());
        s_Pass->program = program;
        // The program and its parameters must go under the same stage index.
        s_Pass->stages.gpuPrograms[1] = program;
        s_Pass->stages.parameters[1] = s_Pass->output.GetParameters();
        GfxBlendState opaque = {};
        for (GfxBlendTarget& target : opaque.targets)
            target = {15, 1, 0, 1, 0, 0, 0, 0};
        s_Pass->blend = device.CreateBlendState(opaque);
        s_Pass->depth = device.CreateDepthState({0, 0});
        s_Pass->stencil = device.CreateStencilState({0, 255, 255, 0, 8, 0, 0, 0, 8, 0, 0, 0});
        s_Pass->raster = device.CreateRasterState({0, 0, 0.0f});
        // The wrapper takes the provider installed at this moment as its base, so it is made
        // before it is installed itself.
        s_Quality = new SampledQuality(GetQualityServices());
        SetQualityServices(s_Quality);
        // Replaced last, since DrawPattern uses s_Pass without a check and the next tick may call
        // it.
        GetPlayerLoopCallbacks().steps[PlayerLoopSlot::RenderFrame] = &DrawPattern;
    }

    static void TearDownTestSuite()
    {
        if (s_Controller != nullptr)
        {
            // The link goes first so that no further tick draws with a program that is about to be
            // destroyed. The program goes next, while its device still exists; the application's
            // termination follows.
            s_Controller->destroyDisplayLink();
            if (s_Pass != nullptr && s_Pass->program != nullptr)
                GetGfxDevice().DestroyGpuProgram(s_Pass->program);
            // The engine's memory goes with its shutdown.
            delete s_Pass;
            // Set to null so that the delete further down has nothing left to free.
            s_Pass = nullptr;
            s_Controller->applicationWillTerminate(UIApplication::Shared());
            UIApplication::Shared().SetDelegate(nullptr);
        }
        // The services and the run loop let go of the quality wrapper and the clock before these
        // are deleted.
        SetQualityServices(nullptr);
        NSRunLoop::Main().SetClock(nullptr);
        delete s_Quality;
        delete s_Pass;
        delete s_Controller;
        delete s_Clock;
        delete s_Folder;
    }

    // Display-link ticks until a frame of the configuration was presented
    // (a re-creation's own frame is not presented), then that frame.
    const EAGL::Image& PresentedFrame(int32_t samples, int32_t requested)
    {
        s_Quality->samples = samples;
        if (requested > 0)
            GetScreenManager().RequestResolution(requested, requested);
        else
            GetScreenManager().RequestResolution(kSide, kSide);
        EAGLShellServices& shell = GetEAGLShellServices();
        for (int tick = 0; tick < 3; ++tick)
            EXPECT_TRUE(NSRunLoop::Main().RunOneTurn());
        // The earlier ticks let the new sample count and size take effect. Both counters are read
        // only after them, so the next tick must add exactly one drawn and one presented frame.
        const int32_t presents = shell.GetPresentCount();
        const int32_t frames = s_PatternFrames;
        EXPECT_TRUE(NSRunLoop::Main().RunOneTurn());
        EXPECT_EQ(s_PatternFrames, frames + 1) << "one display-link frame";
        EXPECT_EQ(shell.GetPresentCount(), presents + 1) << "presented";
        // This is a reference to the shell's own image, so the caller compares it before asking
        // for the next frame.
        return shell.GetMainDisplayImage();
    }

    // Static because the application is launched once for the whole suite; the fixture objects of
    // single tests share these.
    static TempFolder* s_Folder;
    static SteppedRunLoopClock* s_Clock;
    static KorvaAppController* s_Controller;
    static SampledQuality* s_Quality;
};
TempFolder* SurfaceGoldenTests::s_Folder = nullptr;
SteppedRunLoopClock* SurfaceGoldenTests::s_Clock = nullptr;
KorvaAppController* SurfaceGoldenTests::s_Controller = nullptr;
SampledQuality* SurfaceGoldenTests::s_Quality = nullptr;

TEST_F(SurfaceGoldenTests, TheFourConfigurationsPresentTheirGoldens)
{
    struct Row
    {
        // Serves both as the trace label and as the golden image's name, so renaming a row means
        // renaming its PNG.
        const char* name;
        int32_t samples;
        // The requested rendering size's side; 0 for none.
        int32_t requested;
        bool offscreen;
    };
    // The rows are the four combinations of with and without multisampling and of full size and 64
    // x 64.
    const Row rows[] = {{"controller-target-system", 0, 0, false},
                        {"controller-samples-4", 4, 0, false},
                        {"controller-offscreen-64", 0, 64, true},
                        {"controller-samples-4-offscreen-64", 4, 64, true}};
    GLESApi& api = GetGfxDeviceGLESApi(GetRealGfxDevice());
    const EAGL::PNGText text = {{"GL_RENDERER", api.GetDriverString(1)}, {"GL_VERSION", api.GetDriverString(2)}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const EAGL::Image& image = PresentedFrame(row.samples, row.requested);
        const KorvaDisplaySurfaceGLES& surface = *DisplayManager::Instance().mainDisplay()->surfaceGLES();
        EXPECT_EQ(surface.antiAliasingSamples, row.samples);
        // Expects 64 for the offscreen rows and 128 for the others. The target texture exists just
        // for the former and the multisample framebuffer just when samples are asked for, so a
        // golden cannot match by way of the wrong path.
        EXPECT_EQ(surface.targetWidth, static_cast<uint32_t>(row.offscreen ? row.requested : kSide));
        EXPECT_EQ(surface.targetTexture != 0, row.offscreen);
        EXPECT_EQ(surface.msaaFramebuffer != 0, row.samples > 0);
        // The presented image is 128 x 128 in all rows, because the final blit scales a 64 x 64
        // target up. A wrong size stops the test before the images are compared.
        ASSERT_EQ(image.width, kSide);
        ASSERT_EQ(image.height, kSide);
        // An empty string means that the image matched; otherwise the text tells what differed and
        // becomes the failure message.
        const std::string failure = CheckGoldenPNG(KORVA_SURFACE_GOLDEN_DIR, KORVA_SURFACE_FAILURE_DIR, row.name, image, text);
        EXPECT_TRUE(failure.empty()) << failure;
    }
}
} // namespace
