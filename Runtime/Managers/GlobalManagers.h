#pragma once

#include <cstdint>

#include "Runtime/Objects/Object.h"
#include "Runtime/Strings/EngineString.h"

template <class T> class dynamic_array;

// Start-up loading of the global managers in two passes, on the main thread.
// Each returns an empty message on success; the caller prints a failure and
// stops the start-up.

// Before graphics: PlayerSettings, InputManager, BuildSettings, GraphicsSettings,
// QualitySettings and RuntimeInitializeOnLoadManager, in that order.
EngineString LoadGlobalManagersFirstPass(const char* managersPath);
// With graphics: every global manager whose mask bit is set, then the assets
// that the preload data of the preload file lists, then that whole file.
EngineString LoadGlobalManagersSecondPass(const char* managersPath, const char* preloadPath, uint32_t indexMask);

// What the second pass needs of the preload data (class PreloadData), which its
// own subsystem owns: the instance identifiers of the assets it lists, in stored
// order. Until one is installed, no assets are listed.
using PreloadDataAssetQuery = void (*)(Object& preloadData, dynamic_array<InstanceID>& out);
void SetPreloadDataAssetQuery(PreloadDataAssetQuery query);
