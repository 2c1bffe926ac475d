// The motion-vector step of a camera over 1,000 test quads that each moved
// since the last frame, on the OpenGL ES device over Mesa (llvmpipe,
// 256 x 256): the camera's full-screen pass and one draw per quad with the
// built-in motion-vector shader, against the same draws made with raw GL (a
// half-float RG target with its own depth, the full-screen pass over a depth
// texture, then each quad with its two world and two view-projection
// matrices). The test quads stream their vertices and indices through the
// dynamic buffer, so the raw side streams the same geometry too, written
// into one buffer a frame. Each frame is finished (glFinish), so the
// rasteriser's time is in both. Nine repetitions, the two programs run in
// turn (each first in every other one), on one processor of the busy machine
// (load 8), glibc trimming off as for the forward frame: 0.84 / 1.25 / 1.28
// times the raw draws (target 1.3; the low one a raw run slowed by another
// process). What is left beyond the raw draws is the engine's per-draw
// machinery: a mapped chunk per quad, the pass's pending values and the
// device's per-draw matrices; the GL driver's and the rasteriser's time is
// the same on both sides.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraParts.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/MotionVectors.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/RenderLoops/RenderPipelineProperties.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Benchmarks/Common/BenchmarkStartup.h"
#include "Runtime/Camera/Tests/Common/BatchTestNodes.h"
#include "Runtime/Camera/Tests/Common/GoldenTestCamera.h"
#include "Runtime/Camera/Tests/Common/RenderTextureServices.h"
#include "Runtime/GfxDevice/opengles/Tests/RawGlQuads.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Threads/Thread.h"
#include "tools/TestSupport/TestRenderer.h"

