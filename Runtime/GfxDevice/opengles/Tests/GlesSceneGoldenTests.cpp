// The test scene of Runtime/GfxDevice/Tests/GfxTestScene.h on the OpenGL ES
// device: 8 frames at 128 x 128, each equal byte for byte to its golden PNG
// in Golden/scene, which records GL_RENDERER and GL_VERSION. The frames are
// rendered again in child processes with one llvmpipe thread and with 128-bit
// vectors and must not change. KORVA_UPDATE_GOLDEN=1 rewrites the goldens
// after a reviewed change (never in CI) and prints how many pixels changed. A
// failure writes the frame and a difference image under the build tree.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Platform/EAGL/PNGImage.h"
#include "Runtime/GfxDevice/Tests/GfxTestScene.h"
#include "Runtime/GfxDevice/opengles/GLESShellServices.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesRecordedDevice.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"

namespace
{
using GfxTestScene::kFrameCount;
using GfxTestScene::kSide;
// The variable is both switch and argument: RenderInChild sets it to the output directory, and
// ChildWritesItsFrames skips itself when it is unset.
const char* const kFramesDirVariable = "KORVA_SCENE_FRAMES_DIR";

// Keeps what is compared after the device that drew the frame is gone, so the frames of two runs
// can be held side by side. It is a different type from GfxTestScene::SceneFrame, which receives
// the raw result of a render.
struct SceneFrame
{
    // Four bytes a pixel with the top row first, already flipped from the order in which the scene
    // delivers its rows.
    EAGL::Image image;
    GfxDeviceStats stats;
    // The buffer mode of the device's dynamic geometry, -1 when it has another kind.
    int32_t dynamicBufferMode = -1;
};

// Renders the frames; false with the reason when the scene cannot be made.
// The capabilities may be narrowed after the device starts, before any draw.
bool RenderScene(std::vector<SceneFrame>& frames, std::string& renderer, std::string& version, std::string& error,
                 const std::function<void(GraphicsCapsGLES&)>& narrow = nullptr)
{
    // Each call starts its own device, so no state passes from one run to the next. Frames are
    // appended and never cleared, so callers hand in an empty vector.
    GlesRecordedDevice gles;
    if (!gles.Start(kGLLevelES3, kSide, kSide))
    {
        error = "no device: " + gles.Shell().GetLastError();
        return false;
    }
    gles.Record().SetLogArguments(false);
    if (narrow)
        narrow(gles.Caps().gles);
    renderer = gles.Api().GetDriverString(1);
    version = gles.Api().GetDriverString(2);
    // The lambda holds a reference to gles. Declared after it, the scene is destroyed first, and
    // that order must stay. The scene is also made after the narrowing above, so its creation
    // already runs with the changed capabilities.
    GfxTestScene::SceneContext scene(gles.Device(), [&gles](const char* source, GpuProgramCreationOutput& output)
                                     { return gles.MakeProgram(source, output); });
    if (!scene.Create(error))
        return false;
    GfxDeviceGLES& device = gles.Device();
    for (int32_t frame = 0; frame < kFrameCount; ++frame)
    {
        GfxTestScene::SceneFrame rendered;
        SceneFrame out;
        GfxTestScene::RenderFrame(scene, frame, rendered,
                                  [&]
                                  {
                                      // The cast gives null both when no dynamic geometry object
                                      // exists and when it is of another class, and the mode then
                                      // stays at -1.
                                      if (const auto* generic = dynamic_cast<const GenericDynamicVBO*>(device.GetDynamicVBOIfCreated()))
                                          out.dynamicBufferMode = generic->GetBufferMode();
                                  });
        out.image.width = kSide;
        out.image.height = kSide;
        out.image.pixels.resize(rendered.pixels.size());
        // PNG rows run from the top.
        const size_t row = static_cast<size_t>(kSide) * 4;
        // Copies row by row in reverse. With a side of 128 a row is 512 bytes, so output row 0
        // comes from source row 127 at byte 65024, and output row 127 from byte 0.
        for (int32_t y = 0; y < kSide; ++y)
            std::memcpy(out.image.pixels.data() + static_cast<size_t>(y) * row,
                        rendered.pixels.data() + static_cast<size_t>(kSide - 1 - y) * row, row);
        out.stats = rendered.stats;
        frames.push_back(std::move(out));
        // Drops what was recorded for this frame, so the record does not grow over the whole run.
        gles.Record().Clear();
    }
    return true;
}

// Goldens, failure output and child output all take their names from here, so the parent finds
// exactly what the child wrote. Frame 0 becomes frame-0.png.
std::string FramePath(const std::string& directory, int32_t frame)
{
    return directory + "/frame-" + std::to_string(frame) + ".png";
}

void MakeDirectory(const std::string& path)
{
    // Creates every parent in turn: /a/b makes /a and then /a/b. Starting at 1 passes over a
    // leading slash, and the length test comes first so that the end of the path is never taken
    // for a separator. The result of mkdir is not looked at, because it also fails for directories
    // that already exist.
    for (size_t at = 1; at <= path.size(); ++at)
    {
        if (at == path.size() || path[at] == '/')
            ::mkdir(path.substr(0, at).c_str(), 0755);
    }
}

int32_t CountDifferentPixels(const EAGL::Image& a, const EAGL::Image& b)
{
    // Images of different shape cannot be matched pixel by pixel, so all pixels of the first count
    // as different, 16384 for a 128 x 128 frame. This also keeps the loop below within both
    // buffers.
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
        return a.width * a.height;
    int32_t count = 0;
    // A pixel counts once however many of its four bytes differ, and a difference in alpha alone
    // counts too.
    for (size_t i = 0; i < a.pixels.size(); i += 4)
        count += std::memcmp(&a.pixels[i], &b.pixels[i], 4) != 0 ? 1 : 0;
    return count;
}

// Red where the frames differ, the golden dimmed elsewhere.
EAGL::Image DifferenceImage(const EAGL::Image& frame, const EAGL::Image& golden)
{
    // The copy supplies the width, height and buffer size; every pixel is then overwritten.
    EAGL::Image out = frame;
    for (size_t i = 0; i + 3 < out.pixels.size(); i += 4)
    {
        // The bounds test runs before the golden is touched. A golden with fewer bytes therefore
        // gives red for the pixels it lacks instead of a read past its end.
        const bool same = i + 3 < golden.pixels.size() && std::memcmp(&frame.pixels[i], &golden.pixels[i], 4) == 0;
        // The green channel stands in for brightness. A quarter of it is at most 63, for example
        // 200 becomes 50, so the full red of a difference stands out.
        const uint8_t grey = static_cast<uint8_t>(i + 3 < golden.pixels.size() ? golden.pixels[i + 1] / 4 : 0);
        out.pixels[i] = same ? grey : 255;
        out.pixels[i + 1] = same ? grey : 0;
        out.pixels[i + 2] = same ? grey : 0;
        // Made opaque so that a pixel which differs only in alpha is still visible.
        out.pixels[i + 3] = 255;
    }
    return out;
}

// Runs this binary's frame writer in a child process with the extra
// environment; the frames land in the directory.
bool RenderInChild(const char* variable, const char* value, const std::string& directory, std::string& error)
{
    MakeDirectory(directory);
    const pid_t child = ::fork();
    if (child < 0)
    {
        error = "fork failed";
        return false;
    }
    // The environment is changed after the fork, so the parent keeps its own, and before the exec,
    // so the new process has the settings from its start. execl returns only on failure; _exit
    // then leaves without running the exit handlers or flushing the output buffers inherited from
    // the parent.
    if (child == 0)
    {
        ::setenv(variable, value, 1);
        ::setenv(kFramesDirVariable, directory.c_str(), 1);
        ::unsetenv("KORVA_UPDATE_GOLDEN");
        // The module's test executable holds this program among others.
        const char* program = "--korva-program=GlesSceneGoldenTests";
        // Must match the name of the last test in this file, so renaming that test means changing
        // this string too.
        const char* filter = "--gtest_filter=GlesSceneGolden.ChildWritesItsFrames";
        ::execl("/proc/self/exe", "GlesSceneGoldenTests", program, filter, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Covers a child killed by a signal, a failed exec (127) and a failed test, since gtest then
    // exits with a nonzero status.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        error = std::string("the child with ") + variable + "=" + value + " failed";
        return false;
    }
    return true;
}
} // namespace

TEST(GlesSceneGolden, FramesEqualTheirGoldens)
{
    std::vector<SceneFrame> frames;
    std::string renderer, version, error;
    ASSERT_TRUE(RenderScene(frames, renderer, version, error)) << error;
    ASSERT_EQ(frames.size(), static_cast<size_t>(kFrameCount));

    // The totals of one frame, summed over both lists of pieces. Every frame is held to these same
    // totals, so a piece must cost the same in each frame.
    int32_t drawCalls = 0, vertices = 0, dynamicBatches = 0, dynamicBatchedMeshes = 0;
    for (const auto* list : {&GfxTestScene::RenderTexturePieces(), &GfxTestScene::BackBufferPieces()})
    {
        for (const GfxTestScene::ScenePiece& piece : *list)
        {
            drawCalls += piece.drawCalls;
            vertices += piece.vertices;
            dynamicBatches += piece.dynamicBatches;
            dynamicBatchedMeshes += piece.dynamicBatchedMeshes;
        }
    }
    // The scene batches exactly two meshes once per frame.
    EXPECT_EQ(dynamicBatches, 1);
    EXPECT_EQ(dynamicBatchedMeshes, 2);
    const std::string goldenDir = std::string(KORVA_GLES_GOLDEN_DIR) + "/scene";
    const std::string failureDir = KORVA_GLES_SCENE_FAILURE_DIR;
    const bool update = std::getenv("KORVA_UPDATE_GOLDEN") != nullptr;
    const EAGL::PNGText text = {{"GL_RENDERER", renderer}, {"GL_VERSION", version}};
    for (int32_t frame = 0; frame < kFrameCount; ++frame)
    {
        const SceneFrame& out = frames[static_cast<size_t>(frame)];
        EXPECT_EQ(out.stats.drawCalls, drawCalls) << "frame " << frame;
        EXPECT_EQ(out.stats.vertices, vertices) << "frame " << frame;
        EXPECT_EQ(out.stats.dynamicBatches, dynamicBatches) << "frame " << frame;
        EXPECT_EQ(out.stats.dynamicBatchedMeshes, dynamicBatchedMeshes) << "frame " << frame;

        EAGL::Image golden;
        EAGL::PNGText goldenText;
        std::string readError;
        // Read in update mode as well, because the old golden is needed to count the changed
        // pixels before it is overwritten.
        const bool haveGolden = EAGL::ReadPNGFile(FramePath(goldenDir, frame), golden, goldenText, readError);
        if (update)
        {
            MakeDirectory(goldenDir);
            // Without a readable golden the whole frame counts as changed.
            const int32_t changed = haveGolden ? CountDifferentPixels(out.image, golden) : kSide * kSide;
            std::printf("frame-%d.png: %d pixels changed\n", frame, changed);
            ASSERT_TRUE(EAGL::WritePNGFile(FramePath(goldenDir, frame), out.image, text, error)) << error;
            // Update mode skips the pixel comparison, but the checks of the statistics above have
            // already run.
            continue;
        }
        ASSERT_TRUE(haveGolden) << readError;
        const int32_t different = CountDifferentPixels(out.image, golden);
        if (different == 0)
            continue;
        MakeDirectory(failureDir);
        EAGL::WritePNGFile(FramePath(failureDir, frame), out.image, text, error);
        EAGL::WritePNGFile(failureDir + "/frame-" + std::to_string(frame) + "-diff.png", DifferenceImage(out.image, golden), text, error);
        std::string made;
        for (const auto& entry : goldenText)
            made += " " + entry.first + "=" + entry.second;
        // Built in the same form and order as the text read from the golden, so a plain string
        // comparison tells whether the driver differs. The message names both drivers only in that
        // case, which hints at a driver change as the cause.
        const std::string running = " GL_RENDERER=" + renderer + " GL_VERSION=" + version;
        ADD_FAILURE() << "frame " << frame << ": " << different << " pixels differ; written to " << failureDir
                      << (made != running ? "\n  golden made with" + made + "\n  running with" + running : std::string());
    }
}

// The settings travel through the environment, and this process has already started its driver for
// the reference frames, so each case renders in a fresh process.
TEST(GlesSceneGolden, FramesStayTheSameWithOtherLlvmpipeSettings)
{
    std::vector<SceneFrame> frames;
    std::string renderer, version, error;
    ASSERT_TRUE(RenderScene(frames, renderer, version, error)) << error;
    struct Case
    {
        const char* variable;
        const char* value;
        // What the child's renderer string shows of the setting, if anything.
        const char* renderer;
    };
    for (const Case& c : {Case{"LP_NUM_THREADS", "1", ""}, Case{"LP_NATIVE_VECTOR_WIDTH", "128", "128 bits"}})
    {
        // One directory for each variable, such as child-LP_NUM_THREADS, so the cases do not
        // overwrite each other's frames.
        const std::string directory = std::string(KORVA_GLES_SCENE_FAILURE_DIR) + "/child-" + c.variable;
        ASSERT_TRUE(RenderInChild(c.variable, c.value, directory, error)) << error;
        for (int32_t frame = 0; frame < kFrameCount; ++frame)
        {
            EAGL::Image image;
            EAGL::PNGText text;
            ASSERT_TRUE(EAGL::ReadPNGFile(FramePath(directory, frame), image, text, error)) << error;
            // Guards the access to text[0] below. The child stores GL_RENDERER as its only entry,
            // so the first entry is the renderer string.
            ASSERT_FALSE(text.empty());
            EXPECT_NE(text[0].second.find(c.renderer), std::string::npos) << "the child took the setting: " << text[0].second;
            EXPECT_EQ(CountDifferentPixels(image, frames[static_cast<size_t>(frame)].image), 0)
                << c.variable << "=" << c.value << ", frame " << frame << " (kept in " << directory << ")";
        }
    }
}

// Capabilities are plain fields of the device, so these runs need no child process. Equal images
// show that the fallback paths draw the same.
TEST(GlesSceneGolden, FramesStayTheSameOnNarrowerCapabilities)
{
    std::vector<SceneFrame> full;
    std::string renderer, version, error;
    ASSERT_TRUE(RenderScene(full, renderer, version, error)) << error;
    struct Case
    {
        const char* name;
        std::function<void(GraphicsCapsGLES&)> narrow;
        // The dynamic geometry's buffer mode with these capabilities.
        int32_t bufferMode;
    };
    const Case cases[] = {
        // Every buffer write then goes through a staging copy.
        {"no buffer mapping",
         [](GraphicsCapsGLES& gles)
         {
             gles.hasMapBuffer = false;
             gles.hasMapBufferRange = false;
         },
         1},
        // Meshes and chunks after the first vertex rebind their attributes.
        {"no base-vertex draws", [](GraphicsCapsGLES& gles) { gles.hasDrawBaseVertex = false; }, 2},
    };
    for (const Case& c : cases)
    {
        std::vector<SceneFrame> narrowed;
        ASSERT_TRUE(RenderScene(narrowed, renderer, version, error, c.narrow)) << c.name << ": " << error;
        ASSERT_EQ(narrowed.size(), full.size()) << c.name;
        for (size_t frame = 0; frame < full.size(); ++frame)
        {
            // Pins the mode of the unrestricted run, so that in the first case the change from 2
            // to 1 is known to come from the narrowing. The second case leaves the mode at 2.
            EXPECT_EQ(full[frame].dynamicBufferMode, 2) << c.name;
            EXPECT_EQ(narrowed[frame].dynamicBufferMode, c.bufferMode) << c.name;
            EXPECT_EQ(CountDifferentPixels(narrowed[frame].image, full[frame].image), 0) << c.name << ", frame " << frame;
            // A fallback may reach the same pixels only with the same number of draws and
            // vertices; splitting or repeating a draw fails here.
            EXPECT_EQ(narrowed[frame].stats.drawCalls, full[frame].stats.drawCalls) << c.name << ", frame " << frame;
            EXPECT_EQ(narrowed[frame].stats.vertices, full[frame].stats.vertices) << c.name << ", frame " << frame;
        }
    }
}

// Runs only as the child of FramesStayTheSameWithOtherLlvmpipeSettings.
TEST(GlesSceneGolden, ChildWritesItsFrames)
{
    const char* directory = std::getenv(kFramesDirVariable);
    if (directory == nullptr)
        GTEST_SKIP() << "runs in the child process of FramesStayTheSameWithOtherLlvmpipeSettings";
    // A failed assertion from here on makes the process exit with a nonzero status, which is how
    // RenderInChild learns of it.
    std::vector<SceneFrame> frames;
    std::string renderer, version, error;
    ASSERT_TRUE(RenderScene(frames, renderer, version, error)) << error;
    for (int32_t frame = 0; frame < kFrameCount; ++frame)
        ASSERT_TRUE(
            EAGL::WritePNGFile(FramePath(directory, frame), frames[static_cast<size_t>(frame)].image, {{"GL_RENDERER", renderer}}, error))
            << error;
}
