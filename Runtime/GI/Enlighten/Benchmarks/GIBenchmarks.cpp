/*
 * Times small file reads, key-set differences and pixel conversion, giving each engine path and
 * its standard-library or scalar peer the same input. The inputs come from shared helpers:
 * StreamFile feeds both readers, Keys both set benchmarks and FaceBytes both converters. They are
 * built from fixed arithmetic before the timed loops, so peers and repeated runs stay comparable.
 * DoNotOptimize keeps alive results that nothing else reads, and a file that cannot be made or
 * opened aborts the process instead of yielding a number.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GI/Enlighten/EnvironmentFace.h"
#include "Runtime/GI/Enlighten/GIGuidSet.h"
#include "Runtime/GI/Enlighten/KorvaGeoStream.h"
#include "Runtime/Image/ImageReference.h"

// Each GI data path against its peer in the same run: 4-byte stream reads over
// a 1 MiB file against fread of 4 bytes through a 4 KiB stdio buffer; the
// difference of two 10,000-key sets that differ in 100 keys against
// std::set_difference both ways on sorted vectors (and two equal sets: one hash
// compare); six 8 × 8 environment faces against a scalar loop calling powf.
namespace
{
constexpr size_t kFileBytes = 1 << 20;

// A 1 MiB file of the process's own, removed at exit.
struct TemporaryFile
{
    TemporaryFile()
    {
        // mkstemp writes the chosen name over the X characters, so this must be a writable array,
        // and path is copied from it only after the call.
        char pattern[] = "/tmp/korva-gi-bench-XXXXXX";
        const int descriptor = mkstemp(pattern);
        std::vector<uint8_t> bytes(kFileBytes);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 131 + 7);
        // A short write counts as a failure too, since both readers count on the full 1,048,576
        // bytes.
        if (descriptor < 0 || write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            abort();
        close(descriptor);
        path = pattern;
    }
    ~TemporaryFile() { unlink(path.c_str()); }
    std::string path;
};

const std::string& StreamFile()
{
    // Built on the first call and shared after that, so both readers see the same file. Callers
    // fetch the path before their timed loop, which keeps the writing out of the figures.
    static const TemporaryFile file;
    return file.path;
}

void BM_KorvaGeoStreamRead4(benchmark::State& state)
{
    // The library may call a benchmark function several times while it settles the iteration
    // count, so an existing file system is kept.
    if (GetFileSystem() == nullptr)
        CreateFileSystem();
    FileAccessor file;
    if (!file.Open(StreamFile().c_str(), kFileOpenRead))
        abort();
    for (auto _ : state)
    {
        // The stream is constructed inside the timed loop, its cost spread over the 262,144 reads
        // of one pass.
        KorvaGeoStream stream(file);
        uint32_t word = 0, sum = 0;
        for (size_t i = 0; i < kFileBytes / 4; ++i)
        {
            stream.Read(&word, 4, 1);
            sum += word;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}

void BM_Fread4(benchmark::State& state)
{
    FILE* file = fopen(StreamFile().c_str(), "rb");
    if (file == nullptr)
        abort();
    // The buffer must outlive the FILE, and setvbuf must come before the first read or seek. At
    // 4,096 bytes it serves 1,024 reads per refill.
    static char buffer[4096];
    setvbuf(file, buffer, _IOFBF, sizeof(buffer));
    for (auto _ : state)
    {
        fseek(file, 0, SEEK_SET);
        uint32_t word = 0, sum = 0;
        for (size_t i = 0; i < kFileBytes / 4; ++i)
        {
            benchmark::DoNotOptimize(fread(&word, 4, 1, file));
            sum += word;
        }
        benchmark::DoNotOptimize(sum);
    }
    fclose(file);
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}

// 10,000 pseudo-random keys; the second set trades 50 of them for 50 others.
std::vector<Hash128> Keys(bool second)
{
    std::vector<Hash128> keys;
    uint64_t x = 0x9e3779b97f4a7c15ull;
    // Both calls walk the same 10,050 keys from one fixed seed. The first set keeps indexes 0 to
    // 9,999 and the second 50 to 10,049, so 9,950 keys are shared and each side has 50 of its own.
    for (int i = 0; i < 10050; ++i)
    {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        Hash128 key;
        key.u64[0] = x;
        key.u64[1] = x * 31;
        const bool onlyFirst = i < 50;
        const bool onlySecond = i >= 10000;
        if ((second && !onlyFirst) || (!second && !onlySecond))
            keys.push_back(key);
    }
    return keys;
}

GIGuidSet MakeSet(const std::vector<Hash128>& keys)
{
    GIGuidSet set;
    for (const Hash128& key : keys)
        set.Insert(key);
    // Hashing here keeps this call outside the timed loop of BM_GIGuidSetDiff.
    set.Hash();
    return set;
}

void BM_GIGuidSetDiff(benchmark::State& state)
{
    GIGuidSet a = MakeSet(Keys(false));
    // Argument 1 gives the set that differs in 100 keys, argument 0 an equal set.
    GIGuidSet b = MakeSet(Keys(state.range(0) != 0));
    dynamic_array<Hash128> onlyInB, onlyInA;
    onlyInB.reserve(100);
    onlyInA.reserve(100);
    for (auto _ : state)
    {
        onlyInB.clear();
        onlyInA.clear();
        benchmark::DoNotOptimize(Diff(a, b, onlyInB, onlyInA));
    }
}

void BM_StdSetDifferenceBothWays(benchmark::State& state)
{
    auto less = [](const Hash128& x, const Hash128& y) { return GIGuidLess(x, y); };
    std::vector<Hash128> a = Keys(false), b = Keys(true);
    // std::set_difference needs both ranges sorted by the comparator it is given. Sorting stays
    // outside the loop, so only the two merges are timed.
    std::sort(a.begin(), a.end(), less);
    std::sort(b.begin(), b.end(), less);
    std::vector<Hash128> onlyInB, onlyInA;
    onlyInB.reserve(100);
    onlyInA.reserve(100);
    for (auto _ : state)
    {
        onlyInB.clear();
        onlyInA.clear();
        std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyInB), less);
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyInA), less);
        benchmark::DoNotOptimize(onlyInB.size() + onlyInA.size());
    }
}

constexpr int32_t kFace = 8;

std::vector<uint8_t> FaceBytes()
{
    std::vector<uint8_t> bytes(kFace * kFace * 4);
    // The factor 37 is odd, so the 256 bytes take each value from 0 to 255 exactly once.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    return bytes;
}

void BM_ConvertEnvironmentFaces(benchmark::State& state)
{
    std::vector<uint8_t> bytes = FaceBytes();
    ImageReference face(kFace, kFace, kFace * 4, 5, bytes.data());
    std::vector<float> texels(6 * kFace * kFace * 4);
    GIEnvironmentBuffer buffer{texels.data(), kFace, 0.8f};
    for (auto _ : state)
    {
        for (int32_t f = 0; f < 6; ++f)
            ConvertEnvironmentFace(buffer, face, f, true);
        benchmark::DoNotOptimize(texels.data());
    }
}

// The same conversion written plainly: the sRGB curve through powf per channel.
void BM_ScalarPowfFaces(benchmark::State& state)
{
    std::vector<uint8_t> bytes = FaceBytes();
    std::vector<float> texels(6 * kFace * kFace * 4);
    const float intensity = 0.8f;
    for (auto _ : state)
    {
        for (int32_t f = 0; f < 6; ++f)
            for (int32_t t = 0; t < kFace * kFace; ++t)
            {
                // Faces lie one after another, 64 texels of four floats each: face 2, texel 3
                // starts at float (128 + 3) * 4 = 524.
                float* out = texels.data() + (size_t(f) * kFace * kFace + t) * 4;
                for (int c = 0; c < 3; ++c)
                {
                    // Bytes 1 to 3 of each texel are the colour channels; byte 0 is skipped and
                    // the output alpha is set to 1. With intensity 0.8, bytes up to 12 take the
                    // linear branch (0.8 * 12 / 255 = 0.0376) and the larger ones the 2.4 power.
                    const float v = intensity * (bytes[size_t(t) * 4 + 1 + c] / 255.0f);
                    out[c] = v <= 0.04045f ? v / 12.92f : v < 1.0f ? powf((v + 0.055f) / 1.055f, 2.4f) : v == 1.0f ? 1.0f : powf(v, 2.2f);
                }
                out[3] = 1.0f;
            }
        benchmark::DoNotOptimize(texels.data());
    }
}
} // namespace

BENCHMARK(BM_KorvaGeoStreamRead4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fread4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GIGuidSetDiff)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdSetDifferenceBothWays)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertEnvironmentFaces)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScalarPowfFaces)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
