#pragma once

#include <cstdint>

#include "Runtime/Objects/Object.h"

// The table of game managers: one slot per fixed manager index, 0-23 global
// managers (stored in "globalgamemanagers" at local identifier index + 1), 24-27
// the per-scene managers of the active scene. Main thread only; lookups are one
// indexed load, so managers are looked up on every use rather than cached.
struct ManagerContext
{
    static constexpr int kManagerCount = 28;
    static constexpr int kGlobalManagerCount = 24;

    enum Index : int
    {
        kPlayerSettings = 0,
        kInputManager = 1,
        kTagManager = 2,
        kAudioManager = 3,
        kScriptMapper = 4,
        kMonoManager = 5,
        kGraphicsSettings = 6,
        kTimeManager = 7,
        kDelayedCallManager = 8,
        kPhysicsManager = 9,
        kBuildSettings = 10,
        kQualitySettings = 11,
        kResourceManager = 12,
        kNetworkManager = 13,
        kMasterServerInterface = 14,
        kNavMeshProjectSettings = 15,
        kPhysics2DSettings = 16,
        kKorvaAdsManager = 17,
        kClusterInputManager = 18,
        kRuntimeInitializeOnLoadManager = 19,
        kCloudWebServicesManager = 20,
        kKorvaAnalyticsManager = 21,
        kKorvaConnectSettings = 22,
        kCrashReportManager = 23,
        kOcclusionCullingSettings = 24,
        kRenderSettings = 25,
        kLightmapSettings = 26,
        kNavMeshSettings = 27,
    };

    // The class name expected at each index.
    static const char* const kManagerClassNames[kManagerCount];

    Object* m_Managers[kManagerCount];
    // The class expected at each index; null when the class is not registered.
    const ClassRecord* m_ManagerClasses[kManagerCount];
};

// Index 0-27; other indices are a caller error.
Object* GetManagerByIndex(int index);
// The manager at the index when it is of class T or derived from it, else null:
// the typed lookup of each manager class (T declares its class record).
template <class T> T* GetManagerOfClass(int index)
{
    Object* manager = GetManagerByIndex(index);
    return manager != nullptr && manager->IsDerivedFrom(T::GetClassRecordStatic()) ? static_cast<T*>(manager) : nullptr;
}
Object* GetGameManagerPtrByIndex(int index);
Object* GetGameManagerObjectByIndex(int index);
bool HasManagerAtIndex(int index);
// A stored manager's entry is cleared when the manager is destroyed.
void SetGameManagerInTable(int index, Object* manager);
ManagerContext& GetGameManagerTable();
// Fills the class half of the table by class name (case-sensitive).
void InitializeManagerContext(ManagerContext& table);
void InitializeGameManagerContext();
// Clears every entry that points to the manager; the manager's own clean-up step.
void ClearGameManagerFromTable(const Object* manager);
