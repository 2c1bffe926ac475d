#pragma once

#include <cstdint>

#include "Runtime/Camera/Lights/CulledLights.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobTypes.h"

class GfxDevice;
class Object;

// One light in the registry: intrusive and circular, so a light links and
// unlinks itself in constant time. The entry holds one reference on its data.
struct LightListEntry
{
    LightListEntry* prev = nullptr;
    LightListEntry* next = nullptr;
    LightData* data = nullptr;
    Object* component = nullptr;
    int32_t instanceID = 0;
};

// Every active light, in the order they were linked; ties of every light
// ordering break by it. Main thread; never changed while a camera culls.
class LightList
{
public:
    LightList();
    ~LightList();
    LightList(const LightList&) = delete;
    LightList& operator=(const LightList&) = delete;

    // Links the entry at the end; an already linked entry is moved there.
    void Add(LightListEntry& entry);
    void Remove(LightListEntry& entry);
    bool IsEmpty() const { return m_Head.next == &m_Head; }
    int32_t GetCount() const;

    LightListEntry* First() { return m_Head.next != &m_Head ? m_Head.next : nullptr; }
    LightListEntry* Next(LightListEntry* entry) { return entry->next != &m_Head ? entry->next : nullptr; }
    const LightListEntry* First() const { return m_Head.next != &m_Head ? m_Head.next : nullptr; }
    const LightListEntry* Next(const LightListEntry* entry) const { return entry->next != &m_Head ? entry->next : nullptr; }

    // The component of the main light among the directional lights (with
    // onlyUsable, those IsLightUsable takes with every layer), or null.
    Object* FindMainLightOfScene(bool onlyUsable) const;

private:
    LightListEntry m_Head;
};

void CreateLightList();
void DestroyLightList();
// Null outside the render settings' class hooks.
LightList* GetLightList();

bool IsLightUsable(const LightData& light, uint32_t layerMask);

// The usable lights under the camera's mask, split into directional and local
// lights (with their spheres and shadow flags). Unknown types are logged and
// skipped.
void GatherLightsForCulling(dynamic_array<const LightListEntry*>& directional, dynamic_array<const LightListEntry*>& local,
                            dynamic_array<LightSphere>& spheres, dynamic_array<uint8_t>& shadowFlags, const ShadowCullData& cullData);

// The index of the brightest directional light (shadowed ones count 16
// times), skipping not-important ones; -1 without a candidate.
int32_t FindMainLight(const LightListEntry* const* lights, int32_t count);

void AddDirectionalCulledLights(const LightListEntry* const* lights, int32_t count, CulledLightSet& set);
void SetupDirectionalCulledLight(const LightListEntry& light, CulledLight& record);

constexpr int32_t kMinLightsPerCullJob = 16;
// Up to this many lights are culled on the calling thread.
constexpr int32_t kMaxInlineCulledLights = 256;
constexpr int32_t kMaxLightCullBlocks = 16;

struct LightCullJobData
{
    Plane planes[kMaxCullingPlanes];
    int32_t planeCount = 0;
    const LightSphere* spheres = nullptr;
    int32_t sphereCount = 0;
    const uint8_t* shadowFlags = nullptr;
    const LightListEntry* const* localLights = nullptr;
    const ShadowCullData* cullData = nullptr;
    IndexList* visible = nullptr;
    IndexList* offScreen = nullptr;
    float* offScreenFades = nullptr;
    // Two per light; the second is used when the camera renders two eyes.
    Rectf* screenRects = nullptr;
    uint32_t* eyeMasks = nullptr;
    BlockRange blocks[kMaxLightCullBlocks];
    int32_t offScreenCounts[kMaxLightCullBlocks] = {};
    int32_t blockCount = 0;
};

// The per-cull arrays the job writes; owned by the caller, sized to the
// local-light count.
struct LightCullOutput
{
    LightCullOutput();
    void Resize(int32_t count);

    IndexList visible;
    IndexList offScreen;
    dynamic_array<int32_t> visibleIndices{MemLabel::TempJobAlloc};
    dynamic_array<int32_t> offScreenIndices{MemLabel::TempJobAlloc};
    dynamic_array<float> offScreenFades{MemLabel::TempJobAlloc};
    dynamic_array<Rectf> screenRects{MemLabel::TempJobAlloc};
    dynamic_array<uint32_t> eyeMasks{MemLabel::TempJobAlloc};
};

// Culls the spheres against the planes in blocks of at least 16 lights, then
// combines the blocks; the caller waits on the fence. Small counts, or a job
// queue of fewer than two workers, cull on the calling thread and leave the
// fence empty.
void ScheduleCullLightsJob(JobFence& fence, const CullingParameters& parameters, const LightSphere* spheres, int32_t count,
                           const uint8_t* shadowFlags, const LightListEntry* const* localLights, const ShadowCullData& cullData,
                           LightCullOutput& output);
void CullLightsJob(void* jobData, unsigned blockIndex);
void CullLightsCombineJob(void* jobData);

void CalculateLightScreenRects(const ShadowCullData& cullData, const LightData& light, Rectf rects[2], uint32_t& eyeMask);

void AddLocalCulledLights(CullResults& results, const LightListEntry* const* localLights, const LightSphere* spheres,
                          const IndexList& visible, float* offScreenFades, IndexList& offScreen, CulledLightSet& set, const Rectf* rects,
                          const uint32_t* eyeMasks);
void SetupLocalCulledLight(const Plane& cameraPlane, float farValue, const ShadowCullData& cullData, const LightListEntry& light,
                           const LightSphere& sphere, const Rectf* rects, bool twoEyes, bool onScreen, bool shadowsPossible,
                           CulledLight& record, float fade);

void SetLightScissorRect(const Rectf rects[2], bool twoEyes, const Rectf& viewport, bool viewportRelative, GfxDevice& device);
void ApplyScissorState(bool enabled, const RectInt& rect, GfxDevice& device);
