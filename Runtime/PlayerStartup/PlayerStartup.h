#pragma once

#include <cstdint>

#include "Runtime/Objects/Object.h"

template <class T> class dynamic_array;
class LoadSceneOperation;

// The engine's life cycle as the application shell drives it, in this order:
// RuntimeInitialize, PlayerInitEngineNoGraphics, PlayerInitEngineGraphics (once
// the graphics device exists), PlayerStartFirstScene, then PlayerLoop once per
// display refresh with SetPlayerPause and BroadcastApplicationFocus on state
// changes, PlayerCleanup on quit and RuntimeCleanup last. Console lines go
// through PrintConsole. A start-up failure leaves the process to the shell,
// which exits; nothing is cleaned up then. Main thread only.

// Once per process: the main thread, its temporary allocator, the file system
// and the static initialisers. A second call does nothing.
void RuntimeInitialize();
// Engine start without graphics in the data folder (made the current
// directory): object model, modules, screen manager, frame steps, the player
// data archive when "data.korva3d" is there, and the first managers pass from
// "globalgamemanagers". False, after printing why, when start-up failed.
bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* bundleFolder);
// The graphics side and the second managers pass with the preload data of
// "globalgamemanagers.assets". False, after printing why, when it failed.
bool PlayerInitEngineGraphics();
// Activates an empty scene and loads the first listed scene from "level0" and
// "sharedassets0.assets" in start-up mode; an asynchronous load hands back its
// operation (one reference for the caller), a synchronous one has completed on
// return. False, after printing why, when the build settings list no scene or
// the data has no "level0"; nothing is loaded then.
bool PlayerStartFirstScene(bool asynchronous, LoadSceneOperation** outOperation = nullptr);
bool PlayerLoadFirstLevel(bool asynchronous, LoadSceneOperation** outOperation = nullptr);

// 0 running, 1 paused, 2 paused in the background (which a pause to 1 keeps).
void SetPlayerPause(int32_t state, bool sendNotifications);
void BroadcastApplicationFocus(bool hasFocus);

// The quit: scripts hear "OnApplicationQuit" and may cancel it unless forced
// (false, and the engine goes on). Otherwise the engine shuts down and true.
bool PlayerCleanup(bool force);
bool NotifyPlayerQuit(bool force);
// Last of all; a second call does nothing.
void RuntimeCleanup();

// The stages of the calls above.
bool InitializeEngine();
bool InitializeEngineGraphics();
void CleanupEngine();
// The ordered destruction of every object: root game objects, the other
// objects, the managers from table entry 27 down to 1, then what is left.
void CleanupAllObjects();
// Appends every game object that is neither persistent nor carries hide flag 4.
void CollectSceneGameObjectIDs(dynamic_array<InstanceID>& out);

bool IsRuntimeInitialized();
bool IsEngineGraphicsInitialized();
// "5.5.1p1 (<revision>)": the engine version and the source revision recorded
// when the build was configured ("unknown" without one).
const char* GetEngineVersionText();
