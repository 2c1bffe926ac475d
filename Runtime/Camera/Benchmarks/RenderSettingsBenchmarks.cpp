// Blits and the depth pass in one run, on the OpenGL ES device over Mesa;
// every iteration is finished (glFinish), so the rasteriser's time is in
// each:
// - ImageFilters::BlitCopy of a 1024 x 768 RGBA render texture into another,
//   against glBlitFramebuffer between two such framebuffers and against a raw
//   full-screen quad drawn with the built-in copy's own shader text.
// - The depth pass over 1,000 quads' caster passes, against the same 1,000
//   draws made with raw GL through the same shader text.
// - The sky sphere drawn with a direction-colouring sky material, against one
//   raw draw of the same vertices in a buffer of its own (report only).
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/Tests/Common/BatchTestNodes.h"
#include "Runtime/Camera/Benchmarks/Common/BenchmarkStartup.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/Tests/RawGlQuads.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// The copy and depth benchmarks take their render textures, raw framebuffers and raw viewports
// from this one size, so both sides of a comparison fill the same 1024 * 768 = 786,432 pixels. The
// benchmark names spell the size out and do not follow a change made here.
constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
// Tied to the grid formulas in DepthScene and BM_RawGlSame1000Draws, which hard-code 40 columns
// and 25 rows: 40 * 25 = 1000. A larger count would put rows above y = 1 unless those numbers
// change with it.
constexpr int32_t kDepthObjects = 1000;

// Resolves shader lookups from two pointers that the benchmark fills in before installing the
// object. It does not own the shaders; the benchmark destroys them once the hooks are uninstalled.
class CopyShaderHooks : public ShaderAssetHooks
{
public:
    Shader* copy = nullptr;
    Shader* copyDepth = nullptr;
    Shader* FindShaderByName(const char* name) override
    {
        // The std::string makes == compare characters rather than addresses. The name must not be
        // null, and one that matches neither string yields a null shader.
        const std::string wanted(name);
        return wanted == "Hidden/BlitCopy" ? copy : (wanted == "Hidden/BlitCopyDepth" ? copyDepth : nullptr);
    }
};

RenderTexture* MakeTarget(int32_t depthFormat)
{
    auto* texture = static_cast<RenderTexture*>(
        Object::AllocateAndAssignInstanceID(ProduceObject<RenderTexture>(MemLabel::BaseObject, kCreateObjectDefault)));
    // Defaults go in first, so that the size and depth format set after them are the values
    // Create() works from. The caller owns the result and ends it with DestroySingleObject.
    texture->ResetToDefaults();
    texture->SetWidth(kWidth);
    texture->SetHeight(kHeight);
    texture->SetDepthFormat(depthFormat);
    texture->AwakeAfterLoad(kInstantiateOrCreateFromCode);
    texture->Create();
    return texture;
}

// Returns the framebuffer and hands the colour texture back through the reference; the caller
// deletes both. On return the new framebuffer and its texture are still bound, which callers have
// to allow for.
GLuint MakeRawTarget(GLuint& texture, bool depth)
{
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Only mip level 0 has storage. The default minifying filter expects a full mip chain and
    // would leave the texture incomplete, so sampling it in the raw quad benchmark would not read
    // the image.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // Needed by the raw depth draws: in a framebuffer with no depth attachment, the GL depth test
    // passes every fragment.
    if (depth)
    {
        GLuint renderbuffer = 0;
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
    }
    return framebuffer;
}

