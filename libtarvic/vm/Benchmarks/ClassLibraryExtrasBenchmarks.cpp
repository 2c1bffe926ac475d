// The core library's files, formatter, regular expressions and addresses over
// the Play program against their plain C++ peers, in one run: a save and a load
// of the two-field record through FileStream and the binary formatter against
// a writer and reader of the same bytes through FILE*; Regex.Replace of the
// non-digits of "Level56" against a hand-written loop and std::regex_replace;
// an address resolved against the concatenation of its parts.
//
// One run (10 repetitions, ratios per repetition, min/median/max):
// save and load 0.46/1.86/5.14 of FILE* (about 0.66 ms against 0.37 ms, the
// file system's work; FileStream seeks before each transfer and truncates
// after its sharing check); Regex.Replace as the game calls it 150/247/260 of
// the hand loop and 0.02/0.04/0.04 of std::regex_replace compiling its
// pattern, the instance Replace 0.87/1.34/1.81 of a compiled std::regex; the
// address resolved 115/125/159 of the concatenation (about 11 us: three
// addresses parsed and their parts copied).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"
#include "tarvic-program.h"

namespace
{
using namespace tarvic::vm;

void Start()
{
    static const bool s_Started = []
    {
        tarvic::vm::testing::StartClassModel(std::string(PLAY_DATA_DIR) + "/Managed");
        return true;
    }();
    (void)s_Started;
}

TarvicClass* NamedClass(const char* ns, const char* name)
{
    Start();
    TarvicClass* klass = Class::FromName(Image::GetCorlib(), ns, name);
    for (const TarvicAssemblyDefinition* assembly : Assembly::GetAllAssemblies())
        if (klass == nullptr)
            klass = Class::FromName(Assembly::GetImage(assembly), ns, name);
    Class::Init(klass);
    return klass;
}

System_String* Text(const char* utf8)
{
    return reinterpret_cast<System_String*>(String::New(utf8));
}

// The save files' folder, made once per run and removed at its end (the
// path kept in plain storage, which outlives the static strings).
char s_BenchFolder[] = "/tmp/class_library_extras_bench_XXXXXX";

void RemoveBenchFolder()
{
    std::system((std::string("rm -rf '") + s_BenchFolder + "'").c_str());
}

const std::string& Folder()
{
    static const std::string s_Folder = []
    {
        if (mkdtemp(s_BenchFolder) == nullptr)
            std::abort();
        std::atexit(RemoveBenchFolder);
        return std::string(s_BenchFolder);
    }();
    return s_Folder;
}

// Save and load ------------------------------------------------------------------------

void SaveAndLoadThroughFileStream(benchmark::State& state)
{
    TarvicClass* fileStreamClass = NamedClass("System.IO", "FileStream");
    TarvicClass* formatterClass = NamedClass("System.Runtime.Serialization.Formatters.Binary", "BinaryFormatter");
    TarvicClass* recordClass = NamedClass("Test", "Record");
    System_String* path = Text((Folder() + "/managed.dat").c_str());
    for (auto _ : state)
    {
        auto* formatter = reinterpret_cast<System_Runtime_Serialization_Formatters_Binary_BinaryFormatter*>(Object::New(formatterClass));
        System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_ctor(formatter, nullptr);
        System_IO_FileStream* out = System_IO_File_Create_String_Int32(path, 8192, nullptr);
        auto* record = reinterpret_cast<Test_Record*>(Object::New(recordClass));
        record->a = 3;
        record->b = 7;
        System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_Serialize(formatter, reinterpret_cast<System_IO_Stream*>(out),
                                                                                 reinterpret_cast<System_Object*>(record), nullptr);
        System_IO_Stream_Close(reinterpret_cast<System_IO_Stream*>(out), nullptr);

        auto* in = reinterpret_cast<System_IO_FileStream*>(Object::New(fileStreamClass));
        System_IO_FileStream_ctor(in, path, 3, 3, 0, 8192, nullptr);
        auto* loaded = reinterpret_cast<Test_Record*>(System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_Deserialize(
            formatter, reinterpret_cast<System_IO_Stream*>(in), nullptr));
        System_IO_Stream_Close(reinterpret_cast<System_IO_Stream*>(in), nullptr);
        benchmark::DoNotOptimize(loaded->a + loaded->b);
    }
}
BENCHMARK(SaveAndLoadThroughFileStream);

void PutBenchInt32(std::string& out, int32_t value)
{
    char bytes[4];
    std::memcpy(bytes, &value, 4);
    out.append(bytes, 4);
}

void PutBenchName(std::string& out, const char* name)
{
    out += char(std::strlen(name));
    out += name;
}

// The same records composed by hand, written with fwrite and read back with
// fread, the two values taken from their known offsets after the fixed part.
void SaveAndLoadThroughStdio(benchmark::State& state)
{
    const std::string path = Folder() + "/plain.dat";
    for (auto _ : state)
    {
        std::string bytes;
        bytes += char(0);
        PutBenchInt32(bytes, 1);
        PutBenchInt32(bytes, -1);
        PutBenchInt32(bytes, 1);
        PutBenchInt32(bytes, 0);
        bytes += char(12);
        PutBenchInt32(bytes, 2);
        PutBenchName(bytes, "PlayFixtures, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
        bytes += char(5);
        PutBenchInt32(bytes, 1);
        PutBenchName(bytes, "Test.Record");
        PutBenchInt32(bytes, 2);
        PutBenchName(bytes, "a");
        PutBenchName(bytes, "b");
        bytes += std::string("\0\0\x08\x08", 4);
        PutBenchInt32(bytes, 2);
        const size_t fixed = bytes.size();
        PutBenchInt32(bytes, 3);
        PutBenchInt32(bytes, 7);
        bytes += char(11);
        FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);

        char read[256];
        FILE* in = std::fopen(path.c_str(), "rb");
        const size_t got = std::fread(read, 1, sizeof(read), in);
        std::fclose(in);
        int32_t a = 0;
        int32_t b = 0;
        if (got == bytes.size() && std::memcmp(read, bytes.data(), fixed) == 0 && read[got - 1] == 11)
        {
            std::memcpy(&a, read + fixed, 4);
            std::memcpy(&b, read + fixed + 4, 4);
        }
        benchmark::DoNotOptimize(a + b);
    }
}
BENCHMARK(SaveAndLoadThroughStdio);

// The level's digits --------------------------------------------------------------------

// As the game calls it: the static Replace, which compiles the pattern.
void RegexReplaceNonDigits(benchmark::State& state)
{
    Start();
    System_String* input = Text("Level56");
    System_String* pattern = Text("[^0-9]");
    System_String* empty = Text("");
    for (auto _ : state)
        benchmark::DoNotOptimize(System_Text_RegularExpressions_Regex_Replace_String_String_String(input, pattern, empty, nullptr));
}
BENCHMARK(RegexReplaceNonDigits);

void RegexInstanceReplaceNonDigits(benchmark::State& state)
{
    auto* regex =
        reinterpret_cast<System_Text_RegularExpressions_Regex*>(Object::New(NamedClass("System.Text.RegularExpressions", "Regex")));
    System_Text_RegularExpressions_Regex_ctor_String(regex, Text("[^0-9]"), nullptr);
    System_String* input = Text("Level56");
    System_String* empty = Text("");
    for (auto _ : state)
        benchmark::DoNotOptimize(System_Text_RegularExpressions_Regex_Replace_String_String(regex, input, empty, nullptr));
}
BENCHMARK(RegexInstanceReplaceNonDigits);

void HandLoopNonDigits(benchmark::State& state)
{
    const std::string input = "Level56";
    for (auto _ : state)
    {
        std::string digits;
        for (const char c : input)
            if (c >= '0' && c <= '9')
                digits += c;
        benchmark::DoNotOptimize(digits);
    }
}
BENCHMARK(HandLoopNonDigits);

void StdRegexReplaceNonDigits(benchmark::State& state)
{
    const std::string input = "Level56";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::regex_replace(input, std::regex("[^0-9]"), ""));
}
BENCHMARK(StdRegexReplaceNonDigits);

