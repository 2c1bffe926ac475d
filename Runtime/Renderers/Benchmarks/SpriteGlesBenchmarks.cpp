// 1,000 alpha-blended sprites of 64 pixels from one 256 x 256 texture in a
// 1280 x 720 frame on the OpenGL ES device over Mesa (llvmpipe), positions
// moving every frame, in one run: DrawSpriteRenderNodesBatched under the
// built-in "Korva/Sprite" pass against a raw GL program that writes the same
// quads into one stream buffer and draws them with one glDrawElements. Each
// frame is finished (glFinish), so the rasteriser's time is in both.
//
// The device's GL calls of a frame, recorded: the clear, one pass state, one
// vertex and one index map with its flush and unmap, three attribute
// pointers, the matrix and one draw; no state is set to the value it has.
// What the peer leaves out is the pass's own state: "Korva/Sprite" tests
// depth (less-or-equal, writes off), a depth read for each of the frame's
// four million fragments, and the frame's clear takes stencil too. Given the
// same depth test and clear, the peer runs as fast as the device (medians
// 1.00 and 1.01 against 1.18 and 1.12 unchanged; nine interleaved
// repetitions on one processor with LP_NUM_THREADS=1, load 11). Frames that
// ended no dynamic geometry frame (DynamicVBOFrameEnd) took a fresh 128 KiB
// buffer each; ended as the player ends them, the medians were 1.09 and 1.10.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/EngineClasses/EngineModules.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/GfxDevice/opengles/Tests/RawGlQuads.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Renderers/SpriteNodeDraws.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
constexpr int32_t kFrameWidth = 1280;
constexpr int32_t kFrameHeight = 720;
constexpr int32_t kSprites = 1000;
constexpr int32_t kTextureSide = 256;
constexpr float kHalf = 32.0f;

// The texture's texels: a colour ramp whose alpha falls off from the centre.
std::vector<uint8_t> SpriteTexels()
{
    std::vector<uint8_t> texels(static_cast<size_t>(kTextureSide) * kTextureSide * 4);
    for (int32_t y = 0; y < kTextureSide; ++y)
    {
        for (int32_t x = 0; x < kTextureSide; ++x)
        {
            uint8_t* p = &texels[(static_cast<size_t>(y) * kTextureSide + static_cast<size_t>(x)) * 4];
            const int32_t dx = x - kTextureSide / 2;
            const int32_t dy = y - kTextureSide / 2;
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 160;
            p[3] = static_cast<uint8_t>(dx * dx + dy * dy < 128 * 128 ? 255 - (dx * dx + dy * dy) / 65 : 0);
        }
    }
    return texels;
}

// Where sprite i is in frame f, in pixels.
void SpritePosition(int32_t i, int64_t frame, float& x, float& y)
{
    x = static_cast<float>((i * 37 + frame * 3) % kFrameWidth);
    y = static_cast<float>((i * 53 + frame * 2) % kFrameHeight);
}

// A projection from pixels, bottom left at the origin.
Matrix4x4f PixelProjection()
{
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, static_cast<float>(kFrameWidth), 0.0f, static_cast<float>(kFrameHeight), -1.0f, 1.0f);
    return projection;
}

// llvmpipe started at the frame's width, or the benchmark marked skipped.
bool StartGles(QuenlarTesting::QuenlarGlesEnvironment& gles, benchmark::State& state)
{
    if (gles.Start(kGLLevelES3, kFrameWidth, false))
        return true;
    state.SkipWithError("no OpenGL ES context");
    return false;
}

