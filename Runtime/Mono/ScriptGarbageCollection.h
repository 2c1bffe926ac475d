#pragma once

// The scripting bridge's side of the unused-asset collection
// (GarbageCollectorScripting): the liveness walk over the managed objects of
// the engine's managed Object class, the wrappers' engine objects, a script
// behaviour's script and running coroutines, and its messages before unload;
// and the script behaviour's reference walk, through which the collection
// finds the game object that makes a scene behaviour a root. Installed by the
// runtime's start-up and removed at its shutdown; main thread.
void InstallScriptGarbageCollection();
void RemoveScriptGarbageCollection();
