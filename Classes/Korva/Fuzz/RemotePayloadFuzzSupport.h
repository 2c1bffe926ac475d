#pragma once

// The managed runtime the payload fuzzer converts user information on: the
// engine classes and a scripting manager woken with the EngineScripts
// program's "KorvaEngine.dll", started once before the first input.
void StartRemotePayloadManagedRuntime();
void StopRemotePayloadManagedRuntime();
