#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/Enlighten/EnlightenData.h"
#include "Platform/Enlighten/GeoCore.h"

// The update side of the stand-in GI kit: the multithreaded CPU update manager
// with its own dispatching thread, the systems and probe sets it solves, the
// environment and lights they are lit by, and the thread-group interface its
// tasks run through (README.md). Commands are queued on the calling (main)
// thread and run in order on the dispatching thread; queries answer what the
// main thread itself has handed over, so the caller needs no locks.
namespace Enlighten
{
class IGpuTexture;

// What an update writes: the worker properties the engine hands over. Fields in
// the order the engine fills them.
struct UpdateManagerWorkerProperties
{
    int32_t mode = 1;
    float indirectOutputScale = 1.0f;
    float bounceScale = 0.9f;
    float temporalCoherenceThreshold = 1.0f;
    float fifthValue = 0.0625f;
    float sixthValue = 1.0f;
    int32_t seventhValue = 0;
    uint8_t flags[4] = {0, 0, 1, 1};
    uint8_t ninthFlag = 1;
    uint8_t force = 0;
};

// Stops a task early when its time is up.
class ITimeLimiter
{
public:
    virtual ~ITimeLimiter() = default;
    virtual bool HasTimeRemaining() = 0;
};

// The kit's 24-byte work item: the task's context, an optional limiter and the
// index of the worker it was meant for.
struct ThreadGroupTask
{
    void* context = nullptr;
    ITimeLimiter* limiter = nullptr;
    uint32_t taskIndex = 0;
};
static_assert(sizeof(ThreadGroupTask) == 24);

// A work item's context: pieces 0 .. count - 1, each handed to whichever
// worker asks next; a piece must not depend on which worker runs it.
struct ThreadGroupWork
{
    std::atomic<uint32_t> next{0};
    uint32_t count = 0;
    const std::function<void(uint32_t)>* piece = nullptr;
    // Runs the next piece; false when none is left.
    bool RunNext();
};

// Runs the item's task function while it answers true (it takes one piece of
// work per call), stopping early when the limiter's time is up.
void RunThreadGroupTask(const ThreadGroupTask& task);

// Where the kit runs its tasks: the holder's threads. The kit calls Start once
// it is made, Execute from its dispatching thread, and Stop before it goes.
class IThreadGroup : public Geo::IGeoReleasable
{
public:
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual int32_t GetThreadCount() const = 0;
    // Runs item i on worker i and returns when all are done.
    virtual void Execute(const ThreadGroupTask* tasks, int32_t count) = 0;

protected:
    ~IThreadGroup() override = default;
};

// Output and solve choices the stand-in accepts (the only ones it implements).
constexpr int32_t kIrradianceOutputFormatRgbm8 = 6;
constexpr int32_t kCubeMapOutputFormatRgbm8 = 6;
constexpr int32_t kOutputByteOrderRgba = 1;
constexpr int32_t kSolveTypeRadiosity = 1;
constexpr int32_t kProbeShOrder2 = 4;
// The RGBM range of the 8-bit output and the format code of the updaters it
// writes through.
constexpr float kRgbmRange = 5.0f;
constexpr int32_t kOutputTextureFormatRgbm8 = 3;
// Floats written per probe: second-order spherical harmonics, 9 per channel.
constexpr int32_t kProbeOutputFloats = 27;
// A system's albedo before any is handed over.
constexpr float kDefaultAlbedo = 0.5f;

// The update manager's construction record, in the kit's field order.
struct UpdateManagerProperties
{
    uint64_t reserved[2] = {0, 0};
    int32_t irradianceOutputFormat = kIrradianceOutputFormatRgbm8;
    int32_t cubeMapOutputFormat = kCubeMapOutputFormatRgbm8;
    int32_t outputByteOrder = kOutputByteOrderRgba;
    int32_t solveType = kSolveTypeRadiosity;
    int32_t probeShOrder = kProbeShOrder2;
    int32_t reservedValue = 0;
    void* statisticsProfile = nullptr;
    IThreadGroup* threadGroup = nullptr;
    ITimeLimiter* limiter = nullptr;
    void* threadCreationCommand = nullptr;
    int32_t workerAffinity = -1;
    int32_t inputLightingPrecisionHint = 0;
    bool entireProbeSetSolver = false;
};

// A light's falloff over its normalised distance: a header word, then 14
// values; value i holds at the squared normalised distance of sample i, the
// last at distance 0 (README.md).
struct FalloffTable
{
    uint32_t header = 0;
    float values[14] = {};
};
constexpr int kFalloffSamples = 14;
// The squared normalised distances the samples stand at, nearest last.
extern const float kFalloffSampleDistances[kFalloffSamples];
// The default table through the kit's allocator (1 - distance², the last 1.0).
FalloffTable* CreateDefaultFalloffTable();
void FreeFalloffTable(FalloffTable* table);
// The table's falloff at that normalised distance (0 past 1).
float EvaluateFalloff(const FalloffTable& table, float normalisedDistance);

// The kit's light records; colours are linear, positions have w = 1.
struct SpotLight
{
    float colour[4] = {};
    float position[4] = {};
    float direction[3] = {0, 0, 1};
    float radius = 0;
    float outerAngle = 0; // full cone, radians
    float innerAngle = 0;
    const FalloffTable* falloff = nullptr;
};

struct DirectionalLight
{
    float colour[4] = {};
    float direction[3] = {0, 0, 1}; // where the light travels
};

struct PointLight
{
    float colour[4] = {};
    float position[4] = {};
    float radius = 0;
    const FalloffTable* falloff = nullptr;
};

// Material functions: a system's albedo and emission buffers (one linear colour
// of 4 floats per cluster) and its dynamic material workspace: per cluster its
// albedo, its emission and whether that emission is set from a colour, and,
// with the system core, the cluster of each albedo texel (the strongest link of
// the output texel under it).
uint32_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData, const RadSystemCore* core = nullptr);
void* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* materialData, void* memory,
                                     const RadSystemCore* core = nullptr);