void BM_BlitCopy1024x768(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartGlesBenchmark(state, gles))
        return;
    std::string error;
    CopyShaderHooks hooks;
    hooks.copy = LoadBakedShaderForTest(KORVA_BUILTIN_SHADER_FILE, "Hidden/BlitCopy", error);
    hooks.copyDepth = LoadBakedShaderForTest(KORVA_BUILTIN_SHADER_FILE, "Hidden/BlitCopyDepth", error);
    if (hooks.copy == nullptr || hooks.copyDepth == nullptr)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    // The hooks object is a local, so the pointer installed here has to be taken back before the
    // function returns.
    SetShaderAssetHooks(&hooks);
    RenderTexture* source = MakeTarget(0);
    RenderTexture* destination = MakeTarget(0);
    GfxDevice& device = gles.Device();
    {
        // The copy covers the whole target, as the raw peers do.
        device.BeginFrame();
        // One untimed copy, which also keeps first-use costs out of the timed loop. The viewport
        // is read before EndFrame, while it is still the one the copy left behind.
        ImageFilters::BlitCopy(GetDefaultPassContext(), source, destination);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        device.EndFrame();
        // Elements 2 and 3 of GL_VIEWPORT are width and height. There is no return after the
        // error: a skipped state makes the timing loop run zero times, and control falls through
        // to the clean-up below.
        if (viewport[2] != kWidth || viewport[3] != kHeight)
            state.SkipWithError("the copy does not cover the target");
    }
    for (auto _ : state)
    {
        device.BeginFrame();
        ImageFilters::BlitCopy(GetDefaultPassContext(), source, destination);
        glFinish();
        device.EndFrame();
    }
    // Clean-up runs from user to used: the active target is let go before the textures are
    // destroyed, the blit materials and the hooks go before the shaders, and the surface registry
    // goes after both textures.
    RenderTexture::SetActive(nullptr);
    ImageFilters::UnloadBlitMaterials();
    SetShaderAssetHooks(nullptr);
    DestroySingleObject(destination);
    DestroySingleObject(source);
    DestroySingleObject(hooks.copyDepth);
    DestroySingleObject(hooks.copy);
    RenderTexture::DestroySurfaceRegistry();
}
// Wall time is what counts here, because the driver may rasterise on other threads while this one
// waits in glFinish, and the CPU time of the calling thread would miss that work.
BENCHMARK(BM_BlitCopy1024x768)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GlBlitFramebuffer1024x768(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!gles.Start(kGLLevelES3, 64, false))
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    GLuint textures[2] = {};
    const GLuint source = MakeRawTarget(textures[0], false);
    const GLuint destination = MakeRawTarget(textures[1], false);
    for (auto _ : state)
    {
        // MakeRawTarget left the destination bound for both reading and drawing, so the read side
        // has to be pointed at the source. Rebinding in every iteration makes the two binds part
        // of the measured cost.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination);
        // Equal source and destination rectangles give a one-to-one copy, so GL_NEAREST takes each
        // pixel unchanged and no filtering is timed.
        glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glFinish();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const GLuint framebuffers[2] = {source, destination};
    glDeleteFramebuffers(2, framebuffers);
    glDeleteTextures(2, textures);
}
BENCHMARK(BM_GlBlitFramebuffer1024x768)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RawGlCopyQuad1024x768(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!gles.Start(kGLLevelES3, 64, false))
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    // Both stages are cut from the same shader text, so they agree on the names looked up below:
    // _MainTex, glstate_matrix_mvp, in_POSITION0 and in_TEXCOORD0.
    const std::string vertex = ShaderTextStage(KORVA_BLIT_COPY_SOURCE, "VERTEX");
    const std::string fragment = ShaderTextStage(KORVA_BLIT_COPY_SOURCE, "FRAGMENT");
    const GLuint program = LinkRawGlProgram(vertex.c_str(), fragment.c_str());
    if (program == 0)
    {
        state.SkipWithError("the raw program does not link");
        return;
    }
    GLuint textures[2] = {};
    MakeRawTarget(textures[0], false);
    const GLuint destination = MakeRawTarget(textures[1], false);
    glUseProgram(program);
    // glUniform calls act on the program in use, so glUseProgram has to come first. The value 0 is
    // a texture unit, matching GL_TEXTURE0 below, and not a texture name.
    glUniform1i(glGetUniformLocation(program, "_MainTex"), 0);
    Matrix4x4f projection;
    // Maps the unit square onto the whole viewport: (0, 0) goes to (-1, -1) and (1, 1) to (1, 1).
    // The quad's z of 0 lies between the -1 and 100 planes, so it is not clipped.
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    glUniformMatrix4fv(glGetUniformLocation(program, "glstate_matrix_mvp"), 1, GL_FALSE, projection.GetPtr());
    glActiveTexture(GL_TEXTURE0);
    // Making the second target left textures[1] bound. Without this bind the quad would sample the
    // very texture it draws into, which GL leaves undefined.
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    // With depth test, blending and culling off, the quad writes its pixels whatever the winding
    // of its triangles, and nothing is read back from the destination.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    struct Vertex
    {
        float position[3];
        float uv[2];
    };
    // Two triangles share the diagonal from (0, 0) to (1, 1). Each uv equals its x and y, so the
    // image arrives unflipped and at the same scale.
    const Vertex quad[6] = {{{0, 0, 0}, {0, 0}}, {{0, 1, 0}, {0, 1}}, {{1, 1, 0}, {1, 1}},
                            {{0, 0, 0}, {0, 0}}, {{1, 1, 0}, {1, 1}}, {{1, 0, 0}, {1, 0}}};
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLint positionAttribute = glGetAttribLocation(program, "in_POSITION0");
    const GLint uvAttribute = glGetAttribLocation(program, "in_TEXCOORD0");
    glEnableVertexAttribArray(GLuint(positionAttribute));
    glEnableVertexAttribArray(GLuint(uvAttribute));
    // The attribute pointers record the buffer bound at this moment, not its storage. That is why
    // they can be set once, before any data exists, and stay valid while glBufferData replaces the
    // storage in each iteration. The uv offset of 12 skips three 4-byte floats.
    glVertexAttribPointer(GLuint(positionAttribute), 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(0));
    glVertexAttribPointer(GLuint(uvAttribute), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(12));
    glBindFramebuffer(GL_FRAMEBUFFER, destination);
    // The viewport is context state and does not follow the framebuffer binding, so it has to be
    // set to the target's size by hand.
    glViewport(0, 0, kWidth, kHeight);
    for (auto _ : state)
    {
        // Streamed as the engine's immediate geometry is.
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glFinish();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteBuffers(1, &buffer);
    glDeleteTextures(2, textures);
    glDeleteProgram(program);
}
BENCHMARK(BM_RawGlCopyQuad1024x768)->Unit(benchmark::kMicrosecond)->UseRealTime();

