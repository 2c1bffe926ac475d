// A test scene driven through the OpenGL ES device as render loops drive it:
// indexed meshes with a GLSL program that reads its matrix from the device
// and its texture and colour from property sheets; a render-texture pass;
// depth, stencil, blending and scissor; immediate mode (a quad, a box and a
// strip longer than one chunk), a dynamic batch of two meshes and quads
// written into a DynamicVBO chunk; 8 frames at 128 x 128 with moving
// objects, each equal byte for byte to its golden PNG in Golden/scene, which
// records GL_RENDERER and GL_VERSION. The frames are rendered again in child
// processes with one llvmpipe thread and with 128-bit vectors and must not
// change. KORVA_UPDATE_GOLDEN=1 rewrites the goldens after a reviewed change
// (never in CI) and prints how many pixels changed. A failure writes the
// frame and a difference image under the build tree.
//
// The scene is a table of pieces; each draws its part of a frame and states
// the draw calls, vertices and dynamic batches it adds to the statistics.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Platform/EAGL/PNGImage.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/opengles/GLESShellServices.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesRecordedDevice.h"
#include "Runtime/Meshes/DynamicVBO.h"
#include "Runtime/Meshes/MeshBuffers.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

namespace
{
constexpr int32_t kSide = 128;
constexpr int32_t kFrameCount = 8;
constexpr int32_t kTextureSide = 32;
constexpr uint32_t kStride = 20;
// Position and texcoord0.
constexpr uint32_t kChannelMask = 1u | 8u;
const char* const kFramesDirVariable = "KORVA_SCENE_FRAMES_DIR";

const char* const kSceneProgram = "#version 300 es\n"
                                  "#ifdef VERTEX\n"
                                  "in vec4 _glesVertex;\n"
                                  "in vec4 _glesMultiTexCoord0;\n"
                                  "uniform highp mat4 glstate_matrix_mvp;\n"
                                  "out highp vec2 uv;\n"
                                  "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }\n"
                                  "#endif\n"
                                  "#ifdef FRAGMENT\n"
                                  "uniform sampler2D _MainTex;\n"
                                  "uniform vec4 _Color;\n"
                                  "in highp vec2 uv;\n"
                                  "out vec4 color;\n"
                                  "void main() { color = texture(_MainTex, uv) * _Color; }\n"
                                  "#endif\n";

// Immediate strips: the vertex colour.
const char* const kColorProgram = "#version 300 es\n"
                                  "#ifdef VERTEX\n"
                                  "in vec4 _glesVertex;\n"
                                  "in vec4 _glesColor;\n"
                                  "uniform highp mat4 glstate_matrix_mvp;\n"
                                  "out highp vec4 tint;\n"
                                  "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; tint = _glesColor; }\n"
                                  "#endif\n"
                                  "#ifdef FRAGMENT\n"
                                  "in highp vec4 tint;\n"
                                  "out vec4 color;\n"
                                  "void main() { color = tint; }\n"
                                  "#endif\n";

// Immediate boxes, whose normals are 0: each face of the unit box coloured by
// the axis it faces along, darker on the negative side.
const char* const kFacetProgram = "#version 300 es\n"
                                  "#ifdef VERTEX\n"
                                  "in vec4 _glesVertex;\n"
                                  "uniform highp mat4 glstate_matrix_mvp;\n"
                                  "out highp vec3 p;\n"
                                  "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; p = _glesVertex.xyz; }\n"
                                  "#endif\n"
                                  "#ifdef FRAGMENT\n"
                                  "in highp vec3 p;\n"
                                  "out vec4 color;\n"
                                  "void main() {\n"
                                  "  highp vec3 a = abs(p);\n"
                                  "  highp vec3 axis = step(max(a.yzx, a.zxy), a);\n"
                                  "  highp float lit = dot(axis, p) > 0.0 ? 1.0 : 0.55;\n"
                                  "  color = vec4((0.2 + 0.8 * axis) * lit, 1.0);\n"
                                  "}\n"
                                  "#endif\n";

int32_t PropertyId(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

Matrix4x4f Transform(float x, float y, float z, float scaleX, float scaleY, float degrees)
{
    const float radians = degrees * 3.14159265f / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 0) = c * scaleX;
    m.Get(1, 0) = s * scaleX;
    m.Get(0, 1) = -s * scaleY;
    m.Get(1, 1) = c * scaleY;
    m.Get(0, 3) = x;
    m.Get(1, 3) = y;
    m.Get(2, 3) = z;
    return m;
}

// Turned about y, then about x, scaled evenly and moved.
Matrix4x4f Tumble(float x, float y, float z, float scale, float yawDegrees, float pitchDegrees)
{
    const float yaw = yawDegrees * 3.14159265f / 180.0f;
    const float pitch = pitchDegrees * 3.14159265f / 180.0f;
    const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    const float rotation[3][3] = {{cy, 0, sy}, {sp * sy, cp, -sp * cy}, {-cp * sy, sp, cp * cy}};
    Matrix4x4f m;
    m.SetIdentity();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m.Get(row, column) = rotation[row][column] * scale;
    m.Get(0, 3) = x;
    m.Get(1, 3) = y;
    m.Get(2, 3) = z;
    return m;
}

struct SceneVertex
{
    float x, y, z, u, v;
};
static_assert(sizeof(SceneVertex) == kStride);

// What the pieces share: the device, the program, the meshes, textures, the
// render surface and the state objects.
class SceneContext
{
public:
    struct Mesh
    {
        uint32_t firstIndexByte;
        uint32_t indexCount;
        uint32_t baseVertex;
        uint32_t vertexCount;
    };

