// Base64 decoding of 1 KiB against OpenSSL's EVP_DecodeBlock, and MonoIO's
// read of 1 MiB against read(2), on the started runtime.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include "libtarvic/icalls/mscorlib/System.IO/MonoIO.h"
#include "libtarvic/icalls/mscorlib/System/Convert.h"
#include "libtarvic/icalls/mscorlib/Tests/CorlibRuntime.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/String.h"

using tarvic::icalls::mscorlib::System::Convert;
using tarvic::icalls::mscorlib::System::IO::MonoIO;

namespace
{
constexpr int kDecodedBytes = 1024;
constexpr int kFileBytes = 1 << 20;

std::string Base64Text()
{
    std::vector<unsigned char> data(kDecodedBytes);
    // The cast keeps the low eight bits: 7, 138, then 269 as 13. As 131 is odd, 256 successive
    // bytes take each value once.
    for (int i = 0; i < kDecodedBytes; ++i)
        data[i] = static_cast<unsigned char>(i * 131 + 7);
    // 1,024 bytes make 342 groups of four characters, 1,368 in all; the extra one takes the
    // terminating zero EVP_EncodeBlock writes. Its return value leaves that zero out, so the
    // resize drops it.
    std::string text(4 * ((kDecodedBytes + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data.data(), kDecodedBytes);
    text.resize(static_cast<size_t>(length));
    return text;
}

void Base64Tarvic(benchmark::State& state)
{
    const std::string text = Base64Text();
    // The runtime's decoder reads 16-bit units, so the text is widened here, outside the measured
    // loop.
    std::u16string units(text.begin(), text.end());
    for (auto _ : state)
        benchmark::DoNotOptimize(Convert::Base64ToByteArray(units.data(), static_cast<int32_t>(units.size()), false));
    // Counts decoded bytes, not characters, as the OpenSSL benchmark does, so the two rates
    // compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * kDecodedBytes);
}
BENCHMARK(Base64Tarvic);

void Base64OpenSsl(benchmark::State& state)
{
    const std::string text = Base64Text();
    // Larger than needed: 1,368 characters decode to 1,026 bytes, as EVP_DecodeBlock counts the
    // padding as zero bytes.
    std::vector<unsigned char> out(text.size());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(
            EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size())));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kDecodedBytes);
}
BENCHMARK(Base64OpenSsl);

// The managed result array alone, which the decoder must allocate and the
// peer does not.
void Base64ResultArrayOnly(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(tarvic::vm::Array::New(tarvic::vm::g_CoreClasses.byteClass, kDecodedBytes));
}
BENCHMARK(Base64ResultArrayOnly);

// Owns a temporary file of kFileBytes bytes: the constructor writes it and the destructor removes
// it, so it must outlive the reads of the benchmark that uses it.
class DataFile
{
public:
    DataFile()
    {
        // mkstemp writes the chosen name into this array, which is why it is writable and the path
        // is copied only after the call.
        char pattern[] = "/tmp/korva-monoio-XXXXXX";
        const int descriptor = mkstemp(pattern);
        m_Path = pattern;
        std::vector<char> bytes(kFileBytes, 'x');
        // A failed or short write ends the program, since the reads would otherwise be measured on
        // a smaller file.
        if (descriptor < 0 || write(descriptor, bytes.data(), bytes.size()) != kFileBytes)
            std::abort();
        close(descriptor);
    }
    ~DataFile() { unlink(m_Path.c_str()); }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

void ReadMonoIO(benchmark::State& state)
{
    DataFile file;
    int32_t error = 0;
    MonoIO::Handle handle = MonoIO::Open(tarvic::icalls::testing::ManagedString(file.Path().c_str()), 3, 1, 1, 0, &error);
    TarvicArray* buffer = tarvic::vm::Array::New(tarvic::vm::g_CoreClasses.byteClass, kFileBytes);
    for (auto _ : state)
    {
        // Without going back to the start, the second iteration would read at the end of the file
        // and get nothing. ReadPosix pays for the same step.
        MonoIO::Seek(handle, 0, 0, &error);
        if (MonoIO::Read(handle, buffer, 0, kFileBytes, &error) != kFileBytes)
            state.SkipWithError("short read");
    }
    MonoIO::Close(handle, &error);
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}
BENCHMARK(ReadMonoIO);

void ReadPosix(benchmark::State& state)
{
    DataFile file;
    const int descriptor = open(file.Path().c_str(), O_RDONLY);
    std::vector<char> buffer(kFileBytes);
    for (auto _ : state)
    {
        lseek(descriptor, 0, SEEK_SET);
        if (read(descriptor, buffer.data(), kFileBytes) != kFileBytes)
            state.SkipWithError("short read");
    }
    close(descriptor);
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}
BENCHMARK(ReadPosix);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The managed benchmarks need a running runtime, hence a main of its own instead of the
    // library's macro. The runtime starts before the first benchmark and stops after the last.
    tarvic::icalls::testing::StartCorlibRuntime();
    benchmark::RunSpecifiedBenchmarks();
    tarvic::icalls::testing::StopCorlibRuntime();
    benchmark::Shutdown();
    return 0;
}