void BM_SpriteNodesBatchedOnGles(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartGles(gles, state))
        return;
    InstallEngineModules();
    InitializeEngineClasses();
    CreateVertexFormatCache();
    StaticVertexFormat::InitializeAll();
    std::string error;
    Shader* shader = LoadBakedShaderForTest(KORVA_BUILTIN_SHADER_FILE, "Korva/Sprite", error);
    if (shader == nullptr)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    auto* texture =
        static_cast<Texture2D*>(Object::AllocateAndAssignInstanceID(ProduceObject<Texture2D>(MemLabel::BaseObject, kCreateObjectDefault)));
    texture->ResetToDefaults();
    texture->InitTexture(kTextureSide, kTextureSide, kTexFormatRGBA32, 0);
    const std::vector<uint8_t> texels = SpriteTexels();
    std::memcpy(texture->GetTextureData()->GetData(), texels.data(), texels.size());
    texture->Apply(false, false);

    auto* shared = new SharedSpriteRenderData();
    shared->vertices.resize(4);
    const float xs[] = {-kHalf, kHalf, -kHalf, kHalf};
    const float ys[] = {-kHalf, -kHalf, kHalf, kHalf};
    for (int32_t i = 0; i < 4; ++i)
        shared->vertices[i] = {Vector3f(xs[i], ys[i], 0.0f), Vector2f(xs[i] > 0 ? 1.0f : 0.0f, ys[i] > 0 ? 1.0f : 0.0f)};
    const uint16_t quad[] = {0, 2, 1, 1, 2, 3};
    shared->indices.assign(quad, quad + 6);
    std::vector<RenderNode> nodes(kSprites);
    std::vector<SpriteNodeData> data(kSprites);
    std::vector<BatchEntry> entries(kSprites);
    for (int32_t i = 0; i < kSprites; ++i)
    {
        nodes[i] = RenderNode{};
        nodes[i].worldMatrix.SetIdentity();
        data[i] = SpriteNodeData{shared, false, false, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)};
        nodes[i].perClassData = &data[i];
        entries[i] = BatchEntry{static_cast<uint32_t>(i), 0};
    }

    FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    ShaderPropertySheet properties{MemLabel::Shader};
    properties.CopyFrom(*shader->GetParsedShader()->m_DefaultProperties);
    properties.SetTextureWithID(mainTex.index, static_cast<int32_t>(texture->GetTextureID()), 2, 0);
    Quenlar::ParsedShader& parsed = *shader->GetParsedShader();
    const ShaderPropertySheet* global = &GetDefaultPassContext().properties;
    const uint32_t stateKey = ComputeStateValuesHash(parsed.m_StatePropertyIDs, &properties, global);
    parsed.PrepareStateCache(static_cast<int32_t>(stateKey), &properties, global);
    Quenlar::Pass& pass = *parsed.GetSubShader(0).m_Passes[0];

    GfxDevice& device = gles.Device();
    const BatchDrawRecord record = {entries.data(), static_cast<uint32_t>(entries.size()), 1, nullptr};
    int64_t frame = 0;
    int32_t draws = 0;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kSprites; ++i)
        {
            float x = 0.0f;
            float y = 0.0f;
            SpritePosition(i, frame, x, y);
            nodes[i].worldMatrix.Get(0, 3) = x;
            nodes[i].worldMatrix.Get(1, 3) = y;
        }
        gles.BeginBlackFrame();
        device.SetViewport({0, 0, kFrameWidth, kFrameHeight});
        device.SetProjectionMatrix(PixelProjection());
        const uint32_t* channels = pass.ApplyPass(stateKey, properties, GetDefaultPassContext(), shader, nullptr, nullptr);
        device.GetFrameStats().ResetFrame();
        DrawSpriteRenderNodesBatched(nodes.data(), record, channels);
        draws = device.GetFrameStats().drawCalls;
        glFinish();
        // As the player ends its frames: the frame's geometry buffers go back
        // to the pool.
        device.DynamicVBOFrameEnd(DynamicVBO::NewFrame());
        device.EndFrame();
        ++frame;
    }
    // One draw for the whole run.
    state.counters["draws"] = static_cast<double>(draws);
    shared->Release();
    DestroySingleObject(texture);
    DestroySingleObject(shader);
    DestroyVertexFormatCache();
    CleanupEngineClasses();
}
BENCHMARK(BM_SpriteNodesBatchedOnGles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawGlSpritesOneDraw(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartGles(gles, state))
        return;
    const char* vertexSource = "#version 300 es\n"
                               "layout(location = 0) in vec3 position;\n"
                               "layout(location = 1) in vec4 color;\n"
                               "layout(location = 2) in vec2 uv;\n"
                               "uniform mat4 projection;\n"
                               "out vec4 vColor;\n"
                               "out vec2 vUv;\n"
                               "void main() { vColor = color; vUv = uv; gl_Position = projection * vec4(position, 1.0); }\n";
    const char* fragmentSource = "#version 300 es\n"
                                 "precision mediump float;\n"
                                 "in vec4 vColor;\n"
                                 "in vec2 vUv;\n"
                                 "uniform sampler2D mainTex;\n"
                                 "out vec4 fragColor;\n"
                                 "void main() { fragColor = texture(mainTex, vUv) * vColor; }\n";
    const GLuint program = LinkRawGlProgram(vertexSource, fragmentSource);
    if (program == 0)
    {
        state.SkipWithError("the raw program does not link");
        return;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const std::vector<uint8_t> texels = SpriteTexels();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSide, kTextureSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    using Vertex = RawGlVertex;
    std::vector<Vertex> vertices(static_cast<size_t>(kSprites) * 4);
    std::vector<uint16_t> indices(static_cast<size_t>(kSprites) * 6);
    const uint16_t quad[] = {0, 2, 1, 1, 2, 3};
    for (int32_t i = 0; i < kSprites; ++i)
        for (int32_t k = 0; k < 6; ++k)
            indices[static_cast<size_t>(i) * 6 + static_cast<size_t>(k)] = static_cast<uint16_t>(i * 4 + quad[k]);
    const RawGlQuadBuffers quadBuffers(indices);
    glUseProgram(program);
    const Matrix4x4f projection = PixelProjection();
    glUniformMatrix4fv(glGetUniformLocation(program, "projection"), 1, GL_FALSE, projection.GetPtr());
    glUniform1i(glGetUniformLocation(program, "mainTex"), 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    const float corners[4][2] = {{-kHalf, -kHalf}, {kHalf, -kHalf}, {-kHalf, kHalf}, {kHalf, kHalf}};
    int64_t frame = 0;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kSprites; ++i)
        {
            float x = 0.0f;
            float y = 0.0f;
            SpritePosition(i, frame, x, y);
            for (int32_t k = 0; k < 4; ++k)
            {
                Vertex& v = vertices[static_cast<size_t>(i) * 4 + static_cast<size_t>(k)];
                v = Vertex{{x + corners[k][0], y + corners[k][1], 0.0f},
                           0xFFFFFFFFu,
                           {corners[k][0] > 0 ? 1.0f : 0.0f, corners[k][1] > 0 ? 1.0f : 0.0f}};
            }
        }
        glViewport(0, 0, kFrameWidth, kFrameHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        glFinish();
        ++frame;
    }
    glDeleteTextures(1, &texture);
    glDeleteProgram(program);
}
BENCHMARK(BM_RawGlSpritesOneDraw)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
