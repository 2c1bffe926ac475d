#pragma once

// Test render nodes of the batch renderer's frames and benchmarks: each a
// quad of kQuadSide at its world translation, coloured by the ColorRGBA32 its
// per-class data points at. The batch callback merges its entries into one
// dynamic-geometry chunk moved on the CPU and drawn with the identity; the
// single draw draws one quad under the world matrix already set.
#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/Geometry/MeshBuffers.h"
#include "Runtime/GfxDevice/Geometry/VertexChannels.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"

namespace BatchTestNodes
{
constexpr float kQuadSide = 0.15f;

// A test node's quad: position and colour, 16 bytes.
struct Vertex
{
    float x, y, z;
    ColorRGBA32 color;
};

constexpr uint32_t kChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);

inline VertexDeclaration* Declaration(GfxDevice& device, uint32_t requested)
{
    VertexChannelLayout layout;
    BuildSingleStreamChannels(kChannels, kDefaultChannelFormats, layout);
    return device.GetVertexDeclaration(BuildDeclarationLayout(layout, requested));
}

// Writes the node's quad moved by offset (x, y); the colour is its per-class data.
inline void WriteQuad(const RenderNode& node, float x, float y, Vertex* out, uint16_t* indices, uint16_t first)
{
    const ColorRGBA32 color = *static_cast<const ColorRGBA32*>(node.perClassData);
    out[0] = {x, y, 0.0f, color};
    out[1] = {x + kQuadSide, y, 0.0f, color};
    out[2] = {x, y + kQuadSide, 0.0f, color};
    out[3] = {x + kQuadSide, y + kQuadSide, 0.0f, color};
    const uint16_t quad[6] = {0, 1, 2, 1, 3, 2};
    for (int i = 0; i < 6; ++i)
        indices[i] = uint16_t(first + quad[i]);
}

// The entries' quads in one chunk, one draw.
inline void DrawChunk(const RenderNode* nodes, const BatchEntry* entries, uint32_t count, bool moveOnCPU, uint32_t channels)
{
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    if (vbo == nullptr || !vbo->GetChunk(sizeof(Vertex), 4 * count, 6 * count, kPrimitiveTriangles, chunk))
        return;
    auto* vertices = static_cast<Vertex*>(chunk.vertexPointer);
    for (uint32_t i = 0; i < count; ++i)
    {
        const RenderNode& node = nodes[entries[i].nodeIndex];
        const float x = moveOnCPU ? node.worldMatrix.Get(0, 3) : 0.0f;
        const float y = moveOnCPU ? node.worldMatrix.Get(1, 3) : 0.0f;
        WriteQuad(node, x, y, vertices + 4 * i, chunk.indexPointer + 6 * i, uint16_t(4 * i));
    }
    vbo->ReleaseChunk(chunk, 4 * count, 6 * count);
    vbo->DrawChunk(chunk, channels, kChannels, Declaration(device, channels), nullptr, 0);
}

// One quad with the world matrix the batch renderer set.
inline void DrawSingle(const RenderNode* nodes, uint32_t nodeIndex, const uint32_t* pass, uint32_t)
{
    const BatchEntry entry{nodeIndex, 0};
    DrawChunk(nodes, &entry, 1, false, *pass);
}

// Every entry merged into one chunk, moved on the CPU, drawn with the identity.
inline void DrawMerged(const RenderNode* nodes, const BatchDrawRecord& record, const uint32_t* pass)
{
    GetGfxDevice().SetWorldMatrix(Matrix4x4f::identity);
    DrawChunk(nodes, record.entries, record.count, true, *pass);
}

// A white material of the shader ("Hidden/Internal-Colored" or one with its
// properties): both faces, no blending, no depth writes; its shared data built.
inline Material* MakeOpaqueMaterial(Shader* shader)
{
    Material* material = Material::CreateMaterial(shader, 0);
    if (material == nullptr)
        return nullptr;
    const auto id = [](const char* name)
    {
        FastPropertyName property;
        property.Init(name);
        return property.index;
    };
    material->SetColor(id("_Color"), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    material->SetFloat(id("_SrcBlend"), 1.0f);
    material->SetFloat(id("_DstBlend"), 0.0f);
    material->SetFloat(id("_ZWrite"), 0.0f);
    material->SetFloat(id("_Cull"), 0.0f);
    material->AcquireSharedMaterialData()->Release();
    return material;
}

// Makes a node, a filled one too, the quad at (x, y) with its colour.
inline void SetQuad(RenderNode& node, float x, float y, const ColorRGBA32* color)
{
    node.worldMatrix.SetIdentity();
    node.worldMatrix.Get(0, 3) = x;
    node.worldMatrix.Get(1, 3) = y;
    node.perClassData = const_cast<ColorRGBA32*>(color);
    node.singleDraw = &DrawSingle;
    node.batchDraw = &DrawMerged;
    node.callbackFlags = 1;
}

// A node of the grid at (x, y) with its colour.
inline void MakeNode(RenderNode& node, float x, float y, const ColorRGBA32* color)
{
    node = RenderNode{};
    SetQuad(node, x, y, color);
}
} // namespace BatchTestNodes
