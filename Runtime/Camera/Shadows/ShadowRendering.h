#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector4.h"

struct RenderNode;
struct ShadowCasterEntry;

// The draw order of a shadow map's casters: one entry per caster pass of the
// split, sorted by a 64-bit key that puts draws of the same material next to
// each other (bits 40-63), then the node class's value (24-39), the submesh
// (16-23) and the quantised depth front to back (0-13).
struct ShadowCasterSortEntry
{
    uint64_t key;
    uint32_t casterIndex;
    uint32_t entryIndex;
};

uint64_t CalculateShadowCasterSortKey(const ShadowCullData& camera, const ShadowCasterRecord& caster, const ShadowCasterEntry& entry,
                                      const RenderNode& node);

// The entries of the casters whose mask has bit split, appended unsorted.
void BuildShadowCasterSortEntries(int32_t split, const ShadowCullData& camera, const ShadowCasterRecord* casters, size_t casterCount,
                                  const ShadowCasterEntry* entries, const RenderNode* nodes, dynamic_array<ShadowCasterSortEntry>& out);

// Ascending by key: introsort, insertion sort for runs of at most 31 entries,
// heap sort when the depth budget runs out.
void SortShadowCasterEntries(ShadowCasterSortEntry* entries, size_t count);

class Matrix4x4f;
struct ShaderPassContext;

// The device jobs a shadow map is drawn with: a point light's six faces
// split over 6, 3, 2 or 1 jobs by caster count; other lights one job per
// 128 casters up to the thread count.
int32_t CalculateShadowMapJobCount(int32_t lightType, int32_t threads, int32_t casterCount);

// The cascade data the lit passes read: matrices 1 to 3, the split
// distances and spheres, the cascade scales and the single-cascade keyword.
void SetupShadowCascadeBuiltins(const Matrix4x4f worldToShadow[4], int32_t cascadeCount, const float* splitDistances,
                                const Vector4f* splitSpheres, ShaderPassContext& passContext);

class RenderTexture;
class ShadowMapJobHeader;

// One device job's share of a shadow map: its caster records (all of them
// for a point light, which splits faces instead) and faces.
class ShadowMapJobHeaderScratch : public GfxAsyncArgument
{
public:
    ShadowMapJobHeaderScratch();
    ~ShadowMapJobHeaderScratch() override;

    RenderTexture* shadowMap = nullptr;
    ShaderPassContext* passContext = nullptr;
    bool dynamicBatching = false;
    dynamic_array<ShadowCasterRecord> casters{MemLabel::TempJobAlloc};
    int32_t firstFace = 0;
    int32_t lastFace = 5;
};

// The light's shadow map, drawn on the device's jobs; null when no texture
// could be made. The caller returns it to the pool.
RenderTexture* RenderShadowMaps(ShadowMapJobHeader* header, ShaderPassContext& passContext);
// The device callback: the scratch's faces, cascades or spot frustum.
void RenderShadowMapOnDevice(GfxAsyncArgument* scratch, void* header);
// Draws the casters of one split in key order through the batch renderer.
void RenderShadowCasters(int32_t split, const ShadowCullData& cameraData, ShaderPassContext& passContext, const ShadowCasterRecord* casters,
                         size_t casterCount, const ShadowCasterEntry* entries, const RenderNode* nodes, bool dynamicBatching);
// Point for a plain depth map, bilinear for a native one that is compared
// through filtering (forced by the device, cascades, or soft shadows).
int32_t ChooseShadowMapFilterMode(int32_t format, bool forcedFiltering, bool tierCascades, bool softShadows);
// "korva_LightShadowBias" of a directional cascade.
Vector4f CalculateCascadeShadowBias(float bias, float normalBias, float projectionZScale, float texelSize, bool soft);