// An 8-bit texture of 4 channels (red, green, blue, alpha as coverage), rows
// bottom first.
struct TextureDescription
{
    const void* texels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowSize = 0;
};

// Each cluster's albedo becomes the mean of its covered texels (colour / 255);
// a cluster without one keeps its value. Written into the workspace and the
// buffer. False for a texture of another size than the workspace's or a buffer
// of another cluster count.
bool InitialiseAlbedoBufferFromTexture(void* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                                       const TextureDescription& texture, int32_t samples, void* albedoBuffer);
// The same for emission, each texel's colour decoded as colour × alpha ×
// maximum / 255²; clusters whose emission is set from a colour keep it.
bool InitialiseEmissiveBufferFromTexture(void* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                                         const TextureDescription& texture, int32_t samples, void* emissiveBuffer, float maximum);
// Copy the workspace's colours into the buffers.
bool UpdateAlbedoBuffer(const void* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData, void* albedoBuffer);
bool UpdateEmissiveBuffer(const void* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData, void* emissiveBuffer);
// The lookup workspace the emissive-colour calls need (16-byte aligned).
uint32_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData);
// Marks the clusters of the material identifier (the renderer's GI identifier)
// as emissive from a colour; the two further identifiers narrow nothing in this
// kit. False when no cluster has it.
bool InitialiseMaterialEmissiveAsDynamic(void* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData, void* lookup,
                                         const Geo::GeoGuid& instance, const Geo::GeoGuid& mesh, const Geo::GeoGuid& material);
// Sets the linear emission of those clusters; false when none is marked.
bool SetMaterialEmissiveColour(void* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData, void* lookup,
                               const Geo::GeoGuid& instance, const Geo::GeoGuid& mesh, const Geo::GeoGuid& material, const float colour[4]);
