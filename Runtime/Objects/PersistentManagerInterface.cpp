/*
 * Answers persistent-manager requests with empty results through a built-in default object, and
 * keeps the process-wide pointer that GetIPersistentManager dereferences without a null test.
 */
#include "Runtime/Objects/PersistentManagerInterface.h"

namespace
{
IPersistentManager s_NullPersistentManager;
IPersistentManager* s_PersistentManager = &s_NullPersistentManager;
} // namespace

Object* IPersistentManager::ReadObjectForPPtr(int32_t)
{
    return nullptr;
}

Object* IPersistentManager::LoadObjectFromInstanceID(int32_t)
{
    return nullptr;
}

Object* IPersistentManager::ReadAwaitingObjectNow(int32_t)
{
    return nullptr;
}

Object* IPersistentManager::FindObjectAwaitingIntegration(int32_t)
{
    return nullptr;
}

bool IPersistentManager::IsObjectAvailableOnDisk(int32_t)
{
    return false;
}

bool IPersistentManager::ReloadFromDisk(Object*)
{
    return false;
}

void IPersistentManager::DetachObjectFromFile(int32_t, int32_t)
{
}

void IPersistentManager::InstanceIDToLocalFileIdentifier(int32_t, FileIDAndPathID& out)
{
    // Written even with nothing to translate, so a caller that reuses its variable does not keep
    // an earlier reference.
    out = FileIDAndPathID();
}

void IPersistentManager::ResolveLocalIDInLoadingFile(const FileIDAndPathID&, int32_t& outInstanceID)
{
    outInstanceID = 0;
}

IPersistentManager& GetIPersistentManager()
{
    return *s_PersistentManager;
}

void SetIPersistentManager(IPersistentManager* manager)
{
    // The pointer is borrowed: replacing a manager does not delete it, so its owner must keep it
    // alive while installed.
    s_PersistentManager = manager != nullptr ? manager : &s_NullPersistentManager;
}
