// The forward loop's golden frames drawn through the Metal device on the
// stand-in GPU (128 x 128), the test shaders and the built-in colored pass
// running their MSL texts compiled as C++, against the OpenGL ES goldens in
// Golden/forward/. The frames have fractional positions and blends, where two
// correct rasterisers may differ at an edge, so they are compared by the
// interior rule: every pixel whose 3 x 3 neighbourhood in the golden is one
// colour differs by at most 1 per channel; the other pixels that differ are
// counted and printed. No draw is left undrawn. A failure writes the frame,
// the golden and a difference image under the build tree.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/EAGL/PNGImage.h"
#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Camera/Tests/ForwardGoldenScene.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GfxDevice/metal/Tests/MetalStandInShell.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Shaders/Quenlar/QuenlarValues.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "cmake/TestMain/TestEnvironment.h"

// The bakes' Metal entries compiled as C++ (korva_add_msl_sources).
void KorvaRegisterMsl_forward_golden_metal();

namespace
{
const ::testing::Environment* const s_ForwardMetalEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

// The Metal device over a fresh stand-in device and display (with a depth and
// stencil back buffer, as the OpenGL ES context has), direct, installed as
// the main device with what passes need; the destructor undoes it all and
// leaves no validation error behind.
class StandInForwardDevice
{
public:
    StandInForwardDevice()
    {
        ResetMetalStandInForTests();
        FastPropertyName::InitializeRegistry();
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        InitializeQuenlar();
        m_Metal = new MTLDevice();
        m_Queue = m_Metal->newCommandQueue();
        m_Shell = std::make_unique<StandInMetalShell>(m_Metal, m_Queue);
        m_Shell->drawables->SetDrawableSize(kForwardGoldenSide, kForwardGoldenSide);
        m_Shell->color.width = kForwardGoldenSide;
        m_Shell->color.height = kForwardGoldenSide;
        m_Shell->EnableDepthAndStencil(kForwardGoldenSide, kForwardGoldenSide);
        m_Start = std::make_unique<StandInMetalStart>(*m_Shell, kGfxThreadingModeDirect);
        if (m_Start->device == nullptr)
            return;
        CreateDefaultPassContext();
        SetShaderValueLookups(&Quenlar::GetValueLookups());
    }
    ~StandInForwardDevice()
    {
        SetShaderValueLookups(nullptr);
        if (m_Start->device != nullptr)
            DestroyDefaultPassContext();
        m_Start.reset();
        m_Shell.reset();
        m_Metal->WaitUntilIdle();
        m_Queue->release();
        m_Metal->release();
        CleanupQuenlar();
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
        FastPropertyName::CleanupRegistry();
        const std::vector<std::string> errors = TakeMetalValidationErrors();
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
    StandInForwardDevice(const StandInForwardDevice&) = delete;
    StandInForwardDevice& operator=(const StandInForwardDevice&) = delete;

    bool Started() const { return m_Start->device != nullptr; }
    // The frame hooks of the golden scene: a frame over the whole back buffer
    // cleared to opaque black with identity matrices, its autoreleased
    // objects going with it; read back as CaptureScreenshot reads it, then
    // presented.
    ForwardGoldenScene::FrameHooks Hooks()
    {
        return {[this]
                {
                    m_FramePool.emplace();
                    GfxDevice& device = *m_Start->device;
                    device.BeginFrame();
                    device.SetViewport({0, 0, kForwardGoldenSide, kForwardGoldenSide});
                    device.Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
                    device.SetWorldMatrix(Matrix4x4f::identity);
                    device.SetViewMatrix(Matrix4x4f::identity);
                    device.SetProjectionMatrix(Matrix4x4f::identity);
                },
                [this]
                {
                    GfxDevice& device = *m_Start->device;
                    std::vector<uint8_t> pixels(size_t(kForwardGoldenSide) * size_t(kForwardGoldenSide) * 4);
                    if (!device.CaptureScreenshot(0, 0, kForwardGoldenSide, kForwardGoldenSide, pixels.data()))
                        pixels.clear();
                    device.EndFrame();
                    device.PresentFrame();
                    m_FramePool.reset();
                    return pixels;
                }};
    }

private:
    MTLDevice* m_Metal = nullptr;
    MTLCommandQueue* m_Queue = nullptr;
    std::unique_ptr<StandInMetalShell> m_Shell;
    std::unique_ptr<StandInMetalStart> m_Start;
    std::optional<AutoreleasePool> m_FramePool;
};

// The OpenGL ES test's frames, each with the counts that test expects of it:
// the same draws reach the Metal device. The depth-only camera over the
// others clears inside the open pass, which Metal does with a quad of its
// own: one draw more than OpenGL ES's glClear.
struct GoldenFrame
{
    const char* name;
    std::function<std::vector<uint8_t>(ForwardGoldenScene&, ForwardGoldenScene::FrameStats&)> draw;
    ForwardGoldenScene::FrameStats expected;
};

struct JobifiedScope
{
    JobifiedScope()
    {
        CreateJobSystem();
        GetDefaultPassContext().jobified = 1;
    }
    ~JobifiedScope()
    {
        GetDefaultPassContext().jobified = 0;
        DestroyJobSystem();
    }
    JobifiedScope(const JobifiedScope&) = delete;
    JobifiedScope& operator=(const JobifiedScope&) = delete;
};

const GoldenFrame kGoldenFrames[] = {
    {"forward-scene", [](ForwardGoldenScene& scene, ForwardGoldenScene::FrameStats& stats)
     { return scene.Frame(scene.OrthographicCamera(), stats); }, {4, 14, 14}},
    {"forward-cameras", [](ForwardGoldenScene& scene, ForwardGoldenScene::FrameStats& stats)
     { return scene.Frame(scene.ThreeCameras(), stats); }, {12, 43, 43}},
    // The pass list split over the job workers draws the frame of one job.
    {"forward-jobs",
     [](ForwardGoldenScene& scene, ForwardGoldenScene::FrameStats& stats)
     {
         scene.BuildScene(20);
         const JobifiedScope jobified;
         return scene.Frame(scene.OrthographicCamera(), stats);
     },
     {-1, -1, -1}},
    {"forward-vertex-lit", [](ForwardGoldenScene& scene, ForwardGoldenScene::FrameStats& stats)
     { return scene.Frame(scene.OrthographicCamera(0), stats); }, {4, 14, 14}},
};
constexpr size_t kGoldenFrameCount = sizeof(kGoldenFrames) / sizeof(kGoldenFrames[0]);

// Every golden frame drawn on a device of its own, each in a scene of its
// own; fewer frames when a device failed to start.
std::vector<std::vector<uint8_t>> DrawGoldenFrames()
{
    std::vector<std::vector<uint8_t>> frames;
    for (const GoldenFrame& frame : kGoldenFrames)
    {
        StandInForwardDevice device;
        EXPECT_TRUE(device.Started()) << frame.name;
        if (!device.Started())
            return frames;
        ForwardGoldenScene scene(device.Hooks());
        std::string error;
        EXPECT_TRUE(scene.Create(KORVA_BUILTIN_SHADER_FILE, KORVA_FORWARD_SHADER_FILE, error)) << error;
        TakeMetalTrace();
        ForwardGoldenScene::FrameStats stats{};
        frames.push_back(frame.draw(scene, stats));
        if (frame.expected.setPasses >= 0)
        {
            EXPECT_EQ(stats.setPasses, frame.expected.setPasses) << frame.name;
            EXPECT_EQ(stats.draws, frame.expected.draws) << frame.name;
            EXPECT_EQ(stats.batches, frame.expected.batches) << frame.name;
        }
        // A draw the stand-in could not run (a program without its compiled
        // body, a format it does not draw) is traced, not drawn.
        for (const std::string& line : TakeMetalTrace())
            EXPECT_EQ(line.find("not rasterised"), std::string::npos) << frame.name << ": " << line;
    }
    return frames;
}

EAGL::Image TopDown(const std::vector<uint8_t>& bottomUp)
{
    EAGL::Image image;
    image.width = kForwardGoldenSide;
    image.height = kForwardGoldenSide;
    image.pixels.resize(bottomUp.size());
    const size_t row = size_t(kForwardGoldenSide) * 4;
    for (int32_t y = 0; y < kForwardGoldenSide && bottomUp.size() >= row * size_t(kForwardGoldenSide); ++y)
        std::memcpy(image.pixels.data() + size_t(y) * row, bottomUp.data() + size_t(kForwardGoldenSide - 1 - y) * row, row);
    return image;
}

bool UniformNeighbourhood(const EAGL::Image& image, int32_t x, int32_t y)
{
    const uint8_t* centre = &image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
        {
            const int32_t nx = std::clamp(x + dx, 0, image.width - 1), ny = std::clamp(y + dy, 0, image.height - 1);
            if (std::memcmp(centre, &image.pixels[(size_t(ny) * size_t(image.width) + size_t(nx)) * 4], 4) != 0)
                return false;
        }
    return true;
}

// The frame against its golden by the interior rule; a failure writes the
// frame, the golden and a difference image (red where a pixel breaks the
// rule, the golden darkened elsewhere).
void ExpectInteriorMatch(const std::vector<uint8_t>& bottomUp, const char* name)
{
    const EAGL::Image image = TopDown(bottomUp);
    EAGL::Image golden;
    EAGL::PNGText text;
    std::string error;
    ASSERT_TRUE(EAGL::ReadPNGFile(std::string(KORVA_FORWARD_GOLDEN_DIR) + "/" + name + ".png", golden, text, error)) << error;
    ASSERT_EQ(golden.width, image.width) << name;
    ASSERT_EQ(golden.pixels.size(), image.pixels.size()) << name;
    int32_t interiorFailures = 0, edgeDifferences = 0, largest = 0;
    EAGL::Image difference = golden;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
        {
            const size_t at = (size_t(y) * size_t(image.width) + size_t(x)) * 4;
            int32_t worst = 0;
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(int32_t(image.pixels[at + c]) - int32_t(golden.pixels[at + c])));
            const bool interior = UniformNeighbourhood(golden, x, y);
            interiorFailures += interior && worst > 1 ? 1 : 0;
            edgeDifferences += !interior && worst > 0 ? 1 : 0;
            largest = !interior ? std::max(largest, worst) : largest;
            for (int c = 0; c < 3; ++c)
                difference.pixels[at + c] = interior && worst > 1 ? (c == 0 ? 255 : 0) : uint8_t(golden.pixels[at + c] / 4);
            difference.pixels[at + 3] = 255;
        }
    std::printf("%s: %d edge pixels differ (at most %d per channel)\n", name, edgeDifferences, largest);
    EXPECT_EQ(interiorFailures, 0) << name << ": interior pixels differ by more than 1";
    if (interiorFailures == 0)
        return;
    const std::string out = KORVA_FORWARD_FAILURE_DIR;
    ::mkdir(out.c_str(), 0755);
    const std::string stem = out + "/metal-" + name;
    EAGL::WritePNGFile(stem + ".png", image, {}, error);
    EAGL::WritePNGFile(stem + "-golden.png", golden, text, error);
    EAGL::WritePNGFile(stem + "-difference.png", difference, {}, error);
    ADD_FAILURE() << "written to " << stem << ".png, " << stem << "-golden.png and " << stem << "-difference.png";
}

TEST(ForwardLoopGoldenMetal, FramesMeetTheGlesGoldensInside)
{
    KorvaRegisterMsl_forward_golden_metal();
    const std::vector<std::vector<uint8_t>> frames = DrawGoldenFrames();
    ASSERT_EQ(frames.size(), kGoldenFrameCount);
    for (size_t i = 0; i < kGoldenFrameCount; ++i)
        ExpectInteriorMatch(frames[i], kGoldenFrames[i].name);
}
} // namespace
