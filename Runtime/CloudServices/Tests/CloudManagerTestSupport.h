/*
 * Lets a test run the cloud manager's class inside the test object model. The environment
 * registers the class ahead of the base's list, adds its transfers after startup and takes them
 * out before shutdown. The scoped holder makes one manager through the registry, puts it in the
 * manager table where table lookups find it, and destroys it at scope end or earlier on request.
 * The environment must be up before a holder is made.
 */
#pragma once

#include "Runtime/CloudServices/CloudWebServicesManager.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Objects/Object.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace CloudTestSupport
{
// The object model with the cloud manager's class in place of its stand-in.
class CloudObjectModelEnvironment : public ObjectModelEnvironment
{
public:
    void TearDown() override
    {
        ObjectModelEnvironment::TearDown();
        ResetClassImplementations();
    }

protected:
    void RegisterClassList(ClassRegistry& registry) override
    {
        KorvaEngine::CloudWebService::CloudWebServicesManager::RegisterClass();
        ObjectModelEnvironment::RegisterClassList(registry);
    }
    void AfterStartup() override { KorvaEngine::CloudWebService::CloudWebServicesManager::RegisterTransfers(); }
    void BeforeShutdown() override { KorvaEngine::CloudWebService::CloudWebServicesManager::UnregisterTransfers(); }
};

// A manager made by the class registry and entered as entry 20, as the
// global managers' load does; destroyed with the scope.
class ScopedCloudManager
{
public:
    ScopedCloudManager() : m_Manager(NewTestObject<KorvaEngine::CloudWebService::CloudWebServicesManager>())
    {
        SetGameManagerInTable(KorvaEngine::CloudWebService::CloudWebServicesManager::kManagerTableIndex, m_Manager);
    }
    ~ScopedCloudManager() { Destroy(); }
    // A copy would hold the same pointer and destroy the manager twice.
    ScopedCloudManager(const ScopedCloudManager&) = delete;
    ScopedCloudManager& operator=(const ScopedCloudManager&) = delete;

    void Destroy()
    {
        if (m_Manager != nullptr)
            DestroySingleObject(m_Manager);
        // Cleared so that the destructor does nothing after an early Destroy; Get returns null
        // from then on.
        m_Manager = nullptr;
    }
    KorvaEngine::CloudWebService::CloudWebServicesManager* operator->() const { return m_Manager; }
    KorvaEngine::CloudWebService::CloudWebServicesManager* Get() const { return m_Manager; }

private:
    KorvaEngine::CloudWebService::CloudWebServicesManager* m_Manager;
};
} // namespace CloudTestSupport
