// A trail drawn on the OpenGL ES device over Mesa (surfaceless EGL,
// llvmpipe, 128 x 128) under "Hidden/Internal-Colored": red to blue, wide to
// narrow, 2 corner and 3 cap vertices, behind an object the test moves along
// a fixed wave over 30 frames of 0.02 s. Every frame the geometry's vertex
// count follows the formula and no point is older than "m_Time"; at frames
// 10, 20 and 30 a hand-set orthographic camera's cull calls the will-render
// callback, which builds the strip, and the node draws a frame equal byte for byte
// to Golden/trail-<frame>.png, which records GL_RENDERER and GL_VERSION.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenFrame.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Renderers/LineGeometry.h"
#include "Runtime/Renderers/MeshNodeDraws.h"
#include "Runtime/Renderers/TrailRenderer.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/FakeRealClock.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace
{
const ::testing::Environment* const s_TrailGlesEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

constexpr int32_t kTrailGlesSide = 128;

// Turns a property's name into the index by which the property sheet's setters take it.
int32_t PropertyIndex(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

TEST(TrailGles, AMovingTrailDrawsItsGoldenFrames)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    ASSERT_TRUE(gles.Start(kGLLevelES3, kTrailGlesSide)) << gles.Shell().GetLastError();
    CreateVertexFormatCache();
    StaticVertexFormat::InitializeAll();
    CreateDefaultMaterial();
    GetDefaultMaterial()->AcquireSharedMaterialData()->Release();
    std::string error;
    Shader* shader = LoadBakedShaderForTest(KORVA_BUILTIN_SHADER_FILE, "Hidden/Internal-Colored", error);
    ASSERT_NE(shader, nullptr) << error;
    ShaderPropertySheet properties{MemLabel::Shader};
    // The shader's defaults come first and the values below replace some of them, so the copy must
    // stay ahead of the setters.
    properties.CopyFrom(*shader->GetParsedShader()->m_DefaultProperties);
    properties.SetVector(PropertyIndex("_Color"), ShaderVector4f{1.0f, 1.0f, 1.0f, 1.0f}, 0);
    properties.SetFloat(PropertyIndex("_SrcBlend"), 0, 1.0f);
    properties.SetFloat(PropertyIndex("_DstBlend"), 0, 0.0f);
    properties.SetFloat(PropertyIndex("_ZWrite"), 0, 0.0f);
    properties.SetFloat(PropertyIndex("_Cull"), 0, 0.0f);
    Quenlar::ParsedShader& parsed = *shader->GetParsedShader();
    const ShaderPropertySheet* global = &GetDefaultPassContext().properties;
    // The key is a hash of the property values that the shader's render states refer to. The state
    // cache is prepared under it and ApplyPass is given the same key in the loop, so these
    // properties must not change after this point without computing the key and preparing the
    // cache again.
    const uint32_t stateKey = ComputeStateValuesHash(parsed.m_StatePropertyIDs, &properties, global);
    parsed.PrepareStateCache(static_cast<int32_t>(stateKey), &properties, global);

    // Time moves only when the test advances this clock, so point ages, and with them the golden
    // frames, repeat exactly. It is declared before the TimeManager that holds its address, and so
    // outlives it.
    FakeRealClock clock;
    TimeManager time(&clock);
    SetGlobalTimeManager(&time);
    DelayedCallManager* delayedCalls = NewTestObject<DelayedCallManager>();
    SetGameManagerInTable(DelayedCallManager::kManagerTableIndex, delayedCalls);

    GameObject& mover = *CreateGameObjectWithName("Mover");
    // By frame 30 s is 0.6 and x has gone from -0.8 to 0.76, while y stays within 0.45 of zero, so
    // the path keeps inside the camera's view of one unit to each side.
    const auto path = [](int frame)
    {
        const float s = static_cast<float>(frame) * 0.02f;
        return Vector3f(-0.8f + s * 2.6f, 0.45f * std::sin(s * 9.0f), 0.0f);
    };
    mover.GetTransform().SetPosition(path(0));
    auto& trail = *static_cast<TrailRenderer*>(AddComponentByName(mover, "TrailRenderer", nullptr));
    trail.SetMaterialCount(1);
    // 0.3 s is 15 frames of 0.02 s. Frame 10, at 0.2 s, therefore still shows the whole trail,
    // while by frames 20 and 30 old points have expired.
    trail.SetTime(0.3f);
    // Less than the 0.052 the object moves in x alone in each frame, so no frame's step falls
    // short of it.
    trail.SetMinVertexDistance(0.02f);
    LineParameters& line = trail.GetWritableParameters();
    line.widthMultiplier = 0.3f;
    // Scaled by the multiplier of 0.3, the width runs from 0.3 at one end of the trail to 0.06 at
    // the other.
    const AnimationCurve::Keyframe widths[2] = {AnimationCurve::Keyframe(0.0f, 1.0f), AnimationCurve::Keyframe(1.0f, 0.2f)};
    line.widthCurve.Assign(widths, widths + 2);
    const GradientColorKey colors[2] = {{ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 0.0f}, {ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f}};
    const GradientAlphaKey alphas[2] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
    line.colorGradient.SetColorKeys(colors, 2);
    line.colorGradient.SetAlphaKeys(alphas, 2);
    line.numCornerVertices = 2;
    line.numCapVertices = 3;

    GameObject& eye = *CreateGameObjectWithName("Eye");
    eye.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
    Camera& camera = *static_cast<Camera*>(AddComponentByName(eye, "Camera", nullptr));
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(1.0f);

    for (int frame = 1; frame <= 30; ++frame)
    {
        // The order is fixed: the clock moves, the TimeManager reads it, and only then does the
        // object move, so that the new position belongs to the new time.
        clock.Advance(0.02);
        time.Update();
        mover.GetTransform().SetPosition(path(frame));
        Renderer::ProcessPendingRegistrations(true);
        SCOPED_TRACE(frame);
        const float now = static_cast<float>(time.GetCurTime());
        // A point's w is the time it was added. At 0.4 s, with a lifetime of 0.3 s, the oldest
        // point allowed has w = 0.1.
        for (int32_t i = 0; i < trail.GetPointCount(); ++i)
            EXPECT_GE(trail.GetPoint(i).w + trail.GetTime(), now) << "no point older than m_Time";
        // The formula is given one point more than the trail stores; 2 and 3 are the corner and
        // cap vertices set above.
        EXPECT_EQ(TrailRenderer::GetVertexCount(trail.GetPointCount(), trail.GetParameters()),
                  LineGeometryVertexCount(static_cast<size_t>(trail.GetPointCount()) + 1, 2, 3));
        // The device's frame end retires this frame's geometry chunks.
        struct FrameEnd
        {
            GfxDevice& device;
            // A destructor, so that the frame also ends on the `continue` below and when an ASSERT
            // leaves the test. Being declared before the cull results and the queue, it runs after
            // them, once the draw has used the geometry chunk.
            ~FrameEnd() { device.DynamicVBOFrameEnd(DynamicVBO::NewFrame()); }
        } frameEnd{gles.Device()};
        // Frames that are not drawn still have to run, since the trail grows and expires through
        // them.
        if (frame % 10 != 0)
            continue;
        // The cull calls the will-render callback of type 5, which builds the
        // strip; a second pass of the camera reuses it.
        CullResults results;
        camera.Cull(results, 0);
        ASSERT_NE(gles.Device().GetDynamicVBO(), nullptr);
        // The chunk is good only until this frame's end, so the draw has to follow within the same
        // iteration.
        ASSERT_TRUE(gles.Device().GetDynamicVBO()->IsChunkHandleValid(trail.GetGeometryChunk()));
        BaseRenderer* const renderers[] = {&trail};
        TrailRenderer::PrepareForCamera(renderers, 1, camera, camera.GetWorldToCameraMatrix());
        // Zero builds shows that this second call for the same camera kept the strip made during
        // the cull.
        EXPECT_EQ(TrailRenderer::GetLastBuildCount(), 0);
        RenderNodeQueue queue;
        queue.Prepare(results, 0);
        // The trail is the only thing in the scene to draw, so node 0 must be it; `order` below
        // relies on that.
        ASSERT_EQ(queue.size(), 1u);
        gles.BeginBlackFrame();
        Quenlar::Pass& pass = *parsed.GetSubShader(0).m_Passes[0];
        // Returns the vertex channels the pass needs, which the draw below takes to bind the
        // strip.
        const uint32_t* channels = pass.ApplyPass(stateKey, properties, GetDefaultPassContext(), shader, nullptr, nullptr);
        ASSERT_NE(channels, nullptr);
        const int32_t order[] = {0};
        TrailNodesBatchDraw(queue.GetNodes(), order, 1, *channels);
        ExpectGoldenFrame(gles.EndFrameReadingPixels(), kTrailGlesSide, KORVA_RENDERER_GOLDEN_DIR, KORVA_RENDERER_FAILURE_DIR,
                          ("trail-" + std::to_string(frame)).c_str());
    }

    DestroyObjectHighLevel(&eye, false);
    DestroyObjectHighLevel(&mover, false);
    // Run after both objects are destroyed, so that pending renderer changes are settled while the
    // managers still exist.
    Renderer::ProcessPendingRegistrations(true);
    SetGameManagerInTable(DelayedCallManager::kManagerTableIndex, nullptr);
    DestroySingleObject(delayedCalls);
    // `time` is a local, so the global pointer is cleared before it goes out of scope.
    SetGlobalTimeManager(nullptr);
    DestroySingleObject(shader);
    DestroyVertexFormatCache();
}
} // namespace
