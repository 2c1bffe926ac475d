// On llvmpipe, in one run: skinning 10,000 vertices (4 bones each, position,
// normal and tangent, 32 bones) through the device's UpdateSkinPoseBuffer and
// SkinOnGPU against the same work as raw transform-feedback calls with the
// same program text. Each iteration waits for the GPU; the device's also ends
// its frame, as a game's would.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Runtime/GfxDevice/opengles/Benchmarks/GlesBenchDevice.h"
#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinning.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESTestContext.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
// Both benchmarks skin the same mesh with the same bones, taken from one shared bench that is
// built on the first call. The device path uploads the pose and skins through the device's own
// calls. The raw path compiles its own program, flattens the bones into uniform rows and captures
// the vertex shader's output into the same destination buffer. Since it changes GL state directly,
// it ends by telling the device to invalidate what it tracks.
constexpr int32_t kSkinBenchVertices = 10000;
constexpr int32_t kSkinBenchBones = 32;
constexpr uint32_t kSkinBenchChannels = kSkinChannelPosition | kSkinChannelNormal | kSkinChannelTangent;
// Position takes 12 bytes, normal 12 and tangent 16, so a vertex is 40 bytes.
constexpr uint32_t kSkinBenchStride = 40;
// Four float weights in the first 16 bytes, then four 32-bit bone indices. The attribute offsets
// in the raw benchmark depend on this order.
constexpr uint32_t kSkinBenchInfluenceStride = 32;

bool SkinBenchQuiet(LogType, const char*, va_list)
{
    return false;
}

struct SkinBench
{
    // Must stay ahead of the device: members are destroyed in reverse order, so the device goes
    // before the shell it was started on.
    GLESTestShell shell;
    std::unique_ptr<GfxDeviceGLES> device;
    std::vector<Matrix4x4f> bones;
    GfxBuffer* source = nullptr;
    GfxBuffer* influences = nullptr;
    GfxBuffer* destination = nullptr;
};

