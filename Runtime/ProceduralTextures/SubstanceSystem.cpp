/*
 * Links and generates procedural textures on a worker thread, while live materials and textures
 * are changed by the thread that calls Update. Requests are queued as commands that own copies of
 * the material's data. Update swaps the whole queue over to an idle worker, which links batches or
 * drives the Substance engine and posts its results to a second, locked queue. A later Update
 * writes the copied data back, uploads the pixels and queues a GPU fence. A material without an
 * engine handle is linked first, and applying the linked data then queues its generation. Counters
 * for commands, outputs and fences overlap from step to step, so WaitUntilIdle can poll them.
 */
#include "Runtime/ProceduralTextures/SubstanceSystem.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ProceduralTextures/ProceduralMaterial.h"
#include "Runtime/ProceduralTextures/SubstanceLinking.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturePage.h"

namespace
{
SubstanceSystem* s_SubstanceSystem = nullptr;
// A queue that held more commands than this in one run gives its memory back; smaller ones keep
// their capacity for the next swap.
constexpr size_t kKeptQueueCapacity = 32;
// Limits the uploads of one Update. With 55 materials waiting, 40 are served now and 15 stay in
// m_Results for the next call.
constexpr size_t kMaxMaterialsPerUpdate = 40;

bool IsSizeOrSeedName(const std::string& name)
{
    return name == "$outputsize" || name == "$randomseed";
}

// In these modes a material linked while the world plays is generated only if kGenerateRequested
// is set; LinkPending makes that choice.
bool GeneratesOnlyWhenAsked(uint32_t mode)
{
    return mode == kSubstanceLoadDoNothing || mode == kSubstanceLoadDoNothingCached;
}
} // namespace

SubstanceSystem* GetSubstanceSystem()
{
    return s_SubstanceSystem;
}

namespace
{
bool IsSystemBusy()
{
    return s_SubstanceSystem != nullptr && s_SubstanceSystem->IsBusy();
}

void UpdateSystem(uint32_t flags)
{
    if (s_SubstanceSystem != nullptr)
        s_SubstanceSystem->Update(flags);
}

void RegenerateMaterials(bool flush, bool regenerate)
{
    ProceduralMaterial::RegenerateAll(flush, regenerate);
}

const ProceduralTextureSystemHooks s_LoadingHooks = {&IsSystemBusy, &UpdateSystem};
} // namespace

// A second call returns the existing system and ignores both arguments, so the first caller
// decides whether a worker runs.
SubstanceSystem* CreateSubstanceSystem(bool startWorker, bool enable)
{
    if (s_SubstanceSystem == nullptr)
    {
        s_SubstanceSystem = new SubstanceSystem();
        if (startWorker)
            s_SubstanceSystem->StartWorker(enable);
        // Loading, the frame step and the textures' reload find the system.
        SetProceduralTextureSystemHooks(&s_LoadingHooks);
        // Read, changed and written back, so that the other hooks in the structure stay as they
        // are.
        TextureReloadHooks hooks = GetTextureReloadHooks();
        hooks.regenerateProceduralMaterials = &RegenerateMaterials;
        SetTextureReloadHooks(hooks);
    }
    return s_SubstanceSystem;
}

void DestroySubstanceSystem()
{
    if (s_SubstanceSystem == nullptr)
        return;
    // The hooks go before the system does: RegenerateMaterials, unlike the two loading hooks, has
    // no check of the system pointer.
    SetProceduralTextureSystemHooks(nullptr);
    TextureReloadHooks hooks = GetTextureReloadHooks();
    hooks.regenerateProceduralMaterials = nullptr;
    SetTextureReloadHooks(hooks);
    delete s_SubstanceSystem;
    s_SubstanceSystem = nullptr;
}

// Entries are in bytes: index 0 is 64 MiB, 1 is 128 MiB, 2 is 256 MiB. An index outside 0 to 3
// gives 1, which SetMemoryBudget tests for when acquiring; the default cacheSizeSetting of 4 takes
// that path.
uint64_t GetSubstanceMemoryBudget(int32_t index)
{
    static const uint64_t kBudgets[4] = {67108864ull, 134217728ull, 268435456ull, 0};
    return index >= 0 && index < 4 ? kBudgets[index] : 1;
}

// Mode 1 gives 9 to the first entry alone, mode 2 to the first half of the processors, other modes
// to all 32 entries; the rest get 1. With 8 processors in mode 2, entries 0 to 3 are 9 and 4 to 31
// are 1. A count of 0 or 1 still leaves one entry at 9.
void FillSubstanceProcessors(int32_t mode, int32_t processorCount, uint8_t processors[32])
{
    const int32_t half = std::max(1, std::max(1, processorCount) / 2);
    for (int32_t i = 0; i < 32; ++i)
        processors[i] = (mode == 2 && i >= half) || (mode == 1 && i > 0) ? 1 : 9;
}

// The engine's allocation callback. The allocation may fail, in which case the error is logged and
// the engine receives null.
void* SubstanceSystem::OnMalloc(size_t size, size_t alignment)
{
    void* memory = MallocWithLabel(size, alignment, MemLabel::Substance, kAllocateOptionsCanFail);
    if (memory == nullptr)
        ErrorString(Format("Could not allocate %d bytes in OnMalloc (SubstanceSystem)", static_cast<int>(size)));
    return memory;
}