    explicit SceneContext(GlesRecordedDevice& gles) : m_Gles(gles), m_Device(gles.Device()) {}
    ~SceneContext()
    {
        if (m_Program != nullptr)
            m_Device.DestroyGpuProgram(m_Program);
        for (GlslGpuProgramGLES* program : {m_ColorProgram, m_FacetProgram})
        {
            if (program != nullptr)
                m_Device.DestroyGpuProgram(program);
        }
        if (m_Surface != nullptr)
            m_Device.DestroyRenderSurface(m_Surface);
        m_Device.DeleteTexture(m_Checker);
        m_Device.DeleteBuffer(m_Vertices);
        m_Device.DeleteBuffer(m_Indices);
    }

    bool Create(std::string& error)
    {
        m_Program = m_Gles.MakeProgram(kSceneProgram, m_Output);
        if (!m_Program->IsSupported())
        {
            error = "the scene program did not build";
            return false;
        }
        m_Parameters = m_Output.GetParameters();
        m_ColorProgram = m_Gles.MakeProgram(kColorProgram, m_ColorOutput);
        m_FacetProgram = m_Gles.MakeProgram(kFacetProgram, m_FacetOutput);
        if (!m_ColorProgram->IsSupported() || !m_FacetProgram->IsSupported())
        {
            error = "an immediate-mode program did not build";
            return false;
        }
        MakeMeshes();
        MakeTextures();
        m_Material.SetTextureWithID(PropertyId("_MainTex"), static_cast<int32_t>(m_Checker), 2, 0);
        m_Material.SetVector(PropertyId("_Color"), {1, 1, 1, 1}, 0);
        m_Parameters->PrepareSheetValues(m_Material, m_MaterialValues);
        MakeStates();
        return true;
    }

    GfxDeviceGLES& Device() { return m_Device; }
    RenderSurfaceHandle Surface() const { return m_Surface; }
    TextureID SurfaceTexture() const { return m_SurfaceTexture; }
    TextureID Checker() const { return m_Checker; }
    const Mesh& Quad() const { return m_Quad; }
    const Mesh& Octagon() const { return m_Octagon; }
    VertexDeclaration* Declaration() const { return m_Declaration; }
    // The octagon's vertices as batching reads them, from its first vertex.
    const BatchVertexSource& OctagonVertices() const { return m_OctagonVertices; }
    const uint16_t* OctagonIndices() const { return m_CpuIndices.data() + m_Octagon.firstIndexByte / 2; }