namespace
{
// Side in pixels of the raw program's colour, depth and viewport, and the size both programs pass
// to gles.Start. The two timings compare like with like as long as both take it from here.
constexpr int32_t kMotionSide = 256;
// Fills the 40 x 25 grid of QuadCorner exactly. The raw side's 16-bit indices put no limit on this
// count, because each quad's indices start again from its own first vertex.
constexpr int32_t kMovingQuads = 1000;
// World units along x that each quad has moved since the last frame. Under the raw side's -1 to 1
// projection this is 0.005 of the target's width, or 1.28 of 256 pixels.
constexpr float kMove = 0.01f;

// Lower left corner of quad i, with the column from i % 40 and the row from i / 40. Quad 41 is
// column 1, row 1, at (-0.95375, -0.926); the last, 999, is column 39, row 24, at (0.80375,
// 0.776). Both programs place their quads through it, so they cover the same pixels.
Vector2f QuadCorner(int32_t i)
{
    return Vector2f(-1.0f + 1.85f * float(i % 40) / 40.0f, -1.0f + 1.85f * float(i / 40) / 25.0f);
}

// Builds the scene, culls it and sorts it into render lists once, then times just the frame:
// target setup, RenderMotionVectors and the finish. Teardown runs in an order that matters, since
// the scene, the fills and the manager table hold pointers to objects made here.
void BM_MotionVectorsOnGles(benchmark::State& state)
{
    Thread::InitMainThreadID();
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!gles.Start(kGLLevelES3, kMotionSide, false))
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    StartEngineClasses();
    ResetDynamicVBOFramesForTests();
    StartRenderTextureServices();
    std::string error;
    Shader* motion = LoadBakedShaderForTest(KORVA_BUILTIN_SHADER_FILE, "Hidden/Internal-MotionVectors", error);
    Shader* colored = LoadBakedShaderForTest(KORVA_BUILTIN_SHADER_FILE, "Hidden/Internal-Colored", error);
    if (motion == nullptr || colored == nullptr)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    auto* graphics = static_cast<GraphicsSettings*>(
        CreateObjectFromClassRecord(&GraphicsSettings::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    graphics->ResetToDefaults();
    SetGameManagerInTable(GraphicsSettings::kManagerTableIndex, graphics);
    // The settings name the built-in shader by instance ID, so the loaded shader has to stay alive
    // until the last frame is drawn; it is destroyed in the teardown.
    graphics->GetBuiltinShaderSettings(GraphicsSettings::kMotionVectors).m_Shader.instanceID = motion->GetInstanceID();
    Material* material = Material::CreateMaterial(colored, 0);

    // One colour per quad, sized in full at once: SetQuad is handed the address of an element, and
    // a vector that grew later would move them.
    std::vector<ColorRGBA32> colors(kMovingQuads, ColorRGBA32(200, 200, 200, 255));
    std::vector<std::unique_ptr<TestRenderer>> renderers;
    TestRendererFills fills;
    // Turns a plain node into a moved quad. It captures the colours by reference, so it has to be
    // unregistered before this function returns.
    fills.finish = [&](RenderNode& node, const TestRenderer& renderer)
    {
        // Serials count from 1 and the grid and colours from 0, so serial 1 is quad 0.
        const int32_t i = renderer.serial - 1;
        const Vector2f corner = QuadCorner(i);
        BatchTestNodes::SetQuad(node, corner.x, corner.y, &colors[size_t(i)]);
        // Last frame's matrix is this frame's with the x translation set back by kMove, so a quad
        // now at x = 0.5 was at 0.49. The copy has to come after SetQuad, or it would take a world
        // matrix that is not yet the quad's.
        node.previousWorldMatrix = node.worldMatrix;
        node.previousWorldMatrix.Get(0, 3) -= kMove;
        // Clears the whole motion-vector field before writing 1 into it, so no bit of an earlier
        // value is left and the node's other flags stay as they were.
        node.data.flags = (node.data.flags & ~uint32_t(kNodeMotionVectorMask)) | (1u << kNodeMotionVectorShift);
        node.callbackFlags = 0;
    };
    RegisterTestRendererFills(fills);
    for (int32_t i = 0; i < kMovingQuads; ++i)
    {
        const Vector2f corner = QuadCorner(i);
        const float half = BatchTestNodes::kQuadSide * 0.5f;
        // The box is given as centre and half size, while QuadCorner gives a corner, hence the
        // shift by half a side. The 0.01 in z gives the flat quad some thickness for culling.
        const AABB box(Vector3f(corner.x + half, corner.y + half, 0.0f), Vector3f(half, half, 0.01f));
        renderers.push_back(std::make_unique<TestRenderer>(0, box, std::vector<InstanceID>{material->GetInstanceID()}));
        // The serial must be in place before culling, because the finish callback turns it into
        // the quad's grid position and colour.
        renderers.back()->serial = i + 1;
        // The scene gets a raw pointer. Each renderer sits in its own allocation, so its address
        // holds while the vector grows.
        renderers.back()->handle = GetRendererScene().AddRenderer(renderers.back().get());
    }
    std::vector<InstanceID> made;
    Camera* camera = &MakeGoldenTestCamera("MotionCamera", made);
    GfxDevice& device = GetGfxDevice();
    camera->SetDepthTextureMode(5);
    camera->ResetPreviousViewProjectionMatrix();

    // The far plane stands in for the depth texture.
    RenderTexturePool& pool = *GetRenderTexturePool();
    RenderTexture* farDepth = pool.GetTempBuffer(4, 4, 0, device.GetDefaultRTFormat(), 0, 1, 0, 1);
    farDepth->Create();
    // The clear goes to the active target, so the texture is active just for that and is released
    // again before the camera sets its own. Every channel becomes 1, whichever one the shader
    // reads as depth.
    RenderTexture::SetActive(farDepth);
    device.Clear(kGfxClearColor, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
    RenderTexture::SetActive(nullptr);
    GetDefaultPassContext().properties.SetTexture(GetRenderPipelineProperties().cameraDepthTexture.index, farDepth);

    CullResults results;
    // The callback passed here changes nothing; what makes the nodes moving quads is in the
    // registered finish callback.
    SharedRendererScene* scene = CullTestRenderers(*camera, results, [](RenderNode&, const TestRenderer&) {});
    CameraRenderLoop& loop = camera->GetRenderLoop();
    // The context and its object lists are made once and used by every iteration, which keeps
    // culling and list building out of the measured time.
    RenderLoopContext& context = *CreateRenderLoopContext(*camera, *scene, loop);
    PrepareRenderLoopContext(context);
    BuildRenderObjectLists(context);
    int32_t draws = 0;
    for (auto _ : state)
    {
        device.BeginFrame();
        camera->SetupRender(GetDefaultPassContext(), kRenderSetTargetAndViewport);
        // The frame's count is read before and after the pass, so the difference holds the draws
        // of RenderMotionVectors alone.
        const int32_t before = device.GetFrameStats().drawCalls;
        RenderMotionVectors(context);
        draws = device.GetFrameStats().drawCalls - before;
        // GL may return from a draw long before it is carried out. Waiting here puts the
        // rasterising into this iteration instead of a later one.
        glFinish();
        // A motion texture left in the loop's slot goes back to the pool each frame, so iterations
        // do not pile up targets. The slot is then emptied, or the next frame or the cleanup could
        // find a texture that was already given back.
        if (RenderTexture* texture = loop.GetTempTexture(kMotionVectorTextureSlot))
            pool.ReleaseTempBuffer(texture);
        loop.SetTempTexture(kMotionVectorTextureSlot, nullptr);
        device.EndFrame();
        // Moves the dynamic buffer on to a new frame, so the geometry streamed by one iteration
        // does not add up with that of the next.
        device.DynamicVBOFrameEnd(DynamicVBO::NewFrame());
    }
    // The count of the last frame, under the same counter name as on the raw side, so a difference
    // in work shows beside the times.
    state.counters["draws"] = double(draws);
    loop.Cleanup();
    pool.ReleaseTempBuffer(farDepth);
    // The scene lets go of its renderer pointers first; the renderers themselves are freed on the
    // next line.
    ResetRendererSceneForTests();
    renderers.clear();
    // Objects are looked up again by ID, because destroying one may take others with it; an ID
    // that no longer resolves is passed over.
    for (const InstanceID id : made)
        if (Object* object = Object::IDToPointer(id))
            DestroyObjectHighLevel(object, false);
    DestroySingleObject(material);
    // The table entry is emptied before the settings object dies, so no lookup in between can
    // return a dangling pointer. In the same way the material goes before its shader.
    SetGameManagerInTable(GraphicsSettings::kManagerTableIndex, nullptr);
    DestroySingleObject(graphics);
    DestroySingleObject(colored);
    DestroySingleObject(motion);
    UnregisterTestRendererFills();
    StopRenderTextureServices();
    ResetDynamicVBOFramesForTests();
}
// Wall time is needed here: llvmpipe rasterises on threads of its own, whose work the main
// thread's CPU time would leave out.
BENCHMARK(BM_MotionVectorsOnGles)->Unit(benchmark::kMillisecond)->UseRealTime();

// Makes the same picture with bare GL calls: one full-screen draw that writes camera motion and
// depth, then one draw per quad tested against that depth. Programs, targets and uniform locations
// are set up before the loop; the geometry upload and all per-draw state are inside it.
void BM_RawGlMotionVectors(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!gles.Start(kGLLevelES3, kMotionSide, false))
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    // Corners run from 0 to 1 and serve directly as texture coordinates; times 2 minus 1 stretches
    // them over clip space, so the quad covers the whole viewport.
    const char* cameraVertex = "#version 300 es\n"
                               "layout(location = 0) in vec3 position;\n"
                               "out vec2 uv;\n"
                               "void main() { uv = position.xy; gl_Position = vec4(position.xy * 2.0 - 1.0, 0.0, 1.0); }\n";
    // Rebuilds each pixel's world position from its depth, projects it with the previous matrix
    // and stores how far the pixel has moved in texture coordinates. It also copies the sampled
    // depth into the target's own depth buffer, which the quads are then tested against.
    const char* cameraFragment = "#version 300 es\n"
                                 "precision highp float;\n"
                                 "in vec2 uv;\n"
                                 "uniform mat4 nonJittered;\n"
                                 "uniform mat4 previous;\n"
                                 "uniform sampler2D depthTexture;\n"
                                 "out vec4 motion;\n"
                                 "void main() {\n"
                                 "  float depth = texture(depthTexture, uv).r;\n"
                                 "  vec4 world = inverse(nonJittered) * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);\n"
                                 "  vec4 clip = previous * vec4(world.xyz / world.w, 1.0);\n"
                                 "  motion = vec4(uv - (clip.xy / clip.w * 0.5 + 0.5), 0.0, 1.0);\n"
                                 "  gl_FragDepth = depth;\n"
                                 "}\n";
    // Passes both clip positions on undivided, so the division by w happens per pixel. Depth is
    // pulled 0.001 towards the viewer, so a surface whose own depth is already in the buffer still
    // passes the test despite rounding.
    const char* objectVertex = "#version 300 es\n"
                               "layout(location = 0) in vec3 position;\n"
                               "uniform mat4 nonJittered;\n"
                               "uniform mat4 previous;\n"
                               "uniform mat4 world;\n"
                               "uniform mat4 previousWorld;\n"
                               "out vec4 current;\n"
                               "out vec4 last;\n"
                               "void main() {\n"
                               "  current = nonJittered * (world * vec4(position, 1.0));\n"
                               "  last = previous * (previousWorld * vec4(position, 1.0));\n"
                               "  gl_Position = current;\n"
                               "  gl_Position.z -= 0.001 * gl_Position.w;\n"
                               "}\n";
    // Half the clip-space difference is the motion in texture coordinates, as clip space is 2 wide
    // and a texture 1. A move of 0.01 under this projection gives 0.005.
    const char* objectFragment = "#version 300 es\n"
                                 "precision highp float;\n"
                                 "in vec4 current;\n"
                                 "in vec4 last;\n"
                                 "out vec4 motion;\n"
                                 "void main() { motion = vec4((current.xy / current.w - last.xy / last.w) * 0.5, 0.0, 1.0); }\n";
    const GLuint cameraProgram = LinkRawGlProgram(cameraVertex, cameraFragment);
    const GLuint objectProgram = LinkRawGlProgram(objectVertex, objectFragment);
    if (cameraProgram == 0 || objectProgram == 0)
    {
        state.SkipWithError("the raw programs do not link");
        return;
    }
    GLuint target = 0, colour = 0, depth = 0, depthTexture = 0;
    glGenFramebuffers(1, &target);
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RG16F, kMotionSide, kMotionSide);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kMotionSide, kMotionSide);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    // One byte per texel of a 4 x 4 texture. 255 reads as 1.0, the far plane. Rows of four bytes
    // also fit GL's default unpack alignment of 4.
    const uint8_t far[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    glGenTextures(1, &depthTexture);
    glBindTexture(GL_TEXTURE_2D, depthTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 4, 4, 0, GL_RED, GL_UNSIGNED_BYTE, far);
    // The default minifying filter expects mipmaps. With a single level the texture would be
    // incomplete and read as 0 instead of the far depth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // The full-screen quad.
    const std::vector<RawGlVertex> vertices = {
        {{0.0f, 0.0f, 0.0f}, 0, {0, 0}}, {{1.0f, 0.0f, 0.0f}, 0, {0, 0}}, {{0.0f, 1.0f, 0.0f}, 0, {0, 0}}, {{1.0f, 1.0f, 0.0f}, 0, {0, 0}}};
    // Two triangles, 0-1-2 and 1-3-2, sharing the diagonal from (1, 0) to (0, 1). The vertex
    // upload that follows relies on the array buffer this object leaves bound.
    const RawGlQuadBuffers buffers({0, 1, 2, 1, 3, 2});
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(RawGlVertex)), vertices.data(), GL_STATIC_DRAW);
    // The quads' geometry, streamed each frame as the test renderers stream
    // theirs: each quad's four vertices (position and colour, the test
    // nodes' 16 bytes) at the origin and its six indices, which count from
    // its first vertex as those of a quad's own chunk do. Each draw points
    // the attributes at its quad: with indices into the whole buffer
    // llvmpipe took twice as long over the frame.
    GLuint stream[2] = {};
    GLuint streamArray = 0;
    glGenBuffers(2, stream);
    glGenVertexArrays(1, &streamArray);
    glBindVertexArray(streamArray);
    // The vertex array must be bound first, since it is what records the index buffer. The array
    // buffer is recorded per attribute, at the glVertexAttribPointer calls.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, stream[1]);
    glBindBuffer(GL_ARRAY_BUFFER, stream[0]);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BatchTestNodes::Vertex), reinterpret_cast<const void*>(0));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BatchTestNodes::Vertex), reinterpret_cast<const void*>(12));
    std::vector<BatchTestNodes::Vertex> quadVertices(size_t(kMovingQuads) * 4);
    std::vector<uint16_t> quadIndices(size_t(kMovingQuads) * 6);
    const ColorRGBA32 grey(200, 200, 200, 255);
    RenderNode quadNode;
    // The field takes a non-const pointer but grey is a const object, so code that gets it from
    // the node must only read it.
    quadNode.perClassData = const_cast<ColorRGBA32*>(&grey);
    Matrix4x4f viewProjection;
    // x and y from -1 to 1 make world units equal clip units, and the quads at z = 0 lie between
    // the near and far planes.
    viewProjection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, -4.7f, 95.0f);
    // Locations are looked up once, so that no name lookup is counted in the frame time.
    const GLint cameraNonJittered = glGetUniformLocation(cameraProgram, "nonJittered");
    const GLint cameraPrevious = glGetUniformLocation(cameraProgram, "previous");
    const GLint objectNonJittered = glGetUniformLocation(objectProgram, "nonJittered");
    const GLint objectPrevious = glGetUniformLocation(objectProgram, "previous");
    const GLint worldLocation = glGetUniformLocation(objectProgram, "world");
    const GLint previousWorldLocation = glGetUniformLocation(objectProgram, "previousWorld");
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    int32_t draws = 0;
    for (auto _ : state)
    {
        draws = 0;
        // Written while the GPU is idle: the last frame was finished.
        for (int32_t i = 0; i < kMovingQuads; ++i)
            BatchTestNodes::WriteQuad(quadNode, 0.0f, 0.0f, &quadVertices[size_t(i) * 4], &quadIndices[size_t(i) * 6], 0);
        // The index upload below goes to the index buffer of whichever vertex array is bound.
        // Without this line it would overwrite the full-screen quad's six indices from the second
        // frame on.
        glBindVertexArray(streamArray);
        glBindBuffer(GL_ARRAY_BUFFER, stream[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quadVertices.size() * sizeof(quadVertices[0])), quadVertices.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(quadIndices.size() * sizeof(uint16_t)), quadIndices.data(), GL_STREAM_DRAW);
        glBindVertexArray(buffers.vertexArray);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, kMotionSide, kMotionSide);
        glUseProgram(cameraProgram);
        // The same matrix serves as current and previous, as the camera stands still. The pass
        // still does its full work per pixel and gives zero motion up to rounding.
        glUniformMatrix4fv(cameraNonJittered, 1, GL_FALSE, viewProjection.GetPtr());
        glUniformMatrix4fv(cameraPrevious, 1, GL_FALSE, viewProjection.GetPtr());
        glBindTexture(GL_TEXTURE_2D, depthTexture);
        glEnable(GL_DEPTH_TEST);
        // Depth is written only while the depth test is enabled, so the test stays on but lets
        // everything through. The quad covers every pixel and replaces the last frame's depth and
        // colour, which is why no clear is needed.
        glDepthFunc(GL_ALWAYS);
        glDepthMask(GL_TRUE);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        ++draws;
        glUseProgram(objectProgram);
        glDepthFunc(GL_LEQUAL);
        // The quads are tested against the camera pass's depth but leave it unchanged, so no quad
        // can hide another by depth.
        glDepthMask(GL_FALSE);
        glUniformMatrix4fv(objectNonJittered, 1, GL_FALSE, viewProjection.GetPtr());
        glUniformMatrix4fv(objectPrevious, 1, GL_FALSE, viewProjection.GetPtr());
        glBindVertexArray(streamArray);
        for (int32_t i = 0; i < kMovingQuads; ++i)
        {
            const Vector2f corner = QuadCorner(i);
            Matrix4x4f world = Matrix4x4f::identity;
            world.Get(0, 3) = corner.x;
            world.Get(1, 3) = corner.y;
            Matrix4x4f previousWorld = world;
            // Only x differs from the current matrix, the same shift that the engine side writes
            // into its nodes.
            previousWorld.Get(0, 3) -= kMove;
            glUniformMatrix4fv(worldLocation, 1, GL_FALSE, world.GetPtr());
            glUniformMatrix4fv(previousWorldLocation, 1, GL_FALSE, previousWorld.GetPtr());
            // Byte offset of the quad's first vertex. Quad 2 starts at 2 * 4 * 16 = 128, its
            // colour at 140 and its indices at 2 * 6 * 2 = 24.
            const size_t first = size_t(i) * 4 * sizeof(BatchTestNodes::Vertex);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BatchTestNodes::Vertex), reinterpret_cast<const void*>(first));
            glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BatchTestNodes::Vertex),
                                  reinterpret_cast<const void*>(first + 12));
            // The indices run from 0 to 3 for every quad, so both attribute pointers have to be
            // moved before this draw, or it would repeat the previous quad.
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(size_t(i) * 6 * sizeof(uint16_t)));
            ++draws;
        }
        glFinish();
    }
    // One full-screen draw and 1,000 quads make 1,001.
    state.counters["draws"] = double(draws);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &streamArray);
    glDeleteBuffers(2, stream);
    glDeleteFramebuffers(1, &target);
    glDeleteTextures(1, &colour);
    glDeleteTextures(1, &depthTexture);
    glDeleteRenderbuffers(1, &depth);
    glDeleteProgram(cameraProgram);
    glDeleteProgram(objectProgram);
}
BENCHMARK(BM_RawGlMotionVectors)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