// Clearing the pointer makes a second call on the same structure harmless, and an empty slot can
// be passed too. Other copies of the structure keep the old pointer, so each pixel buffer needs
// exactly one holder that frees it.
void SubstanceSystem::FreeOutput(SubstanceOutputImage& output)
{
    if (output.pixels != nullptr)
        FreeWithLabel(output.pixels, MemLabel::Substance);
    output.pixels = nullptr;
}

SubstanceSystem::SubstanceSystem()
{
    m_EngineContext.allocate = &SubstanceSystem::OnMalloc;
    m_EngineContext.output = &SubstanceSystem::OnOutput;
    // OnOutput is static and finds its way back to this object through this pointer.
    m_EngineContext.userData = this;
}

SubstanceSystem::~SubstanceSystem()
{
    // The worker has to be gone first, because it uses the queues, m_PendingLinks and
    // m_GeneratedOutputs without a lock.
    StopWorker();
    for (std::vector<SubstanceCommand>* queue : {&m_MainQueue, &m_WorkerQueue, &m_ResultQueue})
    {
        for (SubstanceCommand& command : *queue)
        {
            // Commands still queued own their data copy and pixels. A copy sits in one place at a
            // time (a queue, m_PendingLinks or the generation in progress), which is why these
            // loops don't delete anything twice.
            delete command.data;
            FreeOutput(command.output);
            // A postponed release that never ran would otherwise leak the engine handle.
            if (command.code == SubstanceCommand::kReleaseHandle)
                Substance::ReleaseEngineHandle(command.handle);
        }
        queue->clear();
    }
    for (ProceduralMaterialData* data : m_PendingLinks)
        delete data;
    for (auto& entry : m_Results)
        for (auto& pair : entry.second)
            FreeOutput(pair.second);
    for (auto& entry : m_GeneratedOutputs)
        FreeOutput(entry.second);
}

void SubstanceSystem::StartWorker(bool enable)
{
    if (m_WorkerRunning)
        return;
    // Generation is enabled by the worker's first command.
    if (enable)
    {
        SubstanceCommand command;
        command.code = SubstanceCommand::kEnable;
        // Placed ahead of anything queued before the worker started: GenerateQueued ends a request
        // without outputs as long as m_Enabled is below 1.
        m_MainQueue.insert(m_MainQueue.begin(), command);
        m_PendingCommands.fetch_add(1);
    }
    // Reset before the thread starts, so that a worker started again after StopWorker doesn't
    // leave its loop at the first wake-up.
    m_Quit.store(false);
    m_WorkerRunning = m_Worker.Run(&SubstanceSystem::WorkerMain, this);
}

void SubstanceSystem::StopWorker()
{
    if (!m_WorkerRunning)
        return;
    // Set before the signal, since the worker tests it right after waking. A queue already being
    // processed is finished first; one that was swapped in but not begun stays for the destructor.
    m_Quit.store(true);
    m_WorkerWake.Signal();
    m_Worker.WaitForExit(false);
    m_WorkerRunning = false;
}

void* SubstanceSystem::WorkerMain(void* self)
{
    SubstanceSystem& system = *static_cast<SubstanceSystem*>(self);
    for (;;)
    {
        system.m_WorkerWake.WaitForSignal();
        if (system.m_Quit.load())
            break;
        system.ProcessCommands(system.m_WorkerQueue);
        // Cleared after ProcessCommands has emptied the queue. From here on Update may swap
        // m_WorkerQueue again, so the worker must not touch it until the next signal.
        system.m_WorkerBusy.store(0);
    }
    return nullptr;
}

// Takes over the pixels the engine hands out. The UID is the linked one, looked up in the map
// GenerateMaterial fills before the computation; an output not listed there is freed at once. A
// second output for the same texture replaces the first.
void SubstanceSystem::OnOutput(Substance::EngineHandle*, uint32_t outputUID, const SubstanceOutputImage& output, void* userData)
{
    SubstanceSystem& system = *static_cast<SubstanceSystem*>(userData);
    SubstanceOutputImage image = output;
    const auto info = system.m_OutputMap.find(outputUID);
    if (info == system.m_OutputMap.end())
    {
        FreeOutput(image);
        return;
    }
    SubstanceOutputImage& slot = system.m_GeneratedOutputs[info->second->textureInstanceID];
    FreeOutput(slot);
    slot = image;
}

bool SubstanceSystem::TryLockResults()
{
    int32_t expected = 0;
    return m_ResultLock.compare_exchange_strong(expected, 1);
}

void SubstanceSystem::LockResults()
{
    // The semaphore is also signalled when a texture input has been served, so a wake-up doesn't
    // prove the lock is free and it has to be tried again. A waiter that registers just after a
    // release is woken by a later Update, which clears m_ResultWaiter.
    while (!TryLockResults())
    {
        m_ResultWaiter.store(1);
        m_MainThreadSemaphore.WaitForSignal();
    }
}

void SubstanceSystem::UnlockResults()
{
    int32_t expected = 1;
    m_ResultLock.compare_exchange_strong(expected, 0);
    // A poster waiting for the lock sleeps on the main-thread semaphore.
    if (m_ResultWaiter.exchange(0) == 1)
        m_MainThreadSemaphore.Signal();
}

// No lock is taken, so callers must be on the thread that runs Update. The worker sees the command
// once the queues are swapped.
void SubstanceSystem::AppendMain(const SubstanceCommand& command)
{
    m_MainQueue.push_back(command);
    m_PendingCommands.fetch_add(1);
}

// Pass lock as false when the caller already holds the result lock, as LinkPending and
// GenerateQueued do to post a group as one. The lock isn't recursive: taking it twice on one
// thread would wait on itself.
void SubstanceSystem::PostResult(const SubstanceCommand& command, bool lock)
{
    if (lock)
        LockResults();
    m_ResultQueue.push_back(command);
    m_PendingCommands.fetch_add(1);
    if (lock)
        UnlockResults();
}