    // Binds the program with the material's values, as the render loop does per pass.
    void SetPass()
    {
        GfxShaderStages stages = {};
        stages.gpuPrograms[1] = m_Program;
        stages.parameters[1] = m_Parameters;
        stages.parameterData[1] = m_MaterialValues.data();
        m_Device.SetShadersThreadable(stages);
    }
    // The immediate-mode programs, which take no values from sheets.
    void SetColorPass() { SetValuelessPass(m_ColorProgram, m_ColorOutput); }
    void SetFacetPass() { SetValuelessPass(m_FacetProgram, m_FacetOutput); }
    // One object's colour and texture through a per-object sheet.
    void SetObject(const ShaderVector4f& color, TextureID texture)
    {
        ShaderPropertySheet object(MemLabel::Material);
        object.SetVector(PropertyId("_Color"), color, 0);
        object.SetTextureWithID(PropertyId("_MainTex"), static_cast<int32_t>(texture), 2, 0);
        m_Device.SetShaderPropertiesCopied(object);
    }
    // One object: its sheet, its world matrix, then one indexed draw.
    void DrawMesh(const Mesh& mesh, const Matrix4x4f& world, const ShaderVector4f& color, TextureID texture)
    {
        SetObject(color, texture);
        m_Device.SetWorldMatrix(world);
        const VertexStreamSource stream = {m_Vertices, kStride};
        const DrawBuffersRange range = {kPrimitiveTriangles, mesh.firstIndexByte, mesh.indexCount, mesh.baseVertex, 0, mesh.vertexCount, 0};
        m_Device.DrawBuffers(m_Indices, &stream, 1, &range, 1, m_Declaration, kChannelMask);
    }
    void SetTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
        RenderTargetSetup setup = {};
        setup.color[0] = color;
        setup.depth = depth;
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        m_Device.SetRenderTargets(setup);
    }
    void SetCamera()
    {
        Matrix4x4f projection;
        projection.SetOrtho(-1, 1, -1, 1, -10, 10);
        m_Device.SetProjectionMatrix(projection);
        Matrix4x4f view;
        view.SetIdentity();
        m_Device.SetViewMatrix(view);
    }
    void SetStates(const DeviceBlendState* blend, const DeviceDepthState* depth, const DeviceStencilState* stencil, int32_t reference)
    {
        m_Device.SetBlendState(blend);
        m_Device.SetDepthState(depth);
        m_Device.SetStencilState(stencil, reference);
        m_Device.SetRasterState(m_NoCull);
    }

