/*
 * Reads a batch of objects on the loading thread and hands them through a queue to the main
 * thread, which integrates them in time slices. Two callbacks run during the read: one queues
 * uploads, textures and meshes at once, the other publishes progress. After the batch is read, the
 * persistent manager queues what it still holds for integration. A second operation unloads unused
 * streams first and collects unused assets later, on the main thread.
 */
#include "Runtime/Loading/LoadOperation.h"

#include "Runtime/Services/Textures.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/UnusedAssets/UnloadUnusedAssets.h"

namespace
{
bool IsTextureOrMesh(const Object& object)
{
    for (const char* name : {"Texture", "Mesh"})
    {
        // A name without a registered class is passed over, so the answer is then false for that
        // class.
        const ClassRecord* record = FindClassByName(name);
        if (record != nullptr && object.IsDerivedFrom(*record))
            return true;
    }
    return false;
}
} // namespace

LoadOperation::LoadOperation(IObjectIntegrator* integrator) : m_IntegrationQueue(integrator)
{
}

LoadOperation::~LoadOperation() = default;

void LoadOperation::OnObjectLoaded(Object* object, void* integrationQueue)
{
    if (object == nullptr)
        return;
    ObjectIntegrationQueue& queue = *static_cast<ObjectIntegrationQueue*>(integrationQueue);
    uint64_t command = 0;
    uint64_t fence = 0;
    // A pending upload with a nonzero fence goes to the upload queue. With a fence of 0, a texture
    // or mesh goes to the plain queue; other objects wait for QueueObjectsForIntegration.
    if (GetLoadingTextureServices().GetPendingUpload(*object, command, fence) && fence != 0)
        queue.PushUpload(command, fence, object->GetInstanceID());
    else if (IsTextureOrMesh(*object))
        queue.Push(object->GetInstanceID());
}

void LoadOperation::PublishProgress(Object*, void* operation)
{
    LoadOperation& self = *static_cast<LoadOperation*>(operation);
    // m_LoadingProgress is a plain float written during the read, so other threads must see only
    // this atomic copy.
    self.SetProgress(self.m_LoadingProgress);
}

void LoadOperation::PrepareProgress(LoadProgress& progress, float total)
{
    progress.output = &m_LoadingProgress;
    progress.scale = 0.9f;
    progress.total = total;
    progress.current = 0.0f;
    progress.callbacks = dynamic_array<LoadProgress::Callback>(MemLabel::Serialization);
    // Each pointer must have the type its callback casts back to from void*: the queue here, the
    // LoadOperation in the next entry.
    progress.callbacks.push_back({&LoadOperation::OnObjectLoaded, &m_IntegrationQueue});
    progress.callbacks.push_back({&LoadOperation::PublishProgress, this});
}

void LoadOperation::Perform()
{
    ILoadingTextureServices& textures = GetLoadingTextureServices();
    if (textures.HasSubstanceSystem())
        textures.CountSubstanceLoad();
    PersistentManager& manager = GetPersistentManager();
    LoadProgress progress;
    PrepareProgress(progress, static_cast<float>(m_InstanceIDs.size()));
    manager.LoadObjectsThreaded(m_InstanceIDs.data(), static_cast<int32_t>(m_InstanceIDs.size()), progress);
    manager.QueueObjectsForIntegration(*this);
    m_InstanceIDs.clear();
    SetProgress(1.0f);
}

bool LoadOperation::IntegrateTimeSliced(int32_t budgetMs)
{
    if (!m_IntegrationQueue.IntegrateTimeSliced(budgetMs))
        return false;
    ILoadingTextureServices& textures = GetLoadingTextureServices();
    // An empty queue alone does not finish the load. While the substance system is busy, later
    // calls find nothing to integrate and only ask again.
    return !(textures.HasSubstanceSystem() && textures.IsSubstanceSystemBusy());
}

UnloadUnusedAssetsOperation* UnloadUnusedAssetsOperation::Create(bool includeManagedReferences)
{
    auto* operation = new UnloadUnusedAssetsOperation(includeManagedReferences);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void UnloadUnusedAssetsOperation::Perform()
{
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->UnloadUnusedStreams();
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    UnloadUnusedAssets(m_IncludeManagedReferences);
    m_Progress.store(1.0f, std::memory_order_release);
}