// Sends a worker error to the main thread, where the material's name can be looked up. The message
// is kept as a pointer, so it must outlive the queue; the callers pass string literals. It takes
// the result lock, so don't call it while holding that.
void SubstanceSystem::PostError(const ProceduralMaterialData& data, const char* message, uint32_t code)
{
    SubstanceCommand command;
    command.code = SubstanceCommand::kLogError;
    command.materialID = data.materialID;
    command.value = code;
    command.message = message;
    PostResult(command, true);
}

bool SubstanceSystem::IsBusy() const
{
    return m_PendingCommands.load() > 0 || m_OutputsWaiting.load() > 0 || m_FencesOutstanding.load() > 0;
}

void SubstanceSystem::ProcessCommands(std::vector<SubstanceCommand>& queue)
{
    for (size_t i = 0; i < queue.size(); ++i)
    {
        SubstanceCommand command = queue[i];
        Execute(command);
        // Counted off after Execute, when any follow-up command, waiting output or new request is
        // already counted. Doing it earlier would let IsBusy report idle between two steps of the
        // same job.
        m_PendingCommands.fetch_sub(1);
    }
    if (queue.size() > kKeptQueueCapacity)
        std::vector<SubstanceCommand>().swap(queue);
    else
        queue.clear();
}

// One switch serves both threads, and the queue a command is put in decides where it runs. Engine
// work, linking and fence waits go through m_MainQueue to the worker; steps that look up materials
// or fill m_Results go through m_ResultQueue to Update.
void SubstanceSystem::Execute(SubstanceCommand& command)
{
    switch (command.code)
    {
    case SubstanceCommand::kAddHandleMaterial:
        m_HandleRegistry[command.handle].insert(command.materialID);
        break;
    case SubstanceCommand::kFlushHandle:
        FlushHandle(command.data);
        break;
    case SubstanceCommand::kLogError:
    {
        ProceduralMaterial* material = FindProceduralMaterial(command.materialID);
        ErrorStringObject(Format("%s Material(%s) Error Code (%u)", command.message != nullptr ? command.message : "",
                                 material != nullptr ? material->GetName() : "INVALID", command.value),
                          command.materialID);
        break;
    }
    case SubstanceCommand::kLinkPending:
        LinkPending();
        break;
    case SubstanceCommand::kEnable:
    {
        int32_t expected = m_Enabled.load();
        // The weak exchange may fail without cause and reloads expected each time, so the empty
        // loop ends with m_Enabled at 1 whatever it held before.
        while (!m_Enabled.compare_exchange_weak(expected, 1))
        {
        }
        break;
    }
    case SubstanceCommand::kGenerate:
        GenerateQueued(command.data);
        break;
    case SubstanceCommand::kQueueFlush:
        if (ProceduralMaterial* material = FindProceduralMaterial(command.materialID))
            QueueSubstance(*material, true);
        break;
    case SubstanceCommand::kQueueLink:
        m_PendingLinks.push_back(command.data);
        // An atomic copy of the size, because WaitUntilIdle reads it for progress while the worker
        // owns the vector.
        m_PendingLinkCount.store(static_cast<int32_t>(m_PendingLinks.size()));
        break;
    case SubstanceCommand::kApplyAndGenerate:
        // The copy has just brought the linked data to the material, so with an engine handle
        // present QueueSubstance queues a generation and not another link. A material deleted in
        // the meantime gives null and nothing is queued.
        if (ProceduralMaterial* material = ApplyDataToMaterial(command.data))
            QueueSubstance(*material, false);
        break;
    case SubstanceCommand::kReleaseHandle:
        Substance::ReleaseEngineHandle(command.handle);
        break;
    case SubstanceCommand::kApply:
        ApplyDataToMaterial(command.data);
        break;
    case SubstanceCommand::kUploadOutput:
        // The value field carries the texture's instance ID here. Outputs are gathered per
        // material so that Update can upload them as a set.
        m_Results[command.materialID].emplace_back(static_cast<InstanceID>(command.value), command.output);
        m_OutputsWaiting.fetch_add(1);
        break;
    case SubstanceCommand::kWaitFence:
        // A direct device answers every fence with 0: nothing to wait for.
        if (command.value != 0 && IsGfxDevice())
            GetGfxDevice().WaitOnCPUFence(command.value);
        m_FencesOutstanding.fetch_sub(1);
        break;
    case SubstanceCommand::kGenerationDone:
        // Balances the count of a request that produced no outputs. Requests with outputs are
        // counted off in Update after the upload.
        if (ProceduralMaterial* material = FindProceduralMaterial(command.materialID))
            material->AddPendingGenerations(-1);
        break;
    default:
        break;
    }
}

