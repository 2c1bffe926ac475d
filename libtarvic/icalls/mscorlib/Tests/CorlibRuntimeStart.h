#pragma once

// The runtime's start over the Corlib program's data folder, as the engine
// starts it on the main thread, and its shutdown.

namespace tarvic::icalls::mscorlib::testing
{
void StartCorlibRuntime();
void StopCorlibRuntime();
} // namespace tarvic::icalls::mscorlib::testing
