/*
 * Holds the process-wide table that maps a fixed index to a manager object and to the class
 * expected there. Storing a manager also attaches a destroy listener to it, and that listener
 * empties its slots when the manager goes away. The class half is filled by name and has to be in
 * place before managers are loaded, because the loading passes check objects against it.
 */
#include "Runtime/ManagerTable/ManagerContext.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/Object.h"

// The position is the index, so the order must match ManagerContext::Index: "BuildSettings" stands
// at 10, as kBuildSettings does.
const char* const ManagerContext::kManagerClassNames[kManagerCount] = {
    "PlayerSettings",
    "InputManager",
    "TagManager",
    "AudioManager",
    "ScriptMapper",
    "MonoManager",
    "GraphicsSettings",
    "TimeManager",
    "DelayedCallManager",
    "PhysicsManager",
    "BuildSettings",
    "QualitySettings",
    "ResourceManager",
    "NetworkManager",
    "MasterServerInterface",
    "NavMeshProjectSettings",
    "Physics2DSettings",
    "KorvaAdsManager",
    "ClusterInputManager",
    "RuntimeInitializeOnLoadManager",
    "CloudWebServicesManager",
    "KorvaAnalyticsManager",
    "KorvaConnectSettings",
    "CrashReportManager",
    "OcclusionCullingSettings",
    "RenderSettings",
    "LightmapSettings",
    "NavMeshSettings",
};

namespace
{
// Constant-initialised: every entry is null before any code runs.
constinit ManagerContext s_ManagerContext{};

bool IsInTable(const Object* manager)
{
    for (Object* entry : s_ManagerContext.m_Managers)
    {
        if (entry == manager)
            return true;
    }
    return false;
}

// The manager classes are built by their own subsystems; a destroy listener
// keeps the table free of dangling entries whatever class the manager is.
void OnManagerWillDestroy(void*, Object* sender, int32_t eventType)
{
    if (eventType == kWillDestroyEvent)
        ClearGameManagerFromTable(sender);
}
} // namespace

Object* GetManagerByIndex(int index)
{
    return s_ManagerContext.m_Managers[index];
}

Object* GetGameManagerPtrByIndex(int index)
{
    return s_ManagerContext.m_Managers[index];
}

Object* GetGameManagerObjectByIndex(int index)
{
    return s_ManagerContext.m_Managers[index];
}

bool HasManagerAtIndex(int index)
{
    return s_ManagerContext.m_Managers[index] != nullptr;
}

void SetGameManagerInTable(int index, Object* manager)
{
    // One manager may sit in several slots but carries one listener. The new value is stored
    // first, so that IsInTable sees only the remaining slots: a manager held at 1 and 7 keeps its
    // listener when 1 is replaced and loses it when 7 is.
    Object* previous = s_ManagerContext.m_Managers[index];
    if (previous == manager)
        return;
    s_ManagerContext.m_Managers[index] = manager;
    if (previous != nullptr && !IsInTable(previous))
        EventManager::RemoveEvent(*previous, &OnManagerWillDestroy, nullptr);
    if (manager != nullptr && !EventManager::HasEvent(*manager, &OnManagerWillDestroy, nullptr))
        EventManager::AddEvent(*manager, &OnManagerWillDestroy, nullptr);
}

ManagerContext& GetGameManagerTable()
{
    return s_ManagerContext;
}

void InitializeManagerContext(ManagerContext& table)
{
    // A name that is not registered leaves null, so this must run after the classes are
    // registered.
    for (int i = 0; i < ManagerContext::kManagerCount; ++i)
        table.m_ManagerClasses[i] = FindClassByName(ManagerContext::kManagerClassNames[i]);
}

void InitializeGameManagerContext()
{
    InitializeManagerContext(s_ManagerContext);
}

void ClearGameManagerFromTable(const Object* manager)
{
    // Null would match the empty slots, where there is nothing to clear.
    if (manager == nullptr)
        return;
    for (Object*& entry : s_ManagerContext.m_Managers)
    {
        if (entry == manager)
            entry = nullptr;
    }
}
