// tvgen on a generated program of 2,000 classes and 20,000 methods (each class
// a constructor and nine methods, every body using a literal and a class), and
// loading that program's metadata file against a plain open, mmap and munmap
// of the same file.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "libtarvic/include/vm/MetadataLoader.h"
#include "libtarvic/include/vm/MetadataVerifier.h"
#include "tools/TarvicGen/Driver.h"

namespace
{
constexpr int kClasses = 2000;
constexpr int kMethodsPerClass = 10; // the constructor and nine methods

struct BigProgram
{
    std::string folder;
    std::vector<std::string> arguments;
    std::string metadata;

    ~BigProgram()
    {
        std::error_code error;
        if (!folder.empty())
            std::filesystem::remove_all(folder, error);
    }
};

int Generate(const BigProgram& program)
{
    std::vector<const char*> argv;
    for (const std::string& a : program.arguments)
        argv.push_back(a.c_str());
    std::FILE* sink = std::fopen("/dev/null", "w");
    const int status = tvgen::RunCommandLine(int(argv.size()), argv.data(), sink);
    std::fclose(sink);
    return status;
}

void WriteBigProgram(BigProgram& program)
{
    {
        program.folder = (std::filesystem::temp_directory_path() / ("tvgen-benchmark-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(program.folder + "/Big");
        std::ofstream declarations(program.folder + "/Big/Big.tvd");
        std::ofstream bodies(program.folder + "/Big/Big.cpp");
        declarations << "namespace Big\n{\n";
        bodies << "#include \"tarvic-program.h\"\n";
        for (int c = 0; c < kClasses; ++c)
        {
            declarations << "    public class C" << c << "\n    {\n        public int Count;\n        public string Name;\n"
                         << "        public C" << (c + 1) % kClasses << " Next;\n        public C" << c << "(int seed);\n";
            bodies << "TV_BODY(Big_C" << c << "_ctor)\n{\n    (void)method;\n    self->Count = seed;\n}\n";
            for (int m = 1; m < kMethodsPerClass; ++m)
            {
                declarations << "        public int M" << m << "(int a, string b);\n";
                bodies << "TV_BODY(Big_C" << c << "_M" << m << ")\n{\n    TV_METHOD_INIT(Big_C" << c << "_M" << m << ");\n"
                       << "    (void)b;\n    (void)TV_STR(\"c" << c << "m" << m << "\");\n    (void)TV_CLASS(Big.C" << (c + 1) % kClasses
                       << ");\n    return a + self->Count;\n}\n";
            }
            declarations << "    }\n";
        }
        declarations << "}\n";
        declarations.close();
        bodies.close();
        program.arguments = {"tvgen",    "--program",  "Big",        "--out", program.folder + "/out", "--assembly",
                             "mscorlib", MSCORLIB_DIR, "--assembly", "Big",   program.folder + "/Big"};
        program.metadata = program.folder + "/out/Data/Managed/Metadata/global-metadata.dat";
        if (Generate(program) != 0)
            std::fprintf(stderr, "generating the benchmark program failed\n");
    }
}

// Written on first use and removed when the benchmark program ends.
const BigProgram& Big()
{
    static BigProgram s_Program;
    if (s_Program.folder.empty())
        WriteBigProgram(s_Program);
    return s_Program;
}

void BM_TvgenBigProgram(benchmark::State& state)
{
    const BigProgram& program = Big();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::filesystem::remove_all(program.folder + "/out");
        state.ResumeTiming();
        if (Generate(program) != 0)
            state.SkipWithError("tvgen failed");
    }
    state.counters["methods"] = kClasses * kMethodsPerClass;
}
BENCHMARK(BM_TvgenBigProgram)->Unit(benchmark::kMillisecond)->Iterations(3);

// What LoadMetadataFile does (open, map, close, check the header and every
// table's bounds), then the unmapping it never does.
void BM_LoadMetadataFile(benchmark::State& state)
{
    const std::string& path = Big().metadata;
    for (auto _ : state)
    {
        tarvic::vm::MetadataFileMapping mapping;
        std::string reason;
        if (!mapping.Map(path, reason) || !tarvic::vm::MetadataLoader::CheckBounds(mapping.Data(), mapping.Size()).empty())
            state.SkipWithError("cannot load");
        benchmark::DoNotOptimize(mapping.Data());
        mapping.Unmap();
    }
}
BENCHMARK(BM_LoadMetadataFile)->Unit(benchmark::kMicrosecond);

// The full check every start now runs on the mapped file (the verifier and
// the contents' id), beside the load above.
void BM_VerifyMetadataFile(benchmark::State& state)
{
    tarvic::vm::MetadataFileMapping mapping;
    std::string reason;
    if (!mapping.Map(Big().metadata, reason))
    {
        state.SkipWithError("cannot load");
        return;
    }
    for (auto _ : state)
        if (!tarvic::vm::VerifyMetadata(mapping.Data(), mapping.Size()).empty())
            state.SkipWithError("refused");
    state.counters["bytes"] = double(mapping.Size());
}
BENCHMARK(BM_VerifyMetadataFile)->Unit(benchmark::kMicrosecond);

// The peer: plain open, fstat, mmap, close and munmap of the same file.
void BM_PlainOpenMmapMunmap(benchmark::State& state)
{
    const std::string& path = Big().metadata;
    for (auto _ : state)
    {
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info;
        ::fstat(descriptor, &info);
        void* data = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
        ::close(descriptor);
        benchmark::DoNotOptimize(data);
        ::munmap(data, size_t(info.st_size));
    }
}
BENCHMARK(BM_PlainOpenMmapMunmap)->Unit(benchmark::kMicrosecond);

// The same with one read of the first word: the first page fault, which any
// reader of the header pays, is most of a load.
void BM_PlainOpenMmapReadMunmap(benchmark::State& state)
{
    const std::string& path = Big().metadata;
    for (auto _ : state)
    {
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info;
        ::fstat(descriptor, &info);
        void* data = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
        ::close(descriptor);
        benchmark::DoNotOptimize(*static_cast<volatile const uint32_t*>(data));
        ::munmap(data, size_t(info.st_size));
    }
}
BENCHMARK(BM_PlainOpenMmapReadMunmap)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