    const DeviceBlendState* m_Opaque = nullptr;
    const DeviceBlendState* m_AlphaBlend = nullptr;
    const DeviceBlendState* m_NoColor = nullptr;
    const DeviceDepthState* m_NoDepth = nullptr;
    const DeviceDepthState* m_DepthLess = nullptr;
    const DeviceStencilState* m_NoStencil = nullptr;
    const DeviceStencilState* m_StencilWrite = nullptr;
    const DeviceStencilState* m_StencilEqual = nullptr;

private:
    void SetValuelessPass(GlslGpuProgramGLES* program, const GpuProgramCreationOutput& output)
    {
        GfxShaderStages stages = {};
        stages.gpuPrograms[1] = program;
        stages.parameters[1] = output.GetParameters();
        m_Device.SetShadersThreadable(stages);
    }
    void MakeMeshes()
    {
        using Vertex = SceneVertex;
        std::vector<Vertex>& vertices = m_CpuVertices;
        std::vector<uint16_t>& indices = m_CpuIndices;
        vertices = {{-1, -1, 0, 0, 0}, {1, -1, 0, 1, 0}, {1, 1, 0, 1, 1}, {-1, 1, 0, 0, 1}};
        indices = {0, 1, 2, 0, 2, 3};
        m_Quad = {0, 6, 0, 4};
        // The octagon follows the quad in both buffers; its indices count from its own first vertex.
        vertices.push_back({0, 0, 0, 0.5f, 0.5f});
        for (int i = 0; i < 8; ++i)
        {
            const float angle = static_cast<float>(i) * 3.14159265f / 4.0f;
            vertices.push_back({std::cos(angle), std::sin(angle), 0, 0.5f + 0.5f * std::cos(angle), 0.5f + 0.5f * std::sin(angle)});
        }
        const uint32_t firstOctagonIndex = static_cast<uint32_t>(indices.size());
        for (uint16_t i = 0; i < 8; ++i)
        {
            indices.push_back(0);
            indices.push_back(static_cast<uint16_t>(1 + i));
            indices.push_back(static_cast<uint16_t>(1 + (i + 1) % 8));
        }
        m_Octagon = {firstOctagonIndex * 2, 24, 4, 9};
        m_Vertices = m_Device.CreateVertexBuffer();
        m_Indices = m_Device.CreateIndexBuffer();
        m_Device.UpdateBuffer(m_Vertices, 0, 0, vertices.size() * sizeof(Vertex), vertices.data(), 0);
        m_Device.UpdateBuffer(m_Indices, 0, 0, indices.size() * 2, indices.data(), 0);
        VertexChannelLayout layout = {};
        layout.channels[0] = {0, 0, 0, 3};
        layout.channels[3] = {0, 12, 0, 2};
        m_Declaration = m_Device.GetVertexDeclaration(layout);
        m_OctagonVertices.data = reinterpret_cast<const uint8_t*>(vertices.data() + m_Octagon.baseVertex);
        m_OctagonVertices.stride = kStride;
        m_OctagonVertices.vertexCount = m_Octagon.vertexCount;
        m_OctagonVertices.channels = layout;
        m_OctagonVertices.batchable = true;
    }
    void MakeTextures()
    {
        // A 4 x 4 RGBA32 checker of four colours.
        m_Checker = m_Device.CreateTextureID();
        std::vector<uint8_t> texels;
        const uint8_t colors[4][4] = {{255, 255, 255, 255}, {255, 64, 64, 255}, {64, 255, 64, 255}, {64, 64, 255, 255}};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                texels.insert(texels.end(), colors[(x + y) % 4], colors[(x + y) % 4] + 4);
        m_Device.UploadTexture2D(m_Checker, 2, texels.data(), texels.size(), 4, 4, 4, 1, 0, 0, 0);
        m_Device.SetTextureParams(m_Checker, 2, 0, 1, 0, 0.0f, false, 0, 0);
        m_SurfaceTexture = m_Device.CreateTextureID();
        m_Surface = m_Device.CreateRenderColorSurface(m_SurfaceTexture, kTextureSide, kTextureSide, 1, 1, 2, 0, 0);
        m_Device.SetTextureParams(m_SurfaceTexture, 2, 0, 1, 0, 0.0f, false, 0, 0);
    }
    void MakeStates()
    {
        GfxBlendState opaque = {};
        for (GfxBlendTarget& target : opaque.targets)
            target = {15, 1, 0, 1, 0, 0, 0, 0};
        m_Opaque = m_Device.CreateBlendState(opaque);
        GfxBlendState blend = opaque;
        for (GfxBlendTarget& target : blend.targets)
            target = {15, 5, 10, 1, 10, 0, 0, 0};
        m_AlphaBlend = m_Device.CreateBlendState(blend);
        GfxBlendState none = opaque;
        for (GfxBlendTarget& target : none.targets)
            target.writeMask = 0;
        m_NoColor = m_Device.CreateBlendState(none);
        m_NoDepth = m_Device.CreateDepthState({0, 0});
        m_DepthLess = m_Device.CreateDepthState({1, 2});
        GfxStencilState off = {0, 255, 255, 0, 8, 0, 0, 0, 8, 0, 0, 0};
        m_NoStencil = m_Device.CreateStencilState(off);
        GfxStencilState write = {1, 255, 255, 0, 8, 2, 0, 0, 8, 2, 0, 0};
        m_StencilWrite = m_Device.CreateStencilState(write);
        GfxStencilState equal = {1, 255, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0};
        m_StencilEqual = m_Device.CreateStencilState(equal);
        m_NoCull = m_Device.CreateRasterState({0, 0, 0.0f});
    }

    GlesRecordedDevice& m_Gles;
    GfxDeviceGLES& m_Device;
    GpuProgramCreationOutput m_Output;
    GlslGpuProgramGLES* m_Program = nullptr;
    const GpuProgramParameters* m_Parameters = nullptr;
    GpuProgramCreationOutput m_ColorOutput;
    GlslGpuProgramGLES* m_ColorProgram = nullptr;
    GpuProgramCreationOutput m_FacetOutput;
    GlslGpuProgramGLES* m_FacetProgram = nullptr;
    std::vector<SceneVertex> m_CpuVertices;
    std::vector<uint16_t> m_CpuIndices;
    BatchVertexSource m_OctagonVertices;
    ShaderPropertySheet m_Material{MemLabel::Material};
    dynamic_array<uint8_t> m_MaterialValues{MemLabel::GfxDevice};
    GfxBuffer* m_Vertices = nullptr;
    GfxBuffer* m_Indices = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
    Mesh m_Quad{};
    Mesh m_Octagon{};
    TextureID m_Checker = 0;
    TextureID m_SurfaceTexture = 0;
    RenderSurfaceHandle m_Surface = nullptr;
    const DeviceRasterState* m_NoCull = nullptr;
};

