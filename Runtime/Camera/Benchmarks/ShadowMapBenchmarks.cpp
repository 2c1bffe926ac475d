// A directional light's 1024 x 1024 shadow map of 1,000 caster quads on the
// OpenGL ES device over Mesa (llvmpipe), the camera culled once: the setup
// (PrepareShadowMaps), the casters' sort and batched draws through their
// shadow-caster pass (RenderShadowMaps), finished with glFinish. Against the
// same depth-only draws with raw GL: the quads moved by the light's matrix on
// the CPU into one stream buffer, as dynamic batching does, and drawn at once
// into a depth texture of the same size by a program that writes no colour.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraParts.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Shadows/ShadowRendering.h"
#include "Runtime/Camera/Shadows/ShadowSetup.h"
#include "Runtime/Camera/Tests/Common/BatchTestNodes.h"
#include "Runtime/Camera/Tests/Common/GoldenTestCamera.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/opengles/Tests/RawGlQuads.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Core/ShaderTextureQueries.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Textures/TexturePage.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/TestLights.h"
#include "tools/TestSupport/TestRenderer.h"

namespace
{
// The grid in CasterCorner has exactly 40 x 25 = 1000 cells, so this count and the grid change
// together. The raw GL run numbers four vertices per quad with 16-bit indices, which allows at
// most 16384 quads.
constexpr int32_t kCasterCount = 1000;
constexpr int32_t kMapSide = 1024;

// Holds the quality level fixed for the run: a single cascade, so the whole map goes to one view,
// and a shadow distance of 20, which Camera::GetShadowDistance caps further by the far plane.
class ShadowBenchQuality : public QualityServices
{
public:
    ShadowBenchQuality()
    {
        m_Level.shadows = 1;
        m_Level.shadowCascades = 1;
        m_Level.shadowDistance = 20.0f;
    }
    const QualityLevelSettings& GetCurrentQualityLevel() override { return m_Level; }

private:
    QualityLevelSettings m_Level;
};

// Caster i's corner: a 40 x 25 grid in front of the receiving plane.
Vector3f CasterCorner(int32_t i)
{
    // Quad 41 is column 1, row 1: x = -1 + 1.85 / 40 = -0.95375, y = -1 + 1.85 / 25 = -0.926, z =
    // -0.5082. The small step in z gives each quad a depth of its own, ending at -0.6998 for quad
    // 999.
    return Vector3f(-1.0f + 1.85f * float(i % 40) / 40.0f, -1.0f + 1.85f * float(i / 40) / 25.0f, -0.5f - 0.0002f * float(i));
}

// Everything the engine run needs, from the GL context to one culled scene. Start must return true
// before Map is called; Map can then run any number of times on the same cull results, and Stop
// takes the scene down.
struct ShadowMapScene
{
    bool Start(benchmark::State& state)
    {
        Thread::InitMainThreadID();
        if (!gles.Start(kGLLevelES3, 256, false))
        {
            state.SkipWithError("no OpenGL ES context");
            return false;
        }
        // The benchmark library may call the benchmark function several times while it settles on
        // an iteration count. The local static makes these process-wide registrations run on the
        // first call alone.
        static const bool s_Started = []
        {
            CreateFileSystem();
            InitializeEngineClasses();
            RegisterGameManagerTransferFunctions();
            return true;
        }();
        (void)s_Started;
        ResetDynamicVBOFramesForTests();
        SetQualityServices(&quality);
        RenderTexture::CreateSurfaceRegistry();
        // Services that another user has already installed are left in place. Stop does not put
        // the default back, so a repeated run finds the page installed here.
        if (IsDefaultTextureServices())
            SetTextureServices(&GetTexturePage());
        SetShaderTextureQueries(&GetTextureShaderQueries());
        // Stop empties the pool but keeps it, so a later Start in the same process finds one and
        // must not create a second.
        if (GetRenderTexturePool() == nullptr)
            TemporaryRenderTexturePool::Create();
        RegisterTestRendererFills({});
        std::string error;
        shader = LoadBakedShaderForTest(KORVA_SETTINGS_SHADER_FILE, "Test/ShadowCaster", error);
        if (shader == nullptr)
        {
            state.SkipWithError(error.c_str());
            return false;
        }
        material = Material::CreateMaterial(shader, 0);
        // CasterCorner gives a quad's lower left corner while the bounds are built from a centre
        // and half sizes, hence the shift by half a side. The 0.01 in z gives the flat quad's box
        // some thickness.
        const float half = BatchTestNodes::kQuadSide * 0.5f;
        for (int32_t i = 0; i < kCasterCount; ++i)
        {
            const Vector3f corner = CasterCorner(i);
            corners.push_back(corner);
            colors.emplace_back(90, 140, 220, 255);
            const AABB box(Vector3f(corner.x + half, corner.y + half, corner.z), Vector3f(half, half, 0.01f));
            renderers.push_back(std::make_unique<TestRenderer>(0, box, std::vector<InstanceID>{material->GetInstanceID()}));
            TestRenderer& renderer = *renderers.back();
            // The serial counts from 1, as the renderer is already in the vector. The cull
            // callback below subtracts 1 to find the matching entry in corners and colors.
            renderer.serial = int32_t(renderers.size());
            // Both the casting mask and the receive bit are cleared before 0x40 is set, so nothing
            // of the renderer's default shadow bits mixes with the chosen value.
            const uint32_t flags = renderer.GetRendererFlags() & ~uint32_t(kRendererCastShadowsMask | kRendererReceiveShadows);
            renderer.SetRendererFlags(flags | 0x40u);
            renderer.handle = GetRendererScene().AddRenderer(&renderer);
        }
        sun = &lights.AddDirectional(Vector3f(0.3f, -0.4f, 1.0f), 1.0f);
        sun->shadowType = 1;
        // The custom resolution asks for the same side as the raw GL depth texture, so that both
        // runs fill maps of one size. UpdateDerived follows the last field write so that it sees
        // the final values.
        sun->shadowCustomResolution = kMapSide;
        TestLights::UpdateDerived(*sun);
        camera = &MakeGoldenTestCamera("ShadowMapCamera", made);
        // Culling happens once here, outside the timed loop. The callback places each visible
        // node's quad from x and y and then writes the depth into the matrix itself, since SetQuad
        // is given no z. It passes a pointer into colors, which has stopped growing by now.
        scene = CullTestRenderers(*camera, *results,
                                  [&](RenderNode& node, const TestRenderer& renderer)
                                  {
                                      const size_t i = size_t(renderer.serial - 1);
                                      BatchTestNodes::SetQuad(node, corners[i].x, corners[i].y, &colors[i]);
                                      node.worldMatrix.Get(2, 3) = corners[i].z;
                                  });
        // The depth range from -0.8 to 0 encloses the casters, which lie between -0.5 and about
        // -0.7.
        receivers = MinMaxAABB(Vector3f(-1.0f, -1.0f, -0.8f), Vector3f(1.0f, 1.0f, 0.0f));
        return true;
    }
    void Stop()
    {
        // The cull results go first, before the scene and the renderers they were made from.
        results.reset();
        ResetRendererSceneForTests();
        renderers.clear();
        lights.RemoveAll();
        // Objects are looked up by ID because destroying one may take others with it, such as a
        // game object's components; an ID whose object is gone yields null and is skipped.
        for (const InstanceID id : made)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object, false);
        // The material was created from the shader, so it is destroyed before it.
        if (material != nullptr)
            DestroySingleObject(material);
        if (shader != nullptr)
            DestroySingleObject(shader);
        UnregisterTestRendererFills();
        DestroyJobSystem();
        if (RenderTexturePool* pool = GetRenderTexturePool())
            pool->GarbageCollect(0);
        RenderTexture::DestroySurfaceRegistry();
        SetQualityServices(nullptr);
        ResetDynamicVBOFramesForTests();
    }
    // One map: set up, drawn, finished; the header's casters counted.
    int32_t Map()
    {
        GfxDevice& device = GetGfxDevice();
        device.BeginFrame();
        // The sun is the one light this scene adds, so it is entry 0 of the culled lights.
        ShadowMapJobHeader* header = PrepareShadowMaps(*results, results->lights.lights[0], &receivers, camera);
        if (header == nullptr)
            return 0;
        const int32_t casters = int32_t(header->casters.size());
        RenderTexture* map = RenderShadowMaps(header, GetDefaultPassContext());
        // GL queues its commands, so without this wait the loop would time the submission and
        // leave out much of the rasterizing.
        glFinish();
        // The map is unbound as the active target before it returns to the pool, which may hand it
        // out again.
        RenderTexture::SetActive(nullptr);
        if (map != nullptr)
            GetRenderTexturePool()->ReleaseTempBuffer(map);
        header->Release();
        device.EndFrame();
        device.DynamicVBOFrameEnd(DynamicVBO::NewFrame());
        return map != nullptr && header != nullptr ? casters : 0;
    }

