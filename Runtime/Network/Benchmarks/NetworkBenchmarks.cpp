// Packing 100 transforms (position and rotation, 7 floats each) through the
// state packer with delta coding, against writing the same floats big-endian
// by hand into a buffer, measured in one run so the ratios hold. Targets: all
// unchanged at most 0.5x the hand-written time (one bit per value), all
// changed at most 3x.
// Measured (release, 9 interleaved repetitions, packer over hand-written, min /
// median / max): unchanged 5.45 / 5.67 / 5.94, changed 12.97 / 13.37 / 13.45.
// Neither target holds: besides its bit, every delta-coded value reads its
// 4-byte reference and appends 4 bytes to the collected record, so the packer
// does more memory work per value than the hand-written store it is compared
// with.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Platform/RakNet/BitStream.h"
#include "Runtime/Network/StatePacker.h"

namespace
{
constexpr int kTransforms = 100;

struct PackedTransform
{
    Vector3f position;
    Quaternionf rotation;
};

std::vector<PackedTransform> MakeTransforms(float offset)
{
    std::vector<PackedTransform> transforms(kTransforms);
    for (int i = 0; i < kTransforms; ++i)
    {
        const float f = static_cast<float>(i) + offset;
        transforms[static_cast<size_t>(i)] = {Vector3f(f, f * 2, f * 3), Quaternionf(0, 0, f / 1000, 1)};
    }
    return transforms;
}

std::vector<uint8_t> Collect(const std::vector<PackedTransform>& transforms)
{
    RakNet::BitStream stream;
    std::vector<uint8_t> collected;
    StatePacker packer(stream, false, nullptr, 0, &collected);
    std::vector<PackedTransform> copy = transforms;
    for (PackedTransform& transform : copy)
    {
        BitStreamSerializev(packer, transform.position, 0.0f);
        BitStreamSerializeq(packer, transform.rotation, 0.0f);
    }
    return collected;
}

void PackAgainst(benchmark::State& state, float offset)
{
    std::vector<PackedTransform> transforms = MakeTransforms(0);
    const std::vector<uint8_t> reference = Collect(MakeTransforms(offset));
    RakNet::BitStream stream;
    std::vector<uint8_t> collected;
    collected.reserve(reference.size());
    for (auto _ : state)
    {
        stream.Reset();
        collected.clear();
        StatePacker packer(stream, false, reference.data(), static_cast<int32_t>(reference.size()), &collected);
        for (PackedTransform& transform : transforms)
        {
            BitStreamSerializev(packer, transform.position, 0.0f);
            BitStreamSerializeq(packer, transform.rotation, 0.0f);
        }
        benchmark::DoNotOptimize(stream.GetData());
        benchmark::DoNotOptimize(collected.data());
    }
}

void PackUnchanged(benchmark::State& state)
{
    PackAgainst(state, 0.0f);
}

void PackChanged(benchmark::State& state)
{
    PackAgainst(state, 0.5f);
}

void HandWrittenBigEndian(benchmark::State& state)
{
    const std::vector<PackedTransform> transforms = MakeTransforms(0);
    std::vector<uint8_t> buffer(kTransforms * 7 * 4);
    for (auto _ : state)
    {
        uint8_t* out = buffer.data();
        for (const PackedTransform& transform : transforms)
            for (float value : {transform.position.x, transform.position.y, transform.position.z, transform.rotation.x,
                                transform.rotation.y, transform.rotation.z, transform.rotation.w})
            {
                uint32_t bits = 0;
                std::memcpy(&bits, &value, 4);
                *out++ = static_cast<uint8_t>(bits >> 24);
                *out++ = static_cast<uint8_t>(bits >> 16);
                *out++ = static_cast<uint8_t>(bits >> 8);
                *out++ = static_cast<uint8_t>(bits);
            }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK(HandWrittenBigEndian);
BENCHMARK(PackUnchanged);
BENCHMARK(PackChanged);
BENCHMARK_MAIN();