void SubstanceSystem::Update(uint32_t flags)
{
    // Appended behind the kQueueLink commands that raised the count, so the worker has filled
    // m_PendingLinks before it links. Requests made since the last Update become one batch: three
    // materials give three kQueueLink commands and a single kLinkPending.
    if (m_LinkRequests.exchange(0) > 0)
    {
        SubstanceCommand link;
        link.code = SubstanceCommand::kLinkPending;
        AppendMain(link);
    }
    // When the worker holds the lock, the results wait for a later Update instead of stalling this
    // thread. The commands run with the lock held, so nothing they call may take it again.
    if (TryLockResults())
    {
        ProcessCommands(m_ResultQueue);
        int32_t expected = 1;
        m_ResultLock.compare_exchange_strong(expected, 0);
        if (m_ResultWaiter.exchange(0) == 1)
            m_MainThreadSemaphore.Signal();
    }
    int32_t idle = 0;
    // The exchange succeeds only with an idle worker, whose queue is empty by then. The swap hands
    // over everything at once and leaves an empty m_MainQueue; with a busy worker the commands
    // keep collecting.
    if (!m_MainQueue.empty() && m_WorkerBusy.compare_exchange_strong(idle, 1))
    {
        m_MainQueue.swap(m_WorkerQueue);
        m_WorkerWake.Signal();
    }
    ServeTextureInput();
    if (!m_Waiting && (flags & 1) == 0 && IsWorldPlaying())
    {
        const float now = m_Now != nullptr ? m_Now() : 0.0f;
        // Rebuilt on each pass to drop IDs whose material no longer exists. UpdateAnimation must
        // not add to or remove from m_AnimatedMaterials: the loop is iterating over it and the
        // swap replaces its contents.
        std::vector<InstanceID> kept;
        for (InstanceID id : m_AnimatedMaterials)
            if (ProceduralMaterial* material = FindProceduralMaterial(id))
            {
                kept.push_back(id);
                material->UpdateAnimation(now);
            }
        m_AnimatedMaterials.swap(kept);
    }
    const size_t count = std::min(m_Results.size(), kMaxMaterialsPerUpdate);
    for (size_t n = 0; n < count; ++n)
    {
        auto entry = m_Results.begin();
        ProceduralMaterial* material = FindProceduralMaterial(entry->first);
        if (material != nullptr)
        {
            std::vector<SubstanceOutputImage> uploaded;
            for (auto& pair : entry->second)
            {
                if (ProceduralTexture* texture = FindProceduralTexture(pair.first))
                {
                    texture->UploadSubstanceTexture(pair.second);
                    uploaded.push_back(pair.second);
                }
                else
                    FreeOutput(pair.second);
                m_OutputsWaiting.fetch_sub(1);
            }
            ProceduralMaterialData& data = material->GetData();
            // The flag marks that this material is counted as a user of the linked data. Clearing
            // it along with the decrement keeps a later generation from counting it off twice.
            if ((data.flags & ProceduralMaterialData::kLinked) != 0)
            {
                data.flags &= ~ProceduralMaterialData::kLinked;
                if (data.linkedData != nullptr)
                    data.linkedData->users.fetch_sub(1);
            }
            // Once for the whole entry, however many textures it uploaded.
            material->AddPendingGenerations(-1);
            for (SubstanceOutputImage& output : uploaded)
                FreeOutput(output);
        }
        else
        {
            for (auto& pair : entry->second)
                FreeOutput(pair.second);
            m_OutputsWaiting.fetch_sub(static_cast<int32_t>(entry->second.size()));
        }
        m_Results.erase(entry);
    }
    if (count > 0 && m_OutputsWaiting.load() == 0)
    {
        // Counted before the command is appended, and the worker does the waiting. IsBusy
        // therefore stays true until the GPU has passed the last uploads, without blocking this
        // thread on the fence.
        m_FencesOutstanding.fetch_add(1);
        SubstanceCommand fence;
        fence.code = SubstanceCommand::kWaitFence;
        fence.value = IsGfxDevice() ? GetGfxDevice().InsertCPUFence() : 0;
        AppendMain(fence);
    }
}

void SubstanceSystem::WaitUntilIdle(Progress* progress)
{
    m_Waiting = true;
    int32_t remembered = m_PendingLinkCount.load();
    // Added to the total, so one Progress can run through several waits.
    if (progress != nullptr)
        progress->total += remembered;
    while (IsBusy())
    {
        // Results are executed in Update, so the main thread has to drive it here or the counters
        // would never reach zero. Any other thread just polls and relies on the main thread to
        // keep calling Update.
        if (Thread::CurrentThreadIsMainThread())
            Update(0);
        if (progress != nullptr)
        {
            const int32_t current = m_PendingLinkCount.load();
            progress->done = std::min(progress->done + remembered - current, progress->total);
            // With a total of 10, 5 links done and a weight of 0.5 this gives 0.25. A total of 0
            // counts as complete and avoids the division.
            if (progress->value != nullptr)
                *progress->value = progress->total == 0 ? 1.0f : float(progress->done) * progress->weight / float(progress->total);
            remembered = current;
        }
        Thread::Sleep(0.001);
    }
    m_Waiting = false;
}

void SubstanceSystem::ReleaseSubstanceHandle(Substance::EngineHandle* handle)
{
    if (handle == nullptr)
        return;
    // A busy worker may be computing with this handle, so the release is queued behind the work
    // already handed over. On the worker itself, or with the worker idle, it happens at once.
    if (Thread::CurrentThreadIsMainThread() && m_WorkerBusy.load() > 0)
    {
        SubstanceCommand release;
        release.code = SubstanceCommand::kReleaseHandle;
        release.handle = handle;
        AppendMain(release);
        return;
    }
    Substance::ReleaseEngineHandle(handle);
}

// The handle's entry stays even when its set becomes empty; ForgetHandle removes it.
void SubstanceSystem::RemoveHandleMaterial(Substance::EngineHandle* handle, InstanceID material)
{
    const auto it = m_HandleRegistry.find(handle);
    if (it != m_HandleRegistry.end())
        it->second.erase(material);
}

void SubstanceSystem::ForgetHandle(Substance::EngineHandle* handle)
{
    m_HandleRegistry.erase(handle);
}

