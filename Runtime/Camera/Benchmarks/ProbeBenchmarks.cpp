// Reflection probes and halos in one run:
// - CubeBlend of two 32-texel cubes into a 128-texel cube with its 8 mips (48
//   face quads) on the OpenGL ES device over Mesa, against the same 48 quads
//   drawn with raw GL through the same shader text; each run is finished
//   (glFinish), so the rasteriser's time is in both.
// - Blending probes for 10,000 renderers over 8 probe boxes, against a
//   brute-force loop with the same rules: every intersecting probe gathered
//   and fully sorted.
// - Halo strip geometry for 1,000 halos, against a scalar loop over a corner
//   table writing the same vertices into plain memory, and a memcpy of the
//   bytes.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Lights/LightHalos.h"
#include "Runtime/Camera/Probes/CubemapUtilities.h"
#include "Runtime/Camera/Probes/ReflectionProbes.h"
#include "Runtime/Camera/Benchmarks/Common/BenchmarkStartup.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/Tests/RawGlQuads.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Halving 128 down to 1 gives 8 levels, and 6 faces each give 48 draws. The check for 48 in the
// engine benchmark has to change along with this side.
constexpr int32_t kDestinationSide = 128;
constexpr int32_t kSourceSide = 32;

// Lets CubeBlend find its shader by name without an asset database: one name is answered with the
// loaded shader and any other with null. The object is a local of the benchmark, so it must be
// uninstalled before it goes out of scope.
class BlendShaderHooks : public ShaderAssetHooks
{
public:
    Shader* blend = nullptr;
    Shader* FindShaderByName(const char* name) override { return std::string(name) == "Hidden/CubeBlend" ? blend : nullptr; }
};

// Makes a cube render texture from code and creates its surfaces. The defaults come first, as they
// would overwrite the setters, and the setters come before Create, which builds from them. The
// caller owns the result and destroys it.
RenderTexture* MakeCube(int32_t side, bool mipmaps)
{
    auto* texture = static_cast<RenderTexture*>(
        Object::AllocateAndAssignInstanceID(ProduceObject<RenderTexture>(MemLabel::BaseObject, kCreateObjectDefault)));
    texture->ResetToDefaults();
    texture->SetWidth(side);
    texture->SetHeight(side);
    texture->SetDimension(4);
    texture->SetDepthFormat(0);
    texture->SetUseMipMap(mipmaps);
    // CubeBlend draws every mip level itself, so generating them from the top level would be extra
    // work that the raw side does not do.
    texture->SetAutoGenerateMips(false);
    texture->AwakeAfterLoad(kInstantiateOrCreateFromCode);
    texture->Create();
    return texture;
}

// Blends once outside the timing, to check the number of draws and to get first-use work done,
// then times one blend per frame.
void BM_CubeBlendWithMips(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartGlesBenchmark(state, gles))
        return;
    std::string error;
    BlendShaderHooks hooks;
    hooks.blend = LoadBakedShaderForTest(KORVA_BUILTIN_SHADER_FILE, "Hidden/CubeBlend", error);
    if (hooks.blend == nullptr)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    SetShaderAssetHooks(&hooks);
    RenderTexture* a = MakeCube(kSourceSide, false);
    RenderTexture* b = MakeCube(kSourceSide, false);
    RenderTexture* destination = MakeCube(kDestinationSide, true);
    GfxDevice& device = gles.Device();
    device.BeginFrame();
    const int32_t before = device.GetFrameStats().drawCalls;
    CubeBlend(a, b, destination, 0.5f);
    // There is no return here: a skipped state makes the loop below run zero times, and the
    // teardown after it still takes place.
    if (device.GetFrameStats().drawCalls - before != 48)
        state.SkipWithError("not 48 blend draws");
    device.EndFrame();
    // A frame each: the immediate geometry's buffer starts afresh as in a player.
    for (auto _ : state)
    {
        device.BeginFrame();
        CubeBlend(a, b, destination, 0.5f);
        // Makes the time cover the finished pixels and not just the handing over of commands; the
        // raw loop ends each round the same way.
        glFinish();
        device.EndFrame();
    }
    // The materials made for the blend go first, while the shader they use still exists; the
    // shader itself is destroyed after the textures.
    UnloadCubemapMaterials();
    SetShaderAssetHooks(nullptr);
    for (Object* object : {static_cast<Object*>(destination), static_cast<Object*>(b), static_cast<Object*>(a)})
        DestroySingleObject(object);
    DestroySingleObject(hooks.blend);
    RenderTexture::DestroySurfaceRegistry();
}
BENCHMARK(BM_CubeBlendWithMips)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Allocates each level without data, as the drawing cost is what counts here. With mipmaps a side
// of 128 gives levels 0 to 7, down to one texel, and the loop ends when the size reaches 0;
// without them it stops after level 0.
GLuint MakeRawCube(int32_t side, bool mipmaps)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
    for (int32_t mip = 0, size = side; size > 0; ++mip, size /= 2)
    {
        // The six face targets are consecutive values in GL, so adding the face index to the first
        // one reaches each of them.
        for (int32_t face = 0; face < 6; ++face)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(face), mip, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        if (!mipmaps)
            break;
    }
    // The filter has to match the levels that exist: a mipmap filter on a cube with one level
    // makes it incomplete, and it would sample as black.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
}

