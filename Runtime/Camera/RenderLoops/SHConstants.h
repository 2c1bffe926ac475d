#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/SphericalHarmonics.h"

class BatchRenderer;
class DynamicPropertySheet;

// The seven built-in vectors a light probe packs into ("korva_SHAr" ...
// "korva_SHC"), in order.
struct SHConstants
{
    GfxDevice::BuiltinVector vectors[7];
};
SHConstants PackSHConstants(const SphericalHarmonicsL2& probe);

// One render job's probe state: a zero probe, the last written one and two
// pointers of the caller's.
struct SHConstantsCache
{
    SphericalHarmonicsL2 zero;
    SphericalHarmonicsL2 last;
    void* first = nullptr;
    void* second = nullptr;
};
// Stores the pointers, zeroes both probes and writes the zero probe's vectors
// into the current device's built-in values.
void InitSHConstantsCache(SHConstantsCache& cache, void* first, void* second);

// Flushes an open batch first, then queues the probe for the next draw.
void SetSHConstants(BatchRenderer& batch, const SphericalHarmonicsL2& probe);
// Writes the probe's vectors into the built-in values and queues them on the
// pending properties under their built-in ids, so the next draw gets them.
void AddSHConstants(BatchRenderer& batch, const SphericalHarmonicsL2& probe);
// The same for any device-bound sheet: reserve 7, then add.
void AddSHConstants(GfxDevice::BuiltinVector* builtinValues, DynamicPropertySheet& pending, const SphericalHarmonicsL2& probe);