// Clears the holder only if it is this record, leaving another record's claim alone. A record must
// be cleared here before it is freed, because AcquireMemoryBudget dereferences the previous
// holder.
void SubstanceSystem::ClearBudgetHolder(SubstanceLinkedData* linked)
{
    SubstanceLinkedData* expected = linked;
    m_BudgetHolder.compare_exchange_strong(expected, nullptr);
}

// Acquiring uses the budget at budgetStep, otherwise the one at cacheSizeSetting. A bump moves one
// step up first: step 0 is 64 MiB, the next 128 MiB. From step 4 on the table answers 1 and
// acquiring falls back to 64 MiB. Without a bump, an extra start and end of a computation makes
// the engine take up the new budget.
void SubstanceSystem::SetMemoryBudget(SubstanceLinkedData& linked, bool acquiring, bool bump)
{
    if (bump)
        linked.budgetStep += 1;
    Substance::HardResources resources;
    FillSubstanceProcessors(m_ProcessorMode, GetShellDeviceServices().GetProcessorCount(), resources.processors);
    if (acquiring)
    {
        resources.memoryBudget = GetSubstanceMemoryBudget(linked.budgetStep);
        if (resources.memoryBudget == 1)
            resources.memoryBudget = GetSubstanceMemoryBudget(0);
    }
    else
        resources.memoryBudget = GetSubstanceMemoryBudget(linked.cacheSizeSetting);
    if (Substance::SetHardResources(linked.engineHandle, 0, &resources, nullptr, 0) != 0)
        ErrorString("Failed to set substance memory budget");
    if (!bump)
    {
        if (Substance::StartComputation(linked.engineHandle, 0) != 0)
            ErrorString("Failed to update substance memory budget");
        Substance::EndComputation(linked.engineHandle);
    }
}

// One record at a time holds the working budget. The previous holder goes back to its
// cacheSizeSetting budget first, unless both records use the same engine handle, whose budget is
// about to be set anyway.
void SubstanceSystem::AcquireMemoryBudget(SubstanceLinkedData& linked)
{
    SubstanceLinkedData* previous = m_BudgetHolder.exchange(nullptr);
    if (previous != nullptr && previous->engineHandle != linked.engineHandle)
        SetMemoryBudget(*previous, false, false);
    SetMemoryBudget(linked, true, false);
    m_BudgetHolder.store(&linked);
}

// A handle is shared by the materials linked together, so the cached images of all those
// registered for it are dropped, not just the caller's.
void SubstanceSystem::FlushInputImages(Substance::EngineHandle* handle)
{
    const auto it = m_HandleRegistry.find(handle);
    if (it == m_HandleRegistry.end())
        return;
    for (InstanceID id : it->second)
        if (ProceduralMaterial* material = FindProceduralMaterial(id))
            for (ProceduralInputImage& image : material->GetData().inputImages)
                image.FreeCachedImage();
}

void SubstanceSystem::RequestTextureInput(InstanceID material, InstanceID texture, ImageReference destination)
{
    m_InputMaterial = material;
    m_InputTexture = texture;
    m_InputImage = destination;
    // Stored last: ServeTextureInput reads the three fields after it sees the 1. There is a single
    // slot, so a new request must wait until the previous one has been served, and the destination
    // pixels must stay valid until then.
    m_InputRequest.store(1);
}

void SubstanceSystem::ServeTextureInput()
{
    int32_t expected = 1;
    // Takes the request exactly once. From here each path has to signal m_MainThreadSemaphore,
    // since the requester has no other sign that the image is filled.
    if (!m_InputRequest.compare_exchange_strong(expected, 0))
        return;
    Texture* texture = dynamic_cast<Texture*>(DereferenceInstanceID(m_InputTexture));
    if (texture != nullptr && texture->ExtractImage(m_InputImage, ImageBlitMode::BilinearScale, 0))
    {
        if (texture->GetUsageMode() == 3)
            UnpackAlphaGreenNormalMap(m_InputImage);
        m_InputImage.FlipImageY();
        m_MainThreadSemaphore.Signal();
        return;
    }
    if (texture != nullptr)
    {
        ProceduralMaterial* material = FindProceduralMaterial(m_InputMaterial);
        const char* name = material != nullptr ? material->GetName() : "";
        const Texture2D* texture2D = dynamic_cast<const Texture2D*>(texture);
        // Chooses between the two messages: no pixels in memory, or pixels that ExtractImage
        // couldn't convert. A texture that no longer exists is not logged, and all failures go on
        // to the fill below.
        const bool hasData = texture2D != nullptr && texture2D->GetTextureData() != nullptr;
        if (!hasData)
            ErrorStringObject(Format("ProceduralMaterial(%s): Unexpected error (Texture input is not in RAM), try a reimport", name),
                              texture->GetInstanceID());
        else
            ErrorStringObject(
                Format("ProceduralMaterial(%s): Texture input is compressed in undecompressable format, you should switch it to "
                       "RAW, then reimport the material",
                       name),
                texture->GetInstanceID());
    }
    // Opaque red: the pixels are the caller's, whatever format they are in.
    const uint8_t red[4] = {0xFF, 0x00, 0x00, 0xFF};
    uint32_t color;
    // Copied as bytes so that memory holds FF 00 00 FF on any platform; on a little-endian machine
    // the integer reads 0xFF0000FF.
    std::memcpy(&color, red, 4);
    m_InputImage.ClearImage(color, 3);
    m_MainThreadSemaphore.Signal();
}

