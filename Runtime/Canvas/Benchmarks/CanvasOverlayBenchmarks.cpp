// An overlay canvas on the OpenGL ES device over Mesa (llvmpipe, 128 x 128),
// against raw GL, in one run: 1,000 quads of "UI/Default" in one batch drawn
// as the overlay path draws a canvas (its matrices, the run's pass, the
// batch's sheet, one DrawBuffers), against the GL calls that draw makes
// issued raw: the same program, every active uniform at the value the device
// left, the textures, the vertex attributes and one glDrawElements. Each
// frame is finished (glFinish) on both sides, so the rasteriser's time is in
// both. Target: at most 1.25 times raw. One run (release, taskset -c 8, 9
// rounds, load average about 12; min / median / max of the rounds' medians):
// 724 / 847 / 1030 us against 737 / 761 / 1020 us, ratio 0.86 / 1.00 / 1.35.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Canvas/CanvasBatch.h"
#include "Runtime/Canvas/CanvasDrawing.h"
#include "Runtime/Canvas/CanvasGeometry.h"
#include "Runtime/Canvas/Tests/Common/CanvasTestMeshes.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/EngineClasses/EngineModules.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
constexpr int32_t kSide = 128;
constexpr int32_t kQuads = 1000;

// 1,000 quads of 2 x 3 pixels on a 40 x 25 grid over the frame, white
// texture, one material: one run of one batch. Made once for the process
// (the built-in textures are made once for the first device) and left to
// the process's end.
struct OverlayCanvas
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    Shader* shader = nullptr;
    Material* material = nullptr;
    std::vector<MeshDataView*> meshes;
    std::vector<CanvasRendererRecord> records;
    CanvasBatchData data;
    Matrix4x4f projection;

    bool Start(benchmark::State& state)
    {
        if (!gles.Start(kGLLevelES3, kSide, false))
        {
            state.SkipWithError("no OpenGL ES context");
            return false;
        }
        InstallEngineModules();
        InitializeEngineClasses();
        GetModuleCallbacks().initialize.Invoke();
        CreateVertexFormatCache();
        StaticVertexFormat::InitializeAll();
        CreateBuiltinTextures();
        std::string error;
        shader = LoadBakedShaderForTest(KORVA_BUILTIN_SHADER_FILE, "UI/Default", error);
        if (shader == nullptr || !shader->IsSupported())
        {
            state.SkipWithError(("no UI/Default in " KORVA_BUILTIN_SHADER_FILE ": " + error).c_str());
            return false;
        }
        material = Material::CreateMaterial(shader, 0);
        const Texture2D* white = GetWhiteTexture();
        for (int32_t i = 0; i < kQuads; ++i)
        {
            const Rectf rect(static_cast<float>(i % 40) * 3.2f, static_cast<float>(i / 40) * 5.12f, 2.0f, 3.0f);
            CanvasTestMeshOptions options;
            options.colorBytes[0] = static_cast<uint8_t>(i % 251);
            options.colorBytes[1] = static_cast<uint8_t>(i % 127);
            meshes.push_back(MakeTestQuads({rect}, options));
            records.push_back(MakeTestRecord(meshes.back(), {material->GetInstanceID()}, rect));
            records.back().mainTexture = white->GetTextureID();
            records.back().texelSize = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
        }
        // The batches and the shared buffers' geometry, made in a frame.
        gles.BeginBlackFrame();
        data.ScheduleBatchJobs(kQuads, records.data(), kQuads * 4, kQuads * 6, CanvasBatchSettings(), 1.0f);
        SyncCanvasJobs(data);
        gles.EndFrameReadingPixels();
        if (data.batchesInUse != 1)
        {
            state.SkipWithError("the quads do not make one batch");
            return false;
        }
        projection.SetOrtho(0.0f, static_cast<float>(kSide), 0.0f, static_cast<float>(kSide), -1000.0f, 1000.0f);
        return true;
    }

    // What the overlay hook does for one canvas on display 0.
    void Frame()
    {
        GfxDevice& device = gles.Device();
        device.SetViewport(RectInt{0, 0, kSide, kSide});
        SetGUIZTestMode(8.0f);
        DrawCanvasBatches(data, 0, nullptr,
                          [&]
                          {
                              device.SetProjectionMatrix(projection);
                              device.SetViewMatrix(Matrix4x4f::identity);
                              device.SetWorldMatrix(Matrix4x4f::identity);
                          });
    }
};