// One part of a frame and what it adds to the frame's statistics.
struct ScenePiece
{
    const char* name;
    std::function<void(SceneContext&, int32_t frame)> draw;
    int32_t drawCalls;
    int32_t vertices;
    int32_t dynamicBatches;
    int32_t dynamicBatchedMeshes;
};

float Phase(int32_t frame)
{
    return static_cast<float>(frame) / static_cast<float>(kFrameCount - 1);
}

// In frame order; the back-buffer pieces run after the clear of the back buffer.
const std::vector<ScenePiece>& RenderTexturePieces()
{
    static const std::vector<ScenePiece> pieces = {
        {"render-texture pass",
         [](SceneContext& scene, int32_t frame)
         {
             scene.SetTarget(scene.Surface(), nullptr);
             scene.Device().SetViewport({0, 0, kTextureSide, kTextureSide});
             scene.Device().Clear(kGfxClearColor, ColorRGBAf(0.1f, 0.2f, 0.5f, 1.0f), 1.0f, 0);
             scene.SetStates(scene.m_Opaque, scene.m_NoDepth, scene.m_NoStencil, 0);
             scene.SetPass();
             scene.DrawMesh(scene.Octagon(), Transform(0, 0, 0, 0.8f, 0.8f, 15.0f * static_cast<float>(frame)), {1, 1, 1, 1},
                            scene.Checker());
         },
         1, 9, 0, 0},
    };
    return pieces;
}