SkinBench& SkinBenchDevice()
{
    static std::unique_ptr<SkinBench> bench = []
    {
        SetConsolePrintHook(&SkinBenchQuiet);
        auto made = std::make_unique<SkinBench>();
        made->device = StartGlesBenchDevice(made->shell, 64, 64);
        SetConsolePrintHook(nullptr);
        // Turned on here whatever start-up left in the caps, and before either benchmark skins
        // anything.
        made->device->GetApi().GetCaps()->hasGPUSkinning = true;
        GfxDeviceGLES& device = *made->device;

        std::vector<float> vertices;
        std::vector<uint8_t> influences(static_cast<size_t>(kSkinBenchVertices) * kSkinBenchInfluenceStride);
        for (int32_t v = 0; v < kSkinBenchVertices; ++v)
        {
            const float f = static_cast<float>(v) * 0.001f;
            // Vertex 2000 has f = 2, which gives position (2, -1, 1), normal (0, 1, 0) and tangent
            // (1, 0, 0, 1).
            const float vertex[10] = {f, 1.0f - f, 0.5f * f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
            vertices.insert(vertices.end(), vertex, vertex + 10);
            // The weights add up to 1, so blending the bones does not scale the vertex.
            const float weights[4] = {0.4f, 0.3f, 0.2f, 0.1f};
            // The offsets 0, 7, 13 and 29 differ modulo 32, so a vertex always has four different
            // bones. Vertex 30 uses bones 30, 5, 11 and 27.
            const int32_t indices[4] = {v % kSkinBenchBones, (v + 7) % kSkinBenchBones, (v + 13) % kSkinBenchBones,
                                        (v + 29) % kSkinBenchBones};
            std::memcpy(&influences[static_cast<size_t>(v) * kSkinBenchInfluenceStride], weights, 16);
            std::memcpy(&influences[static_cast<size_t>(v) * kSkinBenchInfluenceStride + 16], indices, 16);
        }
        made->source = device.CreateVertexBuffer();
        device.UpdateBuffer(made->source, 0, 0, vertices.size() * 4, vertices.data(), 0);
        made->influences = device.CreateVertexBuffer();
        device.UpdateBuffer(made->influences, 0, 0, influences.size(), influences.data(), 0);
        made->destination = device.CreateVertexBuffer();
        // Sized for 400,000 bytes, the same as the source, with no starting contents because
        // skinning writes every vertex.
        device.UpdateBuffer(made->destination, 1, 0, static_cast<size_t>(kSkinBenchVertices) * kSkinBenchStride, nullptr, 0);
        for (int32_t i = 0; i < kSkinBenchBones; ++i)
        {
            Matrix4x4f bone;
            bone.SetIdentity();
            // Bone i turns by 0.1 * i radians about z and moves i units along it. Bone 0 is
            // therefore the identity, and bone 10 turns by one radian and moves by 10.
            bone.Get(0, 0) = std::cos(0.1f * static_cast<float>(i));
            bone.Get(0, 1) = -std::sin(0.1f * static_cast<float>(i));
            bone.Get(1, 0) = std::sin(0.1f * static_cast<float>(i));
            bone.Get(1, 1) = std::cos(0.1f * static_cast<float>(i));
            bone.Get(2, 3) = static_cast<float>(i);
            made->bones.push_back(bone);
        }
        return made;
    }();
    return *bench;
}

uint32_t GLName(GfxBuffer* buffer)
{
    // The cast is unchecked, so pass only buffers that the OpenGL ES device created.
    return static_cast<DrawBufferGLES*>(buffer)->GetGLName();
}

void BM_DeviceSkinOnGPU(benchmark::State& state)
{
    SkinBench& bench = SkinBenchDevice();
    GfxDeviceGLES& device = *bench.device;
    GpuSkinPoseBuffer* pose = device.CreateGPUSkinPoseBuffer();
    const VertexStreamSource source = {bench.source, kSkinBenchStride};
    for (auto _ : state)
    {
        // The pose is uploaded again in each iteration, as the raw path rewrites its rows, so both
        // timings include that cost.
        device.UpdateSkinPoseBuffer(pose, bench.bones.data(), kSkinBenchBones);
        device.SkinOnGPU(source, bench.influences, pose, bench.destination, kSkinBenchVertices, 4, kSkinBenchChannels, true);
        device.GetApi().glFinish();
        // A frame each: the pool takes back the destination buffers the GPU is done with.
        device.EndFrame();
    }
    device.DeleteGPUSkinPoseBuffer(pose);
}
BENCHMARK(BM_DeviceSkinOnGPU)->Unit(benchmark::kMicrosecond);

void BM_RawTransformFeedbackSkin(benchmark::State& state)
{
    SkinBench& bench = SkinBenchDevice();
    GLESApi& api = bench.device->GetApi();
    const std::string vertexText = MakeSkinningVertexText(true, kSkinBenchBones, 4, kSkinBenchChannels, TFMethod::kUniformArray);
    const std::string fragmentText = MakeSkinningFragmentText(true);
    const char* texts[2] = {vertexText.c_str(), fragmentText.c_str()};
    const GLuint vertex = api.glCreateShader(GL_VERTEX_SHADER);
    api.glShaderSource(vertex, 1, &texts[0], nullptr);
    api.glCompileShader(vertex);
    const GLuint fragment = api.glCreateShader(GL_FRAGMENT_SHADER);
    api.glShaderSource(fragment, 1, &texts[1], nullptr);
    api.glCompileShader(fragment);
    const GLuint program = api.glCreateProgram();
    api.glAttachShader(program, vertex);
    api.glAttachShader(program, fragment);
    const char* varyings[3] = {"out_pos", "out_normal", "out_tangent"};
    // The list of captured outputs takes effect at link time, so it has to be set before
    // glLinkProgram. Its order is the order of the fields in each interleaved output vertex.
    api.glTransformFeedbackVaryings(program, 3, varyings, GL_INTERLEAVED_ATTRIBS);
    api.glLinkProgram(program);
    const GLint location = api.glGetUniformLocation(program, "bones");
    // Each bone takes 12 floats, three rows of four, so 32 bones need 384 floats, which the upload
    // below passes as 96 vec4 values.
    std::vector<float> rows(static_cast<size_t>(kSkinBenchBones) * 12);
    const uint32_t source = GLName(bench.source);
    const uint32_t influences = GLName(bench.influences);
    const uint32_t destination = GLName(bench.destination);
    for (auto _ : state)
    {
        WriteSkinPoseRows(rows.data(), bench.bones.data(), kSkinBenchBones);
        api.glUseProgram(program);
        api.glUniform4fv(location, kSkinBenchBones * 3, rows.data());
        api.glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, destination);
        // glVertexAttribPointer records the buffer bound at the time of the call. The source must
        // be bound for attributes 0, 1 and 4, and the influences for 2 and 3, so these binds
        // cannot be moved.
        api.glBindBuffer(GL_ARRAY_BUFFER, source);
        api.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kSkinBenchStride, nullptr);
        api.glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kSkinBenchStride, reinterpret_cast<const void*>(12));
        api.glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, kSkinBenchStride, reinterpret_cast<const void*>(24));
        api.glBindBuffer(GL_ARRAY_BUFFER, influences);
        // The integer variant keeps the bone indices as integers rather than converting them to
        // float. They were stored as signed values, but 0 to 31 read the same as unsigned.
        api.glVertexAttribIPointer(2, 4, GL_UNSIGNED_INT, kSkinBenchInfluenceStride, reinterpret_cast<const void*>(16));
        api.glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, kSkinBenchInfluenceStride, nullptr);
        for (GLuint attribute = 0; attribute < 5; ++attribute)
            api.glEnableVertexAttribArray(attribute);
        // Nothing needs to be rasterized, as only the captured vertices matter. It is switched off
        // again after the draw because later draws would otherwise produce no pixels.
        api.glEnable(GL_RASTERIZER_DISCARD);
        // Drawing points writes one output vertex for each input vertex, in order, so the
        // destination keeps the mesh's numbering.
        api.glBeginTransformFeedback(GL_POINTS);
        api.glDrawArrays(GL_POINTS, 0, kSkinBenchVertices);
        api.glEndTransformFeedback();
        api.glDisable(GL_RASTERIZER_DISCARD);
        api.glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
        api.glFinish();
    }
    // A program still in use is only marked for deletion, so it is unbound first.
    api.glUseProgram(0);
    api.glDeleteProgram(program);
    api.glDeleteShader(vertex);
    api.glDeleteShader(fragment);
    // The device outlives this function, and the calls above changed the program, bindings and
    // vertex attributes without going through it.
    bench.device->InvalidateState();
}
BENCHMARK(BM_RawTransformFeedbackSkin)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
