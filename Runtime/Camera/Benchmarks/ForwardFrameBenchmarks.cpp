// A camera's frame through the forward loop, in one run: 1,000 opaque and
// 1,000 transparent test quads over 10 materials of the built-in
// "Hidden/Internal-Colored" shader (five opaque at queue 2000, five blended at
// 3000), each a test renderer culled by the camera, its node filled and drawn
// by DoRenderLoop.
// - On the OpenGL ES device over Mesa (llvmpipe, 256 x 256), against the same
//   draws made with raw GL: the frame's vertices written once into one
//   buffer, each opaque material's quads moved on the CPU and drawn at once,
//   as dynamic batching does, then each transparent quad far to near with its
//   colour and world matrix, under the camera's clip range. Each frame is
//   finished (glFinish), so the rasteriser's time is in both.
// - On the null device, against the device-only sequence of the same draws:
//   each material's pass applied, its merged chunk drawn, then each
//   transparent quad's pass (the materials alternate), world matrix and chunk.
//   The difference is the loop's own cost: culling, filling, lists, sorts.
// Both GL frames change the fragment state 1,005 times, and at each llvmpipe
// copies 33 KB of rasteriser state into memory it allocates afresh; with
// glibc's default trimming those 33 MB a frame go back to the kernel and
// fault in again, more in whichever program the heap's layout leaves them at
// its top. Run with trimming off to compare the draws alone:
//   GLIBC_TUNABLES=glibc.malloc.trim_threshold=1073741824:glibc.malloc.mmap_threshold=33554432
// Nine interleaved repetitions on one processor of the busy machine (load 7
// to 8), trimming off: on OpenGL ES 1.17 / 1.27 / 1.46 times the raw draws
// (target 1.3); on the null device 1.39 / 2.34 / 2.55 (target 1.5; 2.12 /
// 2.58 / 3.18 in the same run before the sorts read packed keys and the
// per-draw checks stopped redoing what no change needed). What is left is
// mostly walks over the 2,000 nodes, each walk a few cache lines per node:
// the cull and node fill, the object and pass lists, the sorts and the
// draws' state keys. Since the objects carry their nodes' lightmap and probe
// use and the draw job asks for its nodes ahead, a later run (load 7 to 8)
// gave on the null device 1.90 / 2.43 / 2.78 against 1.60 / 2.30 / 3.62
// before in the same run, the frames' medians 0.924 and 0.972 ms over
// device-only medians of 0.407 and 0.406 ms: within the machine's noise.
// With the opaque records sorted by their varying key bits, the pass lists
// of like objects copied, the fill jobs' material lookups kept and the draw
// job's checks trimmed, two rounds (load 6 to 11) gave on the null device
// 1.20 / 2.01 / 2.18 and 2.01 / 2.09 / 4.01 against 2.07 / 2.19 / 3.24 and
// 2.04 / 2.30 / 2.73 before, the frames' medians 0.705 and 0.684 ms against
// 0.744 and 0.742 ms. The rest is spread thin over the walks of the 2,000
// nodes, each several cache lines, more than the second-level cache holds.
// The device's GL calls of a frame, recorded: 13,098, no state set to the
// value it has; per transparent quad its vertex and index chunk mapped,
// flushed and unmapped (2,010 of each a frame, with four buffer binds) where
// the raw draws write once, then the colour, the matrix and the draw as in
// the raw frame. The same maps added to the raw frame cost it 0.6 ms of 16
// in one round, nothing beyond the noise in the other; the device's own
// functions take about 2% of the frame's samples (perf), the engine's code
// 11% against 0.6% in the raw frame. One processor, LP_NUM_THREADS=1,
// trimming off, load 9 to 11: medians 1.27 and 1.22 (1.36 and 1.26 in a
// noisier run).
// With the pass list taking like objects' passes whole, the render objects
// carrying their material, the node's list and clear-time fields beside its
// data block and the layer-cull mode chosen per block, the loop's walks
// read 21% fewer lines past a 512 KB second-level cache (callgrind's model:
// 18,200 against 22,900 a frame) for 4% fewer instructions; on the null
// device, load 2 to 7, seven interleaved rounds gave median ratios of 2.03
// to 2.09 (minima 1.07 to 1.86) against 1.99 to 2.57 before, the frame's
// medians 0.68 to 0.77 ms against 0.71 to 1.12 ms: a gain within the noise
// of the shared machine.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Benchmarks/Common/BenchmarkStartup.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraParts.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/Common/BatchTestNodes.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/opengles/Tests/RawGlQuads.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/TestRenderer.h"