const std::vector<ScenePiece>& BackBufferPieces()
{
    static const std::vector<ScenePiece> pieces = {
        {"stencil mask",
         [](SceneContext& scene, int32_t frame)
         {
             scene.SetStates(scene.m_NoColor, scene.m_NoDepth, scene.m_StencilWrite, 1);
             scene.SetPass();
             scene.DrawMesh(scene.Quad(), Transform(-0.55f + 0.1f * Phase(frame), -0.5f, 0, 0.35f, 0.45f, 0), {1, 1, 1, 1},
                            scene.Checker());
         },
         1, 4, 0, 0},
        {"depth-tested pair",
         [](SceneContext& scene, int32_t frame)
         {
             scene.SetStates(scene.m_Opaque, scene.m_DepthLess, scene.m_NoStencil, 0);
             scene.SetPass();
             // The nearer octagon first: the farther quad behind it fails the depth test.
             scene.DrawMesh(scene.Octagon(), Transform(0.3f, 0.4f, -1.0f, 0.35f, 0.35f, 0), {1, 0.3f, 0.3f, 1}, scene.Checker());
             scene.DrawMesh(scene.Quad(),
                            Transform(-0.2f + 0.8f * Phase(frame), 0.45f, -5.0f, 0.3f, 0.3f, 10.0f * static_cast<float>(frame)),
                            {0.3f, 1, 0.3f, 1}, scene.Checker());
         },
         2, 13, 0, 0},
        {"immediate box",
         [](SceneContext& scene, int32_t frame)
         {
             scene.SetStates(scene.m_Opaque, scene.m_DepthLess, scene.m_NoStencil, 0);
             scene.SetFacetPass();
             const float turn = 12.0f * static_cast<float>(frame);
             scene.Device().SetWorldMatrix(Tumble(-0.7f, 0.0f, 0.0f, 0.15f, 30.0f + turn, 25.0f + 0.5f * turn));
             // Its six faces are quads: one chunk, turned into 12 triangles.
             scene.Device().ImmediateShape(0, 0, 0, 0, 1.0f);
         },
         1, 24, 0, 0},
        {"immediate strip of 1000 vertices",
         [](SceneContext& scene, int32_t frame)
         {
             scene.SetStates(scene.m_Opaque, scene.m_NoDepth, scene.m_NoStencil, 0);
             scene.SetColorPass();
             Matrix4x4f identity;
             identity.SetIdentity();
             scene.Device().SetWorldMatrix(identity);
             // A wave across the frame: 768 vertices in the first chunk, the
             // last two carried into the second with the other 232.
             GfxDevice& device = scene.Device();
             device.ImmediateBegin(kPrimitiveTriangleStrip, nullptr);
             constexpr int32_t kPairs = 500;
             for (int32_t i = 0; i < kPairs; ++i)
             {
                 const float t = static_cast<float>(i) / static_cast<float>(kPairs - 1);
                 const float x = -0.95f + 1.9f * t;
                 const float y = -0.25f + 0.1f * std::sin(9.0f * t + 0.8f * static_cast<float>(frame));
                 device.ImmediateColor(1.0f - t, 0.4f + 0.6f * t, 0.3f + 0.7f * t, 1.0f);
                 device.ImmediateVertex(x, y + 0.04f, 0);
                 device.ImmediateVertex(x, y - 0.04f, 0);
             }
             device.ImmediateEnd();
         },
         2, 768 + 2 + 232, 0, 0},
        {"stencil-tested strip",
         [](SceneContext& scene, int32_t)
         {
             scene.SetStates(scene.m_Opaque, scene.m_NoDepth, scene.m_StencilEqual, 1);
             scene.SetPass();
             scene.DrawMesh(scene.Quad(), Transform(0, -0.5f, 0, 1.0f, 0.15f, 0), {0.4f, 0.6f, 1, 1}, scene.Checker());
         },
         1, 4, 0, 0},
        {"blended render texture",
         [](SceneContext& scene, int32_t frame)
         {
             scene.SetStates(scene.m_AlphaBlend, scene.m_NoDepth, scene.m_NoStencil, 0);
             scene.SetPass();
             scene.DrawMesh(scene.Quad(), Transform(0.55f, -0.2f + 0.3f * Phase(frame), 0, 0.4f, 0.4f, -5.0f * static_cast<float>(frame)),
                            {1, 1, 1, 0.6f}, scene.SurfaceTexture());
         },
         1, 4, 0, 0},
        {"scissored quad",
         [](SceneContext& scene, int32_t frame)
         {
             scene.SetStates(scene.m_Opaque, scene.m_NoDepth, scene.m_NoStencil, 0);
             scene.Device().SetScissorRect({8 + 6 * frame, 8, 20, 12});
             scene.SetPass();
             scene.DrawMesh(scene.Quad(), Transform(0, 0, 0, 1, 1, 0), {1, 1, 0.2f, 1}, scene.Checker());
             scene.Device().DisableScissor();
         },
         1, 4, 0, 0},
        {"dynamic batch of two octagons",
         [](SceneContext& scene, int32_t frame)
         {
             scene.SetStates(scene.m_Opaque, scene.m_NoDepth, scene.m_NoStencil, 0);
             scene.SetPass();
             scene.SetObject({1, 0.8f, 0.4f, 1}, scene.Checker());
             // The batch layout: the mesh's channels in one stream, declared as a mesh draw declares it.
             const BatchVertexSource& octagon = scene.OctagonVertices();
             VertexChannelLayout layout;
             const uint32_t stride = BuildBatchChannels(kChannelMask, octagon.channels, layout);
             VertexDeclaration* declaration = scene.Device().GetVertexDeclaration(BuildDeclarationLayout(layout, kChannelMask));
             const uint32_t count = octagon.vertexCount;
             const uint32_t indices = scene.Octagon().indexCount;
             ASSERT_TRUE(scene.Device().BeginDynamicBatch(kChannelMask, GetAvailableChannels(layout), stride, declaration, 2 * count,
                                                          2 * indices, kPrimitiveTriangles));
             const float rise = 0.2f * Phase(frame);
             scene.Device().DynamicBatchMesh(Transform(0.45f, -0.82f + rise, 0, 0.12f, 0.12f, 0), &octagon, 0, count,
                                             scene.OctagonIndices(), indices, kChannelMask);
             scene.Device().DynamicBatchMesh(Transform(0.8f, -0.62f - rise, 0, 0.12f, 0.12f, 20.0f * static_cast<float>(frame)), &octagon,
                                             0, count, scene.OctagonIndices(), indices, kChannelMask);
             scene.Device().EndDynamicBatch(0);
         },
         1, 18, 1, 2},
        {"quads in a DynamicVBO chunk",
         [](SceneContext& scene, int32_t frame)
         {
             scene.SetStates(scene.m_Opaque, scene.m_NoDepth, scene.m_NoStencil, 0);
             scene.SetPass();
             scene.SetObject({0.9f, 0.5f, 1, 1}, scene.Checker());
             Matrix4x4f identity;
             identity.SetIdentity();
             scene.Device().SetWorldMatrix(identity);
             DynamicVBO* vbo = scene.Device().GetDynamicVBO();
             ASSERT_NE(vbo, nullptr);
             constexpr uint32_t kQuads = 3;
             DynamicVBOChunkHandle chunk;
             ASSERT_TRUE(vbo->GetChunk(kStride, 4 * kQuads, 0, kPrimitiveQuads, chunk));
             auto* out = static_cast<SceneVertex*>(chunk.vertexPointer);
             for (uint32_t quad = 0; quad < kQuads; ++quad)
             {
                 const float x = -0.32f + 0.17f * static_cast<float>(quad);
                 const float y = -0.02f + 0.06f * std::sin(static_cast<float>(frame + 2 * static_cast<int32_t>(quad)));
                 const float half = 0.06f;
                 *out++ = {x - half, y - half, 0, 0, 0};
                 *out++ = {x + half, y - half, 0, 1, 0};
                 *out++ = {x + half, y + half, 0, 1, 1};
                 *out++ = {x - half, y + half, 0, 0, 1};
             }
             vbo->ReleaseChunk(chunk, 4 * kQuads, 0);
             vbo->DrawChunk(chunk, kChannelMask, kChannelMask, scene.Declaration(), nullptr, 0);
         },
         1, 12, 0, 0},
        {"immediate quad of the render texture in a corner",
         [](SceneContext& scene, int32_t)
         {
             GfxDevice& device = scene.Device();
             scene.SetStates(scene.m_Opaque, scene.m_NoDepth, scene.m_NoStencil, 0);
             scene.SetPass();
             scene.SetObject({1, 1, 1, 1}, scene.SurfaceTexture());
             device.SetViewport({2, kSide - 30, 28, 28});
             {
                 const DeviceMatricesState saved(device);
                 LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
                 DrawImmediateQuad(device, nullptr, false, 0, 0, 1, 1);
             }
             device.SetViewport({0, 0, kSide, kSide});
         },
         1, 4, 0, 0},
    };
    return pieces;
}