uint32_t CalcAlbedoBufferSize(const InputWorkspace* workspace);
// Every cluster at the default albedo.
void* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory);
uint32_t CalcEmissiveBufferSize(const InputWorkspace* workspace);
// Every cluster black.
void* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory);
// The system core's albedo texture size; false without a core.
bool GetTextureSize(const RadSystemCore* core, int32_t& width, int32_t& height);
// Sets one cluster's colour in a buffer; false past its clusters.
bool SetMaterialAlbedoColour(void* albedoBuffer, uint32_t cluster, const float colour[4]);
bool SetMaterialEmissiveColour(void* emissiveBuffer, uint32_t cluster, const float colour[4]);

class MultithreadCpuUpdateManager;

// A system's solve state and output textures, made from its core.
class SystemSolutionSpace
{
public:
    uint32_t GetClusterCount() const { return static_cast<uint32_t>(m_Irradiance.size() / 4); }
    // Linear irradiance of the clusters, 4 floats each (dispatching thread
    // during an update).
    const float* GetIrradiance() const { return m_Irradiance.data(); }

private:
    friend class MultithreadCpuUpdateManager;
    friend class CpuSystem;
    const RadSystemCore* m_Core = nullptr;
    IGpuTexture* m_Textures[4] = {};
    std::vector<float> m_Irradiance;
    std::vector<float> m_Target;
    std::vector<float> m_Direction; // dominant direct-light direction per cluster
    bool m_HasNewOutput = false;
    bool m_Converged = false;
};

// One system in the kit. The holder's subclass may add a per-update output
// step; the kit destroys systems with Release on its dispatching thread.
class CpuSystem : public Geo::IGeoReleasable
{
public:
    CpuSystem(const InputWorkspace* workspace, const VisibilityData* visibility);
    void Release() override;

    const Geo::GeoGuid& GetSystemId() const { return m_SystemId; }
    SystemSolutionSpace* GetSolutionSpace() const { return m_SolutionSpace; }

    // Called by the kit for the system once per update after its solve.
    virtual void UpdateOutput();

protected:
    ~CpuSystem() override;
    // Whether the last solve changed the output; committing writes it into the
    // output textures through their updaters.
    bool HasNewOutput() const { return m_SolutionSpace != nullptr && m_SolutionSpace->m_HasNewOutput; }
    void CommitOutput();

private:
    friend class MultithreadCpuUpdateManager;
    const InputWorkspace* m_Workspace;
    const VisibilityData* m_Visibility;
    Geo::GeoGuid m_SystemId;
    SystemSolutionSpace* m_SolutionSpace = nullptr;
    const float* m_AlbedoBuffer = nullptr;
    std::vector<float> m_AlbedoCopy;
    std::vector<float> m_Emission; // linear, 4 floats a cluster; empty: black
    Geo::GeoGuid m_EnvironmentId;
    int32_t m_UpdateCounter = -1;
    bool m_InputsChanged = true;
};

// One probe set: its core, positions (4 floats each) and where the 27 floats of
// each probe go.
class CpuProbeSet : public Geo::IGeoReleasable
{
public:
    void Release() override;
    const Geo::GeoGuid& GetProbeSetId() const { return m_Core->probeSetId; }

private:
    friend class MultithreadCpuUpdateManager;
    CpuProbeSet() = default;
    ~CpuProbeSet() override = default;
    template <class T, class... Args> friend T* Geo::GeoNew(const char* tag, Args&&... args);
    template <class T> friend void Geo::GeoDelete(T* object, const char* tag);
    const RadProbeSetCore* m_Core = nullptr;
    const float* m_Positions = nullptr;
    float* m_Output = nullptr;
    Geo::GeoGuid m_EnvironmentId;
    int32_t m_UpdateCounter = -1;
    bool m_InputsChanged = true;
    std::atomic<bool> m_Changed{false}; // set by the workers that wrote a probe
};