// 1,000 test quads in a grid across the view, each its own colour.
struct DepthScene
{
    explicit DepthScene(Material& material)
    {
        scene = new SharedRendererScene();
        // Both vectors get their full size before the loop, because the nodes keep pointers to
        // their elements. Growing either one later would leave those pointers dangling.
        colors.resize(kDepthObjects);
        slots.resize(kDepthObjects);
        scene->queue.ReserveNodes(kDepthObjects);
        for (int32_t i = 0; i < kDepthObjects; ++i)
        {
            RenderNode& node = scene->queue.GetNodes()[i];
            // The low byte of the index goes to red and the next byte to green, which keeps all
            // 1,000 colours distinct: i = 999 gives red 231 and green 3, since 3 * 256 + 231 =
            // 999.
            colors[size_t(i)] = ColorRGBA32(uint8_t(i), uint8_t(i >> 8), 100, 255);
            // Columns step by 0.05 and rows by 0.08, both starting at -1. For i = 999 the column
            // is 39 and the row 24, giving x = 0.95 and y = 0.92. The integer division in i / 40
            // is what picks the row.
            const float x = -1.0f + 2.0f * float(i % 40) / 40.0f;
            const float y = -1.0f + 2.0f * float(i / 40) / 25.0f;
            BatchTestNodes::MakeNode(node, x, y, &colors[size_t(i)]);
            node.worldBounds = AABB(Vector3f(x, y, 0.0f), Vector3f(0.1f, 0.1f, 0.1f));
            slots[size_t(i)] = RenderNodeMaterial{material.AcquireSharedMaterialData(), 2000};
            node.materials = &slots[size_t(i)];
            node.materialCount = 1;
            // Single draws, as the raw peer makes them.
            node.callbackFlags = 0;
        }
        // The count is published after every node has been filled in.
        scene->queue.SetRendererNodeCount(kDepthObjects);
    }
    // The body of the destructor runs before the members are destroyed, so the colours and
    // material slots that the nodes point to are still alive during Release().
    ~DepthScene() { scene->Release(); }
    SharedRendererScene* scene;
    std::vector<ColorRGBA32> colors;
    std::vector<RenderNodeMaterial> slots;
};