struct SceneFrame
{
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
    SceneContext scene(gles);
    if (!scene.Create(error))
        return false;
    GfxDeviceGLES& device = gles.Device();
    for (int32_t frame = 0; frame < kFrameCount; ++frame)
    {
        device.GetFrameStats().ResetFrame();
        device.BeginFrame();
        scene.SetCamera();
        for (const ScenePiece& piece : RenderTexturePieces())
            piece.draw(scene, frame);
        scene.SetTarget(device.GetShellColorSurface(), device.GetShellDepthSurface());
        device.SetViewport({0, 0, kSide, kSide});
        device.Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, ColorRGBAf(0.1f, 0.1f, 0.12f, 1.0f), 1.0f, 0);
        scene.SetCamera();
        for (const ScenePiece& piece : BackBufferPieces())
            piece.draw(scene, frame);
        SceneFrame out;
        out.image.width = kSide;
        out.image.height = kSide;
        out.image.pixels.resize(static_cast<size_t>(kSide) * kSide * 4);
        std::vector<uint8_t> bottomUp(out.image.pixels.size());
        device.CaptureScreenshot(0, 0, kSide, kSide, bottomUp.data());
        // PNG rows run from the top.
        const size_t row = static_cast<size_t>(kSide) * 4;
        for (int32_t y = 0; y < kSide; ++y)
            std::memcpy(out.image.pixels.data() + static_cast<size_t>(y) * row, bottomUp.data() + static_cast<size_t>(kSide - 1 - y) * row,
                        row);
        out.stats = device.GetFrameStats();
        if (const auto* generic = dynamic_cast<const GenericDynamicVBO*>(device.GetDynamicVBOIfCreated()))
            out.dynamicBufferMode = generic->GetBufferMode();
        // The frame end of the dynamic geometry, as the render loop does it.
        device.DynamicVBOFrameEnd(DynamicVBO::NewFrame());
        device.EndFrame();
        device.PresentFrame();
        frames.push_back(std::move(out));
        gles.Record().Clear();
    }
    return true;
}

std::string FramePath(const std::string& directory, int32_t frame)
{
    return directory + "/frame-" + std::to_string(frame) + ".png";
}

void MakeDirectory(const std::string& path)
{
    for (size_t at = 1; at <= path.size(); ++at)
    {
        if (at == path.size() || path[at] == '/')
            ::mkdir(path.substr(0, at).c_str(), 0755);
    }
}