// The canvas both runs draw with; null, with the run skipped, when it cannot start.
OverlayCanvas* SharedCanvas(benchmark::State& state)
{
    static OverlayCanvas* s_Canvas = nullptr;
    static bool s_Tried = false;
    if (!s_Tried)
    {
        s_Tried = true;
        auto* canvas = new OverlayCanvas;
        if (canvas->Start(state))
            s_Canvas = canvas;
        return s_Canvas;
    }
    if (s_Canvas == nullptr)
        state.SkipWithError("the canvas did not start");
    return s_Canvas;
}

// The state the device's draw leaves, read back so that the raw side makes
// the same calls.
struct CapturedDraw
{
    struct Uniform
    {
        GLint location;
        GLenum type;
        GLint count;
        std::vector<GLint> locations;
        std::vector<GLfloat> floats;
        std::vector<GLint> ints;
    };
    struct Attribute
    {
        GLuint index;
        GLint size;
        GLenum type;
        GLboolean normalized;
        GLsizei stride;
        const void* pointer;
        GLuint buffer;
    };
    GLuint program = 0;
    GLuint elements = 0;
    std::vector<Uniform> uniforms;
    std::vector<Attribute> attributes;
    std::vector<GLuint> textures;
    GLuint vertexArray = 0;
    // The device's own bindings, put back after each raw draw so that what
    // the device believes bound stays true.
    GLint deviceVertexArray = 0;
    GLint deviceArrayBuffer = 0;

    bool Capture()
    {
        GLint value = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &deviceVertexArray);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &deviceArrayBuffer);
        glGetIntegerv(GL_CURRENT_PROGRAM, &value);
        program = static_cast<GLuint>(value);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &value);
        elements = static_cast<GLuint>(value);
        if (program == 0 || elements == 0)
            return false;
        GLint count = 0;
        glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
        for (GLint u = 0; u < count; ++u)
        {
            char name[256];
            Uniform uniform{};
            glGetActiveUniform(program, static_cast<GLuint>(u), sizeof(name), nullptr, &uniform.count, &uniform.type, name);
            uniform.location = glGetUniformLocation(program, name);
            if (uniform.location < 0)
                continue;
            // Arrays read element by element; every element is set at once.
            const std::string base = std::string(name).substr(0, std::string(name).find('['));
            for (GLint e = 0; e < uniform.count; ++e)
            {
                const GLint at =
                    uniform.count > 1 ? glGetUniformLocation(program, (base + "[" + std::to_string(e) + "]").c_str()) : uniform.location;
                uniform.locations.push_back(at);
                if (uniform.type == GL_SAMPLER_2D || uniform.type == GL_INT || uniform.type == GL_BOOL || uniform.type == GL_SAMPLER_CUBE)
                {
                    GLint v = 0;
                    glGetUniformiv(program, at, &v);
                    uniform.ints.push_back(v);
                }
                else
                {
                    GLfloat v[16] = {};
                    glGetUniformfv(program, at, v);
                    uniform.floats.insert(uniform.floats.end(), v, v + 16);
                }
            }
            if (uniform.type == GL_SAMPLER_2D)
                for (GLint unit : uniform.ints)
                {
                    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
                    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
                    if (textures.size() <= static_cast<size_t>(unit))
                        textures.resize(static_cast<size_t>(unit) + 1, 0);
                    textures[static_cast<size_t>(unit)] = static_cast<GLuint>(value);
                }
            uniforms.push_back(std::move(uniform));
        }
        glActiveTexture(GL_TEXTURE0);
        GLint attributeSlots = 0;
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributeSlots);
        for (GLint a = 0; a < attributeSlots; ++a)
        {
            GLint enabled = 0;
            glGetVertexAttribiv(static_cast<GLuint>(a), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
            if (enabled == 0)
                continue;
            Attribute attribute{};
            attribute.index = static_cast<GLuint>(a);
            GLint v = 0;
            glGetVertexAttribiv(attribute.index, GL_VERTEX_ATTRIB_ARRAY_SIZE, &attribute.size);
            glGetVertexAttribiv(attribute.index, GL_VERTEX_ATTRIB_ARRAY_TYPE, &v);
            attribute.type = static_cast<GLenum>(v);
            glGetVertexAttribiv(attribute.index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &v);
            attribute.normalized = v != 0 ? GL_TRUE : GL_FALSE;
            glGetVertexAttribiv(attribute.index, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &attribute.stride);
            glGetVertexAttribiv(attribute.index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &v);
            attribute.buffer = static_cast<GLuint>(v);
            void* pointer = nullptr;
            glGetVertexAttribPointerv(attribute.index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
            attribute.pointer = pointer;
            attributes.push_back(attribute);
        }
        glGenVertexArrays(1, &vertexArray);
        return !attributes.empty();
    }

    ~CapturedDraw()
    {
        if (vertexArray != 0)
            glDeleteVertexArrays(1, &vertexArray);
    }

    void Draw() const
    {
        glUseProgram(program);
        for (const Uniform& u : uniforms)
        {
            for (size_t e = 0; e < u.locations.size(); ++e)
            {
                const GLint at = u.locations[e];
                const GLfloat* f = u.floats.empty() ? nullptr : u.floats.data() + 16 * e;
                switch (u.type)
                {
                case GL_FLOAT_MAT4:
                    glUniformMatrix4fv(at, 1, GL_FALSE, f);
                    break;
                case GL_FLOAT_VEC4:
                    glUniform4fv(at, 1, f);
                    break;
                case GL_FLOAT_VEC3:
                    glUniform3fv(at, 1, f);
                    break;
                case GL_FLOAT_VEC2:
                    glUniform2fv(at, 1, f);
                    break;
                case GL_FLOAT:
                    glUniform1fv(at, 1, f);
                    break;
                default:
                    glUniform1i(at, u.ints[e]);
                    break;
                }
            }
        }
        for (size_t unit = 0; unit < textures.size(); ++unit)
        {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glBindTexture(GL_TEXTURE_2D, textures[unit]);
        }
        glBindVertexArray(vertexArray);
        for (const Attribute& a : attributes)
        {
            glBindBuffer(GL_ARRAY_BUFFER, a.buffer);
            glEnableVertexAttribArray(a.index);
            glVertexAttribPointer(a.index, a.size, a.type, a.normalized, a.stride, a.pointer);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements);
        glDrawElements(GL_TRIANGLES, kQuads * 6, GL_UNSIGNED_SHORT, nullptr);
        glBindVertexArray(static_cast<GLuint>(deviceVertexArray));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(deviceArrayBuffer));
    }
};