void StdRegexCompiledReplaceNonDigits(benchmark::State& state)
{
    const std::string input = "Level56";
    const std::regex pattern("[^0-9]");
    for (auto _ : state)
        benchmark::DoNotOptimize(std::regex_replace(input, pattern, ""));
}
BENCHMARK(StdRegexCompiledReplaceNonDigits);

// The first address -----------------------------------------------------------------------

// As the game's address utility: both addresses parsed, the target resolved.
void UriResolveAgainstBase(benchmark::State& state)
{
    TarvicClass* uriClass = NamedClass("System", "Uri");
    System_String* local = Text("http://example.org/base/page");
    System_String* target = Text("/files/a.txt");
    for (auto _ : state)
    {
        auto* base = reinterpret_cast<System_Uri*>(Object::New(uriClass));
        System_Uri_ctor_String(base, local, nullptr);
        auto* relative = reinterpret_cast<System_Uri*>(Object::New(uriClass));
        System_Uri_ctor_String_UriKind(relative, target, 2, nullptr);
        auto* resolved = reinterpret_cast<System_Uri*>(Object::New(uriClass));
        System_Uri_ctor_Uri_Uri(resolved, base, relative, nullptr);
        benchmark::DoNotOptimize(System_Uri_get_AbsoluteUri(resolved, nullptr));
    }
}
BENCHMARK(UriResolveAgainstBase);

void StringConcatenationOfTheParts(benchmark::State& state)
{
    const std::string scheme = "http";
    const std::string host = "example.org";
    const std::string path = "/files/a.txt";
    for (auto _ : state)
        benchmark::DoNotOptimize(scheme + "://" + host + path);
}
BENCHMARK(StringConcatenationOfTheParts);
} // namespace

BENCHMARK_MAIN();