int32_t CountDifferentPixels(const EAGL::Image& a, const EAGL::Image& b)
{
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
        return a.width * a.height;
    int32_t count = 0;
    for (size_t i = 0; i < a.pixels.size(); i += 4)
        count += std::memcmp(&a.pixels[i], &b.pixels[i], 4) != 0 ? 1 : 0;
    return count;
}

// Red where the frames differ, the golden dimmed elsewhere.
EAGL::Image DifferenceImage(const EAGL::Image& frame, const EAGL::Image& golden)
{
    EAGL::Image out = frame;
    for (size_t i = 0; i + 3 < out.pixels.size(); i += 4)
    {
        const bool same = i + 3 < golden.pixels.size() && std::memcmp(&frame.pixels[i], &golden.pixels[i], 4) == 0;
        const uint8_t grey = static_cast<uint8_t>(i + 3 < golden.pixels.size() ? golden.pixels[i + 1] / 4 : 0);
        out.pixels[i] = same ? grey : 255;
        out.pixels[i + 1] = same ? grey : 0;
        out.pixels[i + 2] = same ? grey : 0;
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
    if (child == 0)
    {
        ::setenv(variable, value, 1);
        ::setenv(kFramesDirVariable, directory.c_str(), 1);
        ::unsetenv("KORVA_UPDATE_GOLDEN");
        const char* filter = "--gtest_filter=GlesSceneGolden.ChildWritesItsFrames";
        ::execl("/proc/self/exe", "GlesSceneGoldenTests", filter, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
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

    int32_t drawCalls = 0, vertices = 0, dynamicBatches = 0, dynamicBatchedMeshes = 0;
    for (const auto* list : {&RenderTexturePieces(), &BackBufferPieces()})
    {
        for (const ScenePiece& piece : *list)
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
        const bool haveGolden = EAGL::ReadPNGFile(FramePath(goldenDir, frame), golden, goldenText, readError);
        if (update)
        {
            MakeDirectory(goldenDir);
            const int32_t changed = haveGolden ? CountDifferentPixels(out.image, golden) : kSide * kSide;
            std::printf("frame-%d.png: %d pixels changed\n", frame, changed);
            ASSERT_TRUE(EAGL::WritePNGFile(FramePath(goldenDir, frame), out.image, text, error)) << error;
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
        const std::string running = " GL_RENDERER=" + renderer + " GL_VERSION=" + version;
        ADD_FAILURE() << "frame " << frame << ": " << different << " pixels differ; written to " << failureDir
                      << (made != running ? "\n  golden made with" + made + "\n  running with" + running : std::string());
    }
}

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
        const std::string directory = std::string(KORVA_GLES_SCENE_FAILURE_DIR) + "/child-" + c.variable;
        ASSERT_TRUE(RenderInChild(c.variable, c.value, directory, error)) << error;
        for (int32_t frame = 0; frame < kFrameCount; ++frame)
        {
            EAGL::Image image;
            EAGL::PNGText text;
            ASSERT_TRUE(EAGL::ReadPNGFile(FramePath(directory, frame), image, text, error)) << error;
            ASSERT_FALSE(text.empty());
            EXPECT_NE(text[0].second.find(c.renderer), std::string::npos) << "the child took the setting: " << text[0].second;
            EXPECT_EQ(CountDifferentPixels(image, frames[static_cast<size_t>(frame)].image), 0)
                << c.variable << "=" << c.value << ", frame " << frame << " (kept in " << directory << ")";
        }
    }
}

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
            EXPECT_EQ(full[frame].dynamicBufferMode, 2) << c.name;
            EXPECT_EQ(narrowed[frame].dynamicBufferMode, c.bufferMode) << c.name;
            EXPECT_EQ(CountDifferentPixels(narrowed[frame].image, full[frame].image), 0) << c.name << ", frame " << frame;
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
    std::vector<SceneFrame> frames;
    std::string renderer, version, error;
    ASSERT_TRUE(RenderScene(frames, renderer, version, error)) << error;
    for (int32_t frame = 0; frame < kFrameCount; ++frame)
        ASSERT_TRUE(
            EAGL::WritePNGFile(FramePath(directory, frame), frames[static_cast<size_t>(frame)].image, {{"GL_RENDERER", renderer}}, error))
            << error;
}
