#pragma once

#include "Runtime/Persistence/PersistentManager.h"

// Scoped forms of the manager's own lock operations, so that the order check of
// debug builds sees every acquisition.
template <void (PersistentManager::*LockFunction)(), void (PersistentManager::*UnlockFunction)()> class ScopedPersistentManagerLock
{
public:
    explicit ScopedPersistentManagerLock(PersistentManager& manager) : m_Manager(manager) { (m_Manager.*LockFunction)(); }
    ~ScopedPersistentManagerLock() { (m_Manager.*UnlockFunction)(); }
    ScopedPersistentManagerLock(const ScopedPersistentManagerLock&) = delete;
    ScopedPersistentManagerLock& operator=(const ScopedPersistentManagerLock&) = delete;

private:
    PersistentManager& m_Manager;
};

using ManagerLockGuard = ScopedPersistentManagerLock<&PersistentManager::Lock, &PersistentManager::Unlock>;
using IntegrationLockGuard = ScopedPersistentManagerLock<&PersistentManager::LockIntegration, &PersistentManager::UnlockIntegration>;
