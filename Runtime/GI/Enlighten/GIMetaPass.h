#pragma once

#include <cstddef>
#include <cstdint>

class Material;
class Shader;

// Drawing a GI system's renderers with their materials' "meta" passes into the
// current target, in the system's real-time lightmap UV square: the albedo and
// emission renders of the material updates. Main thread, on the current device.

// One renderer to draw: its instance identifier, the scale and offset of its
// real-time lightmap UVs in the system's square, and the texture scale and
// offset for objects the optional rendering interface serves (none here).
struct MetaPassRecord
{
    int32_t instanceID = 0;
    float scaleOffset[4] = {1, 1, 0, 0};
    float textureScale[2] = {1, 1};
    float textureOffset[2] = {0, 0};
};

// Flag bits: 1 albedo (x of "korva_MetaFragmentControl"); 2 and 4 emission
// (y), drawing the materials that pass the first or the second emission test;
// 8 "korva_MetaVertexControl" (1, 0, 0, 0) instead of (0, 1, 0, 0).
constexpr uint32_t kMetaFlagAlbedo = 1;
constexpr uint32_t kMetaFlagEmissionRealtime = 2;
constexpr uint32_t kMetaFlagEmissionBaked = 4;
constexpr uint32_t kMetaFlagVertexControl = 8;

constexpr int32_t kMetaPassModeAlbedo = 0;
constexpr int32_t kMetaPassModeEmission = 1;

// The light mode of a meta pass.
constexpr int32_t kMetaPassLightMode = 11;

// Sets the five meta globals, then draws every material slot of each record's
// mesh renderer with its material's meta pass (the "Standard" material's when
// the slot is empty or its shader has none); in an emission render only the
// materials the flags' emission tests pass. A slot neither can draw is
// reported with its material and object names.
void RenderMetaPass(uint32_t flags, const MetaPassRecord* records, size_t count, int32_t mode);

// The last meta pass of the shader's active sub-shader, or -1.
int32_t FindMetaPass(const Shader* shader);
// m_LightmapFlags & 6 == 2, and & 5 == 1.
bool IsMaterialEmissionBaked(const Material& material);
bool IsMaterialEmissionRealtime(const Material& material);