// Compiles the stages out of the same shader source as the engine's and draws 6 faces for each of
// 8 levels. State that stays the same over a run is set once before the loop, so the loop holds
// the least that 48 separate draws need.
void BM_RawGlSameBlendQuads(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!gles.Start(kGLLevelES3, 64, false))
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    const std::string vertex = ShaderTextStage(KORVA_CUBE_BLEND_SOURCE, "VERTEX");
    const std::string fragment = ShaderTextStage(KORVA_CUBE_BLEND_SOURCE, "FRAGMENT");
    const GLuint program = LinkRawGlProgram(vertex.c_str(), fragment.c_str());
    if (program == 0)
    {
        state.SkipWithError("the raw program does not link");
        return;
    }
    const GLuint a = MakeRawCube(kSourceSide, false);
    const GLuint b = MakeRawCube(kSourceSide, false);
    const GLuint destination = MakeRawCube(kDestinationSide, true);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glUseProgram(program);
    // Sampler uniforms hold texture unit numbers, matching the units the cubes are bound to below.
    // Setting uniforms works on the current program, so glUseProgram has to come before.
    glUniform1i(glGetUniformLocation(program, "_TexA"), 0);
    glUniform1i(glGetUniformLocation(program, "_TexB"), 1);
    glUniform1f(glGetUniformLocation(program, "_value"), 0.5f);
    const GLint level = glGetUniformLocation(program, "_Level");
    Matrix4x4f projection;
    // Maps the unit square onto the whole viewport, so each quad with corners 0 and 1 fills its
    // face.
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    glUniformMatrix4fv(glGetUniformLocation(program, "glstate_matrix_mvp"), 1, GL_FALSE, projection.GetPtr());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, a);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_CUBE_MAP, b);
    // Each quad covers its face completely and replaces what was there, so neither a depth buffer
    // nor a clear is needed.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // Position and direction per corner, two triangles per face.
    struct Vertex
    {
        float position[3];
        float direction[3];
    };
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // The attributes are found by the names in the shader text, since their positions are up to
    // the linker.
    const GLint positionAttribute = glGetAttribLocation(program, "in_POSITION0");
    const GLint directionAttribute = glGetAttribLocation(program, "in_TEXCOORD0");
    glEnableVertexAttribArray(GLuint(positionAttribute));
    glEnableVertexAttribArray(GLuint(directionAttribute));
    glVertexAttribPointer(GLuint(positionAttribute), 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(0));
    glVertexAttribPointer(GLuint(directionAttribute), 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(12));
    // Just inside the near plane: with near given as -1 and the view along negative z, that plane
    // lies at z = 1.
    const float z = 0.99998474f;
    for (auto _ : state)
    {
        for (int32_t mip = 0, size = kDestinationSide; size > 0; ++mip, size /= 2)
        {
            // The shader is told the level once per mip, as all six faces of a level share it.
            glUniform1f(level, float(mip));
            // The viewport has to shrink with the level, or the quad would reach past the small
            // face and just a corner of it would be seen.
            glViewport(0, 0, size, size);
            for (int32_t face = 0; face < 6; ++face)
            {
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(face), destination,
                                       mip);
                // The table goes round the face: corners 0, 1, 2, 3 belong to (0, 0), (1, 0), (1,
                // 1), (0, 1). The two triangles are 0-3-2 and 0-2-1, and the direction in each
                // corner picks the texel of the source cubes.
                const float(*c)[3] = kCubeFaceCorners[face];
                const Vertex quad[6] = {{{0, 0, z}, {c[0][0], c[0][1], c[0][2]}}, {{0, 1, z}, {c[3][0], c[3][1], c[3][2]}},
                                        {{1, 1, z}, {c[2][0], c[2][1], c[2][2]}}, {{0, 0, z}, {c[0][0], c[0][1], c[0][2]}},
                                        {{1, 1, z}, {c[2][0], c[2][1], c[2][2]}}, {{1, 0, z}, {c[1][0], c[1][1], c[1][2]}}};
                // Uploads afresh for every draw, 6 vertices of 24 bytes, so a buffer still in use
                // by an earlier draw need not be waited for.
                glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STREAM_DRAW);
                glDrawArrays(GL_TRIANGLES, 0, 6);
            }
        }
        glFinish();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteBuffers(1, &buffer);
    const GLuint textures[3] = {a, b, destination};
    glDeleteTextures(3, textures);
    glDeleteProgram(program);
}
BENCHMARK(BM_RawGlSameBlendQuads)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Eight overlapping probes along x, two importances; renderers spread over
// them and past their ends.
struct BlendScene
{
    // Boxes 5 wide at a spacing of 3 overlap their neighbour by 2 and leave a gap of 1 to the next
    // but one. A renderer 0.8 wide therefore touches two probes at most. Importance alternates
    // between 1 and 2, so two neighbours never tie on it.
    BlendScene()
    {
        for (int32_t i = 0; i < 8; ++i)
        {
            ReflectionProbe& probe = probes[size_t(i)];
            probe.position = Vector3f(float(i) * 3.0f, float(i % 3), 0.0f);
            probe.boxSize = Vector3f(5.0f, 6.0f, 6.0f);
            probe.importance = int16_t(1 + i % 2);
        }
        for (ReflectionProbe& probe : probes)
            manager.AddProbe(probe);
        // Has to follow the last AddProbe and precede both benchmarks, which read what it builds.
        manager.Rebuild();
        for (int32_t i = 0; i < 10000; ++i)
        {
            const float x = -3.0f + 27.0f * float(i) / 10000.0f;
            bounds.emplace_back(Vector3f(x, float(i % 7) * 0.5f - 1.0f, float(i % 5) * 0.3f), Vector3f(0.4f, 0.6f, 0.5f));
        }
    }
    // Declared before the manager, so the probes are destroyed after it and outlive its use of
    // them.
    ReflectionProbe probes[8];
    ReflectionProbeManager manager;
    std::vector<AABB> bounds;
};