// The update manager. Made by the holder through the kit's allocator with a
// properties record; starts the record's thread group and its dispatching
// thread. Every command is queued and runs on the dispatching thread in order;
// Update queues one solve unless one is queued or running.
class MultithreadCpuUpdateManager : public Geo::IGeoReleasable
{
public:
    explicit MultithreadCpuUpdateManager(const UpdateManagerProperties& properties);
    void Release() override;

    // False when the properties ask for what the stand-in does not implement;
    // such a manager solves nothing.
    bool IsValid() const { return m_Valid; }

    virtual void Update();
    bool IsUpdateBusy() const;
    // Waits until every queued command and update has run.
    void WaitForWorkersIdle();
    // Stops the dispatching thread and the thread group after the queue drains.
    void StopWorker();

    // Systems. Allocate makes a system through CreateCpuSystem (null without
    // workspace or visibility, or when they disagree on clusters).
    CpuSystem* AllocateSystem(const InputWorkspace* workspace, const VisibilityData* visibility, int32_t options);
    bool AddSystem(CpuSystem* system);
    // Removes and destroys the system (on the dispatching thread).
    void RemoveSystem(CpuSystem* system);
    // A solution space for the core with outputs 0 and 1 of the texture table
    // (entries 2 and 3 unused); null when the core has no solve data or the
    // outputs are not writable format-3 textures. The space owns the textures.
    SystemSolutionSpace* AllocateSystemSolutionSpace(const RadSystemCore* core, IGpuTexture* const textures[4], int32_t options);
    void SetSystemSolutionSpace(CpuSystem* system, SystemSolutionSpace* space);
    void ReleaseSystemSolutionSpaces(CpuSystem* system);
    void SetSystemEnvironment(CpuSystem* system, const Geo::GeoGuid& environmentId);
    // The buffer from CreateAlbedoBuffer stays the caller's.
    void SetSystemAlbedoBuffer(CpuSystem* system, const void* albedoBuffer);
    // The albedo set-parameter command: the buffers' colours are copied now,
    // so the caller may write them again at once. No transparency buffer is
    // supported (it must be null); a buffer of another cluster count is
    // ignored.
    void SetSystemAlbedoData(CpuSystem* system, const void* albedoBuffer, const void* emissiveBuffer, const void* transparencyBuffer,
                             int32_t flags);
    // Sets every system's update counter (a system command).
    void SetSystemUpdateCounters(int32_t count);
    // Copies the system's input lighting, the linear light at each input
    // point (4 floats a point, alpha 1), into the buffer when the command runs;
    // the caller waits for the workers before reading it.
    void CopySystemInputLighting(const CpuSystem* system, float* buffer);
    // Whether the system's last update moved no cluster by more than 1/256
    // (after WaitForWorkersIdle); true without a solution space.
    bool IsSystemConverged(const CpuSystem* system) const;

    // Probe sets.
    CpuProbeSet* AllocateProbeSet(const RadProbeSetCore* core, int32_t options, const float* positions, int32_t shOrder, float* output);
    bool AddProbeSet(CpuProbeSet* probeSet);
    void RemoveProbeSet(const Geo::GeoGuid& probeSetId);
    void SetProbeSetEnvironment(const Geo::GeoGuid& probeSetId, const Geo::GeoGuid& environmentId);

    // The environment: six faces of resolution² linear texels of 4 floats in
    // the engine's face order; the buffer stays the caller's and must not
    // change until it is removed or replaced.
    void SetEnvironment(const Geo::GeoGuid& environmentId, int32_t resolution, const float* texels);
    void RemoveEnvironment(const Geo::GeoGuid& environmentId);

    // Lights by identifier; an update of a known identifier replaces it.
    void UpdateSpotLight(const Geo::GeoGuid& lightId, const SpotLight& light);
    void UpdateDirectionalLight(const Geo::GeoGuid& lightId, const DirectionalLight& light);
    void UpdatePointLight(const Geo::GeoGuid& lightId, const PointLight& light);
    void RemoveLight(const Geo::GeoGuid& lightId);