// The frame drew: a pixel inside quad 0 (blue, from its vertex colour) is no
// longer black. Then the frame ends.
bool FrameDrew(QuenlarTesting::QuenlarGlesEnvironment& gles)
{
    uint8_t pixel[4] = {};
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    gles.Device().EndFrame();
    return pixel[2] == 255;
}

void BM_OverlayCanvasThousandQuadsLlvmpipe(benchmark::State& state)
{
    OverlayCanvas* shared = SharedCanvas(state);
    if (shared == nullptr)
        return;
    OverlayCanvas& canvas = *shared;
    canvas.gles.BeginBlackFrame();
    GfxDevice& device = canvas.gles.Device();
    device.GetFrameStats().ResetFrame();
    canvas.Frame();
    const int32_t firstDraws = device.GetFrameStats().drawCalls;
    if (!FrameDrew(canvas.gles))
    {
        state.SkipWithError(("the canvas drew nothing, " + std::to_string(firstDraws) + " draws").c_str());
        return;
    }
    canvas.gles.BeginBlackFrame();
    int32_t draws = 0;
    for (auto _ : state)
    {
        device.GetFrameStats().ResetFrame();
        canvas.Frame();
        draws = device.GetFrameStats().drawCalls;
        glFinish();
    }
    state.counters["draws"] = static_cast<double>(draws);
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_OverlayCanvasThousandQuadsLlvmpipe)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RawGlThousandCanvasQuadsLlvmpipe(benchmark::State& state)
{
    OverlayCanvas* shared = SharedCanvas(state);
    if (shared == nullptr)
        return;
    OverlayCanvas& canvas = *shared;
    // One draw through the device leaves the state the raw side repeats.
    canvas.gles.BeginBlackFrame();
    canvas.Frame();
    glFinish();
    CapturedDraw raw;
    if (!raw.Capture())
    {
        state.SkipWithError("no draw state to capture");
        return;
    }
    canvas.gles.BeginBlackFrame();
    raw.Draw();
    if (!FrameDrew(canvas.gles))
    {
        state.SkipWithError("the raw draw drew nothing");
        return;
    }
    canvas.gles.BeginBlackFrame();
    for (auto _ : state)
    {
        raw.Draw();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_RawGlThousandCanvasQuadsLlvmpipe)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
