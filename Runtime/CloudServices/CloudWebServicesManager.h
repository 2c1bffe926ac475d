#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>

#include "Runtime/Objects/StandInClasses.h"

namespace KorvaEngine::CloudWebService
{
class CloudServiceHandler;

// The global manager of the cloud service handlers (class 301, manager-table
// entry 20): owns one handler per kind and steps them once per frame
// (frame-loop slot 8). It stores nothing of its own. Main thread.
class CloudWebServicesManager : public ObjectStandIns::GlobalGameManager
{
    KORVA_DECLARE_OBJECT_CLASS(CloudWebServicesManager, ObjectStandIns::GlobalGameManager)

public:
    static constexpr int32_t kClassID = 301;
    static constexpr int32_t kManagerTableIndex = 20;

    // Made by the class registry's factory, which also installs the slot-8
    // step that runs the manager of entry 20.
    CloudWebServicesManager(MemoryLabel label, ObjectCreationMode mode);
    // Releases every handler through a copy of the map: a release that
    // destroys a handler also removes it from the map.
    ~CloudWebServicesManager() override;

    // Installs the class behind the registration list's entry; before the
    // classes register.
    static void RegisterClass();
    static void RegisterTransfers();
    static void UnregisterTransfers();
    void CheckConsistency() override {}

    template <class TransferFunction> void Transfer(TransferFunction&) {}

    // The handler of the kind, made on first request; null for kinds 0 and 3
    // and above. Callers that keep it take their own reference.
    CloudServiceHandler* GetCloudServiceHandler(uint32_t kind);
    void Update();

    void AddToUpdateList(CloudServiceHandler* handler) { m_UpdateList.push_back(handler); }
    void RemoveFromUpdateList(CloudServiceHandler* handler) { m_UpdateList.remove(handler); }
    void ForgetHandler(uint32_t kind, CloudServiceHandler* handler);
    size_t GetUpdateListSize() const { return m_UpdateList.size(); }

private:
    std::map<int32_t, CloudServiceHandler*> m_Handlers;
    std::list<CloudServiceHandler*> m_UpdateList;
};

// The manager of table entry 20; null when the entry is empty or holds an
// object of another class (a program that did not install this one).
CloudWebServicesManager* GetCloudWebServicesManager();
// Takes the slot-8 step out when it is the one a manager installed.
void RemoveCloudServicesUpdateStep();
} // namespace KorvaEngine::CloudWebService

// Registers nothing: the manager comes with the global managers, and its
// factory installs the frame step. The removal takes the step out again.
void RegisterCloudWebServicesModule();
void RemoveCloudWebServicesModule();