    QuenlarTesting::QuenlarGlesEnvironment gles;
    ShadowBenchQuality quality;
    Shader* shader = nullptr;
    Material* material = nullptr;
    TestLights lights;
    LightData* sun = nullptr;
    // corners and colors run parallel to renderers: entry i of each describes the renderer with
    // serial i + 1.
    std::vector<Vector3f> corners;
    std::vector<ColorRGBA32> colors;
    // Held by pointer because the renderer scene is given each renderer's address, which must not
    // move when the vector grows.
    std::vector<std::unique_ptr<TestRenderer>> renderers;
    std::vector<InstanceID> made;
    Camera* camera = nullptr;
    std::unique_ptr<CullResults> results = std::make_unique<CullResults>();
    SharedRendererScene* scene = nullptr;
    MinMaxAABB receivers;
};

void BM_ShadowMapOf1000Casters(benchmark::State& state)
{
    ShadowMapScene scene;
    if (!scene.Start(state))
        return;
    // One untimed map first. It takes the one-time costs out of the measurement and checks that
    // all 1000 quads were cast; a smaller count would make the timing look better than it is.
    // After SkipWithError the loop runs zero times and Stop still cleans up.
    int32_t casters = scene.Map();
    if (casters != kCasterCount)
        state.SkipWithError("not every quad casts into the map");
    for (auto _ : state)
        casters = scene.Map();
    benchmark::DoNotOptimize(casters);
    scene.Stop();
}
// Wall-clock time, because llvmpipe rasterizes on worker threads whose work the calling thread's
// CPU time would miss.
BENCHMARK(BM_ShadowMapOf1000Casters)->UseRealTime()->Unit(benchmark::kMillisecond);