// --- Queueing and generation -------------------------------------------------

bool SubstanceSystem::QueueForLinking(ProceduralMaterial& material)
{
    ProceduralMaterialData& data = material.GetData();
    if (data.IsBroken() || (data.linkedData != nullptr && data.linkedData->engineHandle != nullptr))
        return false;
    // True means an earlier link for this material still waits in the queue, so QueueSubstance can
    // take back the extra generation it was counted for. A newly queued link returns false. The
    // waiting copy isn't refreshed, but ApplyDataToMaterial keeps the material's current input
    // values.
    for (const SubstanceCommand& command : m_MainQueue)
        if (command.code == SubstanceCommand::kQueueLink && command.data != nullptr && command.data->materialID == material.GetInstanceID())
            return true;
    SubstanceCommand link;
    link.code = SubstanceCommand::kQueueLink;
    // The worker gets a copy so that it doesn't touch the live material. Ownership moves from this
    // command to m_PendingLinks, then to the result command, and ends in ApplyDataToMaterial,
    // which deletes it.
    link.data = new ProceduralMaterialData();
    link.data->CopyFromMaterial(material);
    AppendMain(link);
    m_LinkRequests.fetch_add(1);
    return false;
}

void SubstanceSystem::QueueSubstance(ProceduralMaterial& material, bool release)
{
    ProceduralMaterialData& data = material.GetData();
    if (data.IsBroken())
        return;
    material.CheckNotFrozen("QueueSubstance");
    if (data.linkedData != nullptr && data.linkedData->engineHandle != nullptr)
    {
        if (release)
        {
            FlushInputImages(data.linkedData->engineHandle);
            // One waiting flush per linked data is enough, as a second would set the same budget
            // again.
            for (const SubstanceCommand& command : m_MainQueue)
                if (command.code == SubstanceCommand::kFlushHandle && command.data != nullptr &&
                    command.data->linkedData == data.linkedData)
                    return;
            SubstanceCommand flush;
            flush.code = SubstanceCommand::kFlushHandle;
            flush.data = new ProceduralMaterialData();
            flush.data->CopyFromMaterial(material);
            AppendMain(flush);
            return;
        }
        // A generation not yet handed to the worker is refreshed with the newest values instead of
        // queued twice. Requests arrive already counted: two of them make a count of 2, this takes
        // it back to 1, and the single result brings it to 0. Commands already swapped to the
        // worker are out of reach, so a new one is queued.
        for (SubstanceCommand& command : m_MainQueue)
            if (command.code == SubstanceCommand::kGenerate && command.data != nullptr &&
                command.data->materialID == material.GetInstanceID())
            {
                command.data->CopyFromMaterial(material);
                material.AddPendingGenerations(-1);
                return;
            }
        SubstanceCommand generate;
        generate.code = SubstanceCommand::kGenerate;
        generate.data = new ProceduralMaterialData();
        generate.data->CopyFromMaterial(material);
        AppendMain(generate);
        return;
    }
    // Set before QueueForLinking copies the data, because LinkPending reads the flag from that
    // copy.
    if (IsWorldPlaying() && GeneratesOnlyWhenAsked(data.loadingMode))
        data.flags |= ProceduralMaterialData::kGenerateRequested;
    if (QueueForLinking(material) && !(IsWorldPlaying() && data.loadingMode == kSubstanceLoadBakeAndDiscard))
        material.AddPendingGenerations(-1);
}

void SubstanceSystem::LinkPending()
{
    if (m_PendingLinks.empty())
        return;
    PackSubstances(m_PendingLinks);
    bool generating = false;
    InstanceID last = 0;
    // Held over the whole batch, so Update receives all of its materials together, and the flush
    // after them.
    LockResults();
    for (ProceduralMaterialData* data : m_PendingLinks)
    {
        SubstanceCommand command;
        // While the world plays, a kSubstanceLoadDoNothing material without a request is just
        // applied. With kGenerateRequested it is also generated, but doesn't by itself cause the
        // flush below. Broken data is applied so that the material learns of it.
        const bool applyOnly = data->IsBroken() || ((data->flags & ProceduralMaterialData::kGenerateRequested) == 0 && IsWorldPlaying() &&
                                                    GeneratesOnlyWhenAsked(data->loadingMode));
        command.code = applyOnly ? SubstanceCommand::kApply : SubstanceCommand::kApplyAndGenerate;
        command.data = data;
        command.materialID = data->materialID;
        if (!applyOnly && !GeneratesOnlyWhenAsked(data->loadingMode))
            generating = true;
        last = data->materialID;
        PostResult(command, false);
    }
    // Posted last, so its kFlushHandle lands behind the generations that the batch's
    // kApplyAndGenerate commands put in the main queue. The budget is thus lowered after those
    // have run.
    if (generating)
    {
        SubstanceCommand flush;
        flush.code = SubstanceCommand::kQueueFlush;
        flush.materialID = last;
        PostResult(flush, false);
    }
    UnlockResults();
    // Cleared without deleting: the result commands own the copies now, and Update may already
    // have freed them.
    m_PendingLinks.clear();
    m_PendingLinkCount.store(0);
}

