#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxSubProgram.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/Tests/SheetValueLookupsFake.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

// A test scene driven through any device as render loops drive it: indexed
// meshes with a GLSL program that reads its matrix from the device and its
// texture and colour from property sheets; a render-texture pass; depth,
// stencil, blending and scissor; immediate mode (a quad, a box and a strip
// longer than one chunk), a dynamic batch of two meshes and quads written
// into a DynamicVBO chunk; 8 frames at 128 x 128 with moving objects. The
// OpenGL ES device renders it against its goldens, directly and behind the
// threaded client; the null device logs it. Its checker texture is 128 x 128
// RGB24 (48 KiB) in blocks of 32 texels, which point sampling reads as a
// 4 x 4 checker.
//
// The scene is a table of pieces; each draws its part of a frame and states
// the draw calls, vertices and dynamic batches it adds to the statistics.
namespace GfxTestScene
{
constexpr int32_t kSide = 128;
constexpr int32_t kFrameCount = 8;
constexpr int32_t kTextureSide = 32;
constexpr uint32_t kStride = 20;
// Position and texcoord0.
constexpr uint32_t kChannelMask = 1u | 8u;

extern const char* const kSceneProgram;
extern const char* const kColorProgram;
extern const char* const kFacetProgram;
// The same three programs in MSL, each with a "vert" and a "frag" entry point.
extern const char* const kSceneProgramMSL;
extern const char* const kColorProgramMSL;
extern const char* const kFacetProgramMSL;

int32_t PropertyId(const char* name);
Matrix4x4f Transform(float x, float y, float z, float scaleX, float scaleY, float degrees);

struct SceneVertex
{
    float x, y, z, u, v;
};
static_assert(sizeof(SceneVertex) == kStride);

// How the scene gets its programs: a GPU program for the source, its
// parameters in the output, or null.
using ProgramMaker = std::function<GpuProgram*(const char* source, GpuProgramCreationOutput& output)>;

// What the pieces share: the device, the programs, the meshes, textures, the
// render surface and the state objects. Material values are packed through
// the sheet lookups it installs; a threadable device gets them packed by the
// graphics helper, any other device (the threaded client) packs them itself.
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

    SceneContext(GfxDevice& device, ProgramMaker makeProgram);
    // Programs of one stage each (Metal): the vertex and the fragment maker
    // get the MSL texts, and both stages are bound.
    SceneContext(GfxDevice& device, ProgramMaker makeVertex, ProgramMaker makeFragment);
    ~SceneContext();
    SceneContext(const SceneContext&) = delete;
    SceneContext& operator=(const SceneContext&) = delete;

    // Programs whose IsSupported is false refuse the scene.
    bool Create(std::string& error);

    GfxDevice& Device() { return m_Device; }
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
    void SetPass();
    // The immediate-mode programs, which take no values from sheets.
    void SetColorPass();
    void SetFacetPass();
    // One object's colour and texture through a per-object sheet.
    void SetObject(const ShaderVector4f& color, TextureID texture);
    // One object: its sheet, its world matrix, then one indexed draw.
    void DrawMesh(const Mesh& mesh, const Matrix4x4f& world, const ShaderVector4f& color, TextureID texture);
    void SetTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    void SetCamera();
    void SetStates(const DeviceBlendState* blend, const DeviceDepthState* depth, const DeviceStencilState* stencil, int32_t reference);

    const DeviceBlendState* m_Opaque = nullptr;
    const DeviceBlendState* m_AlphaBlend = nullptr;
    const DeviceBlendState* m_NoColor = nullptr;
    const DeviceDepthState* m_NoDepth = nullptr;
    const DeviceDepthState* m_DepthLess = nullptr;
    const DeviceStencilState* m_NoStencil = nullptr;
    const DeviceStencilState* m_StencilWrite = nullptr;
    const DeviceStencilState* m_StencilEqual = nullptr;

private:
    void BindShaders(SubProgram& program, const ShaderPropertySheet* material);
    void MakeMeshes();
    void MakeTextures();
    void MakeStates();

    GfxDevice& m_Device;
    ProgramMaker m_MakeProgram;
    SheetValueLookupsFake m_Lookups;
    ProgramMaker m_MakeFragment;
    GpuProgramCreationOutput m_Outputs[3];
    GpuProgramCreationOutput m_FragmentOutputs[3];
    SubProgram m_Programs[3];
    SubProgram m_FragmentPrograms[3];
    std::vector<SceneVertex> m_CpuVertices;
    std::vector<uint16_t> m_CpuIndices;
    BatchVertexSource m_OctagonVertices;
    ShaderPropertySheet m_Material{MemLabel::Material};
    dynamic_array<uint8_t> m_Values{MemLabel::GfxDevice};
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

// In frame order; the back-buffer pieces run after the clear of the back buffer.
const std::vector<ScenePiece>& RenderTexturePieces();
const std::vector<ScenePiece>& BackBufferPieces();

struct SceneFrame
{
    // Bottom row first, as CaptureScreenshot reads them.
    std::vector<uint8_t> pixels;
    // Synchronized from the render thread when the device is the client.
    GfxDeviceStats stats;
};

// One frame from the statistics reset to the present; the screenshot and the
// statistics are taken after the last piece. Between the two the caller may
// look at the device (before its dynamic geometry ends the frame). Without
// the screenshot, which waits for the GPU, the frame's pixels are left empty
// for the caller to take from what the display presents.
void RenderFrame(SceneContext& scene, int32_t frame, SceneFrame& out, const std::function<void()>& beforeFrameEnd = nullptr,
                 bool screenshot = true);
} // namespace GfxTestScene
