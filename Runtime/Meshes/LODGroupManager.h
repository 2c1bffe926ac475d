#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Math/Vector3.h"

class RealClock;

// One LOD group as its owner fills it (26 words).
struct LODGroupRecord
{
    Vector3f referencePoint;
    float lowerBound;
    float cullValue;
    int32_t levelCount;
    float switchValues[8];
    // A fade width, -0.0 (fade by fraction) or an animated cross-fade mode.
    uint32_t fadeWords[8];
    uint32_t unused0[2];
    int32_t forcedMask;
    uint32_t unused1;
};
static_assert(sizeof(LODGroupRecord) == 26 * 4);

// What one camera's cull hands the manager.
struct LODParameters
{
    bool orthographic = false;
    Vector3f cameraPosition;
    float fieldOfView = 60.0f;
    float orthoSize = 5.0f;
    int32_t cameraPixelHeight = 0;
};

// What the per-level renderer lists of a group's owner hold.
struct LODGroupOwner
{
    int32_t groupIndex = 0;
    dynamic_array<int32_t> levelRenderers[8];
    int32_t levelCount = 0;
};

// One camera's active masks and fade values per group.
struct CameraLODData
{
    const void* camera = nullptr;
    double lastUpdate = 0.0;
    dynamic_array<uint8_t> masks{MemLabel::Renderer};
    dynamic_array<float> fades{MemLabel::Renderer};
};

struct CameraLODResult
{
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    uint32_t groupCount = 0;
};

// Decides per camera and group which LOD levels show and how far a
// cross-fade has gone. One instance, created and destroyed with the engine;
// it holds the reserved group 0, which stands for no group. Main thread: the
// culling jobs read the arrays a cull returned.
class LODGroupManager
{
public:
    LODGroupManager();
    ~LODGroupManager();
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;

    static constexpr float kUpdateInterval = 0.001f;

    // Sizes the array to the allocated manager handles, this manager in entry 0.
    static void CollectForCamera(const void* camera, dynamic_array<LODGroupManager*>& managers, uint32_t flags);
    CameraLODResult UpdateCameraLODs(const LODParameters& parameters, const void* camera, float deltaTime);
    void ReleaseStaleCameras();
    void RemoveCamera(const void* camera);
    // CollectForCamera, then RemoveCamera on every manager: a camera going away.
    static void RemoveCameraFromAllManagers(const void* camera);
    static void GetLODGroupAndMask(const LODGroupOwner& owner, int32_t rendererInstanceID, int32_t& groupIndex, uint8_t& mask);
    static void RemoveRendererFromGroup(LODGroupOwner& owner, int32_t rendererInstanceID);
    static float ComputeFadeValue(uint8_t groupMask, uint8_t rendererMask, float fade);

    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int32_t GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int32_t level) { m_MaximumLODLevel = level; }
    float GetCrossFadeDuration() const { return m_CrossFadeDuration; }
    int32_t GetManagerIndex() const { return m_ManagerIndex; }
    // Appends a group (its index is returned); the owner fills it.
    uint32_t AddGroup(const LODGroupRecord& record);
    LODGroupRecord& GetGroup(uint32_t index) { return m_Groups[index]; }
    uint32_t GetGroupCount() const { return static_cast<uint32_t>(m_Groups.size()); }
    uint32_t GetCameraCount() const { return static_cast<uint32_t>(m_Cameras.size()); }
    // The clock of the update gate (the system's real clock by default).
    void SetClock(RealClock* clock) { m_Clock = clock; }

private:
    void SelectLevel(const LODGroupRecord& group, float measure, float step, uint8_t& mask, float& fade) const;
    double Now() const;

    int32_t m_ManagerIndex = -1;
    dynamic_array<LODGroupRecord> m_Groups{MemLabel::Renderer};
    float m_LODBias = 1.0f;
    int32_t m_MaximumLODLevel = 0;
    float m_CrossFadeDuration = 0.5f;
    dynamic_array<CameraLODData*> m_Cameras{MemLabel::Renderer};
    RealClock* m_Clock = nullptr;
};

// The single manager; null before engine start and after clean-up.
LODGroupManager* GetLODSettings();