// Deletes data whether or not the material still exists, so the caller must not use it afterwards.
ProceduralMaterial* SubstanceSystem::ApplyDataToMaterial(ProceduralMaterialData* data)
{
    ProceduralMaterial* material = FindProceduralMaterial(data->materialID);
    if (material != nullptr)
    {
        const std::vector<ProceduralInput> remembered = material->GetData().inputs;
        material->GetData().CopyFrom(*data);
        std::vector<ProceduralInput>& inputs = material->GetData().inputs;
        // Values set on the main thread while the copy was away are kept.
        for (size_t i = 0; i < std::min(inputs.size(), remembered.size()); ++i)
        {
            std::memcpy(inputs[i].value, remembered[i].value, sizeof inputs[i].value);
            inputs[i].texture = remembered[i].texture;
        }
        for (const ProceduralTextureInfo& info : material->GetData().textureInfos)
            if (ProceduralTexture* texture = FindProceduralTexture(info.textureInstanceID))
                texture->SetTextureInfo(info);
    }
    delete data;
    return material;
}

// Lowers the handle to its cacheSizeSetting budget and then frees the copy it was given.
void SubstanceSystem::FlushHandle(ProceduralMaterialData* data)
{
    if (data->linkedData != nullptr && data->linkedData->engineHandle != nullptr)
        SetMemoryBudget(*data->linkedData, false, false);
    delete data;
}

void SubstanceSystem::GenerateQueued(ProceduralMaterialData* data)
{
    // The reply is still sent, because the material's pending count would otherwise never come
    // down.
    if (m_Enabled.load() < 1)
    {
        SubstanceCommand done;
        done.code = SubstanceCommand::kGenerationDone;
        done.materialID = data->materialID;
        PostResult(done, true);
        delete data;
        return;
    }
    m_Current = data;
    for (auto& entry : m_GeneratedOutputs)
        FreeOutput(entry.second);
    m_GeneratedOutputs.clear();
    const bool generated = GenerateMaterial(*data, m_GeneratedOutputs);
    const InstanceID materialID = data->materialID;
    // One lock covers the apply and its uploads, so the main thread sees the whole generation in
    // one pass, data first. It also keeps data alive here: once unlocked, the main thread may
    // delete it.
    LockResults();
    SubstanceCommand apply;
    apply.code = SubstanceCommand::kApply;
    apply.data = data;
    apply.materialID = materialID;
    PostResult(apply, false);
    if (generated)
        for (auto& entry : m_GeneratedOutputs)
        {
            SubstanceCommand upload;
            upload.code = SubstanceCommand::kUploadOutput;
            upload.materialID = materialID;
            upload.value = static_cast<uint32_t>(entry.first);
            upload.output = entry.second;
            PostResult(upload, false);
        }
    else
    {
        for (auto& entry : m_GeneratedOutputs)
            FreeOutput(entry.second);
        SubstanceCommand done;
        done.code = SubstanceCommand::kGenerationDone;
        done.materialID = materialID;
        PostResult(done, false);
    }
    // No pixels are freed here: they belong to the upload commands, or were released above when
    // generation failed.
    m_GeneratedOutputs.clear();
    UnlockResults();
    m_Current = nullptr;
}

// Works in two passes over inputs and outputs: pass 0 sets values and pushes the wanted outputs,
// pass 1 gives hints and clears the change flags. The computation follows. False makes
// GenerateQueued drop the outputs and report the request as done.
bool SubstanceSystem::GenerateMaterial(ProceduralMaterialData& data, GeneratedOutputs& outputs)
{
    if (data.IsBroken())
        return true;
    std::set<uint32_t> loaded;
    // A full cache hit fulfils forced inputs and a complete regeneration too, so their flags are
    // cleared. Otherwise the UIDs in loaded are left out of the outputs requested below.
    if (ProceduralMaterial::LoadCachedOutputs(data, loaded, outputs))
    {
        for (ProceduralInput& input : data.inputs)
            input.flags &= ~ProceduralInput::kForced;
        data.flags &= ~ProceduralMaterialData::kRegenerateEverything;
        return true;
    }
    if (data.linkedData == nullptr || data.linkedData->engineHandle == nullptr)
        return false;
    AcquireMemoryBudget(*data.linkedData);
    bool everything = false;
    if ((data.flags & ProceduralMaterialData::kRegenerateEverything) != 0)
    {
        data.flags &= ~ProceduralMaterialData::kRegenerateEverything;
        everything = true;
    }
    const bool readable = (data.flags & ProceduralMaterialData::kReadable) != 0;
    std::set<uint32_t> outputSet;
    bool changed = false;
    ApplyInputs(data, changed, 0, outputSet);
    // Asks for each output even if no input changed; ApplyOutputs then leaves out those with no
    // texture or already loaded.
    if (everything || readable)
        for (const ProceduralTextureInfo& info : data.textureInfos)
            outputSet.insert(info.GetPackageUID());
    ApplyOutputs(data, changed, 0, outputSet, loaded);
    // Read before pass 1, whose ApplyOutputs call clears m_OutputMap and builds it from its own
    // set.
    const bool pushed = !m_OutputMap.empty();
    std::set<uint32_t> hintSet;
    bool hinted = false;
    ApplyInputs(data, hinted, 1, hintSet);
    ApplyOutputs(data, hinted, 1, hintSet, loaded);
    Substance::EngineHandle* handle = data.linkedData->engineHandle;
    const bool due = everything || readable || pushed;
    if (!due)
    {
        Substance::EndComputation(handle);
        return false;
    }
    // The pass-0 outputs are the ones the callback stores.
    m_OutputMap.clear();
    for (ProceduralTextureInfo& info : data.textureInfos)
        if (info.textureInstanceID != 0 && outputSet.count(info.GetPackageUID()) != 0 && loaded.count(info.GetPackageUID()) == 0)
            m_OutputMap[info.GetLinkedUID()] = &info;
    if (const uint32_t code = Substance::StartComputation(handle, 0); code != 0)
        PostError(data, "Failed to start substance computation", code);
    Substance::EndComputation(handle);
    // The map points into data.textureInfos, and data is about to go to the main thread, which
    // deletes it.
    m_OutputMap.clear();
    ProceduralMaterial::SaveCachedOutputs(data, outputs, loaded);
    return true;
}