void BM_DepthPass1000Objects(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartGlesBenchmark(state, gles))
        return;
    std::string error;
    Shader* shader = LoadBakedShaderForTest(KORVA_SETTINGS_SHADER_FILE, "Test/DepthOpaque", error);
    if (shader == nullptr)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    Material* material = Material::CreateMaterial(shader, 0);
    RenderTexture* target = MakeTarget(24);
    {
        // The inner scope ends the scene's life before the material and shader are destroyed
        // below, since its slots refer to the material's shared data.
        DepthScene scene(*material);
        GfxDevice& device = gles.Device();
        for (auto _ : state)
        {
            device.BeginFrame();
            // The target is made active before the clear, so the clear lands on it. Clearing to
            // white and depth 1 in every iteration gives each pass the same start, and the raw
            // peer pays for the same clear.
            RenderTexture::SetActive(target);
            device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
            RenderDepthPass(*scene.scene, ShaderReplaceData{}, GetDefaultPassContext());
            glFinish();
            // As the player ends a frame: the frame's dynamic geometry released.
            device.EndFrame();
            device.DynamicVBOFrameEnd(DynamicVBO::NewFrame());
        }
        RenderTexture::SetActive(nullptr);
    }
    DestroySingleObject(target);
    DestroySingleObject(material);
    DestroySingleObject(shader);
    RenderTexture::DestroySurfaceRegistry();
}
BENCHMARK(BM_DepthPass1000Objects)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RawGlSame1000Draws(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!gles.Start(kGLLevelES3, 64, false))
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    const std::string vertex = ShaderTextStage(KORVA_VERTEX_COLOR_SOURCE, "VERTEX");
    const std::string fragment = ShaderTextStage(KORVA_VERTEX_COLOR_SOURCE, "FRAGMENT");
    const GLuint program = LinkRawGlProgram(vertex.c_str(), fragment.c_str());
    if (program == 0)
    {
        state.SkipWithError("the raw program does not link");
        return;
    }
    GLuint texture = 0;
    const GLuint target = MakeRawTarget(texture, true);
    glUseProgram(program);
    const GLint mvp = glGetUniformLocation(program, "glstate_matrix_mvp");
    glEnable(GL_DEPTH_TEST);
    // Every world matrix has a z of 0, so neighbouring quads can meet at equal depth. GL_LEQUAL
    // lets the later draw through there, while GL_LESS would reject it.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLint positionAttribute = glGetAttribLocation(program, "in_POSITION0");
    const GLint colorAttribute = glGetAttribLocation(program, "in_COLOR0");
    glEnableVertexAttribArray(GLuint(positionAttribute));
    glEnableVertexAttribArray(GLuint(colorAttribute));
    glVertexAttribPointer(GLuint(positionAttribute), 3, GL_FLOAT, GL_FALSE, sizeof(BatchTestNodes::Vertex),
                          reinterpret_cast<const void*>(0));
    // Four normalised bytes, so 255 reaches the shader as 1.0. The offsets 0 and 12 rely on
    // BatchTestNodes::Vertex holding its three position floats first and the colour straight after
    // them.
    glVertexAttribPointer(GLuint(colorAttribute), 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BatchTestNodes::Vertex),
                          reinterpret_cast<const void*>(12));
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, kWidth, kHeight);
    std::vector<Matrix4x4f> worlds(kDepthObjects);
    std::vector<ColorRGBA32> colors(kDepthObjects);
    for (int32_t i = 0; i < kDepthObjects; ++i)
    {
        // Position and colour repeat the formulas in DepthScene and have to change together with
        // them, or the two benchmarks no longer draw the same grid.
        worlds[size_t(i)].SetTranslate(Vector3f(-1.0f + 2.0f * float(i % 40) / 40.0f, -1.0f + 2.0f * float(i / 40) / 25.0f, 0.0f));
        colors[size_t(i)] = ColorRGBA32(uint8_t(i), uint8_t(i >> 8), 100, 255);
    }
    for (auto _ : state)
    {
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int32_t i = 0; i < kDepthObjects; ++i)
        {
            BatchTestNodes::Vertex quad[4];
            uint16_t indices[6];
            // A scratch node that exists to carry the colour pointer into WriteQuad. The quad is
            // written around the origin because the world matrix, uploaded below, moves it into
            // place.
            RenderNode node{};
            node.perClassData = &colors[size_t(i)];
            BatchTestNodes::WriteQuad(node, 0.0f, 0.0f, quad, indices, 0);
            // The quad's indices are expanded into six vertices, so glDrawArrays can draw them
            // without an index buffer.
            const BatchTestNodes::Vertex triangles[6] = {quad[indices[0]], quad[indices[1]], quad[indices[2]],
                                                         quad[indices[3]], quad[indices[4]], quad[indices[5]]};
            // The world matrix goes in as the whole mvp, with no view or projection applied.
            // Matrix, buffer upload and draw make three GL calls per object, 3,000 in each
            // iteration.
            glUniformMatrix4fv(mvp, 1, GL_FALSE, worlds[size_t(i)].GetPtr());
            glBufferData(GL_ARRAY_BUFFER, sizeof(triangles), triangles, GL_STREAM_DRAW);
            glDrawArrays(GL_TRIANGLES, 0, 6);
        }
        // One wait for the whole batch, as in BM_DepthPass1000Objects. The reported time covers
        // all 1,000 draws: 1,000 microseconds would mean 1 microsecond per draw.
        glFinish();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteBuffers(1, &buffer);
    glDeleteTextures(1, &texture);
    glDeleteProgram(program);
}
BENCHMARK(BM_RawGlSame1000Draws)->Unit(benchmark::kMicrosecond)->UseRealTime();
void BM_SkySphere(benchmark::State& state)
{
    // Start-up is spelled out here instead of going through StartGlesBenchmark. The engine classes
    // are started before the shader and material are created.
    Thread::InitMainThreadID();
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!gles.Start(kGLLevelES3, 64, false))
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    StartEngineClasses();
    ResetDynamicVBOFramesForTests();
    std::string error;
    Shader* shader = LoadBakedShaderForTest(KORVA_SETTINGS_SHADER_FILE, "Test/DirectionSky", error);
    if (shader == nullptr)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    Material* material = Material::CreateMaterial(shader, 0);
    GfxDevice& device = gles.Device();
    for (auto _ : state)
    {
        device.BeginFrame();
        DrawSkyboxSphere(*material);
        glFinish();
        device.EndFrame();
    }
    // The release happens while gles is still alive; as a local it is destroyed when the function
    // returns, after these calls.
    ReleaseSkyboxBuffers();
    DestroySingleObject(material);
    DestroySingleObject(shader);
}
BENCHMARK(BM_SkySphere)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RawGlSkySphereDraw(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!gles.Start(kGLLevelES3, 64, false))
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    const std::string vertex = ShaderTextStage(KORVA_SKY_SPHERE_SOURCE, "VERTEX");
    const std::string fragment = ShaderTextStage(KORVA_SKY_SPHERE_SOURCE, "FRAGMENT");
    const GLuint program = LinkRawGlProgram(vertex.c_str(), fragment.c_str());
    if (program == 0)
    {
        state.SkipWithError("the raw program does not link");
        return;
    }
    std::vector<SkySphereVertex> vertices;
    BuildSkySphereVertices(vertices);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Uploaded once, outside the loop, so an iteration is a single draw and a glFinish, unlike the
    // raw quads above, which stream their vertices each time.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(SkySphereVertex)), vertices.data(), GL_STATIC_DRAW);
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "glstate_matrix_mvp"), 1, GL_FALSE, Matrix4x4f::identity.GetPtr());
    const GLint positionAttribute = glGetAttribLocation(program, "in_POSITION0");
    const GLint directionAttribute = glGetAttribLocation(program, "in_TEXCOORD0");
    glEnableVertexAttribArray(GLuint(positionAttribute));
    glEnableVertexAttribArray(GLuint(directionAttribute));
    glVertexAttribPointer(GLuint(positionAttribute), 3, GL_FLOAT, GL_FALSE, sizeof(SkySphereVertex), reinterpret_cast<const void*>(0));
    // The direction starts at byte 16 although the position reads only 12 bytes, so 4 bytes of
    // SkySphereVertex are skipped. A change to that struct has to be carried over here.
    glVertexAttribPointer(GLuint(directionAttribute), 3, GL_FLOAT, GL_FALSE, sizeof(SkySphereVertex), reinterpret_cast<const void*>(16));
    // Triangles are drawn whichever way they face, and earlier depth values cannot reject them.
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    for (auto _ : state)
    {
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
        glFinish();
    }
    glDeleteBuffers(1, &buffer);
    glDeleteProgram(program);
}
BENCHMARK(BM_RawGlSkySphereDraw)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

// Expands to main(), so this file builds into a program of its own and cannot be linked together
// with another file that uses the macro.
BENCHMARK_MAIN();