BlendScene& GetBlendScene()
{
    // Built on the first call and shared by both probe benchmarks, which so work on identical
    // data. Both fetch it before their loop, which keeps the construction out of the times.
    static BlendScene s_Scene;
    return s_Scene;
}

void BM_BlendProbesFor10000Renderers(benchmark::State& state)
{
    BlendScene& scene = GetBlendScene();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const AABB& box : scene.bounds)
        {
            ReflectionProbeBlend blend;
            scene.manager.BlendProbes(box, -1, -1, 1, blend);
            // Adding up the factors and handing the sum to DoNotOptimize keeps the compiler from
            // dropping the calls.
            sum += blend.blendFactor;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BlendProbesFor10000Renderers)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same rules written plainly: every intersecting probe into a list,
// sorted in full, the factor from the first two.
void BM_BruteForceSameRules(benchmark::State& state)
{
    BlendScene& scene = GetBlendScene();
    const ReflectionProbeContext& context = scene.manager.GetContext();
    struct Candidate
    {
        size_t slot;
        float weight;
        int32_t importance;
        float distance;
    };
    // Lives outside the loops and is cleared per renderer, so its memory is reused and allocation
    // hardly counts in the time.
    std::vector<Candidate> candidates;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const AABB& box : scene.bounds)
        {
            candidates.clear();
            for (size_t slot = 0; slot < context.cubeBoxes.size(); ++slot)
            {
                const ReflectionProbeBox& probe = context.cubeBoxes[slot];
                // The product of the overlaps along the three axes. A renderer from x = 2.2 to 3.0
                // against a box ending at 2.5 overlaps by 0.3. On a miss the product means
                // nothing, possibly two negatives multiplied, and is not used.
                float volume = 1.0f;
                bool hit = true;
                for (int axis = 0; axis < 3; ++axis)
                {
                    const float low = std::max(probe.center[axis] - probe.extents[axis], box.m_Center[axis] - box.m_Extent[axis]);
                    const float high = std::min(probe.center[axis] + probe.extents[axis], box.m_Center[axis] + box.m_Extent[axis]);
                    // Boxes that merely touch count as a hit, with volume 0.
                    hit = hit && low <= high;
                    volume *= high - low;
                }
                if (hit)
                {
                    const Vector3f d = probe.center - box.m_Center;
                    // The floor of 1e-5 keeps a touching probe's weight above zero, so the
                    // division by the sum of two weights below cannot be 0 / 0.
                    candidates.push_back({slot, std::max(volume, 1e-5f), context.cubeRecords[slot].importance, Dot(d, d)});
                }
            }
            std::sort(candidates.begin(), candidates.end(),
                      [](const Candidate& x, const Candidate& y)
                      {
                          if (x.importance != y.importance)
                              return x.importance > y.importance;
                          // Squaring does away with the sign. Weights less than about 0.0032 apart
                          // count as equal, so for 0.500 and 0.502 the nearer probe comes first.
                          const float difference = x.weight - y.weight;
                          if (difference * difference > 1e-5f)
                              return x.weight > y.weight;
                          return x.distance < y.distance;
                      });
            // A lone probe counts in full, and a renderer without any adds nothing to the sum.
            if (candidates.size() == 1)
                sum += 1.0f;
            else if (candidates.size() >= 2)
            {
                // The renderer's own volume from its half sizes: 8 * 0.4 * 0.6 * 0.5 = 0.96 for
                // the boxes of this scene. The floor guards the division against a flat box.
                const float volume = std::max(8.0f * box.m_Extent.x * box.m_Extent.y * box.m_Extent.z, 1e-5f);
                // A more important first probe gets the share of the renderer it covers: 0.24 of
                // 0.96 gives 0.25. Between equals the two weights are set against each other: 0.6
                // and 0.3 give 0.67.
                sum += candidates[0].importance > candidates[1].importance
                           ? candidates[0].weight / volume
                           : candidates[0].weight / (candidates[0].weight + candidates[1].weight);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BruteForceSameRules)->Unit(benchmark::kMicrosecond)->UseRealTime();

// 1,000 halos in front of the camera, a third of them in the fade band.
std::vector<LightHalo> MakeBenchHalos()
{
    std::vector<LightHalo> halos(1000);
    for (size_t i = 0; i < halos.size(); ++i)
    {
        LightHalo& halo = halos[i];
        halo.size = 0.5f + 0.001f * float(i);
        // The distance goes with the halo's own size: every third halo sits at 1.5 sizes, within
        // the fade that starts nearer than 2, and the others at 3. Both loops thus take the fading
        // and the plain path in a fixed mix.
        halo.viewPosition = Vector3f(float(i % 40) * 0.1f, float(i / 40) * 0.1f, -(i % 3 == 0 ? 1.5f : 3.0f) * halo.size);
        halo.color = ColorRGBA32(uint8_t(i), uint8_t(255 - i % 256), 128, 255);
        halo.handle = int32_t(i) + 1;
    }
    return halos;
}

void BM_HaloGeometryFor1000Halos(benchmark::State& state)
{
    const std::vector<LightHalo> halos = MakeBenchHalos();
    std::vector<HaloVertex> vertices(halos.size() * kHaloVertexCount);
    for (auto _ : state)
    {
        WriteHaloVertices(halos.data(), int32_t(halos.size()), false, vertices.data());
        // The pointer is made visible and memory is marked as read, so the writes cannot be
        // optimised away as unused.
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HaloGeometryFor1000Halos)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same vertices from a plain loop over the 21 corners of a table.
void BM_ScalarHaloLoop(benchmark::State& state)
{
    const std::vector<LightHalo> halos = MakeBenchHalos();
    std::vector<HaloVertex> vertices(halos.size() * kHaloVertexCount);
    // Per vertex: ring offset x, y, whether it is the centre, u, v.
    float table[kHaloVertexCount][5];
    // Eight points around the square, starting and ending at (-1, 0): the ninth repeats the first
    // to close the ring. The last two numbers are the texture coordinates.
    const float ring[9][4] = {{-1, 0, 0, 0.5f}, {-1, -1, 0, 0},  {0, -1, 0.5f, 0}, {1, -1, 1, 0},   {1, 0, 1, 0.5f},
                              {1, 1, 1, 1},     {0, 1, 0.5f, 1}, {-1, 1, 0, 1},    {-1, 0, 0, 0.5f}};
    for (int32_t i = 0; i < kHaloVertexCount; ++i)
    {
        // Centre and ring take turns: vertex 2 is ring point 0, vertex 4 is point 1, and so on to
        // vertex 18, point 8. The centre is doubled at both ends, which gives triangles without
        // area where one halo's strip runs into the next.
        const bool centre = i < 2 || i == kHaloVertexCount - 1 || (i % 2) == 1;
        const int32_t r = centre ? 0 : (i - 2) / 2;
        table[i][0] = centre ? 0.0f : ring[r][0];
        table[i][1] = centre ? 0.0f : ring[r][1];
        table[i][2] = centre ? 1.0f : 0.0f;
        table[i][3] = centre ? 0.5f : ring[r][2];
        table[i][4] = centre ? 0.5f : ring[r][3];
    }
    for (auto _ : state)
    {
        HaloVertex* out = vertices.data();
        for (const LightHalo& halo : halos)
        {
            ColorRGBA32 color = halo.color;
            const float z = halo.viewPosition.z;
            const float s = halo.size;
            // View z is negative in front of the camera, so this picks halos nearer than twice
            // their size.
            if (z > -2.0f * s)
            {
                // Brightness in 256ths, falling from 256 at a distance of 2 sizes to 1 at a
                // distance of 1. At 1.5 sizes k comes out near 129, about half. Because it reaches
                // 256 at the edge of the band, the colour does not jump there, and a channel times
                // k / 256 still fits a byte.
                const uint32_t k = uint32_t(std::clamp(int32_t(std::floor(-255.0f * z / s - 255.0f + 0.5f)) + 1, 1, 256));
                color = ColorRGBA32(uint8_t(color.r * k / 256u), uint8_t(color.g * k / 256u), uint8_t(color.b * k / 256u),
                                    uint8_t(color.a * k / 256u));
            }
            // The centre vertex is lifted towards the viewer by a third of the size, so each halo
            // is a shallow cone and not a flat square.
            for (const float* t : table)
            {
                *out++ = HaloVertex{
                    {halo.viewPosition.x + t[0] * s, halo.viewPosition.y + t[1] * s, z + t[2] * 0.333f * s}, color, {t[3], t[4]}};
            }
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScalarHaloLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Copies as many bytes as the two halo loops write, with no arithmetic, which shows how much of
// their time is plain memory traffic. The values copied make no difference, so one vertex is
// repeated.
void BM_MemcpyHaloBytes(benchmark::State& state)
{
    const std::vector<HaloVertex> source(1000 * kHaloVertexCount, HaloVertex{{1, 2, 3}, ColorRGBA32(1, 2, 3, 4), {0.5f, 0.5f}});
    std::vector<HaloVertex> destination(source.size());
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), source.size() * sizeof(HaloVertex));
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyHaloBytes)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

// Defines main, so it stands outside the unnamed namespace and may occur once per program.
BENCHMARK_MAIN();
