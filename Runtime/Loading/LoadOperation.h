#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Loading/ObjectIntegrationQueue.h"
#include "Runtime/Loading/PreloadManagerOperation.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Strings/EngineString.h"

// Loads objects by instance identifier on the loading thread and integrates
// them on the main thread within the frame budget; the base of scene loads.
class LoadOperation : public PreloadManagerOperation, public IObjectIntegrationQueue
{
public:
    // Null integrator: the persistent manager.
    explicit LoadOperation(IObjectIntegrator* integrator = nullptr);
    ~LoadOperation() override;

    float GetProgress() override { return m_Progress.load(std::memory_order_acquire); }
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_release); }

    void Perform() override;
    bool IntegrateTimeSliced(int32_t budgetMs) override;
    void IntegrateMainThread() override {}
    virtual EngineString GetDebugName() const { return m_Name; }

    // Loading thread: after each read, textures and meshes (uploads once past
    // their fence) join the time-sliced integration at once.
    static void OnObjectLoaded(Object* object, void* integrationQueue);
    // What the persistent manager queues after a read.
    void Push(InstanceID instanceID) override { m_IntegrationQueue.Push(instanceID); }

    dynamic_array<InstanceID> m_InstanceIDs{MemLabel::Thread};
    ObjectIntegrationQueue m_IntegrationQueue;
    EngineString m_Name;

protected:
    // A progress record with the operation's output, scale 0.9 and the per-object
    // callback; the loading thread's float is published to readers per object.
    void PrepareProgress(LoadProgress& progress, float total);

private:
    static void PublishProgress(Object* object, void* operation);
    float m_LoadingProgress = 0.0f;
    std::atomic<float> m_Progress{0.0f};
};

// Closes the serialized files without live objects on the loading thread, which
// then waits; the unused-asset collection runs on the main thread.
class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    explicit UnloadUnusedAssetsOperation(bool includeManagedReferences) : m_IncludeManagedReferences(includeManagedReferences) {}

    // Made and queued; the caller keeps the creation reference.
    static UnloadUnusedAssetsOperation* Create(bool includeManagedReferences);

    float GetProgress() override { return m_Progress.load(std::memory_order_acquire); }
    void Perform() override;
    bool AllowsLoadingThreadToContinue() override { return false; }
    void IntegrateMainThread() override;

private:
    bool m_IncludeManagedReferences;
    std::atomic<float> m_Progress{0.0f};
};