namespace
{
constexpr int32_t kFrameSide = 256;
constexpr int32_t kQuadsPerList = 1000;
constexpr int32_t kMaterialsPerList = 5;

int32_t PropertyIndex(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// Quad i of a list: its corner, depth, colour and material.
struct BenchQuad
{
    float x, y, z;
    ColorRGBA32 color;
    int32_t material;
    bool transparent;
};

BenchQuad MakeBenchQuad(int32_t i, bool transparent)
{
    BenchQuad q{};
    q.x = -1.0f + 1.85f * float(i % 40) / 40.0f + (transparent ? 0.02f : 0.0f);
    q.y = -1.0f + 1.85f * float(i / 40) / 25.0f + (transparent ? 0.03f : 0.0f);
    q.z = transparent ? 0.001f * float(i) : 0.0f;
    q.color = ColorRGBA32(uint8_t(i * 7), uint8_t(255 - i % 200), uint8_t(i * 13), transparent ? 120 : 255);
    q.material = i % kMaterialsPerList;
    q.transparent = transparent;
    return q;
}

ColorRGBAf MaterialColor(int32_t material, bool transparent)
{
    const float f = float(material) / float(kMaterialsPerList);
    return ColorRGBAf(1.0f - 0.5f * f, 0.5f + 0.5f * f, transparent ? 0.6f : 1.0f, 1.0f);
}

uint32_t PackedColor(const ColorRGBA32& c)
{
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
}

bool StartGles(QuenlarTesting::QuenlarGlesEnvironment& gles, benchmark::State& state)
{
    if (gles.Start(kGLLevelES3, kFrameSide, false))
        return true;
    state.SkipWithError("no OpenGL ES context");
    return false;
}

// The engine classes, the test renderers' fills, the shader, the materials,
// the renderers and an orthographic camera over them.
struct ForwardFrameScene
{
    bool Start(benchmark::State& state, bool onGles)
    {
        // As a player's start-up: the device's dynamic geometry is then the
        // main thread's, whose chunks NewFrame counts afresh.
        Thread::InitMainThreadID();
        gl = onGles;
        if (gl)
        {
            if (!StartGles(gles, state))
                return false;
        }
        else
        {
            FastPropertyName::InitializeRegistry();
            GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
            InitializeQuenlar();
            InitializeNullGfxDevice();
            // As the OpenGL ES device reports.
            GetGraphicsCaps()->hasSeparateAlphaBlend = true;
            CreateDefaultPassContext();
        }
        StartEngineClasses();
        ResetDynamicVBOFramesForTests();
        RegisterTestRendererFills({});
        std::string error;
        shader = LoadBakedShaderForTest(KORVA_BUILTIN_SHADER_FILE, "Hidden/Internal-Colored", error);
        if (shader == nullptr)
        {
            state.SkipWithError(error.c_str());
            return false;
        }
        for (const bool transparent : {false, true})
            for (int32_t m = 0; m < kMaterialsPerList; ++m)
            {
                Material* material = Material::CreateMaterial(shader, 0);
                material->SetColor(PropertyIndex("_Color"), MaterialColor(m, transparent));
                material->SetFloat(PropertyIndex("_SrcBlend"), transparent ? 5.0f : 1.0f);
                material->SetFloat(PropertyIndex("_DstBlend"), transparent ? 10.0f : 0.0f);
                material->SetFloat(PropertyIndex("_ZWrite"), 0.0f);
                material->SetFloat(PropertyIndex("_Cull"), 0.0f);
                material->SetCustomRenderQueue(transparent ? 3000 : 2000);
                materials.push_back(material);
                shared.push_back(material->AcquireSharedMaterialData());
            }
        for (const bool transparent : {false, true})
            for (int32_t i = 0; i < kQuadsPerList; ++i)
            {
                const BenchQuad q = MakeBenchQuad(i, transparent);
                quads.push_back(q);
                colors.push_back(q.color);
                nodes.emplace_back();
                const float half = BatchTestNodes::kQuadSide * 0.5f;
                const AABB box(Vector3f(q.x + half, q.y + half, q.z), Vector3f(half, half, 0.01f));
                const Material* material = materials[size_t(q.material + (transparent ? kMaterialsPerList : 0))];
                renderers.push_back(std::make_unique<TestRenderer>(0, box, std::vector<InstanceID>{material->GetInstanceID()}));
                TestRenderer& renderer = *renderers.back();
                renderer.serial = int32_t(renderers.size());
                renderer.handle = GetRendererScene().AddRenderer(&renderer);
            }
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            BatchTestNodes::MakeNode(nodes[i], quads[i].x, quads[i].y, &colors[i]);
            nodes[i].worldMatrix.Get(2, 3) = quads[i].z;
        }
        GameObject& gameObject = *CreateGameObjectWithName("ForwardFrameCamera");
        cameraObject = gameObject.GetInstanceID();
        gameObject.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -5.0f));
        camera = static_cast<Camera*>(AddComponentByName(gameObject, "Camera", nullptr));
        GfxDevice& device = GetGfxDevice();
        RenderSurfaceHandle color = device.GetBackBufferColorSurface();
        camera->SetTargetBuffers(nullptr, 1, &color, device.GetBackBufferDepthSurface(), nullptr);
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(1.0f);
        camera->SetNear(0.3f);
        camera->SetFar(100.0f);
        camera->SetClearFlags(2);
        camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f));
        return true;
    }
    void Stop()
    {
        ResetRendererSceneForTests();
        renderers.clear();
        if (Object* object = Object::IDToPointer(cameraObject))
            DestroyObjectHighLevel(object, false);
        for (SharedMaterialData* data : shared)
            data->Release();
        for (Material* material : materials)
            DestroySingleObject(material);
        if (shader != nullptr)
            DestroySingleObject(shader);
        UnregisterTestRendererFills();
        ResetDynamicVBOFramesForTests();
        if (!gl)
        {
            DestroyDefaultPassContext();
            DestroyGfxDevice();
        }
    }
    // One frame: the cull, the filled nodes as test quads, the loops.
    void Frame()
    {
        CullResults results;
        SharedRendererScene* scene = CullTestRenderers(*camera, results,
                                                       [&](RenderNode& node, const TestRenderer& renderer)
                                                       {
                                                           const size_t quad = size_t(renderer.serial - 1);
                                                           BatchTestNodes::SetQuad(node, quads[quad].x, quads[quad].y, &colors[quad]);
                                                           node.worldMatrix.Get(2, 3) = quads[quad].z;
                                                           node.callbackFlags = quads[quad].transparent ? 0 : 1;
                                                       });
        GfxDevice& device = GetGfxDevice();
        device.BeginFrame();
        CameraRenderLoop& loop = camera->GetRenderLoop();
        CreateRenderLoopContext(*camera, *scene, loop);
        camera->SetupRender(GetDefaultPassContext(), kRenderSetTargetAndViewport);
        results.sceneCullParameters.renderingPath = 1;
        DoRenderLoop(loop, 1, results, nullptr);
        loop.Cleanup();
        if (gl)
            glFinish();
        EndFrame();
    }
    // As the player ends a frame: the dynamic geometry of the frame released.
    static void EndFrame()
    {
        GfxDevice& device = GetGfxDevice();
        device.EndFrame();
        device.DynamicVBOFrameEnd(DynamicVBO::NewFrame());
    }
    // The device calls of the loop's draws alone, in its order.
    void DeviceOnlyFrame()
    {
        GfxDevice& device = GetGfxDevice();
        device.BeginFrame();
        camera->SetupRender(GetDefaultPassContext(), kRenderSetTargetAndViewport);
        device.Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f), 1.0f, 0);
        device.SetViewMatrix(camera->GetWorldToCameraMatrix());
        Quenlar::Pass& pass = *shader->GetParsedShader()->GetSubShader(0).m_Passes[0];
        ShaderPassContext& context = GetDefaultPassContext();
        for (int32_t m = 0; m < kMaterialsPerList; ++m)
        {
            const uint32_t* channels = Material::ApplyPassShared(*shared[size_t(m)], context, shader, pass, nullptr, nullptr);
            if (channels == nullptr)
                continue;
            device.SetWorldMatrix(Matrix4x4f::identity);
            BatchTestNodes::DrawChunk(nodes.data(), opaqueEntries[size_t(m)].data(), uint32_t(opaqueEntries[size_t(m)].size()), true,
                                      *channels);
        }
        int32_t material = -1;
        const uint32_t* channels = nullptr;
        for (const BatchEntry& entry : transparentEntries)
        {
            const BenchQuad& q = quads[entry.nodeIndex];
            if (q.material != material)
            {
                material = q.material;
                channels =
                    Material::ApplyPassShared(*shared[size_t(kMaterialsPerList + material)], context, shader, pass, nullptr, nullptr);
            }
            if (channels == nullptr)
                continue;
            device.SetWorldMatrix(nodes[entry.nodeIndex].worldMatrix);
            BatchTestNodes::DrawChunk(nodes.data(), &entry, 1, false, *channels);
        }
        EndFrame();
    }
    // The loop's orders of the draws: opaque quads by material, transparent
    // ones far to near.
    void ListDraws()
    {
        opaqueEntries.assign(kMaterialsPerList, {});
        transparentEntries.clear();
        for (uint32_t i = 0; i < uint32_t(quads.size()); ++i)
        {
            if (quads[i].transparent)
                transparentEntries.push_back({i, 0});
            else
                opaqueEntries[size_t(quads[i].material)].push_back({i, 0});
        }
        std::stable_sort(transparentEntries.begin(), transparentEntries.end(),
                         [&](const BatchEntry& a, const BatchEntry& b) { return quads[a.nodeIndex].z > quads[b.nodeIndex].z; });
    }

    QuenlarTesting::QuenlarGlesEnvironment gles;
    bool gl = true;
    Shader* shader = nullptr;
    std::vector<Material*> materials;
    std::vector<SharedMaterialData*> shared;
    std::vector<RenderNode> nodes;
    std::vector<std::vector<BatchEntry>> opaqueEntries;
    std::vector<BatchEntry> transparentEntries;
    std::vector<BenchQuad> quads;
    std::vector<ColorRGBA32> colors;
    std::vector<std::unique_ptr<TestRenderer>> renderers;
    InstanceID cameraObject = 0;
    Camera* camera = nullptr;
};

