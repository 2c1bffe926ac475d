#pragma once

#include <cstdint>

// The tick clock of loading-thread timing, the platform's by default; tests set
// their own. The source is called from both threads. What loading asks of the
// managed runtime and of textures is in Runtime/Services (Scripting.h,
// Textures.h), of the other subsystems in their own provider headers.
using LoadingTickSource = uint64_t (*)();
void SetLoadingTickSource(LoadingTickSource source);
uint64_t GetLoadingTicks();
// Ticks to nanoseconds through the time base read on first use; 0 when the
// time base's denominator is 0.
uint64_t AbsoluteTicksToNanoseconds(uint64_t ticks);
