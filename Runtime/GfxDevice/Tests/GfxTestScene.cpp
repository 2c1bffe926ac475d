/*
 * Builds a small set of programs, meshes, textures and state objects on one device, then draws
 * each frame by walking two tables of pieces in order. SceneContext owns what the pieces share,
 * and its Create must succeed before a piece runs. RenderFrame first runs the piece that fills the
 * off-screen surface, then switches to the back buffer, clears it and runs the pieces that draw
 * there, two of which sample that surface. Device state carries over from piece to piece, so each
 * piece sets the states, program and matrices it depends on. The counts beside each piece say what
 * it adds to the frame's statistics.
 */
#include "Runtime/GfxDevice/Tests/GfxTestScene.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/Geometry/MeshBuffers.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/GfxTestSceneShaders.h"

namespace GfxTestScene
{
// Both stages share one text, split by the VERTEX and FRAGMENT defines. GLSL ES wants the #version
// line first, so a maker has to put its define after that line. The names _MainTex and _Color must
// match those that Create and SetObject put into their sheets.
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

// The MSL forms (Tests/Shaders/*.metal, embedded at build time and run
// compiled on the stand-in GPU): constants in one buffer at index 0, the
// texture and its sampler at 0.
const char* const kSceneProgramMSL = kMetalSceneProgramSource;

const char* const kColorProgramMSL = kMetalColorProgramSource;

const char* const kFacetProgramMSL = kMetalFacetProgramSource;

namespace
{
// These index m_Programs and m_FragmentPrograms, so their order must match the source arrays in
// Create.
enum SceneProgramIndex
{
    kSceneProgramIndex = 0,
    kColorProgramIndex = 1,
    kFacetProgramIndex = 2,
};

// Turned about y, then about x, scaled evenly and moved.
Matrix4x4f Tumble(float x, float y, float z, float scale, float yawDegrees, float pitchDegrees)
{
    // The matrix is the x rotation times the y rotation for column vectors, so yaw acts on a point
    // first. The move goes into the last column and is not scaled.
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

// Maps the first frame to 0 and the last to 1, so a piece that moves by 0.8 * Phase(frame) covers
// the whole 0.8 over the eight frames. Frame 7 gives 7 / 7 = 1.
float Phase(int32_t frame)
{
    return static_cast<float>(frame) / static_cast<float>(kFrameCount - 1);
}
} // namespace

// Turns a shader property name into the index by which the sheets store its value.
int32_t PropertyId(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// Scales first, then turns about z, then moves; z itself is not scaled. With scaleX 2 and 90
// degrees the point (1, 0) lands at (0, 2) before the move.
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

// Leaves m_MakeFragment empty, which Create reads as one program for both stages, built from the
// GLSL texts. No device object is made until Create. The device is held by reference and must
// outlive the scene, since the destructor calls it.
SceneContext::SceneContext(GfxDevice& device, ProgramMaker makeProgram) : m_Device(device), m_MakeProgram(std::move(makeProgram))
{
}

SceneContext::SceneContext(GfxDevice& device, ProgramMaker makeVertex, ProgramMaker makeFragment)
    : m_Device(device), m_MakeProgram(std::move(makeVertex)), m_MakeFragment(std::move(makeFragment))
{
}

// Also runs after a Create that stopped early, so the programs, the surface and the checker are
// each tested before they are given back.
SceneContext::~SceneContext()
{
    // Create fills a slot only once its program has passed the support check, and the fragment
    // slots stay unfilled when there is one maker. The null test below passes over both cases.
    for (SubProgram* programs : {m_Programs, m_FragmentPrograms})
    {
        for (int32_t i = 0; i < 3; ++i)
        {
            if (programs[i].m_GpuProgram != nullptr)
                m_Device.DestroyGpuProgram(programs[i].m_GpuProgram);
            programs[i].m_GpuProgram = nullptr;
        }
    }
    if (m_Surface != nullptr)
        m_Device.DestroyRenderSurface(m_Surface);
    if (m_Checker != 0)
        m_Device.DeleteTexture(m_Checker);
    m_Device.DeleteBuffer(m_Vertices);
    m_Device.DeleteBuffer(m_Indices);
}

// Programs come first, so a device that can't build them returns false before any mesh, texture or
// state is made. On failure the error text is set and the programs already stored are left to the
// destructor.
bool SceneContext::Create(std::string& error)
{
    const bool stages = m_MakeFragment != nullptr;
    const char* const glsl[] = {kSceneProgram, kColorProgram, kFacetProgram};
    const char* const msl[] = {kSceneProgramMSL, kColorProgramMSL, kFacetProgramMSL};
    for (int32_t i = 0; i < 3; ++i)
    {
        for (int32_t stage = 0; stage < (stages ? 2 : 1); ++stage)
        {
            // The outputs are members declared ahead of the sub-programs, so they outlive the
            // sub-programs that take their parameters from them.
            GpuProgramCreationOutput& output = stage == 0 ? m_Outputs[i] : m_FragmentOutputs[i];
            // With two makers each source is built twice, once per stage, from the same MSL text;
            // with one maker it is built once from GLSL.
            GpuProgram* program = (stage == 0 ? m_MakeProgram : m_MakeFragment)(stages ? msl[i] : glsl[i], output);
            if (program == nullptr || !program->IsSupported())
            {
                // A rejected program has not reached a slot yet, so the destructor would not find
                // it; it has to be destroyed here.
                if (program != nullptr)
                    m_Device.DestroyGpuProgram(program);
                error = i == 0 ? "the scene program did not build" : "an immediate-mode program did not build";
                return false;
            }
            SubProgram& sub = stage == 0 ? m_Programs[i] : m_FragmentPrograms[i];
            sub.m_GpuProgram = program;
            sub.m_Parameters = output.GetParameters();
        }
    }
    MakeMeshes();
    MakeTextures();
    // The sheet stores the texture's ID, so MakeTextures must have run. The material gives both
    // scene-program names a value, and SetObject later supplies the same two names per object.
    m_Material.SetTextureWithID(PropertyId("_MainTex"), static_cast<int32_t>(m_Checker), 2, 0);
    m_Material.SetVector(PropertyId("_Color"), {1, 1, 1, 1}, 0);
    MakeStates();
    return true;
}

// The program must be an element of m_Programs, because its position in that array selects the
// matching fragment program. A null material suits programs that read no sheet values.
void SceneContext::BindShaders(SubProgram& program, const ShaderPropertySheet* material)
{
    GfxShaderStages stages = {};
    // Slot 1 takes the vertex program, or the program that holds both stages when there is one
    // maker; slot 2 is filled only when a separate fragment program exists.
    stages.programs[1] = &program;
    SubProgram& fragment = m_FragmentPrograms[&program - m_Programs];
    if (fragment.m_GpuProgram != nullptr)
        stages.programs[2] = &fragment;
    // The device's type picks the path: one that is not a GfxThreadableDevice takes the stages and
    // the sheet as they are, the other takes values packed here.
    auto* threadable = dynamic_cast<GfxThreadableDevice*>(&m_Device);
    if (threadable == nullptr)
    {
        m_Device.SetShadersMainThread(stages, material, nullptr);
        return;
    }
    // What the client does when it runs unthreaded, and what the render
    // thread passes on: the stages' programs, parameters and packed values.
    GfxShaderStages packed = {};
    // Emptied so that each bind packs its values from the start. The buffer is a member, so the
    // packed bytes remain after this call until the next bind.
    m_Values.clear();
    GraphicsHelper::SetShaders(m_Values, packed.gpuPrograms, packed.parameters, packed.parameterData, stages.programs, material, nullptr);
    threadable->SetShadersThreadable(packed);
}

void SceneContext::SetPass()
{
    BindShaders(m_Programs[kSceneProgramIndex], &m_Material);
}

// No material is passed: this program reads the device's matrix and the vertex colour, and nothing
// from a sheet.
void SceneContext::SetColorPass()
{
    BindShaders(m_Programs[kColorProgramIndex], nullptr);
}

void SceneContext::SetFacetPass()
{
    BindShaders(m_Programs[kFacetProgramIndex], nullptr);
}

void SceneContext::SetObject(const ShaderVector4f& color, TextureID texture)
{
    // The sheet is a local and is gone when this returns, so nothing may refer to it afterwards.
    ShaderPropertySheet object(MemLabel::Material);
    object.SetVector(PropertyId("_Color"), color, 0);
    object.SetTextureWithID(PropertyId("_MainTex"), static_cast<int32_t>(texture), 2, 0);
    m_Device.SetShaderPropertiesCopied(object);
}

// Expects the states and SetPass to be in place already; it sets only what differs from object to
// object. The world matrix stays on the device after the draw.
void SceneContext::DrawMesh(const Mesh& mesh, const Matrix4x4f& world, const ShaderVector4f& color, TextureID texture)
{
    SetObject(color, texture);
    m_Device.SetWorldMatrix(world);
    const VertexStreamSource stream = {m_Vertices, kStride};
    // For the octagon this is byte 12, 24 indices, base vertex 4 and 9 vertices, so its index 0
    // reads vertex 4 of the shared buffer.
    const DrawBuffersRange range = {kPrimitiveTriangles, mesh.firstIndexByte, mesh.indexCount, mesh.baseVertex, 0, mesh.vertexCount, 0};
    m_Device.DrawBuffers(m_Indices, &stream, 1, &range, 1, m_Declaration, kChannelMask);
}

void SceneContext::SetTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderTargetSetup setup = {};
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    m_Device.SetRenderTargets(setup);
    // Render textures are drawn upside down where the device's conventions
    // are not OpenGL's, as render textures are.
    const GraphicsCaps* caps = GetGraphicsCaps();
    // The flag stays on the device, so the later call for the back buffer is what turns the
    // inversion off again. A null colour surface counts as not inverted.
    if (caps != nullptr && !caps->usesOpenGLConventions)
        m_Device.SetInvertProjectionMatrix(color != nullptr && color->backBuffer == 0);
}

void SceneContext::SetCamera()
{
    Matrix4x4f projection;
    // The frame spans -1 to 1 in x and y, so the pieces give positions in those units. By OpenGL's
    // mapping z = -1 gets depth 0.55 and z = -5 gets 0.75, which makes the more negative z the
    // farther one.
    projection.SetOrtho(-1, 1, -1, 1, -10, 10);
    m_Device.SetProjectionMatrix(projection);
    Matrix4x4f view;
    view.SetIdentity();
    m_Device.SetViewMatrix(view);
}

// Sets all four state objects at once, so a piece inherits none of them from the piece before.
// Scissor, viewport and matrices are not covered; a piece that changes those has to deal with them
// itself.
void SceneContext::SetStates(const DeviceBlendState* blend, const DeviceDepthState* depth, const DeviceStencilState* stencil,
                             int32_t reference)
{
    m_Device.SetBlendState(blend);
    m_Device.SetDepthState(depth);
    m_Device.SetStencilState(stencil, reference);
    m_Device.SetRasterState(m_NoCull);
}

void SceneContext::MakeMeshes()
{
    using Vertex = SceneVertex;
    // The arrays are members because the dynamic batch reads the octagon from CPU memory in every
    // frame, long after the upload.
    std::vector<Vertex>& vertices = m_CpuVertices;
    std::vector<uint16_t>& indices = m_CpuIndices;
    vertices = {{-1, -1, 0, 0, 0}, {1, -1, 0, 1, 0}, {1, 1, 0, 1, 1}, {-1, 1, 0, 0, 1}};
    indices = {0, 1, 2, 0, 2, 3};
    // In the order of Mesh's fields: first index byte 0, 6 indices, base vertex 0, 4 vertices.
    m_Quad = {0, 6, 0, 4};
    // The octagon follows the quad in both buffers; its indices count from its own first vertex.
    vertices.push_back({0, 0, 0, 0.5f, 0.5f});
    // Eight rim points 45 degrees apart follow the centre. The texture coordinates map the circle
    // onto the 0 to 1 square: i = 2 is the point (0, 1) with coordinates (0.5, 1).
    for (int i = 0; i < 8; ++i)
    {
        const float angle = static_cast<float>(i) * 3.14159265f / 4.0f;
        vertices.push_back({std::cos(angle), std::sin(angle), 0, 0.5f + 0.5f * std::cos(angle), 0.5f + 0.5f * std::sin(angle)});
    }
    const uint32_t firstOctagonIndex = static_cast<uint32_t>(indices.size());
    // One triangle per side: centre, rim point, next rim point. The remainder closes the ring, so
    // i = 7 gives 0, 8, 1.
    for (uint16_t i = 0; i < 8; ++i)
    {
        indices.push_back(0);
        indices.push_back(static_cast<uint16_t>(1 + i));
        indices.push_back(static_cast<uint16_t>(1 + (i + 1) % 8));
    }
    // The first index is stored in bytes: 6 quad indices of 2 bytes put the octagon at byte 12.
    // Its 8 triangles need 24 indices, and its 9 vertices start after the quad's 4.
    m_Octagon = {firstOctagonIndex * 2, 24, 4, 9};
    m_Vertices = m_Device.CreateVertexBuffer();
    m_Indices = m_Device.CreateIndexBuffer();
    // 13 vertices of 20 bytes make 260 bytes; the 30 indices below make 60.
    m_Device.UpdateBuffer(m_Vertices, 0, 0, vertices.size() * sizeof(Vertex), vertices.data(), 0);
    m_Device.UpdateBuffer(m_Indices, 0, 0, indices.size() * 2, indices.data(), 0);
    VertexChannelLayout layout = {};
    // Channel 0 is the position, 3 floats at offset 0; channel 3 is the texture coordinate, 2
    // floats at offset 12. These are bits 1 and 8 of kChannelMask, and the offsets must follow
    // SceneVertex.
    layout.channels[0] = {0, 0, 0, 3};
    layout.channels[3] = {0, 12, 0, 2};
    m_Declaration = m_Device.GetVertexDeclaration(layout);
    // Taken only after the last push_back, because a growing vector moves its storage and would
    // leave this pointer dangling. m_CpuVertices must not be resized from here on.
    m_OctagonVertices.data = reinterpret_cast<const uint8_t*>(vertices.data() + m_Octagon.baseVertex);
    m_OctagonVertices.stride = kStride;
    m_OctagonVertices.vertexCount = m_Octagon.vertexCount;
    m_OctagonVertices.channels = layout;
    m_OctagonVertices.batchable = true;
}

void SceneContext::MakeTextures()
{
    // A checker of four colours in blocks of 32 texels, RGB24: 48 KiB.
    constexpr int32_t kCheckerSide = 128;
    constexpr int32_t kBlock = 32;
    m_Checker = m_Device.CreateTextureID();
    std::vector<uint8_t> texels;
    texels.reserve(static_cast<size_t>(kCheckerSide) * kCheckerSide * 3);
    const uint8_t colors[4][3] = {{255, 255, 255}, {255, 64, 64}, {64, 255, 64}, {64, 64, 255}};
    // The colour depends on the sum of the block coordinates, so equal colours run along
    // diagonals. Texel (40, 70) lies in block (1, 2), which gives entry 3, {64, 64, 255}.
    for (int y = 0; y < kCheckerSide; ++y)
        for (int x = 0; x < kCheckerSide; ++x)
            texels.insert(texels.end(), colors[(x / kBlock + y / kBlock) % 4], colors[(x / kBlock + y / kBlock) % 4] + 3);
    m_Device.UploadTexture2D(m_Checker, 2, texels.data(), texels.size(), kCheckerSide, kCheckerSide, 3, 1, 0, 0, 0);
    m_Device.SetTextureParams(m_Checker, 2, 0, 1, 0, 0.0f, false, 0, 0);
    m_SurfaceTexture = m_Device.CreateTextureID();
    // The surface is created on the texture ID made just before, so what the render-texture pass
    // draws is what later pieces sample through SurfaceTexture().
    m_Surface = m_Device.CreateRenderColorSurface(m_SurfaceTexture, kTextureSide, kTextureSide, 1, 1, 2, 0, 0);
    m_Device.SetTextureParams(m_SurfaceTexture, 2, 0, 1, 0, 0.0f, false, 0, 0);
}

void SceneContext::MakeStates()
{
    GfxBlendState opaque = {};
    for (GfxBlendTarget& target : opaque.targets)
        target = {15, 1, 0, 1, 0, 0, 0, 0};
    m_Opaque = m_Device.CreateBlendState(opaque);
    // The variants start as copies of the opaque state and change every target, so each differs
    // from it only in what its loop writes.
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

const std::vector<ScenePiece>& RenderTexturePieces()
{
    // Built on the first call and then shared by every scene. The lambdas capture nothing, so all
    // they work on comes in through the scene and the frame number.
    static const std::vector<ScenePiece> pieces = {
        {"render-texture pass",
         [](SceneContext& scene, int32_t frame)
         {
             // No depth surface is bound, which is why the piece clears colour only and draws with
             // m_NoDepth.
             scene.SetTarget(scene.Surface(), nullptr);
             scene.Device().SetViewport({0, 0, kTextureSide, kTextureSide});
             scene.Device().Clear(kGfxClearColor, ColorRGBAf(0.1f, 0.2f, 0.5f, 1.0f), 1.0f, 0);
             scene.SetStates(scene.m_Opaque, scene.m_NoDepth, scene.m_NoStencil, 0);
             scene.SetPass();
             // Turns 15 degrees per frame, from 0 to 105. The piece counts the mesh's 9 vertices,
             // not its 24 indices.
             scene.DrawMesh(scene.Octagon(), Transform(0, 0, 0, 0.8f, 0.8f, 15.0f * static_cast<float>(frame)), {1, 1, 1, 1},
                            scene.Checker());
         },
         1, 9, 0, 0},
    };
    return pieces;
}

const std::vector<ScenePiece>& BackBufferPieces()
{
    // The order matters: the mask must be drawn before the strip that tests against it, and pieces
    // without a depth test cover whatever lies beneath them.
    static const std::vector<ScenePiece> pieces = {
        {"stencil mask",
         [](SceneContext& scene, int32_t frame)
         {
             // Reference 1 differs from the 0 that the back buffer's clear leaves, and it is the
             // value the stencil-tested strip passes later.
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
             // Slides from x = -0.2 to 0.6 past the octagon centred at 0.3, so the hidden part
             // changes with the frame. The two meshes count 9 + 4 = 13 vertices.
             scene.DrawMesh(scene.Quad(),
                            Transform(-0.2f + 0.8f * Phase(frame), 0.45f, -5.0f, 0.3f, 0.3f, 10.0f * static_cast<float>(frame)),
                            {0.3f, 1, 0.3f, 1}, scene.Checker());
         },
         2, 13, 0, 0},
        {"immediate box",
         [](SceneContext& scene, int32_t frame)
         {
             // SetStates turns culling off, so the box's far faces are drawn too; the depth test
             // keeps them behind the near ones.
             scene.SetStates(scene.m_Opaque, scene.m_DepthLess, scene.m_NoStencil, 0);
             scene.SetFacetPass();
             const float turn = 12.0f * static_cast<float>(frame);
             // Over the eight frames yaw goes from 30 to 114 degrees and pitch from 25 to 67.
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
             // The box before this left its own matrix on the device. The strip's vertices are
             // already in frame coordinates, so it needs the identity.
             scene.Device().SetWorldMatrix(identity);
             // A wave across the frame: 768 vertices in the first chunk, the
             // last two carried into the second with the other 232.
             GfxDevice& device = scene.Device();
             device.ImmediateBegin(kPrimitiveTriangleStrip, nullptr);
             // Each pair is an upper and a lower point 0.08 apart, which gives 1000 vertices. The
             // statistics count the two carried ones twice, hence 1002 vertices in two draws.
             constexpr int32_t kPairs = 500;
             for (int32_t i = 0; i < kPairs; ++i)
             {
                 const float t = static_cast<float>(i) / static_cast<float>(kPairs - 1);
                 const float x = -0.95f + 1.9f * t;
                 const float y = -0.25f + 0.1f * std::sin(9.0f * t + 0.8f * static_cast<float>(frame));
                 // Set before the two vertices it applies to; the colour runs from (1, 0.4, 0.3)
                 // at the left end to (0, 1, 1) at the right.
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
             // Spans the full width, but the mask decides where it shows: x from -0.9 to -0.2 in
             // frame 0 and from -0.8 to -0.1 in frame 7.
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
             // The quad fills the frame, so this 20 x 12 rectangle alone gives the visible shape.
             // Its left edge moves from 8 to 50, which keeps it inside the 128 pixels.
             scene.Device().SetScissorRect({8 + 6 * frame, 8, 20, 12});
             scene.SetPass();
             scene.DrawMesh(scene.Quad(), Transform(0, 0, 0, 1, 1, 0), {1, 1, 0.2f, 1}, scene.Checker());
             // SetStates does not reset the scissor, so without this the later pieces would be
             // clipped to the same rectangle.
             scene.Device().DisableScissor();
         },
         1, 4, 0, 0},
        {"dynamic batch of two octagons",
         [](SceneContext& scene, int32_t frame)
         {
             scene.SetStates(scene.m_Opaque, scene.m_NoDepth, scene.m_NoStencil, 0);
             scene.SetPass();
             // Set once, because both octagons go out in a single draw and share one colour and
             // texture; only their transforms differ.
             scene.SetObject({1, 0.8f, 0.4f, 1}, scene.Checker());
             // The batch layout: the mesh's channels in one stream, declared as a mesh draw declares it.
             const BatchVertexSource& octagon = scene.OctagonVertices();
             VertexChannelLayout layout;
             const uint32_t stride = BuildBatchChannels(kChannelMask, octagon.channels, layout);
             VertexDeclaration* declaration = scene.Device().GetVertexDeclaration(BuildDeclarationLayout(layout, kChannelMask));
             const uint32_t count = octagon.vertexCount;
             const uint32_t indices = scene.Octagon().indexCount;
             // Reserves room for both meshes: 18 vertices and 48 indices. A failed ASSERT returns
             // from this lambda only, so RenderFrame goes on with the next piece.
             ASSERT_TRUE(scene.Device().BeginDynamicBatch(kChannelMask, GetAvailableChannels(layout), stride, declaration, 2 * count,
                                                          2 * indices, kPrimitiveTriangles));
             const float rise = 0.2f * Phase(frame);
             // The first octagon rises from y = -0.82 to -0.62 while the second sinks by the same
             // amount, so their heights are swapped by the last frame.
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
             // Asks for 12 vertices and no indices, as the chunk is drawn as quads of four
             // consecutive vertices. The stride is that of SceneVertex, which the pointer is cast
             // to below.
             ASSERT_TRUE(vbo->GetChunk(kStride, 4 * kQuads, 0, kPrimitiveQuads, chunk));
             auto* out = static_cast<SceneVertex*>(chunk.vertexPointer);
             for (uint32_t quad = 0; quad < kQuads; ++quad)
             {
                 const float x = -0.32f + 0.17f * static_cast<float>(quad);
                 // The offset of 2 per quad puts the three quads at different points of the same
                 // wave.
                 const float y = -0.02f + 0.06f * std::sin(static_cast<float>(frame + 2 * static_cast<int32_t>(quad)));
                 const float half = 0.06f;
                 *out++ = {x - half, y - half, 0, 0, 0};
                 *out++ = {x + half, y - half, 0, 1, 0};
                 *out++ = {x + half, y + half, 0, 1, 1};
                 *out++ = {x - half, y + half, 0, 0, 1};
             }
             // The vertices must all be written by now: the chunk is released with the count
             // actually used, and only then drawn.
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
             // A 28 x 28 square from (2, 98) to (30, 126), two pixels clear of the frame's edges.
             device.SetViewport({2, kSide - 30, 28, 28});
             {
                 // The block limits the lifetime of the saved matrices to the matrix change and
                 // the quad that needs it.
                 const DeviceMatricesState saved(device);
                 LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
                 DrawImmediateQuad(device, nullptr, false, 0, 0, 1, 1);
             }
             // SetStates leaves the viewport alone, so a piece added after this one would
             // otherwise draw into the corner.
             device.SetViewport({0, 0, kSide, kSide});
         },
         1, 4, 0, 0},
    };
    return pieces;
}

void RenderFrame(SceneContext& scene, int32_t frame, SceneFrame& out, const std::function<void()>& beforeFrameEnd, bool screenshot)
{
    GfxDevice& device = scene.Device();
    // Comes first so that the statistics read at the end cover this frame's pieces alone.
    device.ResetFrameStats();
    device.BeginFrame();
    scene.SetCamera();
    for (const ScenePiece& piece : RenderTexturePieces())
        piece.draw(scene, frame);
    scene.SetTarget(device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface());
    // The render-texture pass left its 32 x 32 viewport behind, so it has to be widened before the
    // back-buffer pieces draw.
    device.SetViewport({0, 0, kSide, kSide});
    // The pieces build on these values: depth 1 lets the first depth-tested draws pass, and
    // stencil 0 differs from the mask's reference of 1.
    device.Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, ColorRGBAf(0.1f, 0.1f, 0.12f, 1.0f), 1.0f, 0);
    scene.SetCamera();
    for (const ScenePiece& piece : BackBufferPieces())
        piece.draw(scene, frame);
    // The request for the render thread's numbers goes before the
    // screenshot, which waits for it; the second copy then holds them.
    device.SynchronizeStats();
    // The caller may reuse the same SceneFrame, so old pixels are dropped even when no screenshot
    // is taken.
    out.pixels.clear();
    if (screenshot)
    {
        // The capture writes through a bare pointer, so the buffer must already hold 128 * 128 * 4
        // = 65536 bytes.
        out.pixels.assign(static_cast<size_t>(kSide) * kSide * 4, 0);
        device.CaptureScreenshot(0, 0, kSide, kSide, out.pixels.data());
    }
    device.SynchronizeStats();
    out.stats = device.GetFrameStats();
    if (beforeFrameEnd)
        beforeFrameEnd();
    // The frame end of the dynamic geometry, as the render loop does it.
    device.DynamicVBOFrameEnd(DynamicVBO::NewFrame());
    device.EndFrame();
    device.PresentFrame();
}
} // namespace GfxTestScene