void SubstanceSystem::ApplyInputs(ProceduralMaterialData& data, bool& changed, int pass, std::set<uint32_t>& outputSet)
{
    Substance::EngineHandle* handle = data.linkedData != nullptr ? data.linkedData->engineHandle : nullptr;
    size_t imageIndex = 0;
    for (ProceduralInput& input : data.inputs)
    {
        const bool isImage = input.type == 5;
        // Counts every image input, before any skip below, because the nth one belongs to
        // inputImages[n]. Input types 0, 5, 2, 5 use images 0 and 1; advancing after a skip would
        // shift the later ones.
        const size_t image = isImage ? imageIndex++ : 0;
        const bool skip = (data.flags & ProceduralMaterialData::kConstSizeAndSeed) != 0 && IsSizeOrSeedName(input.name);
        const bool forced = (input.flags & ProceduralInput::kForced) != 0;
        if (forced)
            changed = true;
        else if (skip)
            continue;
        if (pass == 1)
        {
            if ((input.flags & (ProceduralInput::kChanged | ProceduralInput::kAlwaysHint)) != 0)
            {
                if ((input.flags & ProceduralInput::kNeverHint) == 0 && input.engineIndex >= 0)
                    if (const uint32_t code =
                            Substance::SetInput(handle, Substance::kInputHint, uint32_t(input.engineIndex), input.type, nullptr, nullptr);
                        code != 0)
                        PostError(data, "Failed to apply substance input as hint", code);
                changed = true;
                // The change flags are cleared in this pass, not in pass 0, because both passes
                // need to see them.
                input.flags &= ~ProceduralInput::kChanged;
            }
            if (forced)
            {
                changed = true;
                input.flags &= ~ProceduralInput::kForced;
            }
            continue;
        }
        // Image inputs go through even when unchanged, so the outputs they alter are requested on
        // each generation that gets this far.
        if (!forced && (input.flags & ProceduralInput::kChanged) == 0 && !isImage)
            continue;
        // A forced size or seed input under kConstSizeAndSeed isn't sent to the engine, but the
        // outputs it alters are still requested below.
        if (!skip)
        {
            uint32_t code = 0;
            const uint32_t index = static_cast<uint32_t>(input.engineIndex);
            if (input.type <= 3)
                code = Substance::SetInput(handle, 0, index, input.type, input.value, nullptr);
            else if (IsProceduralIntegerType(input.type))
            {
                // The engine gets real integers for these types, four in each case; the cast drops
                // fractions, so 2.9 becomes 2.
                int32_t values[4];
                for (int c = 0; c < 4; ++c)
                    values[c] = static_cast<int32_t>(input.value[c]);
                code = Substance::SetInput(handle, 0, index, input.type, values, nullptr);
            }
            else if (isImage)
            {
                if (image >= data.inputImages.size())
                    PostError(data, "Failed to apply substance input image", 0);
                else
                {
                    const ProceduralInputImage& record = data.inputImages[image];
                    Substance::InputImage description{record.width, record.height, record.image.data()};
                    code = Substance::SetInput(handle, 0, index, input.type, &description, nullptr);
                }
            }
            else
                PostError(data, "Unsupported substance input type", 0);
            if (code != 0)
                PostError(data, "Failed to apply substance input", code);
        }
        outputSet.insert(input.alteredOutputs.begin(), input.alteredOutputs.end());
    }
}

void SubstanceSystem::ApplyOutputs(ProceduralMaterialData& data, bool& changed, int pass, std::set<uint32_t>& outputSet,
                                   const std::set<uint32_t>& loaded)
{
    // Textures without valid contents are requested even if no input changed, which is how a first
    // generation gets its outputs.
    if (pass == 0)
        for (const ProceduralTextureInfo& info : data.textureInfos)
            if (info.textureInstanceID != 0 && !info.valid)
            {
                outputSet.insert(info.GetPackageUID());
                changed = true;
            }
    m_OutputMap.clear();
    std::vector<uint32_t> listed;
    for (ProceduralTextureInfo& info : data.textureInfos)
        if (info.textureInstanceID != 0 && outputSet.count(info.GetPackageUID()) != 0 && loaded.count(info.GetPackageUID()) == 0)
        {
            // Two kinds of UID meet here: outputSet and loaded hold package UIDs, while the engine
            // and OnOutput use linked ones. Mixing them up would make OnOutput discard the
            // results.
            m_OutputMap[info.GetLinkedUID()] = &info;
            listed.push_back(info.GetLinkedUID());
        }
    // Nothing left to make, for instance when all wanted outputs came from the cache: the caller's
    // set and flag are reset and the engine isn't called.
    if (listed.empty())
    {
        outputSet.clear();
        changed = false;
        return;
    }
    Substance::EngineHandle* handle = data.linkedData != nullptr ? data.linkedData->engineHandle : nullptr;
    const uint32_t flags = pass == 0 ? Substance::kOutputsPush : Substance::kOutputsHint;
    if (const uint32_t code = Substance::PushOutputs(handle, flags, listed.data(), static_cast<uint32_t>(listed.size()), nullptr);
        code != 0)
        PostError(data, "Failed to apply substance texture outputs", code);
}