// The positions arrive already in clip space, moved there on the CPU, so the vertex stage just
// passes them on.
const char* const kDepthVertex = R"(#version 300 es
layout(location = 0) in highp vec4 position;
void main() { gl_Position = position; }
)";
const char* const kDepthFragment = R"(#version 300 es
void main() {}
)";

void BM_RawGlDepthDraws(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!gles.Start(kGLLevelES3, 256, false))
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    const GLuint program = LinkRawGlProgram(kDepthVertex, kDepthFragment);
    GLuint depth = 0;
    GLuint framebuffer = 0;
    glGenTextures(1, &depth);
    glBindTexture(GL_TEXTURE_2D, depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kMapSide, kMapSide, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    const GLenum none = GL_NONE;
    // The framebuffer has a depth attachment and no colour one, so colour output is switched off
    // to match.
    glDrawBuffers(1, &none);
    if (program == 0 || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        state.SkipWithError("no depth target");
        return;
    }
    // Two triangles per quad sharing the diagonal from corner 0 to corner 2. Quad 1 gives 4, 5, 6
    // and 4, 6, 7; the highest index is 3999. The list never changes, so it is built outside the
    // timed loop.
    std::vector<uint16_t> indices;
    for (int32_t q = 0; q < kCasterCount; ++q)
        for (const int32_t corner : {0, 1, 2, 0, 2, 3})
            indices.push_back(uint16_t(q * 4 + corner));
    RawGlQuadBuffers buffers(indices);
    // An orthographic light looking along +z over the casters: x and y over
    // -1.5 to 1.5, z from -3 to 2 into clip space.
    Matrix4x4f light;
    // With these factors the first caster's z of -0.5 becomes 0.4 * -0.5 + 0.2 = 0, and the last
    // one's -0.6998 becomes about -0.08. Later quads are thus nearer to the light and pass the
    // depth test wherever they overlap earlier ones.
    light.SetIdentity();
    light.Get(0, 0) = 1.0f / 1.5f;
    light.Get(1, 1) = 1.0f / 1.5f;
    light.Get(2, 2) = 0.4f;
    light.Get(2, 3) = 0.2f;
    std::vector<RawGlVertex> vertices(size_t(kCasterCount) * 4);
    const float side = BatchTestNodes::kQuadSide;
    for (auto _ : state)
    {
        // The transform belongs inside the timed loop: it stands for the CPU work that dynamic
        // batching does for every map.
        for (int32_t q = 0; q < kCasterCount; ++q)
        {
            const Vector3f corner = CasterCorner(q);
            // Corners run (0, 0), (side, 0), (side, side), (0, side), the order the index list
            // expects.
            const float xs[4] = {0.0f, side, side, 0.0f};
            const float ys[4] = {0.0f, 0.0f, side, side};
            for (int32_t v = 0; v < 4; ++v)
            {
                const Vector3f p = light.MultiplyPoint3(Vector3f(corner.x + xs[v], corner.y + ys[v], corner.z));
                vertices[size_t(q * 4 + v)] = RawGlVertex{{p.x, p.y, p.z}, 0xFFFFFFFFu, {0.0f, 0.0f}};
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, kMapSide, kMapSide);
        glEnable(GL_DEPTH_TEST);
        // glClear obeys the depth mask, so writes must be on before the clear or the old depths
        // would stay.
        glDepthMask(GL_TRUE);
        glClearDepthf(1.0f);
        glClear(GL_DEPTH_BUFFER_BIT);
        glUseProgram(program);
        // The data goes to whichever array buffer is bound. Nothing is bound in this function, so
        // it relies on the binding that buffers left.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(RawGlVertex)), vertices.data(), GL_STREAM_DRAW);
        // The null pointer is offset 0 into the bound index buffer.
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &depth);
    glDeleteProgram(program);
}
BENCHMARK(BM_RawGlDepthDraws)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace
