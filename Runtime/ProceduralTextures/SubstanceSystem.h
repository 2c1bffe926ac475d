#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Platform/Substance/Substance.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

using Substance::SubstanceOutputImage;

class ProceduralMaterial;
struct ProceduralMaterialData;
struct ProceduralTextureInfo;
struct SubstanceLinkedData;

// Texture instance ID to its generated output, filled during one generation.
using GeneratedOutputs = std::map<InstanceID, SubstanceOutputImage>;

// One command between the main thread and the substance worker.
struct SubstanceCommand
{
    enum Code : uint32_t
    {
        kAddHandleMaterial = 0,
        kFlushHandle = 1,
        kLogError = 2,
        kLinkPending = 3,
        kNothing = 4,
        kEnable = 5,
        kGenerate = 6,
        kQueueFlush = 7,
        kQueueLink = 8,
        kApplyAndGenerate = 9,
        kReleaseHandle = 10,
        kApply = 11,
        kUploadOutput = 12,
        kWaitFence = 13,
        kGenerationDone = 14,
        kCodeCount = 15,
    };

    uint32_t code = kNothing;
    ProceduralMaterialData* data = nullptr;
    Substance::EngineHandle* handle = nullptr;
    InstanceID materialID = 0;
    // An error code, a texture instance ID or a fence.
    uint32_t value = 0;
    const char* message = nullptr;
    SubstanceOutputImage output;
};

// The engine side of procedural textures: two command queues between the main
// thread and a substance worker, linking and generation of procedural
// materials, the upload of their outputs and the memory budget of the one
// that generates. Nothing in the player creates it: GetSubstanceSystem is
// null there and every caller tests for that.
//
// Threads: the main thread runs Update, the result queue and every object
// access; the worker runs its queue (linking, generation, handle releases,
// fence waits) on data copies only. The main-to-worker queue is appended to on
// the main thread and handed over by swapping while the busy flag is held; the
// result queue is appended to under the result lock word, which the main
// thread only tries (it skips a frame rather than block).
class SubstanceSystem
{
public:
    // Memory for generated pixels under the substance label; null, with the
    // error logged, when it cannot be had.
    static void* OnMalloc(size_t size, size_t alignment);
    static void FreeOutput(SubstanceOutputImage& output);

    // The main thread's frame step; flag bit 0 skips the animation step.
    void Update(uint32_t flags);
    bool IsBusy() const;
    struct Progress
    {
        float* value = nullptr;
        float weight = 1.0f;
        int32_t done = 0;
        int32_t total = 0;
    };
    void WaitUntilIdle(Progress* progress);

    void QueueSubstance(ProceduralMaterial& material, bool release);
    bool QueueForLinking(ProceduralMaterial& material);
    void PostResult(const SubstanceCommand& command, bool lock);
    void ProcessCommands(std::vector<SubstanceCommand>& queue);
    void ReleaseSubstanceHandle(Substance::EngineHandle* handle);
    void SetMemoryBudget(SubstanceLinkedData& linked, bool acquiring, bool bump);
    void AcquireMemoryBudget(SubstanceLinkedData& linked);
    void FlushInputImages(Substance::EngineHandle* handle);
    void ServeTextureInput();
    // What the kit's image callback would ask for: the input texture's pixels
    // into the image, served by the next Update on the main thread.
    void RequestTextureInput(InstanceID material, InstanceID texture, ImageReference destination);
    bool IsTextureInputPending() const { return m_InputRequest.load() == 1; }

    // The worker's steps, which the commands above start.
    void GenerateQueued(ProceduralMaterialData* data);
    bool GenerateMaterial(ProceduralMaterialData& data, GeneratedOutputs& outputs);
    void ApplyInputs(ProceduralMaterialData& data, bool& changed, int pass, std::set<uint32_t>& outputSet);
    void ApplyOutputs(ProceduralMaterialData& data, bool& changed, int pass, std::set<uint32_t>& outputSet,
                      const std::set<uint32_t>& loaded);
    ProceduralMaterial* ApplyDataToMaterial(ProceduralMaterialData* data);
    void FlushHandle(ProceduralMaterialData* data);
    void LinkPending();

    // The registry of handles and the materials that use them.
    void RemoveHandleMaterial(Substance::EngineHandle* handle, InstanceID material);
    void ForgetHandle(Substance::EngineHandle* handle);
    void ClearBudgetHolder(SubstanceLinkedData* linked);

    const Substance::EngineContext& GetEngineContext() const { return m_EngineContext; }
    void SetProcessorMode(int32_t mode) { m_ProcessorMode = mode; }
    void AddAnimatedMaterial(InstanceID material) { m_AnimatedMaterials.push_back(material); }
    // The world's current time for the animation step (the time manager's).
    void SetTimeSource(float (*now)()) { m_Now = now; }
    // Held by the worker while it posts; tests hold it to see a skipped frame.
    bool TryLockResults();
    void LockResults();
    void UnlockResults();

    // What tests read.
    size_t GetMainQueueSize() const { return m_MainQueue.size(); }
    const std::vector<SubstanceCommand>& GetMainQueue() const { return m_MainQueue; }
    // The worker's queue; read only while the worker is not running.
    const std::vector<SubstanceCommand>& GetWorkerQueue() const { return m_WorkerQueue; }
    size_t GetResultsMaterialCount() const { return m_Results.size(); }
    int32_t GetOutputsWaiting() const { return m_OutputsWaiting.load(); }
    int32_t GetPendingCommands() const { return m_PendingCommands.load(); }
    bool IsEnabled() const { return m_Enabled.load() > 0; }
    SubstanceLinkedData* GetBudgetHolder() const { return m_BudgetHolder.load(); }

    // Called by the creating configuration.
    SubstanceSystem();
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;
    // Starts the worker thread; with enable the first command it runs is 5.
    void StartWorker(bool enable);
    void StopWorker();

private:
    friend struct SubstanceSystemAccess;
    static void* WorkerMain(void* self);
    static void OnOutput(Substance::EngineHandle* handle, uint32_t outputUID, const SubstanceOutputImage& output, void* userData);
    void AppendMain(const SubstanceCommand& command);
    void PostError(const ProceduralMaterialData& data, const char* message, uint32_t code);
    void Execute(SubstanceCommand& command);

    Substance::EngineContext m_EngineContext;
    std::vector<SubstanceCommand> m_MainQueue;
    std::vector<SubstanceCommand> m_WorkerQueue;
    Semaphore m_WorkerWake;
    Semaphore m_MainThreadSemaphore;
    std::atomic<int32_t> m_PendingCommands{0};
    std::atomic<int32_t> m_WorkerBusy{0};
    std::vector<SubstanceCommand> m_ResultQueue;
    std::atomic<int32_t> m_ResultLock{0};
    std::atomic<int32_t> m_ResultWaiter{0};
    std::atomic<int32_t> m_LinkRequests{0};
    std::vector<ProceduralMaterialData*> m_PendingLinks;
    // Its length for the main thread's progress (the list is the worker's).
    std::atomic<int32_t> m_PendingLinkCount{0};
    ProceduralMaterialData* m_Current = nullptr;
    GeneratedOutputs m_GeneratedOutputs;
    std::map<uint32_t, ProceduralTextureInfo*> m_OutputMap;
    std::map<InstanceID, std::vector<std::pair<InstanceID, SubstanceOutputImage>>> m_Results;
    std::atomic<int32_t> m_OutputsWaiting{0};
    std::atomic<int32_t> m_FencesOutstanding{0};
    std::atomic<int32_t> m_Enabled{0};
    // The texture-input request.
    InstanceID m_InputMaterial = 0;
    InstanceID m_InputTexture = 0;
    ImageReference m_InputImage;
    std::atomic<int32_t> m_InputRequest{0};
    std::vector<InstanceID> m_AnimatedMaterials;
    std::atomic<SubstanceLinkedData*> m_BudgetHolder{nullptr};
    int32_t m_ProcessorMode = 0;
    bool m_Waiting = false;
    std::map<Substance::EngineHandle*, std::set<InstanceID>> m_HandleRegistry;
    float (*m_Now)() = nullptr;
    Thread m_Worker;
    std::atomic<bool> m_Quit{false};
    bool m_WorkerRunning = false;
};

SubstanceSystem* GetSubstanceSystem();
// The configuration in which the system exists makes it (tests do); nothing in
// the player calls these.
SubstanceSystem* CreateSubstanceSystem(bool startWorker, bool enable);
void DestroySubstanceSystem();

// The memory budget of a budget-table index: 64, 128, 256 MiB and no limit; 1
// byte outside 0..3.
uint64_t GetSubstanceMemoryBudget(int32_t index);
// The processor-use bytes of a processor mode on that many processors.
void FillSubstanceProcessors(int32_t mode, int32_t processorCount, uint8_t processors[32]);

// Links a batch of data copies into one blob and engine handle shared by the
// batch; failures are logged and mark their copies broken.
std::vector<ProceduralMaterialData*>& PackSubstances(std::vector<ProceduralMaterialData*>& list);
uint32_t ShuffleOutputs(Substance::LinkerHandle* handle, std::vector<ProceduralTextureInfo>& infos,
                        std::vector<struct ProceduralInput>& inputs);
void OnLinkerUIDCollision(Substance::LinkerHandle* handle, uint32_t kind, uint32_t previousUID, uint32_t newUID);
void MarkMaterialsBroken(std::vector<ProceduralMaterialData*>& list);
