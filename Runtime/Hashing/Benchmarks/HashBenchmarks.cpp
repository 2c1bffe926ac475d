/*
 * Measures hash throughput with Google Benchmark. Each benchmark builds its input before the
 * timing loop, hashes that same buffer on every iteration and then reports the bytes processed,
 * which yields a bytes-per-second figure. The input size is the registered argument, read through
 * state.range(0), and DoNotOptimize keeps the compiler from dropping results that nothing else
 * reads.
 */
#include "Runtime/Hashing/CRC32.h"
#include "Runtime/Hashing/HashCString.h"
#include "Runtime/Hashing/MurmurHash2A.h"
#include "Runtime/Hashing/SHA1.h"
#include "Runtime/Hashing/SpookyHash.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <vector>

// Each hash over 64 B and 64 KiB; zlib's crc32 and OpenSSL's SHA-1 are the
// baselines measured in the same run.
namespace
{
std::vector<unsigned char> Input(size_t length)
{
    // One byte more than asked for, to hold the terminator; the hashes that take a length are not
    // given it.
    std::vector<unsigned char> bytes(length + 1);
    // Values run from 1 to 255: i = 6 gives 223, and i = 7 wraps to 1 + 259 % 255 = 5.
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(1 + (i * 37) % 255); // no zero byte, for the C-string hash
    bytes[length] = 0;
    return bytes;
}

void Finish(benchmark::State& state)
{
    // Called after the loop, once the iteration count is final: 1000 iterations over 64 bytes
    // report 64000.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_SpookyHash128(benchmark::State& state)
{
    const std::vector<unsigned char> data = Input(state.range(0));
    for (auto _ : state)
    {
        // The two words are seeds as well as results, so without this reset each hash would chain
        // onto the previous one.
        uint64_t h1 = 0, h2 = 0;
        SpookyHash::Hash128(data.data(), state.range(0), &h1, &h2);
        benchmark::DoNotOptimize(h1);
        benchmark::DoNotOptimize(h2);
    }
    Finish(state);
}

void BM_MurmurHash2A(benchmark::State& state)
{
    const std::vector<unsigned char> data = Input(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(MurmurHash2A(data.data(), static_cast<uint32_t>(state.range(0)), 0x9747B28Cu));
    Finish(state);
}

void BM_HashCString(benchmark::State& state)
{
    const std::vector<unsigned char> data = Input(state.range(0));
    const char* text = reinterpret_cast<const char*>(data.data());
    // No length is passed: the scan ends at the zero that Input appends.
    for (auto _ : state)
        benchmark::DoNotOptimize(HashCString(text));
    Finish(state);
}

void BM_UpdateCRC32(benchmark::State& state)
{
    const std::vector<unsigned char> data = Input(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(CRC32End(UpdateCRC32(CRC32Begin(), data.data(), state.range(0))));
    Finish(state);
}

void BM_ZlibCRC32(benchmark::State& state)
{
    const std::vector<unsigned char> data = Input(state.range(0));
    // Starting from 0, zlib does the initial and final inversion itself, so this is the same CRC
    // as in BM_UpdateCRC32.
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32_z(0, data.data(), state.range(0)));
    Finish(state);
}

void BM_ComputeSHA1Hex(benchmark::State& state)
{
    const std::vector<unsigned char> data = Input(state.range(0));
    // The time includes building the hex string, which BM_OpenSSLSHA1 does not do.
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeSHA1Hex(data.data(), state.range(0)));
    Finish(state);
}

void BM_OpenSSLSHA1(benchmark::State& state)
{
    const std::vector<unsigned char> data = Input(state.range(0));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    for (auto _ : state)
    {
        EVP_Digest(data.data(), state.range(0), digest, &digestLength, EVP_sha1(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    Finish(state);
}
} // namespace

BENCHMARK(BM_SpookyHash128)->Arg(64)->Arg(64 << 10);
BENCHMARK(BM_MurmurHash2A)->Arg(64)->Arg(64 << 10);
BENCHMARK(BM_HashCString)->Arg(64)->Arg(64 << 10);
BENCHMARK(BM_UpdateCRC32)->Arg(64)->Arg(64 << 10);
BENCHMARK(BM_ZlibCRC32)->Arg(64)->Arg(64 << 10);
BENCHMARK(BM_ComputeSHA1Hex)->Arg(64)->Arg(64 << 10);
BENCHMARK(BM_OpenSSLSHA1)->Arg(64)->Arg(64 << 10);

BENCHMARK_MAIN();
