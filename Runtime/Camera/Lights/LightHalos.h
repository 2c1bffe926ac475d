#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Curves/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

struct CullResults;
struct ShaderPassContext;

// Light halos: camera-facing discs around lights, kept in one program-wide
// list in insertion order, drawn per camera as one triangle strip built by
// geometry jobs of up to 64 halos into the dynamic vertex buffer. Main thread;
// the jobs read their own batch copies.

struct LightHalo
{
    Vector3f position;
    // Scratch: the position in the drawing camera's view space.
    Vector3f viewPosition;
    ColorRGBA32 color;
    float size;
    // Above 0 and unique; handles only grow.
    int32_t handle;
    uint32_t layerMask;
};

// The halo vertex: position, colour and first texture coordinate (the static
// format of channel mask 13), 24 bytes.
struct HaloVertex
{
    float position[3];
    ColorRGBA32 color;
    float uv[2];
};
static_assert(sizeof(HaloVertex) == 24);

constexpr int32_t kHaloVertexCount = 21;
constexpr int32_t kHalosPerJob = 64;

class HaloManager
{
public:
    // A halo at the origin, black, size 1, layer mask 1; its handle is the
    // last record's plus 1 (1 for an empty list).
    int32_t AddHalo();
    // Keeps the order of the others; an unknown handle changes nothing.
    void DeleteHalo(int32_t handle);
    LightHalo* FindHalo(int32_t handle);
    const std::vector<LightHalo>& GetHalos() const { return m_Halos; }
    // The halos of the current camera in front of it by more than their size
    // and on its layers, with the light-halo material of the graphics
    // settings; nothing with a replacement shader.
    void RenderHalos(ShaderPassContext& context, const CullResults& results, const Matrix4x4f& worldToCamera);
    // What the last RenderHalos scheduled and drew.
    int32_t GetLastJobCount() const { return m_LastJobCount; }
    int32_t GetLastVertexCount() const { return m_LastVertexCount; }

private:
    std::vector<LightHalo> m_Halos;
    int32_t m_LastJobCount = 0;
    int32_t m_LastVertexCount = 0;
};

// Made by the render manager's class start and destroyed by its shutdown.
void CreateHaloManager();
void DestroyHaloManager();
HaloManager* GetHaloManager();

// The 21 strip vertices of each halo (view space), faded within twice its
// size of the camera and converted to linear colours when asked.
void WriteHaloVertices(const LightHalo* halos, int32_t count, bool linear, HaloVertex* out);

// The fields of a light that its halo reads; the light component keeps the
// handle (0 none).
struct HaloLightRecord
{
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    int32_t type = 2; // 0 spot, 1 directional, 2 point, 3 area
    float range = 10.0f;
    float areaSize[2] = {1.0f, 1.0f};
    bool drawHalo = false;
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    int32_t layer = 0;
    bool hasActiveGameObject = true;
    bool enabled = true;
    int32_t haloHandle = 0;
};

// Adds, fills or removes the light's halo by its settings and the render
// settings' halo strength.
void UpdateLightHalo(HaloLightRecord& light);
