/*
 * Turns a light probe's nine coefficients per colour channel into seven shader vectors and hands
 * them to drawing. PackSHConstants does the arithmetic; the cache set-up writes its result
 * straight to the device, while the Set and Add calls also queue it as pending properties for a
 * batch.
 */
#include "Runtime/Camera/RenderLoops/SHConstants.h"

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

SHConstants PackSHConstants(const SphericalHarmonicsL2& probe)
{
    SHConstants out;
    for (int c = 0; c < 3; ++c)
    {
        // The basis of coefficient 6 has the form 3z squared minus 1: its constant part comes off
        // coefficient 0 here and its z squared part is tripled below. With coefficient 0 at 1.0
        // and coefficient 6 at 0.2, w becomes 0.8 and the other vector's z 0.6.
        out.vectors[c] = {probe.Get(c, 3), probe.Get(c, 1), probe.Get(c, 2), probe.Get(c, 0) - probe.Get(c, 6)};
        out.vectors[3 + c] = {probe.Get(c, 4), probe.Get(c, 5), 3.0f * probe.Get(c, 6), probe.Get(c, 7)};
    }
    out.vectors[6] = {probe.Get(0, 8), probe.Get(1, 8), probe.Get(2, 8), 1.0f};
    return out;
}

void InitSHConstantsCache(SHConstantsCache& cache, void* first, void* second)
{
    cache.first = first;
    cache.second = second;
    cache.zero.SetZero();
    cache.last.SetZero();
    const SHConstants packed = PackSHConstants(cache.zero);
    GfxDevice& device = GetGfxDevice();
    for (int i = 0; i < kBuiltinVectorSHCount; ++i)
        device.GetBuiltinVector(kBuiltinVectorSHAr + i) = packed.vectors[i];
}

void SetSHConstants(BatchRenderer& batch, const SphericalHarmonicsL2& probe)
{
    // Entries already pending belong to the earlier probe, so they must go out before its values
    // are overwritten.
    if (batch.GetPendingEntryCount() != 0)
        batch.Flush();
    AddSHConstants(batch, probe);
}

void AddSHConstants(BatchRenderer& batch, const SphericalHarmonicsL2& probe)
{
    AddSHConstants(batch.GetBuiltinValues(), batch.GetPendingProperties(), probe);
}

void AddSHConstants(GfxDevice::BuiltinVector* builtinValues, DynamicPropertySheet& pending, const SphericalHarmonicsL2& probe)
{
    pending.ReserveProperties(pending.GetPropertyCount() + kBuiltinVectorSHCount);
    const SHConstants packed = PackSHConstants(probe);
    for (int i = 0; i < kBuiltinVectorSHCount; ++i)
    {
        builtinValues[kBuiltinVectorSHAr + i] = packed.vectors[i];
        const int32_t id = static_cast<int32_t>(FastPropertyName::kVectorTag | uint32_t(kBuiltinVectorSHAr + i));
        pending.QueuePendingProperty(kShaderPropertyVector, id, &packed.vectors[i]);
    }
}