// The frames of a scene on the device it starts, with the draws and SetPass
// calls of the last.
void RunFrames(benchmark::State& state, bool onGles, bool deviceOnly)
{
    ForwardFrameScene scene;
    if (!scene.Start(state, onGles))
        return;
    scene.ListDraws();
    GfxDevice& device = GetGfxDevice();
    int32_t draws = 0, setPasses = 0;
    for (auto _ : state)
    {
        const GfxDeviceStats before = device.GetFrameStats();
        if (deviceOnly)
            scene.DeviceOnlyFrame();
        else
            scene.Frame();
        draws = device.GetFrameStats().drawCalls - before.drawCalls;
        setPasses = device.GetFrameStats().setPassCalls - before.setPassCalls;
    }
    state.counters["draws"] = double(draws);
    state.counters["setpasses"] = double(setPasses);
    scene.Stop();
}

void BM_ForwardLoopFrameOnGles(benchmark::State& state)
{
    RunFrames(state, true, false);
}
BENCHMARK(BM_ForwardLoopFrameOnGles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ForwardLoopFrameOnNullDevice(benchmark::State& state)
{
    RunFrames(state, false, false);
}
BENCHMARK(BM_ForwardLoopFrameOnNullDevice)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NullDeviceSameDraws(benchmark::State& state)
{
    RunFrames(state, false, true);
}
BENCHMARK(BM_NullDeviceSameDraws)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawGlSameDraws(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartGles(gles, state))
        return;
    const char* vertexSource = "#version 300 es\n"
                               "layout(location = 0) in vec3 position;\n"
                               "layout(location = 1) in vec4 color;\n"
                               "uniform mat4 viewProjection;\n"
                               "uniform mat4 world;\n"
                               "out vec4 vColor;\n"
                               "void main() { vColor = color; gl_Position = viewProjection * (world * vec4(position, 1.0)); }\n";
    const char* fragmentSource = "#version 300 es\n"
                                 "precision mediump float;\n"
                                 "in vec4 vColor;\n"
                                 "uniform vec4 tint;\n"
                                 "out vec4 fragColor;\n"
                                 "void main() { fragColor = vColor * tint; }\n";
    const GLuint program = LinkRawGlProgram(vertexSource, fragmentSource);
    if (program == 0)
    {
        state.SkipWithError("the raw program does not link");
        return;
    }
    std::vector<BenchQuad> opaque, transparent;
    for (int32_t i = 0; i < kQuadsPerList; ++i)
    {
        opaque.push_back(MakeBenchQuad(i, false));
        transparent.push_back(MakeBenchQuad(i, true));
    }
    // The loop's orders: opaque quads by material, transparent ones far to near.
    std::stable_sort(opaque.begin(), opaque.end(), [](const BenchQuad& a, const BenchQuad& b) { return a.material < b.material; });
    std::stable_sort(transparent.begin(), transparent.end(), [](const BenchQuad& a, const BenchQuad& b) { return a.z > b.z; });
    std::vector<uint16_t> indices(size_t(kQuadsPerList) * 6);
    const uint16_t quad[] = {0, 1, 2, 1, 3, 2};
    for (int32_t i = 0; i < kQuadsPerList; ++i)
        for (int32_t k = 0; k < 6; ++k)
            indices[size_t(i) * 6 + size_t(k)] = uint16_t(i * 4 + quad[k]);
    const RawGlQuadBuffers quadBuffers(indices);
    glUseProgram(program);
    // The camera's clip range: it stands at z = -5 with near 0.3 and far
    // 100, so world z from -4.7 to 95 is drawn. Every quad lies in it, as in
    // the loop's frame; the depth runs the other way, with no depth test.
    Matrix4x4f viewProjection;
    viewProjection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, -95.0f, 4.7f);
    const GLint viewProjectionLocation = glGetUniformLocation(program, "viewProjection");
    const GLint worldLocation = glGetUniformLocation(program, "world");
    const GLint tintLocation = glGetUniformLocation(program, "tint");
    glUniformMatrix4fv(viewProjectionLocation, 1, GL_FALSE, viewProjection.GetPtr());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    const float corners[4][2] = {{0.0f, 0.0f},
                                 {BatchTestNodes::kQuadSide, 0.0f},
                                 {0.0f, BatchTestNodes::kQuadSide},
                                 {BatchTestNodes::kQuadSide, BatchTestNodes::kQuadSide}};
    // The frame's vertices in one buffer written once per frame while the GPU
    // is idle (respecifying a buffer the frame already draws from would wait
    // for the draws): each opaque material's quads moved on the CPU, then the
    // transparent quads at the origin.
    std::vector<RawGlVertex> vertices(size_t(kQuadsPerList) * 8);
    const size_t transparentBase = size_t(kQuadsPerList) * 4;
    const auto pointAt = [](size_t firstVertex)
    {
        const size_t base = firstVertex * sizeof(RawGlVertex);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(RawGlVertex), reinterpret_cast<const void*>(base));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RawGlVertex), reinterpret_cast<const void*>(base + 12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(RawGlVertex), reinterpret_cast<const void*>(base + 16));
    };
    int32_t draws = 0;
    for (auto _ : state)
    {
        draws = 0;
        for (size_t i = 0; i < opaque.size(); ++i)
            for (int32_t k = 0; k < 4; ++k)
                vertices[i * 4 + size_t(k)] =
                    RawGlVertex{{opaque[i].x + corners[k][0], opaque[i].y + corners[k][1], 0.0f}, PackedColor(opaque[i].color), {0, 0}};
        for (size_t i = 0; i < transparent.size(); ++i)
            for (int32_t k = 0; k < 4; ++k)
                vertices[transparentBase + i * 4 + size_t(k)] =
                    RawGlVertex{{corners[k][0], corners[k][1], 0.0f}, PackedColor(transparent[i].color), {0, 0}};
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(RawGlVertex)), vertices.data(), GL_STREAM_DRAW);
        glViewport(0, 0, kFrameSide, kFrameSide);
        glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_BLEND);
        glUniformMatrix4fv(worldLocation, 1, GL_FALSE, Matrix4x4f::identity.GetPtr());
        // Each opaque material's quads in one draw.
        for (size_t first = 0; first < opaque.size();)
        {
            size_t end = first;
            while (end < opaque.size() && opaque[end].material == opaque[first].material)
                ++end;
            const ColorRGBAf tint = MaterialColor(opaque[first].material, false);
            glUniform4f(tintLocation, tint.r, tint.g, tint.b, tint.a);
            pointAt(first * 4);
            glDrawElements(GL_TRIANGLES, GLsizei((end - first) * 6), GL_UNSIGNED_SHORT, nullptr);
            ++draws;
            first = end;
        }
        // Each transparent quad alone under its world matrix.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        pointAt(transparentBase);
        int32_t material = -1;
        for (size_t i = 0; i < transparent.size(); ++i)
        {
            if (transparent[i].material != material)
            {
                material = transparent[i].material;
                const ColorRGBAf tint = MaterialColor(material, true);
                glUniform4f(tintLocation, tint.r, tint.g, tint.b, tint.a);
            }
            Matrix4x4f world = Matrix4x4f::identity;
            world.Get(0, 3) = transparent[i].x;
            world.Get(1, 3) = transparent[i].y;
            world.Get(2, 3) = transparent[i].z;
            glUniformMatrix4fv(worldLocation, 1, GL_FALSE, world.GetPtr());
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(i * 6 * sizeof(uint16_t)));
            ++draws;
        }
        glFinish();
    }
    state.counters["draws"] = double(draws);
    glDeleteProgram(program);
}
BENCHMARK(BM_RawGlSameDraws)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
