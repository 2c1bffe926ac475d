// A light-probe mesh from the bytes (cells with their indices and matrices,
// hull rays, positions, SH and occlusion, then query points and hints), as
// baked data from a file would give it; every query is walked, interpolated
// and its occlusion taken. Indices from the bytes point anywhere.

#include <cstdint>
#include <cstring>

#include "Runtime/Camera/Lights/CulledLights.h"
#include "Runtime/Camera/Lights/LightProbeInterpolation.h"
#include "tools/FuzzSupport/FuzzEntry.h"

namespace
{
struct ProbeWalkReader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    template <class T> bool ReadArray(dynamic_array<T>& out)
    {
        uint16_t count = 0;
        if (at + sizeof(count) > size)
            return false;
        std::memcpy(&count, data + at, sizeof(count));
        at += sizeof(count);
        const size_t available = (size - at) / sizeof(T);
        const size_t taken = count < available ? count : available;
        out.clear();
        for (size_t i = 0; i < taken; ++i, at += sizeof(T))
        {
            T value;
            std::memcpy(&value, data + at, sizeof(T));
            out.push_back(value);
        }
        return true;
    }
};
} // namespace

KORVA_FUZZ_ENTRY(LightProbeWalkFuzzer)(const uint8_t* data, size_t size)
{
    ProbeWalkReader reader{data, size};
    LightProbes probes;
    dynamic_array<Vector3f> queries;
    dynamic_array<int32_t> hints;
    reader.ReadArray(probes.tetrahedra);
    reader.ReadArray(probes.hullRays);
    reader.ReadArray(probes.positions);
    reader.ReadArray(probes.bakedSH);
    reader.ReadArray(probes.occlusion);
    reader.ReadArray(queries);
    reader.ReadArray(hints);

    SphericalHarmonicsL2 ambient;
    ambient.SetZero();
    LightProbeContext context;
    InitLightProbeContext(context, &probes, 1.0f, ambient);
    LightData* light = new LightData();
    light->bakedIndex = 0;
    int32_t hint = -1;
    for (size_t i = 0; i < queries.size(); ++i)
    {
        if (i < hints.size())
            hint = hints[i];
        LightProbeInterpolationSample sample;
        if (InterpolateLightProbes(context, queries[i], hint, sample))
        {
            if (sample.cell < 0 || sample.cell >= context.block.tetrahedronCount)
                __builtin_trap();
            hint = sample.cell;
        }
        SphericalHarmonicsL2 sh;
        GetInterpolatedSH(context, sample, sh);
        volatile float occlusion = GetProbeOcclusion(context, sample, light);
        (void)occlusion;
    }
    light->Release();
    return 0;
}
