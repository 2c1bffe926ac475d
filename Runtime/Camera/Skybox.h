#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector3.h"

class Camera;
class GfxBuffer;
class Material;

// The skybox around a camera: a cube whose six faces each draw one pass of a
// six-pass material, or a tessellated unit sphere drawn with every usable pass
// of the material. Both vertex buffers are made on first use and live until
// the device asks for a resource clean-up (ReleaseSkyboxBuffers). Main thread.

// 24 bytes: position, opaque white, texture coordinate.
struct SkyboxCubeVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(SkyboxCubeVertex) == 24);

// 28 bytes: a unit direction, opaque white, the same direction as a
// three-component texture coordinate.
struct SkySphereVertex
{
    Vector3f position;
    uint32_t color;
    Vector3f direction;
};
static_assert(sizeof(SkySphereVertex) == 28);

constexpr int32_t kSkyboxCubeVertexCount = 36;
// Six vertices (two triangles) per face: +z, -z, +x, -x, +y, -y.
extern const SkyboxCubeVertex kSkyboxCubeVertices[kSkyboxCubeVertexCount];

// The sky sphere's triangle list: an octahedron subdivided three times, then
// refined twice near the horizon.
void BuildSkySphereVertices(std::vector<SkySphereVertex>& out);

GfxBuffer* GetSkyboxCubeBuffer();
// The sphere's buffer and its vertex count.
GfxBuffer* GetSkySphereBuffer(uint32_t& vertexCount);
void ReleaseSkyboxBuffers();

// The render settings' sun into the main-light built-ins (none: colour 0,
// direction (0, 0, -1, 0)).
void SetSkyboxSunProperties();
void DrawSkyboxFace(Material& material, int32_t face);
void DrawSkyboxSphere(Material& material);
// Nothing without a material. The device matrices are restored afterwards.
void DrawSkybox(Material* material, Camera& camera);