    void MarkAllChanged();
    // Updates each system, probe set and cube map still gets; -1 no limit.
    void SetUpdateCounters(int32_t systems, int32_t probeSets, int32_t cubeMaps);
    // The largest update counter of a system (after WaitForWorkersIdle).
    int32_t GetMaxSystemUpdateCounter() const;
    void SetWorkerProperties(const UpdateManagerWorkerProperties& properties);

    // Whether a probe set got new output in the last update (after waiting).
    bool ProbeSetHasNewOutput(const Geo::GeoGuid& probeSetId) const;
    // Commands queued so far, for holders that check what they sent.
    uint64_t GetCommandCount() const { return m_CommandCount; }
    // Updates solved so far (after WaitForWorkersIdle).
    uint64_t GetSolvedUpdateCount() const;

protected:
    ~MultithreadCpuUpdateManager() override;
    // The holder's system type; the kit's own CpuSystem by default.
    virtual CpuSystem* CreateCpuSystem(const InputWorkspace* workspace, const VisibilityData* visibility);

private:
    struct Light
    {
        int32_t kind; // 0 spot, 1 directional, 2 point
        SpotLight spot;
        DirectionalLight directional;
        PointLight point;
    };
    struct GuidLess
    {
        bool operator()(const Geo::GeoGuid& a, const Geo::GeoGuid& b) const
        {
            return a.words[0] != b.words[0] ? a.words[0] < b.words[0] : a.words[1] < b.words[1];
        }
    };

    static float LightStrength(const Light& light, const float* position, float* toLight);
    static const float* LightColour(const Light& light);
    void Enqueue(std::function<void()> command);
    void ReleaseSystemSolutionSpacesNow(CpuSystem* system);
    void MarkAllChangedNow();
    void WriteOutputRow(const CpuSystem& system, int32_t output, int32_t row);
    void DispatchLoop();
    void Solve();
    void SolveCluster(CpuSystem& system, uint32_t cluster);
    void SolveProbe(CpuProbeSet& probeSet, uint32_t probe);
    void DirectLight(const float* position, const float* normal, float* colour, float* direction) const;
    void ProjectEnvironment();
    void RunParallel(uint32_t itemCount, const std::function<void(uint32_t)>& item);

    bool m_Valid;
    IThreadGroup* m_ThreadGroup;
    ITimeLimiter* m_Limiter;

    // Dispatching thread's queue, guarded by m_Mutex.
    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    std::deque<std::function<void()>> m_Commands;
    bool m_UpdateQueued = false;
    bool m_Running = false;
    bool m_Quit = false;
    std::thread m_Dispatcher;
    uint64_t m_CommandCount = 0; // main thread

    // Owned by the dispatching thread while it runs; read by the main thread
    // only after WaitForWorkersIdle.
    std::map<Geo::GeoGuid, CpuSystem*, GuidLess> m_Systems;
    std::map<Geo::GeoGuid, CpuProbeSet*, GuidLess> m_ProbeSets;
    std::map<Geo::GeoGuid, bool, GuidLess> m_ProbeSetNewOutput;
    std::map<Geo::GeoGuid, Light, GuidLess> m_Lights;
    Geo::GeoGuid m_EnvironmentId;
    int32_t m_EnvironmentResolution = 0;
    const float* m_EnvironmentTexels = nullptr;
    float m_EnvironmentSh[27] = {}; // radiance, 9 coefficients per channel
    UpdateManagerWorkerProperties m_WorkerProperties;
    int32_t m_ProbeSetCounter = -1;
    int32_t m_CubeMapCounter = -1;
    uint64_t m_SolvedUpdates = 0;

    // Systems and probe sets the main thread added, for its duplicate checks.
    std::map<Geo::GeoGuid, bool, GuidLess> m_AddedSystems;
    std::map<Geo::GeoGuid, bool, GuidLess> m_AddedProbeSets;
};
} // namespace Enlighten
